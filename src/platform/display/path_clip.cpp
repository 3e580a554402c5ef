/*
 * Cuts a path with far-off points down to straight lines near the visible rectangle. clipHugePath
 * asks reachesBeyondSafeRange whether there is work to do, then flatten turns the commands into
 * device-space point lists, one per subpath. Fills pass through clipPolygon as whole outlines.
 * Strokes pass through clipSegment one segment at a time, because a clipped polygon gains edges
 * along the rectangle that a stroke would show. The surviving points are mapped back to the path's
 * own coordinates. hugePathBounds works separately and only measures.
 */
#include "platform/display/path_clip.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

using Op = PathCommand::Op;

struct Sub {
  std::vector<Point> pts;  // device space
  // The closing edge is only implied: the first point is not repeated in pts.
  bool closed = false;
};

// Compares the bounding box of the points with `r`, so true is certain but false may still be a
// miss. Touching an edge counts as a hit.
bool hullMisses(const Point* p, int n, const Rect& r) {
  double l = p[0].x, t = p[0].y, rr = p[0].x, b = p[0].y;
  for (int i = 1; i < n; ++i) {
    l = std::min(l, p[i].x);
    t = std::min(t, p[i].y);
    rr = std::max(rr, p[i].x);
    b = std::max(b, p[i].y);
  }
  return rr < r.x || l > r.right() || b < r.y || t > r.bottom();
}

// Flattens a cubic into `out` (its start is already there). Away from `r` a curve becomes its
// chord: the area between them lies inside the control hull, outside `r`, so nothing inside
// `r` changes.
void flattenCubic(Point p0, Point p1, Point p2, Point p3, const Rect& r, int depth,
                  std::vector<Point>& out) {
  Point hull[4] = {p0, p1, p2, p3};
  // The depth limit bounds the recursion when neither of the other tests ends it.
  if (depth >= 40 || hullMisses(hull, 4, r)) {
    out.push_back(p3);
    return;
  }
  double dx = p3.x - p0.x, dy = p3.y - p0.y;
  double len = std::hypot(dx, dy);
  auto dist = [&](Point q) {
    // When the curve ends where it starts, the chord has no direction and the formula below would
    // divide by zero, so the distance to that point is used.
    if (len == 0) return std::hypot(q.x - p0.x, q.y - p0.y);
    return std::fabs((q.x - p0.x) * dy - (q.y - p0.y) * dx) / len;
  };
  constexpr double kTolerance = 0.1;  // device pixels
  if (dist(p1) <= kTolerance && dist(p2) <= kTolerance) {
    out.push_back(p3);
    return;
  }
  auto mid = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  // De Casteljau halving: m lies on the curve and is shared by both halves. The first half must be
  // flattened first, as its last push is the start the second half relies on.
  Point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  Point d = mid(a, b), e = mid(b, c), m = mid(d, e);
  flattenCubic(p0, a, d, m, r, depth + 1, out);
  flattenCubic(m, e, c, p3, r, depth + 1, out);
}

