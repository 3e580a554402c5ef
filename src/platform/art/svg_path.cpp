// Path data: the d="" syntax read into moves, lines, cubics and closes (arcs become cubics), and
// a path's bounds.

#include "platform/art/svg_parse.h"

// Index of this file:
// [SECTION] Path data
// [SECTION] Path bounds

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
// [SECTION] Path data
//-----------------------------------------------------------------------------

bool withinRange(const std::vector<PathCommand>& cmds, size_t from) {
  auto ok = [](double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; };
  // Starting at from lets parsePath check only the commands its current argument set added,
  // instead of rescanning the whole path each time.
  for (size_t i = from; i < cmds.size(); ++i) {
    const PathCommand& c = cmds[i];
    // All six fields are tested whatever the op, so the ones a command does not use must hold
    // finite values too.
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
  // The centre formula divides by the radii and multiplies their squares. A zero radius, or radii
  // like 1e100 whose product overflows, falls back to a straight line to the end point.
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
  // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin. From
  // here to the centre the ellipse can be treated as unrotated.
  double x1p = cs * dx2 + sn * dy2, y1p = -sn * dx2 + cs * dy2;
  // Above 1 means that the ellipse cannot span the two points. From (0, 0) to (10, 0) with radii
  // 1, x1p is -5 and lambda 25, so both radii grow by 5 and just reach.
  double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {  // radii too small to reach: scale them up just enough
    double k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
  }
  double rx2 = rx * rx, ry2 = ry * ry;
  double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
  double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
  // After the radii were scaled up num should be 0, but rounding can make it slightly negative,
  // and the max keeps sqrt from returning NaN.
  double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
  // Two ellipses pass through both points, and the sign picks one centre. From (0, 0) to (10, 10)
  // with radii 10, small arc and sweep set, coef is 1 and the centre (0, 10); with both flags set
  // it is -1 and the centre (10, 0).
  if (largeArc == sweep) coef = -coef;
  double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  double cx = cs * cxp - sn * cyp + (x1 + x2) / 2;
  double cy = sn * cxp + cs * cyp + (y1 + y2) / 2;
  // Signed angle from u to v, between -pi and pi, so it can come out the short way round or in the
  // wrong direction.
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  double theta1 = angle(1, 0, ux, uy);
  double dtheta = angle(ux, uy, vx, vy);
  // Adds or removes a full turn so that the sign follows the sweep flag. In the example with both
  // flags set the angle is -pi/2 and becomes 3pi/2, the long way round.
  if (!sweep && dtheta > 0) dtheta -= 2 * pi;
  if (sweep && dtheta < 0) dtheta += 2 * pi;
  // Huge radii overflow on the way; such an arc is a line at any scale one can see.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) ||
      !std::isfinite(dtheta)) {
    out.push_back({Op::Line, x2, y2});
    return;
  }
  // One cubic covers at most a quarter turn, which keeps the approximation close. The small
  // subtraction stops an exact quarter turn with rounding noise from becoming two pieces; 3pi/2
  // gives three.
  int n = std::clamp(int(std::ceil(std::fabs(dtheta) / (pi / 2) - 1e-9)), 1, 4);
  double delta = dtheta / n;
  // Handle length for a unit circle arc of angle delta, about 0.5523 for a quarter turn. It is
  // negative when delta is, so the handles point the right way for both directions.
  double t = 4.0 / 3.0 * std::tan(delta / 4);
  // Takes a point of the unit circle to the real ellipse: scale by the radii, rotate by phi, move
  // to the centre.
  auto map = [&](double px, double py) {
    return Point{cx + rx * cs * px - ry * sn * py, cy + rx * sn * px + ry * cs * py};
  };
  for (int i = 0; i < n; ++i) {
    double a1 = theta1 + i * delta, a2 = a1 + delta;
    double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    Point p1 = map(c1 - t * s1, s1 + t * c1);
    Point p2 = map(c2 + t * s2, s2 - t * c2);
    // The last piece ends on the given point itself rather than the computed one, so rounding
    // leaves no gap before the next segment.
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

  // Drawing may go on after Z without an M, so the Move is added only when a segment really
  // follows. "M0 0h10zh5" gives Move, Line, Close, Move to (0, 0), Line. An explicit M clears
  // needMove instead.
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

    // Z takes no arguments and so never enters the argument loop; a number after it fails as
    // "expected a command".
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

    // Argument count for each letter, indexed from 'A'. The check against the command letters
    // above keeps the index in range and the count above zero. A new command needs an entry here,
    // and a[] must hold the largest count.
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
        // Flags are one character and may touch what follows: in "a5 5 0 0110 10" they are 0 and 1
        // and the next number is 10. Reading them with number() would swallow "0110" whole.
        if (up == 'A' && (i == 3 || i == 4)) {
          auto f = lx.flag();
          if (f) v = *f ? 1.0 : 0.0;
        } else {
          v = lx.number();
        }
        if (!v) {
          // A later set is entered only when something like a number follows, so failing on its
          // first argument means a lone sign or dot, reported at the start of that set.
          if (first || i > 0)
            return fail(lx.pos, std::string("missing or bad number for '") + cmd + "'");
          return fail(setPos, "bad number");
        }
        a[i] = *v;
      }
      // Taken before the switch moves the current point, so all points of a relative set are
      // measured from where the set began.
      double ox = rel ? cx : 0, oy = rel ? cy : 0;
      size_t firstNew = out.size();
      char op = up;
      // "M0 0 10 0" is a Move and then a Line. rel still comes from the letter, so extra pairs
      // after 'm' are relative lines.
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
          // The first control point mirrors the previous cubic's second one: with the current x at
          // 10 and lcx at 8 it is 12. After anything but C or S it is the current point itself.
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
          // The mirrored point is saved as the new control point below, so a chain of T segments
          // keeps reflecting from one to the next.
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
      // A set is kept whole or not at all. Cutting back to firstNew also removes a Move added by
      // startSegment and any arc pieces already appended, while earlier sets stay in out.
      if (!withinRange(out, firstNew) || !std::isfinite(cx) || !std::isfinite(cy) ||
          std::fabs(cx) > kMaxCoordinate || std::fabs(cy) > kMaxCoordinate) {
        out.resize(firstNew);
        return fail(setPos, "coordinates out of range");
      }
      // Stores op and not the typed letter, so a line implied by M counts as 'L' for the next set.
      prev = op;
      first = false;
      if (op == 'M' || op == 'L' || op == 'H' || op == 'V' || op == 'A') {
        lcx = cx;
        lcy = cy;
      }
      size_t before = lx.pos;
      bool comma = lx.skipCommaWsp();
      // A number here repeats the same command with a new argument set. Otherwise the outer loop
      // reads the next letter, and a comma just skipped is an error, as in "L1 2, L3 4".
      if (lx.atNumberStart()) continue;
      if (comma) return fail(before, "comma without a following number");
      break;
    }
  }
  return std::nullopt;
}

