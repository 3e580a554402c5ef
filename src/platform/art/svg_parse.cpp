#include "platform/art/svg_parse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

namespace pf::svg {

namespace {

bool isWsp(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string lower(std::string_view s) {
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

}  // namespace

std::string_view trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && isWsp(s[a])) ++a;
  while (b > a && isWsp(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::optional<double> parseNumber(std::string_view s) {
  Lexer lx{trim(s)};
  auto v = lx.number();
  if (!v || !lx.atEnd()) return std::nullopt;
  return v;
}

std::optional<std::vector<double>> parseNumberList(std::string_view s) {
  Lexer lx{s};
  std::vector<double> out;
  lx.skipWsp();
  while (!lx.atEnd()) {
    auto v = lx.number();
    if (!v) return std::nullopt;
    out.push_back(*v);
    bool comma = lx.skipCommaWsp();
    if (comma && lx.atEnd()) return std::nullopt;
  }
  return out;
}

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
  return value;
}

std::optional<Length> parseLength(std::string_view s) {
  Lexer lx{trim(s)};
  auto v = lx.number();
  if (!v) return std::nullopt;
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

// ---------------------------------------------------------------------------------------------
// Path data

bool withinRange(const std::vector<PathCommand>& cmds, size_t from) {
  auto ok = [](double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; };
  for (size_t i = from; i < cmds.size(); ++i) {
    const PathCommand& c = cmds[i];
    if (!ok(c.x1) || !ok(c.y1) || !ok(c.x2) || !ok(c.y2) || !ok(c.x3) || !ok(c.y3)) return false;
  }
  return true;
}

void arcToCubics(double x1, double y1, double rx, double ry, double xAxisRotationDeg, bool largeArc,
                 bool sweep, double x2, double y2, std::vector<PathCommand>& out) {
  using Op = PathCommand::Op;
  if (x1 == x2 && y1 == y2) return;  // an arc to its own start draws nothing
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (!std::isfinite(xAxisRotationDeg)) xAxisRotationDeg = 0;
  if (rx == 0 || ry == 0 || !std::isfinite(rx * rx * ry * ry) || !std::isfinite(x1 - x2) ||
      !std::isfinite(y1 - y2)) {
    out.push_back({Op::Line, x2, y2});
    return;
  }
  const double pi = std::numbers::pi;
  double phi = xAxisRotationDeg * pi / 180.0;
  double cs = std::cos(phi), sn = std::sin(phi);
  // Endpoint to centre parameterisation.
  double dx2 = (x1 - x2) / 2, dy2 = (y1 - y2) / 2;
  double x1p = cs * dx2 + sn * dy2, y1p = -sn * dx2 + cs * dy2;
  double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {  // radii too small to reach: scale them up just enough
    double k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
  }
  double rx2 = rx * rx, ry2 = ry * ry;
  double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
  double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
  double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
  if (largeArc == sweep) coef = -coef;
  double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  double cx = cs * cxp - sn * cyp + (x1 + x2) / 2;
  double cy = sn * cxp + cs * cyp + (y1 + y2) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  double theta1 = angle(1, 0, ux, uy);
  double dtheta = angle(ux, uy, vx, vy);
  if (!sweep && dtheta > 0) dtheta -= 2 * pi;
  if (sweep && dtheta < 0) dtheta += 2 * pi;
  // Huge radii overflow on the way; such an arc is a line at any scale one can see.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) ||
      !std::isfinite(dtheta)) {
    out.push_back({Op::Line, x2, y2});
    return;
  }
  int n = std::clamp(int(std::ceil(std::fabs(dtheta) / (pi / 2) - 1e-9)), 1, 4);
  double delta = dtheta / n;
  double t = 4.0 / 3.0 * std::tan(delta / 4);
  auto map = [&](double px, double py) {
    return Point{cx + rx * cs * px - ry * sn * py, cy + rx * sn * px + ry * cs * py};
  };
  for (int i = 0; i < n; ++i) {
    double a1 = theta1 + i * delta, a2 = a1 + delta;
    double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    Point p1 = map(c1 - t * s1, s1 + t * c1);
    Point p2 = map(c2 + t * s2, s2 - t * c2);
    Point e = i == n - 1 ? Point{x2, y2} : map(c2, s2);
    out.push_back({Op::Cubic, p1.x, p1.y, p2.x, p2.y, e.x, e.y});
  }
}

std::optional<ParseError> parsePath(std::string_view d, std::vector<PathCommand>& out) {
  using Op = PathCommand::Op;
  Lexer lx{d};
  double cx = 0, cy = 0;    // current point
  double sx = 0, sy = 0;    // start of the subpath
  double lcx = 0, lcy = 0;  // last control point (for S and T)
  char prev = 0;            // previous command, upper case
  bool needMove = false;    // after Z: the next drawing command starts at (sx, sy)
  auto fail = [&](size_t at, std::string msg) {
    return std::optional<ParseError>(ParseError{at, std::move(msg)});
  };

  lx.skipWsp();
  if (lx.atEnd()) return std::nullopt;
  if (lx.peek() != 'M' && lx.peek() != 'm') return fail(lx.pos, "path data must start with M");

  auto startSegment = [&] {
    if (needMove) {
      out.push_back({Op::Move, sx, sy});
      needMove = false;
    }
  };

  while (true) {
    lx.skipWsp();
    if (lx.atEnd()) break;
    size_t cmdPos = lx.pos;
    char cmd = lx.peek();
    if (!std::isalpha(static_cast<unsigned char>(cmd))) return fail(cmdPos, "expected a command");
    ++lx.pos;
    char up = char(std::toupper(static_cast<unsigned char>(cmd)));
    bool rel = cmd != up;
    if (std::string_view("MLHVCSQTAZ").find(up) == std::string_view::npos)
      return fail(cmdPos, std::string("unknown command '") + cmd + "'");

    if (up == 'Z') {
      out.push_back({Op::Close});
      cx = sx;
      cy = sy;
      lcx = cx;
      lcy = cy;
      prev = 'Z';
      needMove = true;
      continue;
    }

    static constexpr int kArgs[26] = {7, 0, 6, 0, 0, 0, 0, 1, 0, 0, 0, 2, 2,
                                      0, 0, 0, 4, 0, 4, 2, 0, 1, 0, 0, 0, 0};
    int nargs = kArgs[up - 'A'];
    bool first = true;
    lx.skipWsp();
    while (true) {
      // One argument set. Sets after the first repeat the command (after M they are L).
      size_t setPos = lx.pos;
      double a[7];
      for (int i = 0; i < nargs; ++i) {
        if (i > 0) lx.skipCommaWsp();
        std::optional<double> v;
        if (up == 'A' && (i == 3 || i == 4)) {
          auto f = lx.flag();
          if (f) v = *f ? 1.0 : 0.0;
        } else {
          v = lx.number();
        }
        if (!v) {
          if (first || i > 0)
            return fail(lx.pos, std::string("missing or bad number for '") + cmd + "'");
          return fail(setPos, "bad number");
        }
        a[i] = *v;
      }
      double ox = rel ? cx : 0, oy = rel ? cy : 0;
      size_t firstNew = out.size();
      char op = up;
      if (up == 'M' && !first) op = 'L';
      switch (op) {
        case 'M':
          cx = a[0] + ox;
          cy = a[1] + oy;
          out.push_back({Op::Move, cx, cy});
          sx = cx;
          sy = cy;
          needMove = false;
          break;
        case 'L':
          startSegment();
          cx = a[0] + ox;
          cy = a[1] + oy;
          out.push_back({Op::Line, cx, cy});
          break;
        case 'H':
          startSegment();
          cx = a[0] + (rel ? cx : 0);
          out.push_back({Op::Line, cx, cy});
          break;
        case 'V':
          startSegment();
          cy = a[0] + (rel ? cy : 0);
          out.push_back({Op::Line, cx, cy});
          break;
        case 'C': {
          startSegment();
          double x1 = a[0] + ox, y1 = a[1] + oy, x2 = a[2] + ox, y2 = a[3] + oy;
          cx = a[4] + ox;
          cy = a[5] + oy;
          out.push_back({Op::Cubic, x1, y1, x2, y2, cx, cy});
          lcx = x2;
          lcy = y2;
          break;
        }
        case 'S': {
          startSegment();
          double x1 = cx, y1 = cy;
          if (prev == 'C' || prev == 'S') {
            x1 = 2 * cx - lcx;
            y1 = 2 * cy - lcy;
          }
          double x2 = a[0] + ox, y2 = a[1] + oy;
          cx = a[2] + ox;
          cy = a[3] + oy;
          out.push_back({Op::Cubic, x1, y1, x2, y2, cx, cy});
          lcx = x2;
          lcy = y2;
          break;
        }
        case 'Q': {
          startSegment();
          double x1 = a[0] + ox, y1 = a[1] + oy;
          cx = a[2] + ox;
          cy = a[3] + oy;
          out.push_back({Op::Curve, x1, y1, cx, cy});
          lcx = x1;
          lcy = y1;
          break;
        }
        case 'T': {
          startSegment();
          double x1 = cx, y1 = cy;
          if (prev == 'Q' || prev == 'T') {
            x1 = 2 * cx - lcx;
            y1 = 2 * cy - lcy;
          }
          cx = a[0] + ox;
          cy = a[1] + oy;
          out.push_back({Op::Curve, x1, y1, cx, cy});
          lcx = x1;
          lcy = y1;
          break;
        }
        case 'A': {
          startSegment();
          double ex = a[5] + ox, ey = a[6] + oy;
          arcToCubics(cx, cy, a[0], a[1], a[2], a[3] != 0, a[4] != 0, ex, ey, out);
          cx = ex;
          cy = ey;
          break;
        }
      }
      if (!withinRange(out, firstNew) || !std::isfinite(cx) || !std::isfinite(cy) ||
          std::fabs(cx) > kMaxCoordinate || std::fabs(cy) > kMaxCoordinate) {
        out.resize(firstNew);
        return fail(setPos, "coordinates out of range");
      }
      prev = op;
      first = false;
      if (op == 'M' || op == 'L' || op == 'H' || op == 'V' || op == 'A') {
        lcx = cx;
        lcy = cy;
      }
      size_t before = lx.pos;
      bool comma = lx.skipCommaWsp();
      if (lx.atNumberStart()) continue;
      if (comma) return fail(before, "comma without a following number");
      break;
    }
  }
  return std::nullopt;
}

namespace {

void extendCubic1D(double p0, double p1, double p2, double p3, double& lo, double& hi) {
  // Roots of the derivative of the cubic Bezier, coefficient form.
  double a = -p0 + 3 * p1 - 3 * p2 + p3;
  double b = 2 * (p0 - 2 * p1 + p2);
  double c = p1 - p0;
  auto at = [&](double t) {
    double mt = 1 - t;
    return mt * mt * mt * p0 + 3 * mt * mt * t * p1 + 3 * mt * t * t * p2 + t * t * t * p3;
  };
  auto consider = [&](double t) {
    if (t > 0 && t < 1) {
      double v = at(t);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  };
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) consider(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  double sq = std::sqrt(disc);
  consider((-b + sq) / (2 * a));
  consider((-b - sq) / (2 * a));
}

}  // namespace

Rect pathBounds(const std::vector<PathCommand>& cmds) {
  using Op = PathCommand::Op;
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  double px = 0, py = 0;
  auto add = [&](double x, double y) {
    if (!any) {
      l = r = x;
      t = b = y;
      any = true;
    } else {
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
    }
  };
  for (const auto& c : cmds) {
    switch (c.op) {
      case Op::Move:
      case Op::Line:
        add(c.x1, c.y1);
        px = c.x1;
        py = c.y1;
        break;
      case Op::Curve: {
        add(c.x2, c.y2);
        // Quadratic as the cubic it equals.
        double c1x = px + 2.0 / 3 * (c.x1 - px), c1y = py + 2.0 / 3 * (c.y1 - py);
        double c2x = c.x2 + 2.0 / 3 * (c.x1 - c.x2), c2y = c.y2 + 2.0 / 3 * (c.y1 - c.y2);
        extendCubic1D(px, c1x, c2x, c.x2, l, r);
        extendCubic1D(py, c1y, c2y, c.y2, t, b);
        px = c.x2;
        py = c.y2;
        break;
      }
      case Op::Cubic:
        add(c.x3, c.y3);
        extendCubic1D(px, c.x1, c.x2, c.x3, l, r);
        extendCubic1D(py, c.y1, c.y2, c.y3, t, b);
        px = c.x3;
        py = c.y3;
        break;
      case Op::Close:
        break;
    }
  }
  if (!any) return {};
  return {l, t, r - l, b - t};
}

// ---------------------------------------------------------------------------------------------
// Transforms

std::optional<Matrix> parseTransform(std::string_view s, ParseError* err) {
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
      t = Matrix::scale(args[0], n == 2 ? args[1] : args[0]);
    } else if (name == "rotate" && arity({1, 3})) {
      t = Matrix::rotate(args[0] * pi / 180);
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
    if (!m.isFinite()) return fail(namePos, name + ": numbers out of range");
    lx.skipWsp();
  }
  return m;
}

// ---------------------------------------------------------------------------------------------
// Colours

namespace {

const std::unordered_map<std::string, uint32_t>& namedColors() {
  static const std::unordered_map<std::string, uint32_t> m = {
      {"aliceblue", 0xf0f8ff},
      {"antiquewhite", 0xfaebd7},
      {"aqua", 0x00ffff},
      {"aquamarine", 0x7fffd4},
      {"azure", 0xf0ffff},
      {"beige", 0xf5f5dc},
      {"bisque", 0xffe4c4},
      {"black", 0x000000},
      {"blanchedalmond", 0xffebcd},
      {"blue", 0x0000ff},
      {"blueviolet", 0x8a2be2},
      {"brown", 0xa52a2a},
      {"burlywood", 0xdeb887},
      {"cadetblue", 0x5f9ea0},
      {"chartreuse", 0x7fff00},
      {"chocolate", 0xd2691e},
      {"coral", 0xff7f50},
      {"cornflowerblue", 0x6495ed},
      {"cornsilk", 0xfff8dc},
      {"crimson", 0xdc143c},
      {"cyan", 0x00ffff},
      {"darkblue", 0x00008b},
      {"darkcyan", 0x008b8b},
      {"darkgoldenrod", 0xb8860b},
      {"darkgray", 0xa9a9a9},
      {"darkgreen", 0x006400},
      {"darkgrey", 0xa9a9a9},
      {"darkkhaki", 0xbdb76b},
      {"darkmagenta", 0x8b008b},
      {"darkolivegreen", 0x556b2f},
      {"darkorange", 0xff8c00},
      {"darkorchid", 0x9932cc},
      {"darkred", 0x8b0000},
      {"darksalmon", 0xe9967a},
      {"darkseagreen", 0x8fbc8f},
      {"darkslateblue", 0x483d8b},
      {"darkslategray", 0x2f4f4f},
      {"darkslategrey", 0x2f4f4f},
      {"darkturquoise", 0x00ced1},
      {"darkviolet", 0x9400d3},
      {"deeppink", 0xff1493},
      {"deepskyblue", 0x00bfff},
      {"dimgray", 0x696969},
      {"dimgrey", 0x696969},
      {"dodgerblue", 0x1e90ff},
      {"firebrick", 0xb22222},
      {"floralwhite", 0xfffaf0},
      {"forestgreen", 0x228b22},
      {"fuchsia", 0xff00ff},
      {"gainsboro", 0xdcdcdc},
      {"ghostwhite", 0xf8f8ff},
      {"gold", 0xffd700},
      {"goldenrod", 0xdaa520},
      {"gray", 0x808080},
      {"grey", 0x808080},
      {"green", 0x008000},
      {"greenyellow", 0xadff2f},
      {"honeydew", 0xf0fff0},
      {"hotpink", 0xff69b4},
      {"indianred", 0xcd5c5c},
      {"indigo", 0x4b0082},
      {"ivory", 0xfffff0},
      {"khaki", 0xf0e68c},
      {"lavender", 0xe6e6fa},
      {"lavenderblush", 0xfff0f5},
      {"lawngreen", 0x7cfc00},
      {"lemonchiffon", 0xfffacd},
      {"lightblue", 0xadd8e6},
      {"lightcoral", 0xf08080},
      {"lightcyan", 0xe0ffff},
      {"lightgoldenrodyellow", 0xfafad2},
      {"lightgray", 0xd3d3d3},
      {"lightgreen", 0x90ee90},
      {"lightgrey", 0xd3d3d3},
      {"lightpink", 0xffb6c1},
      {"lightsalmon", 0xffa07a},
      {"lightseagreen", 0x20b2aa},
      {"lightskyblue", 0x87cefa},
      {"lightslategray", 0x778899},
      {"lightslategrey", 0x778899},
      {"lightsteelblue", 0xb0c4de},
      {"lightyellow", 0xffffe0},
      {"lime", 0x00ff00},
      {"limegreen", 0x32cd32},
      {"linen", 0xfaf0e6},
      {"magenta", 0xff00ff},
      {"maroon", 0x800000},
      {"mediumaquamarine", 0x66cdaa},
      {"mediumblue", 0x0000cd},
      {"mediumorchid", 0xba55d3},
      {"mediumpurple", 0x9370db},
      {"mediumseagreen", 0x3cb371},
      {"mediumslateblue", 0x7b68ee},
      {"mediumspringgreen", 0x00fa9a},
      {"mediumturquoise", 0x48d1cc},
      {"mediumvioletred", 0xc71585},
      {"midnightblue", 0x191970},
      {"mintcream", 0xf5fffa},
      {"mistyrose", 0xffe4e1},
      {"moccasin", 0xffe4b5},
      {"navajowhite", 0xffdead},
      {"navy", 0x000080},
      {"oldlace", 0xfdf5e6},
      {"olive", 0x808000},
      {"olivedrab", 0x6b8e23},
      {"orange", 0xffa500},
      {"orangered", 0xff4500},
      {"orchid", 0xda70d6},
      {"palegoldenrod", 0xeee8aa},
      {"palegreen", 0x98fb98},
      {"paleturquoise", 0xafeeee},
      {"palevioletred", 0xdb7093},
      {"papayawhip", 0xffefd5},
      {"peachpuff", 0xffdab9},
      {"peru", 0xcd853f},
      {"pink", 0xffc0cb},
      {"plum", 0xdda0dd},
      {"powderblue", 0xb0e0e6},
      {"purple", 0x800080},
      {"rebeccapurple", 0x663399},
      {"red", 0xff0000},
      {"rosybrown", 0xbc8f8f},
      {"royalblue", 0x4169e1},
      {"saddlebrown", 0x8b4513},
      {"salmon", 0xfa8072},
      {"sandybrown", 0xf4a460},
      {"seagreen", 0x2e8b57},
      {"seashell", 0xfff5ee},
      {"sienna", 0xa0522d},
      {"silver", 0xc0c0c0},
      {"skyblue", 0x87ceeb},
      {"slateblue", 0x6a5acd},
      {"slategray", 0x708090},
      {"slategrey", 0x708090},
      {"snow", 0xfffafa},
      {"springgreen", 0x00ff7f},
      {"steelblue", 0x4682b4},
      {"tan", 0xd2b48c},
      {"teal", 0x008080},
      {"thistle", 0xd8bfd8},
      {"tomato", 0xff6347},
      {"turquoise", 0x40e0d0},
      {"violet", 0xee82ee},
      {"wheat", 0xf5deb3},
      {"white", 0xffffff},
      {"whitesmoke", 0xf5f5f5},
      {"yellow", 0xffff00},
      {"yellowgreen", 0x9acd32},
  };
  return m;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint8_t clampByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

// The arguments of rgb()/hsl(): numbers or percentages, separated by commas or spaces, with an
// optional "/ alpha".
struct FuncArg {
  double value;
  bool percent;
};
std::optional<std::vector<FuncArg>> funcArgs(std::string_view body) {
  Lexer lx{body};
  std::vector<FuncArg> out;
  lx.skipWsp();
  while (!lx.atEnd()) {
    if (!out.empty()) {
      lx.skipWsp();
      if (lx.peek() == ',' || lx.peek() == '/') {
        ++lx.pos;
        lx.skipWsp();
      }
    }
    auto v = lx.number();
    if (!v) return std::nullopt;
    bool pct = false;
    if (lx.peek() == '%') {
      pct = true;
      ++lx.pos;
    } else if (lx.s.substr(lx.pos, 3) == "deg") {
      lx.pos += 3;
    }
    out.push_back({*v, pct});
    lx.skipWsp();
  }
  return out;
}

double hueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

}  // namespace

std::optional<Color> parseColor(std::string_view in) {
  std::string_view s = trim(in);
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') {
    auto hex = s.substr(1);
    for (char c : hex)
      if (hexDigit(c) < 0) return std::nullopt;
    auto h = [&](size_t i) { return hexDigit(hex[i]); };
    if (hex.size() == 3 || hex.size() == 4) {
      uint32_t r = h(0) * 17, g = h(1) * 17, b = h(2) * 17;
      double a = hex.size() == 4 ? h(3) * 17 / 255.0 : 1.0;
      return Color{(r << 16) | (g << 8) | b, a};
    }
    if (hex.size() == 6 || hex.size() == 8) {
      uint32_t r = h(0) * 16 + h(1), g = h(2) * 16 + h(3), b = h(4) * 16 + h(5);
      double a = hex.size() == 8 ? (h(6) * 16 + h(7)) / 255.0 : 1.0;
      return Color{(r << 16) | (g << 8) | b, a};
    }
    return std::nullopt;
  }
  std::string low = lower(s);
  auto open = low.find('(');
  if (open != std::string::npos) {
    if (low.back() != ')') return std::nullopt;
    std::string fn(trim(std::string_view(low).substr(0, open)));
    auto args = funcArgs(std::string_view(low).substr(open + 1, low.size() - open - 2));
    if (!args || (args->size() != 3 && args->size() != 4)) return std::nullopt;
    auto& a = *args;
    double alpha = 1;
    if (a.size() == 4) alpha = std::clamp(a[3].percent ? a[3].value / 100 : a[3].value, 0.0, 1.0);
    if (fn == "rgb" || fn == "rgba") {
      uint32_t rgb = 0;
      for (int i = 0; i < 3; ++i) {
        double v = a[i].percent ? a[i].value * 255 / 100 : a[i].value;
        rgb = (rgb << 8) | clampByte(v);
      }
      return Color{rgb, alpha};
    }
    if (fn == "hsl" || fn == "hsla") {
      if (a[0].percent || !a[1].percent || !a[2].percent) return std::nullopt;
      double hh = std::fmod(std::fmod(a[0].value, 360) + 360, 360) / 360;
      double ss = std::clamp(a[1].value / 100, 0.0, 1.0),
             ll = std::clamp(a[2].value / 100, 0.0, 1.0);
      double r, g, b;
      if (ss == 0) {
        r = g = b = ll;
      } else {
        double q = ll < 0.5 ? ll * (1 + ss) : ll + ss - ll * ss;
        double p = 2 * ll - q;
        r = hueToRgb(p, q, hh + 1.0 / 3);
        g = hueToRgb(p, q, hh);
        b = hueToRgb(p, q, hh - 1.0 / 3);
      }
      return Color{(uint32_t(clampByte(r * 255)) << 16) | (uint32_t(clampByte(g * 255)) << 8) |
                       clampByte(b * 255),
                   alpha};
    }
    return std::nullopt;
  }
  if (low == "transparent") return Color{0, 0};
  auto& names = namedColors();
  auto it = names.find(low);
  if (it == names.end()) return std::nullopt;
  return Color{it->second, 1};
}

std::optional<Paint> parsePaint(std::string_view in) {
  std::string_view s = trim(in);
  std::string low = lower(s);
  Paint p;
  if (low == "none") {
    p.kind = Paint::Kind::None;
    return p;
  }
  if (low == "currentcolor") {
    p.kind = Paint::Kind::CurrentColor;
    return p;
  }
  if (low.rfind("url(", 0) == 0) {
    auto close = s.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view ref = trim(s.substr(4, close - 4));
    if (ref.size() >= 2 && (ref[0] == '\'' || ref[0] == '"') && ref.back() == ref[0])
      ref = ref.substr(1, ref.size() - 2);
    if (ref.empty() || ref[0] != '#') return std::nullopt;
    p.kind = Paint::Kind::Url;
    p.url = std::string(ref.substr(1));
    std::string_view rest = trim(s.substr(close + 1));
    if (!rest.empty()) {
      auto fb = parsePaint(rest);
      if (!fb || fb->kind == Paint::Kind::Url) return std::nullopt;
      p.fallbackKind = fb->kind;
      p.fallbackColor = fb->color;
    }
    return p;
  }
  auto c = parseColor(s);
  if (!c) return std::nullopt;
  p.kind = Paint::Kind::Color;
  p.color = *c;
  return p;
}

std::vector<std::pair<std::string, std::string>> parseStyleDeclarations(std::string_view in) {
  // Drop /* comments */ first.
  std::string s;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      auto end = in.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    s += in[i];
  }
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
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
        depth = std::max(0, depth - 1);
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    std::string_view decl = std::string_view(s).substr(pos, end - pos);
    auto colon = decl.find(':');
    if (colon != std::string_view::npos) {
      std::string name = lower(trim(decl.substr(0, colon)));
      std::string_view value = trim(decl.substr(colon + 1));
      auto imp = value.rfind("!important");
      if (imp != std::string_view::npos) value = trim(value.substr(0, imp));
      if (!name.empty()) out.emplace_back(name, std::string(value));
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace pf::svg
