// The micro-syntaxes of art-file attributes: numbers and lengths, transforms and style
// declarations (path data is in svg_path.cpp, colours in svg_color.cpp).
//
// Index of this file:
// [SECTION] Numbers and lengths
// [SECTION] Transforms
// [SECTION] Style declarations

#include "platform/art/svg_parse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

#include "platform/art/svg_parse_internal.h"

namespace pf::svg {

using namespace lexing;

//-----------------------------------------------------------------------------
// [SECTION] Numbers and lengths
//-----------------------------------------------------------------------------

std::string_view trim(std::string_view s) {
  // The result is a view into the caller's characters, so it must not outlive them. Blank input
  // gives an empty view.
  size_t a = 0, b = s.size();
  while (a < b && isWsp(s[a])) ++a;
  while (b > a && isWsp(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::optional<double> parseNumber(std::string_view s) {
  Lexer lx{trim(s)};
  auto v = lx.number();
  // The number must fill the whole trimmed text, so "12px" is refused here; parseLength is the one
  // that accepts units.
  if (!v || !lx.atEnd()) return std::nullopt;
  return v;
}

// Blank input gives an empty list, not a failure, so callers that need a fixed count must check
// the size themselves.
std::optional<std::vector<double>> parseNumberList(std::string_view s) {
  Lexer lx{s};
  std::vector<double> out;
  lx.skipWsp();
  while (!lx.atEnd()) {
    auto v = lx.number();
    if (!v) return std::nullopt;
    out.push_back(*v);
    bool comma = lx.skipCommaWsp();
    // A comma promises another number, so "1 2," is refused while trailing spaces are fine.
    if (comma && lx.atEnd()) return std::nullopt;
  }
  return out;
}

// Converts to px at 96 per inch, so 72pt and 1in both give 96. Only Percent uses percentOf, and
// only Em and Ex use fontSize, with an ex taken as half an em: 2ex at size 16 gives 16.
double Length::resolve(double percentOf, double fontSize) const {
  switch (unit) {
    case Unit::None:
    case Unit::Px:
      return value;
    case Unit::Pt:
      return value * 96.0 / 72.0;
    case Unit::Pc:
      return value * 16.0;
    case Unit::Mm:
      return value * 96.0 / 25.4;
    case Unit::Cm:
      return value * 96.0 / 2.54;
    case Unit::In:
      return value * 96.0;
    case Unit::Em:
      return value * fontSize;
    case Unit::Ex:
      return value * fontSize / 2;
    case Unit::Percent:
      return value * percentOf / 100.0;
  }
  // Reached only if unit holds a value outside the enumerators above; the number then passes
  // through unchanged.
  return value;
}

std::optional<Length> parseLength(std::string_view s) {
  Lexer lx{trim(s)};
  auto v = lx.number();
  if (!v) return std::nullopt;
  // Whatever follows the number is taken as the unit, in lower case, so "10PX" works. A unit
  // outside the table, such as "rem", rejects the whole length instead of being read as px.
  std::string unit = lower(lx.s.substr(lx.pos));
  static const std::unordered_map<std::string, Length::Unit> units = {
      {"", Length::Unit::None},    {"px", Length::Unit::Px}, {"pt", Length::Unit::Pt},
      {"pc", Length::Unit::Pc},    {"mm", Length::Unit::Mm}, {"cm", Length::Unit::Cm},
      {"in", Length::Unit::In},    {"em", Length::Unit::Em}, {"ex", Length::Unit::Ex},
      {"%", Length::Unit::Percent}};
  auto it = units.find(unit);
  if (it == units.end()) return std::nullopt;
  return Length{*v, it->second};
}

//-----------------------------------------------------------------------------
// [SECTION] Transforms
//-----------------------------------------------------------------------------

std::optional<Matrix> parseTransform(std::string_view s, ParseError* err) {
  // Reads the list from left to right, multiplying each transform onto m. The first error abandons
  // the whole list, and err, if given, receives the offset and a message. On success err is not
  // written, and blank input gives the default matrix.
  Lexer lx{s};
  Matrix m;
  auto fail = [&](size_t at, std::string msg) -> std::optional<Matrix> {
    if (err) *err = ParseError{at, std::move(msg)};
    return std::nullopt;
  };
  const double pi = std::numbers::pi;
  lx.skipWsp();
  bool firstItem = true;
  while (!lx.atEnd()) {
    if (!firstItem) {
      lx.skipCommaWsp();
      // Checked again after the separator, so a trailing comma after the last transform is
      // accepted.
      if (lx.atEnd()) break;
    }
    firstItem = false;
    size_t namePos = lx.pos;
    while (!lx.atEnd() && std::isalpha(static_cast<unsigned char>(lx.peek()))) ++lx.pos;
    std::string name(lx.s.substr(namePos, lx.pos - namePos));
    if (name.empty()) return fail(namePos, "expected a transform name");
    lx.skipWsp();
    if (lx.peek() != '(') return fail(lx.pos, "expected '(' after " + name);
    ++lx.pos;
    lx.skipWsp();
    std::vector<double> args;
    while (lx.peek() != ')') {
      // The end test sits inside the loop so that an unclosed list such as "scale(2" fails instead
      // of looping on.
      if (lx.atEnd()) return fail(lx.pos, "missing ')'");
      if (!args.empty()) lx.skipCommaWsp();
      auto v = lx.number();
      if (!v) return fail(lx.pos, "bad number in " + name);
      args.push_back(*v);
      lx.skipWsp();
    }
    ++lx.pos;  // ')'
    size_t n = args.size();
    auto arity = [&](std::initializer_list<size_t> ok) {
      return std::find(ok.begin(), ok.end(), n) != ok.end();
    };
    Matrix t;
    if (name == "matrix" && arity({6})) {
      t = {args[0], args[1], args[2], args[3], args[4], args[5]};
    } else if (name == "translate" && arity({1, 2})) {
      t = Matrix::translate(args[0], n == 2 ? args[1] : 0);
    } else if (name == "scale" && arity({1, 2})) {
      // A single factor scales both axes, whereas translate above takes a missing second number as
      // 0.
      t = Matrix::scale(args[0], n == 2 ? args[1] : args[0]);
    } else if (name == "rotate" && arity({1, 3})) {
      t = Matrix::rotate(args[0] * pi / 180);
      // With a centre given, the rotation is wrapped in a move to the origin and back, so the
      // point (args[1], args[2]) stays where it is.
      if (n == 3)
        t = Matrix::translate(args[1], args[2]) * t * Matrix::translate(-args[1], -args[2]);
    } else if (name == "skewX" && arity({1})) {
      t = {1, 0, std::tan(args[0] * pi / 180), 1, 0, 0};
    } else if (name == "skewY" && arity({1})) {
      t = {1, std::tan(args[0] * pi / 180), 0, 1, 0, 0};
    } else if (name == "matrix" || name == "translate" || name == "scale" || name == "rotate" ||
               name == "skewX" || name == "skewY") {
      return fail(namePos, name + " takes another number of arguments");
    } else {
      return fail(namePos, "unknown transform '" + name + "'");
    }
    m = m * t;
    // Tested after each product because finite factors can still overflow when multiplied. The
    // reported offset is that of the transform that tipped it over.
    if (!m.isFinite()) return fail(namePos, name + ": numbers out of range");
    lx.skipWsp();
  }
  return m;
}

//-----------------------------------------------------------------------------
// [SECTION] Style declarations
//-----------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> parseStyleDeclarations(
    std::string_view in, std::vector<bool>* important) {
  // Drop /* comments */ first.
  std::string s;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      auto end = in.find("*/", i + 2);
      // An unclosed comment swallows the rest of the text; declarations before it are kept.
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    s += in[i];
  }
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  // When pos equals the size, one last empty piece is read, which has no colon and is dropped. The
  // next pos lies past the end and stops the loop.
  while (pos <= s.size()) {
    // Split on ';' outside quotes and parentheses (font-family lists, url(...)).
    size_t end = pos;
    char quote = 0;
    int depth = 0;
    for (; end < s.size(); ++end) {
      char c = s[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        // Held at 0 so that a stray ')' cannot push the depth negative, which would stop later ';'
        // from splitting.
        depth = std::max(0, depth - 1);
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    std::string_view decl = std::string_view(s).substr(pos, end - pos);
    // Splits at the first colon, so later ones stay in the value. Pieces without a colon are
    // skipped silently.
    auto colon = decl.find(':');
    if (colon != std::string_view::npos) {
      std::string name = lower(trim(decl.substr(0, colon)));
      std::string_view value = trim(decl.substr(colon + 1));
      // "red !important" becomes the value "red" with the flag set. The marker and whatever
      // follows it are cut from the value.
      auto imp = value.rfind("!important");
      if (imp != std::string_view::npos) value = trim(value.substr(0, imp));
      if (!name.empty()) {
        out.emplace_back(name, std::string(value));
        // Pushed once per pair, so important[i] belongs to out[i]. This needs the caller to pass
        // an empty vector, as it is not cleared here.
        if (important) important->push_back(imp != std::string_view::npos);
      }
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace pf::svg
