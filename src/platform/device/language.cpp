#include "platform/device/language.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace pf {
namespace {

std::optional<std::string>& overrideCode() {
  static std::optional<std::string> code;
  return code;
}

std::vector<std::filesystem::path>& localeFiles() {
  static std::vector<std::filesystem::path> files{"/etc/locale.conf", "/etc/default/locale"};
  return files;
}

// A locale name that names a language: two letters or more before any '_', '-', '.' or '@'.
// "C", "C.UTF-8" and "POSIX" name none.
bool namesLanguage(const std::string& s) {
  if (s.size() < 2 || !std::isalpha(static_cast<unsigned char>(s[0])) ||
      !std::isalpha(static_cast<unsigned char>(s[1])))
    return false;
  return s != "C" && s.rfind("C.", 0) != 0 && s != "POSIX";
}

void addEntries(std::vector<std::string>& out, const std::string& list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    if (namesLanguage(entry)) out.push_back(entry);
    start = end + 1;
  }
}

std::optional<std::string> fromLocaleFile(const std::filesystem::path& path) {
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

std::vector<std::string> deviceLanguages() {
  std::vector<std::string> out;
  if (overrideCode()) {
    addEntries(out, *overrideCode());
    return out;
  }
  // The user's preferences, most wanted first: the LANGUAGE list, then the locale that
  // LC_ALL, LC_MESSAGES and LANG give, in the order they take precedence.
  bool anySet = false;
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    anySet = true;
    addEntries(out, v);
  }
  // Nothing in the environment at all: the system-wide setting.
  if (!anySet)
    for (const auto& f : localeFiles())
      if (auto l = fromLocaleFile(f)) {
        out.push_back(*l);
        break;
      }
  return out;
}

std::string deviceLanguage() {
  auto all = deviceLanguages();
  return all.empty() ? std::string() : all.front();
}

void setDeviceLanguageOverride(const std::string& code) {
  if (code.empty())
    overrideCode().reset();
  else
    overrideCode() = code;
}

void setSystemLocaleFilesForTests(std::vector<std::filesystem::path> files) {
  localeFiles() = std::move(files);
}

}  // namespace pf