std::vector<Sub> flatten(const std::vector<PathCommand>& cmds, const Matrix& m, const Rect& r) {
  std::vector<Sub> subs;
  Point cur{0, 0}, start{0, 0};  // user space
  auto dev = [&](double x, double y) { return m.apply({x, y}); };
  // Lets a drawing command follow a Close, or come with no Move before it: a new subpath then
  // begins at the current point.
  auto ensure = [&] {
    if (subs.empty() || subs.back().closed) {
      subs.push_back({});
      subs.back().pts.push_back(dev(cur.x, cur.y));
      start = cur;
    }
  };
  for (const PathCommand& c : cmds) {
    switch (c.op) {
      case Op::Move:
        subs.push_back({});
        cur = start = {c.x1, c.y1};
        subs.back().pts.push_back(dev(c.x1, c.y1));
        break;
      case Op::Line:
        ensure();
        subs.back().pts.push_back(dev(c.x1, c.y1));
        cur = {c.x1, c.y1};
        break;
      case Op::Curve: {
        ensure();
        // Raises the quadratic to an equal cubic. With x running from 0 through control 3 to 6,
        // the cubic's controls are at 2 and 4.
        Point q1{cur.x + 2.0 / 3.0 * (c.x1 - cur.x), cur.y + 2.0 / 3.0 * (c.y1 - cur.y)};
        Point q2{c.x2 + 2.0 / 3.0 * (c.x1 - c.x2), c.y2 + 2.0 / 3.0 * (c.y1 - c.y2)};
        flattenCubic(dev(cur.x, cur.y), dev(q1.x, q1.y), dev(q2.x, q2.y), dev(c.x2, c.y2), r, 0,
                     subs.back().pts);
        cur = {c.x2, c.y2};
        break;
      }
      case Op::Cubic:
        ensure();
        flattenCubic(dev(cur.x, cur.y), dev(c.x1, c.y1), dev(c.x2, c.y2), dev(c.x3, c.y3), r, 0,
                     subs.back().pts);
        cur = {c.x3, c.y3};
        break;
      case Op::Close:
        if (!subs.empty() && !subs.back().closed) subs.back().closed = true;
        cur = start;
        break;
    }
  }
  return subs;
}

// Sutherland-Hodgman against each edge of `r`: inside `r` the winding number of every point,
// and with it the fill under either rule, stays what it was.
std::vector<Point> clipPolygon(const std::vector<Point>& poly, const Rect& r) {
  std::vector<Point> in = poly, out;
  auto edge = [&](auto inside, auto cross) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
      // The modulo supplies the closing edge from the last point to the first.
      Point a = in[i], b = in[(i + 1) % in.size()];
      bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      // Runs only when a and b lie on different sides, so the divisions in atX and atY never see a
      // zero difference.
      if (ia != ib) out.push_back(cross(a, b));
    }
    std::swap(in, out);
  };
  auto atX = [](Point a, Point b, double x) {
    double t = (x - a.x) / (b.x - a.x);
    return Point{x, a.y + t * (b.y - a.y)};
  };
  auto atY = [](Point a, Point b, double y) {
    double t = (y - a.y) / (b.y - a.y);
    return Point{a.x + t * (b.x - a.x), y};
  };
  const double l = r.x, t = r.y, rr = r.right(), bb = r.bottom();
  edge([&](Point p) { return p.x >= l; }, [&](Point a, Point b) { return atX(a, b, l); });
  edge([&](Point p) { return p.x <= rr; }, [&](Point a, Point b) { return atX(a, b, rr); });
  edge([&](Point p) { return p.y >= t; }, [&](Point a, Point b) { return atY(a, b, t); });
  edge([&](Point p) { return p.y <= bb; }, [&](Point a, Point b) { return atY(a, b, bb); });
  return in;
}

// Liang-Barsky: the part of segment a-b inside `r`, if any.
bool clipSegment(Point& a, Point& b, const Rect& r) {
  // t0 and t1 bound the part still kept, as fractions of a-b. For x from -10 to 30 and a rectangle
  // from 0 to 20, the left edge raises t0 to 0.25 and the right lowers t1 to 0.75, giving 0 and
  // 20.
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  auto edge = [&](double p, double q) {
    // Parallel to this edge: the segment is wholly on one side, and q tells which.
    if (p == 0) return q >= 0;
    double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!edge(-dx, a.x - r.x) || !edge(dx, r.right() - a.x) || !edge(-dy, a.y - r.y) ||
      !edge(dy, r.bottom() - a.y))
    return false;
  Point na{a.x + t0 * dx, a.y + t0 * dy}, nb{a.x + t1 * dx, a.y + t1 * dy};
  a = na;
  b = nb;
  return true;
}

}  // namespace

