// The language the player's device is set to.
#pragma once

#include <string>

namespace pf {

// A language code whose first two letters name the language ("fr_FR", "de", "pt-BR"): a run's
// override when one is set, else the user's preferred languages (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), else the system-wide locale (/etc/locale.conf, /etc/default/locale),
// else "en". "C" and "POSIX" name no language and are passed over.
std::string deviceLanguage();

// Makes deviceLanguage() answer `code` (a test, or the driver's `device-language`); an empty
// code removes the override.
void setDeviceLanguageOverride(const std::string& code);

}  // namespace pf
