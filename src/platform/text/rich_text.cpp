// The formats and style sheets of rich text fields, and the helpers their readers share (the
// HTML reader itself is rich_text_html.cpp).
//
// Index of this file:
// [SECTION] Text helpers
// [SECTION] Formats
// [SECTION] Style sheets

#include <glib.h>
#include <libxml/HTMLparser.h>
#include <pango/pango.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/text/rich_text.h"
#include "platform/text/rich_text_internal.h"

namespace pf {

namespace text {

namespace detail {

//-----------------------------------------------------------------------------
// [SECTION] Text helpers
//-----------------------------------------------------------------------------

std::string lower(std::string s) {
  // The cast is needed because tolower is undefined for negative char values. The length stays the
  // same, which parseDeclarations relies on when it cuts a value at an offset found in its lowered
  // copy.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A fixed set that does not depend on the locale. A non-breaking space is not in it, so trimming
// leaves it in the text.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A string of white space alone ends with b == e and gives an empty string.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

void appendUtf8(std::string& out, uint32_t cp) {
  // Zero, surrogates and values past the Unicode range become U+FFFD, so a reference such as &#0;
  // can put neither a NUL nor invalid UTF-8 into the text.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  char buf[8];
  int n = g_unichar_to_utf8(cp, buf);
  out.append(buf, size_t(n));
}

// Decodes character references: &name; (the HTML 4 table), &#123; and &#x7B;. An unknown name
// stays as written.
std::string decodeEntities(const std::string& s) {
  if (s.find('&') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      out.push_back(s[i++]);
      continue;
    }
    // j looks ahead while i stays on the '&'. A reference that turns out unreadable is then copied
    // from its '&' on, as ordinary text.
    size_t j = i + 1;
    if (j < s.size() && s[j] == '#') {
      ++j;
      bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
      if (hex) ++j;
      size_t digits = j;
      uint64_t v = 0;
      while (j < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[j]))
                                  : std::isdigit(static_cast<unsigned char>(s[j])))) {
        // Once v passes 0x10FFFF it stops growing but the digits are still consumed, so a number
        // of any length cannot overflow: &#99999999999; stops at 9999999 and gives one U+FFFD.
        if (v <= 0x10FFFF) v = v * (hex ? 16 : 10) + uint64_t(g_ascii_xdigit_value(s[j]));
        ++j;
      }
      if (j == digits) {  // "&#" without digits: literal
        out.push_back(s[i++]);
        continue;
      }
      // The semicolon is optional after a number, so "&#65 b" gives "A b". A name needs one, which
      // leaves "AT&T" as it is.
      if (j < s.size() && s[j] == ';') ++j;
      appendUtf8(out, v > 0x10FFFF ? 0xFFFD : uint32_t(v));
      i = j;
      continue;
    }
    while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j]))) ++j;
    if (j < s.size() && s[j] == ';' && j > i + 1) {
      std::string name = s.substr(i + 1, j - i - 1);
      const htmlEntityDesc* d = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
      if (d) {
        appendUtf8(out, d->value);
        // Continues behind the reference, so its result is not decoded again: "&amp;lt;" gives
        // "&lt;" and not "<".
        i = j + 1;
        continue;
      }
    }
    out.push_back(s[i++]);
  }
  return out;
}

