/*
 * Maps the catalogue's icon labels to language tags; a label outside the table, such as "ar", is
 * returned unchanged.
 */
#include "localization/LocLanguage.h"

#include <map>

std::string textLanguageOf(const std::string& iconLabel) {
  static const std::map<std::string, std::string> tags = {
      {"en_us", "en-US"}, {"en_uk", "en-GB"}, {"es_ar", "es-AR"}, {"es_mx", "es-MX"},
      {"br", "pt-BR"},    {"pt", "pt-PT"},    {"zh", "zh-CN"},
  };
  auto it = tags.find(iconLabel);
  return it != tags.end() ? it->second : iconLabel;
}
