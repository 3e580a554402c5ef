/*
 * Fills the catalogue from the shared language table, loading one embedded file per row by its
 * suffix. The current language is chosen after the whole table is added, and the English reserve
 * is set last.
 */
#include "com/lumiroute/localization/LocLUMIROUTE.h"

#include <string>

#include "localization/LocalizationGAMETITLE.h"
#include "localization/embedded_files.h"

LocLUMIROUTE& LocLUMIROUTE::INS() {
  static LocLUMIROUTE ins;
  return ins;
}

LocLUMIROUTE::LocLUMIROUTE() : LocalizationPub(3, MENU_ALIGNMENT_CENTER) {
  for (const LanguageRow& row : languageTable())
    addLanguage(loc::embeddedFile(std::string("LocLUMIROUTE_") + row.suffix), row.iconLabel,
                row.shortCode, row.longName);
  loadCookiesOrUseOSlangOrSetDefault();
  setReserveDictionary(loc::embeddedFile("LocLUMIROUTE_EN"));
}
