// The language the player's device is set to.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pf {

// The languages the device asks for, most wanted first, each a code whose first two letters
// name the language ("fr_FR", "de", "pt-BR"): a run's override when one is set (a
// colon-separated list, like LANGUAGE), else the user's preferences (the LANGUAGE list, then
// LC_ALL, LC_MESSAGES and LANG), else, when none of those is set, the system-wide locale
// (/etc/locale.conf, /etc/default/locale). "C" and "POSIX" name no language and are passed
// over; the list may be empty.
std::vector<std::string> deviceLanguages();

// The first of deviceLanguages(), or "" when there is none.
std::string deviceLanguage();

// Makes deviceLanguages() answer `code` (a test, or the driver's `device-language`); an empty
// code removes the override.
void setDeviceLanguageOverride(const std::string& code);

// The system-wide locale files read when the environment names nothing (tests point them at
// files of their own).
void setSystemLocaleFilesForTests(std::vector<std::filesystem::path> files);

}  // namespace pf