//-----------------------------------------------------------------------------
// [SECTION] Path bounds
//-----------------------------------------------------------------------------

namespace {

// Widens lo and hi by the turning points inside the curve on one axis. The end points are not
// looked at, so the caller has to add them.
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
  // With no square term the formula below would divide by about zero, so the linear equation is
  // solved instead. If b vanishes too, the slope is constant and there is no turning point.
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) consider(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  // No real root means the curve runs one way on this axis, so its ends already bound it.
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
    // The first point replaces the zeros, otherwise the origin would be part of every result.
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
        // The end point goes in before the extrema: if this were the first point, a later add()
        // would overwrite what extendCubic1D had widened.
        add(c.x2, c.y2);
        // Quadratic as the cubic it equals.
        double c1x = px + 2.0 / 3 * (c.x1 - px), c1y = py + 2.0 / 3 * (c.y1 - py);
        // Each control point lies two thirds of the way from an end to the quadratic's own. With
        // 0, 9, 0 both are 6 and the peak is 4.5. The cubic term cancels, so extendCubic1D
        // normally takes its linear branch.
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
      // The pen position is left alone, which is enough for parsePath's output, as it puts a Move
      // before any drawing that follows a Close.
      case Op::Close:
        break;
    }
  }
  // No point was added, for an empty list or one of Close commands only, so the result is a
  // default Rect.
  if (!any) return {};
  return {l, t, r - l, b - t};
}

}  // namespace pf::svg
