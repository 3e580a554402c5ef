// The lexical rules shared by the micro-syntaxes of art-file attributes (numbers, lengths, path
// data, transforms, colours), for the source files that parse them. Not part of the platform's
// interface.
#pragma once

#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "platform/art/svg_parse.h"

namespace pf::svg::lexing {

inline bool isWsp(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// A cursor over attribute text with the lexical rules SVG shares between its micro-syntaxes.
struct Lexer {
  std::string_view s;
  size_t pos = 0;

  bool atEnd() const { return pos >= s.size(); }
  char peek() const { return atEnd() ? '\0' : s[pos]; }
  void skipWsp() {
    while (!atEnd() && isWsp(s[pos])) ++pos;
  }
  // wsp* (',' wsp*)?
  bool skipCommaWsp() {
    skipWsp();
    bool comma = false;
    if (peek() == ',') {
      comma = true;
      ++pos;
      skipWsp();
    }
    return comma;
  }
  bool atNumberStart() const {
    char c = peek();
    return isDigit(c) || c == '.' || c == '-' || c == '+';
  }
  // sign? (digits ('.' digits?)? | '.' digits) exponent?
  // "-.5.5" reads as -0.5 then 0.5; "1e-3" is one number; the 'e' of "1em" is not consumed.
  std::optional<double> number() {
    size_t start = pos, p = pos;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    size_t intStart = p;
    while (p < s.size() && isDigit(s[p])) ++p;
    bool intDigits = p > intStart;
    bool fracDigits = false;
    if (p < s.size() && s[p] == '.') {
      size_t q = p + 1;
      while (q < s.size() && isDigit(s[q])) ++q;
      fracDigits = q > p + 1;
      if (fracDigits || intDigits) p = q;
    }
    if (!intDigits && !fracDigits) return std::nullopt;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
      size_t q = p + 1;
      if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
      if (q < s.size() && isDigit(s[q])) {
        while (q < s.size() && isDigit(s[q])) ++q;
        p = q;
      }
    }
    // from_chars: independent of the process locale, which the game may change.
    const char* first = s.data() + start;
    if (*first == '+') ++first;
    double v = 0;
    auto res = std::from_chars(first, s.data() + p, v);
    if (res.ec != std::errc() || res.ptr != s.data() + p || !std::isfinite(v)) return std::nullopt;
    pos = p;
    return v;
  }
  // An arc flag: a single '0' or '1', which may be followed directly by the next number.
  std::optional<bool> flag() {
    char c = peek();
    if (c != '0' && c != '1') return std::nullopt;
    ++pos;
    return c == '1';
  }
};

}  // namespace pf::svg::lexing
