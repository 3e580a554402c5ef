// The game's text placement engine: the shared engine plus the language box.
#pragma once

#include <memory>
#include <string>

#include "localization/LocalizationBase.h"

class McComboBox;

class Localization : public LocalizationBase {
 public:
  ~Localization() override;

  // Re-places every localised text, then gives the language box.
  std::shared_ptr<McComboBox> mcComboBox();

 protected:
  Localization(int flagColumnNum = 3, const std::string& alignment = MENU_ALIGNMENT_CENTER);
  void languageAdded(const std::shared_ptr<LocLanguage>& lang) override;
  void languageChanged(const std::shared_ptr<LocLanguage>& lang) override;

 private:
  std::shared_ptr<McComboBox> _mcComboBox;
};
