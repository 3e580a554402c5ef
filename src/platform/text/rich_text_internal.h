// The small text helpers shared by the rich-text sources (rich_text.cpp, rich_text_html.cpp):
// trimming, character references, colours and numbers as markup writes them. Not part of the
// platform's interface.
#pragma once

#include <cstdint>
#include <string>

namespace pf::text::detail {

std::string lower(std::string s);
bool isSpace(char c);
std::string trim(const std::string& s);
void appendUtf8(std::string& out, uint32_t cp);
// Decodes character references: &name; (the HTML 4 table), &#123; and &#x7B;. An unknown name
// stays as written.
std::string decodeEntities(const std::string& s);
std::string normalizeNewlines(const std::string& s);
bool parseColor(const std::string& v, uint32_t& out);
bool parseNumber(const std::string& v, double& out, std::string* unit = nullptr);
std::string camelToCss(const std::string& name);
std::string unquoteFamilies(const std::string& v);

}  // namespace pf::text::detail
