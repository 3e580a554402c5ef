// One language file read into a key-to-text map, with an optional reserve dictionary that
// answers for keys the file lacks.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of an embedded language file: UTF-8 with the byte-order mark (if any) skipped.
std::string decodeLanguageFile(std::string_view bytes);

class LocalizationDictionary {
 public:
  // Prefix of every diagnostic line of the localisation.
  static constexpr const char* errMsg = "[!!!LOCALISATION ERROR!!!] ";

  LocalizationDictionary() = default;
  virtual ~LocalizationDictionary();
  LocalizationDictionary(const LocalizationDictionary&) = delete;
  LocalizationDictionary& operator=(const LocalizationDictionary&) = delete;

  // The key's text. A missing or empty text is logged and answered by the reserve dictionary
  // when there is one; otherwise the result is the empty text (key present, text empty) or
  // none (key absent).
  std::optional<std::string> getTxt(const std::string& key);

 protected:
  // Replaces the whole map with the data lines of `text` (a decoded language file).
  void parseAndFillDic(const std::string& text);
  // Sets the reserve from an embedded language file (made on first use, refilled each time).
  void setReserveDictionary(std::string_view embeddedFile);
  // Development check against the catalogue's key constants: repeated constants, keys without
  // text and texts that no constant names, each one diagnostic line.
  void checkForError(const std::vector<std::string>& keys);

  std::map<std::string, std::string> _dic;
  std::unique_ptr<LocalizationDictionary> _reserveDictionary;
};
