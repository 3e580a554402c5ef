// The promotion client's text placement engine: the shared engine without a language box.
#pragma once

#include <string>

#include "localization/LocalizationBase.h"

namespace pf {
class TextField;
}

class LocalizationPub : public LocalizationBase {
 public:
  // Takes the field out of the area list; nothing when it is not there.
  void removeTextFieldFromRedrawList(pf::TextField* tf) { removeArea(tf); }
  // The promotion engine has no language box.
  std::nullptr_t mcComboBox() { return nullptr; }

 protected:
  // The column count and alignment are accepted for symmetry with the game engine and unused.
  explicit LocalizationPub(int flagColumnNum = 3,
                           const std::string& alignment = MENU_ALIGNMENT_CENTER);
};
