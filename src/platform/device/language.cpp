#include "platform/device/language.h"

#include <glib.h>

#include <cctype>
#include <fstream>
#include <optional>

namespace pf {
namespace {

std::optional<std::string>& overrideCode() {
  static std::optional<std::string> code;
  return code;
}

// A locale name that names a language: two letters or more before any '_', '-', '.' or '@'.
bool namesLanguage(const std::string& s) {
  if (s.size() < 2 || !std::isalpha(static_cast<unsigned char>(s[0])) ||
      !std::isalpha(static_cast<unsigned char>(s[1])))
    return false;
  return s != "C" && s.rfind("C.", 0) != 0 && s != "POSIX";
}

std::optional<std::string> fromLocaleFile(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::optional<std::string> lang;
  while (std::getline(in, line)) {
    for (const char* key : {"LC_MESSAGES=", "LANG="}) {
      if (line.rfind(key, 0) != 0) continue;
      std::string v = line.substr(std::char_traits<char>::length(key));
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
      if (namesLanguage(v) && (!lang || std::string(key) == "LC_MESSAGES=")) lang = v;
    }
  }
  return lang;
}

}  // namespace

std::string deviceLanguage() {
  if (overrideCode()) return *overrideCode();
  // GLib reads LANGUAGE (a colon-separated list of preferences), LC_ALL, LC_MESSAGES and LANG
  // in the order the C library gives them weight, and ends its list with "C".
  for (const gchar* const* n = g_get_language_names(); n && *n; ++n) {
    std::string s = *n;
    if (namesLanguage(s)) return s;
  }
  for (const char* f : {"/etc/locale.conf", "/etc/default/locale"})
    if (auto l = fromLocaleFile(f)) return *l;
  return "en";
}

void setDeviceLanguageOverride(const std::string& code) {
  if (code.empty())
    overrideCode().reset();
  else
    overrideCode() = code;
}

}  // namespace pf