bool reachesBeyondSafeRange(const std::vector<PathCommand>& cmds, const Matrix& toDevice) {
  auto far = [&](double x, double y) {
    Point p = toDevice.apply({x, y});
    // Written as a negated "within range" so that NaN, which fails every comparison, also counts
    // as far.
    return !(std::fabs(p.x) <= kSafeDeviceCoordinate && std::fabs(p.y) <= kSafeDeviceCoordinate);
  };
  for (const PathCommand& c : cmds) {
    // Close has no point of its own; its zero coordinates must not be tested.
    if (c.op == Op::Close) continue;
    if (far(c.x1, c.y1) || (c.op != Op::Move && c.op != Op::Line && far(c.x2, c.y2)) ||
        (c.op == Op::Cubic && far(c.x3, c.y3)))
      return true;
  }
  return false;
}

bool hugePathBounds(const std::vector<PathCommand>& cmds, Rect& out) {
  double l = 0, t = 0, r = 0, b = 0;
  bool any = false, huge = false;
  auto add = [&](double x, double y) {
    if (!any) {
      l = r = x;
      t = b = y;
      any = true;
    }
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
    huge = huge || std::fabs(x) > kSafeDeviceCoordinate || std::fabs(y) > kSafeDeviceCoordinate;
  };
  for (const PathCommand& c : cmds) {
    switch (c.op) {
      case Op::Move:
      case Op::Line:
        add(c.x1, c.y1);
        break;
      case Op::Curve:
        add(c.x1, c.y1);
        add(c.x2, c.y2);
        break;
      case Op::Cubic:
        add(c.x1, c.y1);
        add(c.x2, c.y2);
        add(c.x3, c.y3);
        break;
      case Op::Close:
        break;
    }
  }
  // `out` is left untouched when false is returned.
  if (!huge) return false;
  out = {l, t, r - l, b - t};
  return true;
}

bool clipHugePath(const std::vector<PathCommand>& cmds, const Matrix& toDevice,
                  const Rect& visibleDevice, double margin, bool forStroke,
                  std::vector<PathCommand>& out) {
  out.clear();
  if (!reachesBeyondSafeRange(cmds, toDevice)) return false;
  // True with an empty `out` tells the caller to draw nothing. The test must also precede
  // inverted() below.
  if (!toDevice.invertible()) return true;  // nothing shows
  Rect r = visibleDevice.outset(std::max(1.0, margin));
  if (r.empty()) return true;
  Matrix back = toDevice.inverted();
  auto emit = [&](Op op, Point p) {
    Point u = back.apply(p);
    out.push_back({op, u.x, u.y});
  };
  for (const Sub& s : flatten(cmds, toDevice, r)) {
    if (s.pts.empty()) continue;
    if (!forStroke) {
      if (s.pts.size() < 3) continue;
      std::vector<Point> poly = clipPolygon(s.pts, r);
      if (poly.size() < 3) continue;
      emit(Op::Move, poly[0]);
      for (size_t i = 1; i < poly.size(); ++i) emit(Op::Line, poly[i]);
      out.push_back({Op::Close});
      continue;
    }
    // A stroke: the visible pieces of each segment, joined where they meet.
    std::vector<Point> pts = s.pts;
    // Makes the closing edge a real segment, so it is clipped like the others.
    if (s.closed && pts.size() > 1) pts.push_back(pts.front());
    bool open = false, clippedAny = false;
    Point last{};
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      Point a = pts[i], b = pts[i + 1];
      Point ca = a, cb = b;
      if (!clipSegment(ca, cb, r)) {
        open = false;
        clippedAny = true;
        continue;
      }
      bool cut = ca.x != a.x || ca.y != a.y || cb.x != b.x || cb.y != b.y;
      clippedAny = clippedAny || cut;
      // Continues the current line only if this piece starts exactly where the last one ended,
      // which keeps the join between them; otherwise a new piece begins.
      if (!open || ca.x != last.x || ca.y != last.y) emit(Op::Move, ca);
      emit(Op::Line, cb);
      open = !(cb.x != b.x || cb.y != b.y);
      last = cb;
    }
    // Close gives an uncut outline a join at its start instead of two caps. After a cut it would
    // draw a line from the last piece back to the latest Move, which the path never had.
    if (s.closed && !clippedAny && !out.empty()) out.push_back({Op::Close});
  }
  return true;
}

}  // namespace pf
