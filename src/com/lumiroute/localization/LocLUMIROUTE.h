// The promotion client's string catalogue: three keys, the same 27 languages as the game, and
// English as the reserve for keys a language lacks.
#pragma once

#include "com/lumiroute/localization/LocalizationPub.h"

class LocLUMIROUTE : public LocalizationPub {
 public:
  static constexpr const char* IDS_TR_NEW = "IDS_TR_NEW";
  static constexpr const char* IDS_TR_INSTALL = "IDS_TR_INSTALL";
  static constexpr const char* IDS_TR_MORE_GAMES = "IDS_TR_MORE_GAMES";

  // The one catalogue, made on first use.
  static LocLUMIROUTE& INS();
  static LocLUMIROUTE& instance() { return INS(); }

  LocLUMIROUTE();
};
