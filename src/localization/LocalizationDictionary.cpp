/*
 * Reads a language file of "key=text" lines into a map and answers lookups by key. A key with no
 * text here is passed to an optional reserve dictionary, which is filled separately and survives
 * every new parse. Problems are logged, never thrown, so a faulty line costs only its own text.
 */
#include "localization/LocalizationDictionary.h"

#include <algorithm>
#include <set>

#include "platform/log.h"

namespace {

// Number of characters (code points) of a UTF-8 string; continuation bytes do not count.
size_t charCount(std::string_view s) {
  return size_t(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// `s` without its last character (all bytes of it).
std::string dropLastChar(std::string_view s) {
  if (s.empty()) return {};
  // Steps back over continuation bytes to the character's first byte, so that no half character is
  // left at the end.
  size_t end = s.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end));
}

}  // namespace

std::string decodeLanguageFile(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return std::string(bytes);
}

LocalizationDictionary::~LocalizationDictionary() = default;

void LocalizationDictionary::parseAndFillDic(const std::string& text) {
  // The old language goes entirely, so a key missing from the new file cannot show a text of the
  // previous one.
  _dic.clear();
  std::string_view all = text;
  // A mark at the very start is skipped here too, so that a file handed over undecoded reads
  // the same.
  if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
  size_t start = 0;
  int n = 0;
  while (start <= all.size()) {
    size_t lf = all.find('\n', start);
    std::string_view line = all.substr(start, lf == std::string_view::npos ? all.npos : lf - start);
    ++n;
    // The count includes the CR: "a=b" makes 4 characters and is skipped, "ab=c" makes 5 and is
    // read. It comes first because line[0] needs a line that is not empty.
    if (charCount(line) > 4 && line[0] != '/' && line[0] != ' ') {
      // Split at the first sign, so a text may contain "=" itself.
      size_t eq = line.find('=');
      if (eq == std::string_view::npos) {
        pf::devLog(std::string(errMsg) + "sign '=' not exist in line:" + std::to_string(n));
      } else {
        // The last character is the CR of the line end; exactly one character goes.
        std::string value = dropLastChar(line.substr(eq + 1));
        // A backslash in the file stands for a line break in the text.
        std::replace(value.begin(), value.end(), '\\', '\n');
        // When a key occurs twice, the later line wins.
        _dic[std::string(line.substr(0, eq))] = std::move(value);
      }
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
}

std::optional<std::string> LocalizationDictionary::getTxt(const std::string& key) {
  auto it = _dic.find(key);
  if (it != _dic.end() && !it->second.empty()) return it->second;
  pf::devLog(std::string(errMsg) + "::getTxt text is absent: " + key);
  // The reserve's answer is final, and it logs a miss of its own.
  if (_reserveDictionary) return _reserveDictionary->getTxt(key);
  // An empty string means the key is there without a text; no value means the key is unknown.
  if (it != _dic.end()) return it->second;
  return std::nullopt;
}

void LocalizationDictionary::setReserveDictionary(std::string_view embeddedFile) {
  if (!_reserveDictionary) _reserveDictionary = std::make_unique<LocalizationDictionary>();
  _reserveDictionary->parseAndFillDic(decodeLanguageFile(embeddedFile));
}

// Only logs. A repeated key is reported at its later places, not at its first.
void LocalizationDictionary::checkForError(const std::vector<std::string>& keys) {
  for (size_t i = keys.size(); i-- > 0;) {
    if (std::find(keys.begin(), keys.begin() + long(i), keys[i]) != keys.begin() + long(i))
      pf::devLog(std::string(errMsg) + "same constant value: " + keys[i] + " " + keys[i]);
  }
  for (size_t i = keys.size(); i-- > 0;) {
    // Looks in this dictionary alone, so a text the reserve could supply is still reported as
    // absent.
    auto it = _dic.find(keys[i]);
    if (it == _dic.end() || it->second.empty())
      pf::devLog(std::string(errMsg) + "text absent for constant: " + keys[i]);
  }
  std::set<std::string> known(keys.begin(), keys.end());
  for (auto& [k, v] : _dic)
    if (!known.count(k)) pf::devLog(std::string(errMsg) + "useless text: " + k);
}
