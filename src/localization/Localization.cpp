/*
 * Ties the placement engine to its language box: a choice in the box calls changeLang, and the
 * engine's hooks report added and changed languages back to it.
 */
#include "localization/Localization.h"

#include "localization/McComboBox.h"

Localization::Localization(int flagColumnNum, const std::string& alignment)
    : LocalizationBase("[Localization v1.73]") {
  _mcComboBox = McComboBox::create(
      this, [this](const std::shared_ptr<LocLanguage>& l) { changeLang(l); }, flagColumnNum,
      alignment);
}

Localization::~Localization() {
  // Callers share ownership of the box, so it can outlive this engine, which its callback points
  // to.
  if (_mcComboBox) _mcComboBox->detachEngine();
}

std::shared_ptr<McComboBox> Localization::mcComboBox() {
  redrawTextFieldsText();
  return _mcComboBox;
}

void Localization::languageAdded(const std::shared_ptr<LocLanguage>& lang) {
  if (_mcComboBox) _mcComboBox->addLang(lang);
}

void Localization::languageChanged(const std::shared_ptr<LocLanguage>& lang) {
  if (_mcComboBox) _mcComboBox->redrawChosenLang(lang);
}
