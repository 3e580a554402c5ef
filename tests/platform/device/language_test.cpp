// The device language: the override, then the user's preferred languages from the locale
// settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/device/language.h"

namespace {

// Sets the locale variables for one test and puts the old values back after it.
class LocaleEnv {
 public:
  LocaleEnv() {
    for (const char* v : kVars) {
      const char* old = std::getenv(v);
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
  static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST(DeviceLanguage, ComesFromTheOverrideThenThePreferredLanguages) {
  struct Row {
    const char* language;
    const char* lcAll;
    const char* lang;
    const char* want;  // first two letters
  };
  for (Row r : {Row{"", "", "de_DE.UTF-8", "de"}, Row{"fr:de", "", "de_DE.UTF-8", "fr"},
                Row{"", "pt_BR.UTF-8", "de_DE.UTF-8", "pt"}}) {
    LocaleEnv env;
    if (*r.language) ::setenv("LANGUAGE", r.language, 1);
    if (*r.lcAll) ::setenv("LC_ALL", r.lcAll, 1);
    if (*r.lang) ::setenv("LANG", r.lang, 1);
    std::string got = pf::deviceLanguage();
    EXPECT_EQ(got.substr(0, 2), r.want) << r.language << "/" << r.lcAll << "/" << r.lang;
  }
  pf::setDeviceLanguageOverride("ko_KR");
  EXPECT_EQ(pf::deviceLanguage(), "ko_KR");
  pf::setDeviceLanguageOverride("");
}

}  // namespace
