// The device language: the override, then the user's preferred languages from the locale
// settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/language.h"

namespace {

// Sets the locale variables for one test and puts the old values back after it.
class LocaleEnv {
 public:
  // Saves and clears every variable in kVars, so a test starts without the locale of the machine
  // it runs on.
  LocaleEnv() {
    for (const char* v : kVars) {
      const char* old = std::getenv(v);
      // nullopt marks a variable that was not set, which differs from one set to an empty string;
      // the destructor unsets the first and restores the second.
      saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(v);
    }
  }
  ~LocaleEnv() {
    for (size_t i = 0; i < std::size(kVars); ++i) {
      if (saved_[i])
        ::setenv(kVars[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kVars[i]);
    }
  }
  // saved_ runs parallel to this array, so both loops must go through it in the same order.
  static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST(DeviceLanguage, ComesFromTheOverrideThenThePreferredLanguages) {
  struct Row {
    const char* language;
    const char* lcAll;
    const char* lang;
    std::vector<std::string> want;
  };
  // With no system files, the rows depend on the environment alone.
  pf::setSystemLocaleFilesForTests({});
  // LANGUAGE is split at its colons and comes first, then LC_ALL, then LANG: "fr:de" with
  // de_DE.UTF-8 gives three entries. C, C.UTF-8 and POSIX name no language and add nothing.
  for (const Row& r :
       {Row{"", "", "de_DE.UTF-8", {"de_DE.UTF-8"}},
        Row{"fr:de", "", "de_DE.UTF-8", {"fr", "de", "de_DE.UTF-8"}},
        Row{"", "pt_BR.UTF-8", "de_DE.UTF-8", {"pt_BR.UTF-8", "de_DE.UTF-8"}},
        Row{"eo:de", "", "fr_FR.UTF-8", {"eo", "de", "fr_FR.UTF-8"}}, Row{"", "C", "POSIX", {}},
        Row{"", "C.UTF-8", "", {}}, Row{"", "", "", {}}}) {
    // Made anew for each row, so no variable carries over from the row before.
    LocaleEnv env;
    if (*r.language) ::setenv("LANGUAGE", r.language, 1);
    if (*r.lcAll) ::setenv("LC_ALL", r.lcAll, 1);
    if (*r.lang) ::setenv("LANG", r.lang, 1);
    EXPECT_EQ(pf::deviceLanguages(), r.want) << r.language << "/" << r.lcAll << "/" << r.lang;
    EXPECT_EQ(pf::deviceLanguage(), r.want.empty() ? "" : r.want.front());
  }
  pf::setDeviceLanguageOverride("ko_KR");
  EXPECT_EQ(pf::deviceLanguage(), "ko_KR");
  // An override may be a colon list too, and it replaces the environment's languages instead of
  // going in front of them.
  pf::setDeviceLanguageOverride("eo:de");
  EXPECT_EQ(pf::deviceLanguages(), (std::vector<std::string>{"eo", "de"}));
  // The override and the file list are process-wide, so both are put back for later tests.
  pf::setDeviceLanguageOverride("");
  pf::setSystemLocaleFilesForTests({"/etc/locale.conf", "/etc/default/locale"});
}

// With nothing in the environment the system-wide setting counts, LC_MESSAGES before LANG.
TEST(DeviceLanguage, FallsBackToTheSystemLocaleFileOnlyWhenTheEnvironmentIsEmpty) {
  std::filesystem::path f =
      std::filesystem::temp_directory_path() / ("colouring-locale-" + std::to_string(::getpid()));
  // One value is quoted and one is not, to cover both forms. LANG stands first in the file, so the
  // expected result shows that order there does not decide, and that only one of the two is used.
  std::ofstream(f) << "LANG=\"it_IT.UTF-8\"\nLC_MESSAGES=nl_NL.UTF-8\n";
  pf::setSystemLocaleFilesForTests({f});
  {
    LocaleEnv env;
    EXPECT_EQ(pf::deviceLanguages(), (std::vector<std::string>{"nl_NL.UTF-8"}));
    ::setenv("LANG", "C", 1);
    EXPECT_TRUE(pf::deviceLanguages().empty()) << "C set by the user is the user's choice";
  }
  pf::setSystemLocaleFilesForTests({"/etc/locale.conf", "/etc/default/locale"});
  std::filesystem::remove(f);
}

}  // namespace
