// Internals of the text fields: the content of a field as plain text with styled runs and links,
// built from plain text or from the HTML subset and its style sheet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/text_field.h"

namespace pf::text {

// A run of text (byte range [begin, end) of RichText::text) in one resolved format. Only the
// character properties of the format matter here (font, size, bold, italic, underline, colour,
// letter spacing); alignment and leading belong to the whole field.
struct StyledRun {
  size_t begin = 0, end = 0;
  TextFormat format;
};

struct LinkRun {
  size_t begin = 0, end = 0;
  std::string href;
  std::string target;
};

struct RichText {
  std::string text;
  std::vector<StyledRun> runs;  // cover `text` without gaps, in order
  std::vector<LinkRun> links;   // in order, not overlapping
};

// A partial format: what one style rule, tag or attribute changes.
struct FormatDelta {
  std::optional<std::string> font;
  std::optional<double> size;       // absolute
  std::optional<double> sizeScale;  // relative ("1.5em", "150%")
  std::optional<double> sizeAdd;    // relative (<font size="+2">)
  std::optional<bool> bold, italic, underline;
  std::optional<uint32_t> color;
  std::optional<double> letterSpacing;
  std::optional<bool> hidden;  // display: none
  std::optional<bool> block;   // display: block / inline
  void applyTo(TextFormat& f) const;
  void merge(const FormatDelta& later);
};

// Reads CSS declarations ("color: #FF0000; font-size: 14px") already split into properties.
// Unknown properties and unreadable values are ignored (and named in `problems`).
FormatDelta deltaFromDeclarations(const std::map<std::string, std::string>& decls,
                                  std::vector<std::string>* problems = nullptr);

// Splits "a: b; c: d" into properties (lower-case, camelCase names turned into CSS names:
// "fontSize" -> "font-size") and values (trimmed).
std::map<std::string, std::string> parseDeclarations(const std::string& decls);

// Replaces every invalid UTF-8 sequence (and NUL) by U+FFFD. Returns whether anything changed.
bool makeValidUtf8(std::string& s);

// Plain text as one run in `base`.
RichText plainRichText(const std::string& text, const TextFormat& base);

// Parses the HTML subset into rich text over the field's format `base`. Tolerant: unknown tags
// keep their content, unclosed ones close at the end, stray closing tags are dropped; what was
// repaired is described in `problems`.
RichText parseHtml(const std::string& html, const TextFormat& base, const StyleSheet* sheet,
                   std::vector<std::string>* problems);

// Escapes text so that parseHtml gives it back unchanged.
std::string escapeHtml(const std::string& text);

// Overrides the character properties of the runs in [begin, end) with `f`.
void applyRangeFormat(RichText& rt, size_t begin, size_t end, const TextFormat& f);

}  // namespace pf::text