// Both "\r\n" and a lone "\r" become one "\n", so "a\r\r\nb" gives "a\n\nb".
std::string normalizeNewlines(const std::string& s) {
  if (s.find('\r') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// On failure out is left as it was. Besides the forms Pango reads (names and "#" values),
// "0xFF0000" is accepted by rewriting it to "#FF0000".
bool parseColor(const std::string& v, uint32_t& out) {
  std::string s = trim(v);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "#" + s.substr(2);
  PangoColor c;
  if (s.empty() || !pango_color_parse(&c, s.c_str())) return false;
  // Pango gives 16 bits per channel and the high byte of each is kept, packed as 0xRRGGBB: "#f80"
  // is read as FFFF, 8888, 0000 and gives 0xFF8800.
  out = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  return true;
}

// strtod takes the longest number at the front and the rest is the unit: "1.5em" gives 1.5 and
// "em", as an "e" without digits is no exponent. Without a unit pointer the rest is ignored.
// Infinity and NaN are refused, and out is then left alone.
bool parseNumber(const std::string& v, double& out, std::string* unit) {
  std::string s = trim(v);
  const char* b = s.c_str();
  char* e = nullptr;
  double d = std::strtod(b, &e);
  if (e == b || !std::isfinite(d)) return false;
  out = d;
  if (unit) *unit = lower(trim(std::string(e)));
  return true;
}

std::string camelToCss(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out.push_back('-');
      out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Quotes go but commas stay, so "'A B', C" becomes "A B, C", a list Pango can still split.
std::string unquoteFamilies(const std::string& v) {
  std::string out;
  for (char c : v)
    if (c != '"' && c != '\'') out.push_back(c);
  return trim(out);
}

}  // namespace detail

using namespace detail;

//-----------------------------------------------------------------------------
// [SECTION] Formats
//-----------------------------------------------------------------------------

void FormatDelta::applyTo(TextFormat& f) const {
  // The order matters for the size: absolute first, then the factor, then the addition. From 12, a
  // scale of 1.5 and an addition of 2 give 20. The hidden and block members are not part of a
  // TextFormat; HtmlBuilder reads them itself.
  if (font) f.font = *font;
  if (size) f.size = *size;
  if (sizeScale) f.size *= *sizeScale;
  if (sizeAdd) f.size += *sizeAdd;
  if (bold) f.bold = *bold;
  if (italic) f.italic = *italic;
  if (underline) f.underline = *underline;
  if (color) f.color = *color;
  if (letterSpacing) f.letterSpacing = *letterSpacing;
}

void FormatDelta::merge(const FormatDelta& later) {
  auto take = [](auto& mine, const auto& theirs) {
    if (theirs) mine = theirs;
  };
  take(font, later.font);
  // A later absolute size cancels earlier relative ones, or applyTo would still scale it: "150%"
  // followed by "14px" must give 14.
  if (later.size) {
    size = later.size;
    sizeScale.reset();
    sizeAdd.reset();
  }
  // A later factor replaces an earlier one and is not multiplied with it: 1.5 followed by 2 leaves
  // 2.
  take(sizeScale, later.sizeScale);
  take(sizeAdd, later.sizeAdd);
  take(bold, later.bold);
  take(italic, later.italic);
  take(underline, later.underline);
  take(color, later.color);
  take(letterSpacing, later.letterSpacing);
  take(hidden, later.hidden);
  take(block, later.block);
}

// A property given twice keeps its last value, and an item without a colon is skipped. Only the
// first colon splits, so a value may contain more of them.
std::map<std::string, std::string> parseDeclarations(const std::string& decls) {
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos < decls.size()) {
    size_t end = decls.find(';', pos);
    if (end == std::string::npos) end = decls.size();
    std::string item = decls.substr(pos, end - pos);
    pos = end + 1;
    size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    std::string name = lower(camelToCss(trim(item.substr(0, colon))));
    std::string value = trim(item.substr(colon + 1));
    // The marker is cut off and gives no priority; the order of merging alone decides which value
    // wins.
    size_t imp = lower(value).find("!important");
    if (imp != std::string::npos) value = trim(value.substr(0, imp));
    if (!name.empty()) out[name] = value;
  }
  return out;
}

FormatDelta deltaFromDeclarations(const std::map<std::string, std::string>& decls,
                                  std::vector<std::string>* problems) {
  FormatDelta d;
  auto bad = [&](const std::string& name, const std::string& value) {
    if (problems) problems->push_back("unreadable " + name + ": " + value);
  };
  // The map yields properties by name, not in the order they were written, so where both are
  // present text-decoration-line has the last word over text-decoration.
  for (auto& [name, value] : decls) {
    // The lowered copy is for comparing keywords. Family names and messages use the value as
    // written.
    std::string v = lower(value);
    if (name == "color") {
      uint32_t c;
      if (parseColor(value, c))
        d.color = c;
      else
        bad(name, value);
    } else if (name == "font-size") {
      double n;
      std::string unit;
      if (!parseNumber(value, n, &unit)) {
        bad(name, value);
      } else if (unit == "em") {
        d.sizeScale = n;
      } else if (unit == "%") {
        // "150%" becomes the factor 1.5, the same as "1.5em".
        d.sizeScale = n / 100;
      } else {
        d.size = n;  // px, pt or a bare number: stage units
      }
    } else if (name == "font-weight") {
      double n;
      // Weights are reduced to bold or not, with the limit at 600: "700" is bold, "500" is not.
      if (v == "bold" || v == "bolder")
        d.bold = true;
      else if (v == "normal" || v == "lighter")
        d.bold = false;
      else if (parseNumber(v, n))
        d.bold = n >= 600;
      else
        bad(name, value);
    } else if (name == "font-style") {
      // Any other value stores false instead of leaving the member unset, so "normal" switches off
      // an inherited italic.
      d.italic = v == "italic" || v == "oblique";
    } else if (name == "text-decoration" || name == "text-decoration-line") {
      d.underline = v.find("underline") != std::string::npos;
    } else if (name == "font-family") {
      std::string fam = unquoteFamilies(value);
      if (!fam.empty()) d.font = fam;
    } else if (name == "letter-spacing") {
      // The unit is not looked at: "2px" and "2" both give 2.
      double n;
      if (v == "normal")
        d.letterSpacing = 0;
      else if (parseNumber(value, n))
        d.letterSpacing = n;
      else
        bad(name, value);
    } else if (name == "display") {
      // Stored for every display value, so a later "display: inline" can undo an earlier "none"
      // when the deltas are merged.
      d.hidden = v == "none";
      if (v == "block" || v == "list-item")
        d.block = true;
      else if (v == "inline" || v == "inline-block")
        d.block = false;
    }
    // Other properties (margins, alignment, leading, ...) are the field's business or none
    // of ours: ignored without a word, as browsers do.
  }
  return d;
}

bool makeValidUtf8(std::string& s) {
  // With an explicit length GLib also rejects an embedded NUL, so text containing one goes through
  // the repair below.
  if (g_utf8_validate(s.data(), gssize(s.size()), nullptr)) return false;
  gchar* fixed = g_utf8_make_valid(s.data(), gssize(s.size()));
  s = fixed;
  g_free(fixed);
  return true;
}

RichText plainRichText(const std::string& text, const TextFormat& base) {
  RichText rt;
  rt.text = text;
  // Empty text still gets a run, [0, 0), so that its format is not lost.
  rt.runs.push_back({0, text.size(), base});
  return rt;
}

std::string escapeHtml(const std::string& text) {
  // first and last enclose the part between the outer white space. For text of white space alone
  // first reaches the end, and every character is then written as a reference.
  size_t first = 0, last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // " a b " becomes "&#32;a b&#32;". parseHtml trims before it decodes, so the references
    // survive where plain spaces would not.
    if ((i < first || i >= last) && isSpace(c)) {
      // White space at the ends would be trimmed next to the boundaries of the markup.
      out += "&#" + std::to_string(int(static_cast<unsigned char>(c))) + ";";
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // A bare "\r" would be turned into "\n" by normalizeNewlines; the reference is decoded after
      // that step and stays.
      case '\r':
        out += "&#13;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Each run touched by the range is cut into up to three parts, which keeps the runs in order and
// without gaps: [0, 10) with the range [3, 6) gives [0, 3), [3, 6) and [6, 10).
void applyRangeFormat(RichText& rt, size_t begin, size_t end, const TextFormat& f) {
  // An end past the text is cut to its size; an empty or reversed range changes nothing.
  end = std::min(end, rt.text.size());
  if (begin >= end) return;
  std::vector<StyledRun> out;
  // Gapless runs are cut at no more than two places, begin and end, hence two extra.
  out.reserve(rt.runs.size() + 2);
  for (const auto& r : rt.runs) {
    if (r.end <= begin || r.begin >= end) {
      out.push_back(r);
      continue;
    }
    if (r.begin < begin) out.push_back({r.begin, begin, r.format});
    StyledRun mid{std::max(r.begin, begin), std::min(r.end, end), r.format};
    // Copied one by one so that the run keeps its other properties, such as the alignment.
    mid.format.font = f.font;
    mid.format.size = f.size;
    mid.format.bold = f.bold;
    mid.format.italic = f.italic;
    mid.format.underline = f.underline;
    mid.format.color = f.color;
    mid.format.letterSpacing = f.letterSpacing;
    out.push_back(mid);
    if (r.end > end) out.push_back({end, r.end, r.format});
  }
  rt.runs = std::move(out);
}

}  // namespace text

//-----------------------------------------------------------------------------
// [SECTION] Style sheets
//-----------------------------------------------------------------------------

namespace {

// "P.Note" becomes "p.Note" and ".Note" stays. These are the forms HtmlBuilder looks up (tag,
// .class, tag.class), so a selector such as "ul li" is stored but matches no element there.
std::string normalizeSelector(const std::string& sel) {
  size_t b = 0, e = sel.size();
  while (b < e && std::isspace(static_cast<unsigned char>(sel[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(sel[e - 1]))) --e;
  std::string s = sel.substr(b, e - b);
  // Tag names are case-insensitive, class names are not.
  size_t dot = s.find('.');
  std::string tag = s.substr(0, dot);
  for (auto& c : tag) c = char(std::tolower(static_cast<unsigned char>(c)));
  return dot == std::string::npos ? tag : tag + s.substr(dot);
}

}  // namespace

// Replaces the whole rule of the selector, whereas parseCSS adds to it property by property. An
// empty selector is ignored.
void StyleSheet::setStyle(const std::string& selector, const std::string& declarations) {
  std::string sel = normalizeSelector(selector);
  if (sel.empty()) return;
  rules_[sel] = text::parseDeclarations(declarations);
}

void StyleSheet::parseCSS(const std::string& css) {
  // Comments out first.
  std::string s;
  s.reserve(css.size());
  for (size_t i = 0; i < css.size();) {
    if (css.compare(i, 2, "/*") == 0) {
      size_t e = css.find("*/", i + 2);
      i = e == std::string::npos ? css.size() : e + 2;
    } else {
      s.push_back(css[i++]);
    }
  }
  size_t pos = 0;
  while (pos < s.size()) {
    size_t open = s.find('{', pos);
    if (open == std::string::npos) break;
    std::string selectors = s.substr(pos, open - pos);
    // A block ends at its matching brace (an @media block holds rules of its own, skipped).
    int depth = 0;
    // Depth counts nested braces. If the closing one is absent, close reaches the end of the text,
    // the body is all that remains, and the outer loop then stops.
    size_t close = open;
    for (; close < s.size(); ++close) {
      if (s[close] == '{') ++depth;
      if (s[close] == '}' && --depth == 0) break;
    }
    std::string body = s.substr(open + 1, std::min(close, s.size()) - open - 1);
    pos = close + 1;
    if (selectors.find('@') != std::string::npos || body.find('{') != std::string::npos) continue;
    auto decls = text::parseDeclarations(body);
    // Each selector of a comma list receives all the declarations. A rule that exists already
    // keeps what is not named again: "p{color:#fff;font-size:12}" followed by "p{color:#000}"
    // leaves the size at 12.
    size_t p = 0;
    while (p <= selectors.size()) {
      size_t comma = selectors.find(',', p);
      if (comma == std::string::npos) comma = selectors.size();
      std::string sel = normalizeSelector(selectors.substr(p, comma - p));
      if (!sel.empty())
        for (auto& [k, v] : decls) rules_[sel][k] = v;
      p = comma + 1;
    }
  }
}

}  // namespace pf
