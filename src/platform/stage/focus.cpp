#include "platform/stage/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf {

namespace {

// The object that receives the input of a hit on `o`'s own drawing: `o` itself or its nearest
// interactive ancestor, raised to the highest ancestor that keeps its children from input.
DisplayObject* inputReceiver(DisplayObject& o) {
  DisplayObject* t = &o;
  while (t && !t->isInteractive()) t = t->parent();
  if (!t) return nullptr;
  for (DisplayObject* p = t->parent(); p; p = p->parent()) {
    auto* c = dynamic_cast<DisplayObjectContainer*>(p);
    if (c && !c->mouseChildren()) t = p;
  }
  return t->mouseEnabled() ? t : nullptr;
}

bool shownOnStage(const DisplayObject& o) {
  for (const DisplayObject* p = &o; p; p = p->parent())
    if (!p->visible() || p->alpha() <= 0) return false;
  return true;
}

Point middle(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

void collect(Stage& stage, DisplayObject& o, std::vector<FocusTarget>& out) {
  if (!o.visible() || o.alpha() <= 0 || o.isMask()) return;
  if (o.buttonMode() && o.mouseEnabled() &&
      (o.hasEventListener(ev::CLICK) || o.hasEventListener(ev::MOUSE_DOWN) ||
       o.hasEventListener(ev::MOUSE_UP))) {
    Rect b = o.getBounds(nullptr).intersect(
        {0, 0, double(stage.stageWidth()), double(stage.stageHeight())});
    if (!b.empty() && shownOnStage(o))
      if (auto p = reachablePoint(stage, o, 4)) out.push_back({&o, b, *p});
  }
  auto* c = dynamic_cast<DisplayObjectContainer*>(&o);
  if (!c) return;
  // Children that take no input (a container that keeps its children from input gives its
  // own), so a look-alike button inside a button never counts twice.
  if (!c->mouseChildren() && o.buttonMode()) return;
  for (const auto& child : c->children()) collect(stage, *child, out);
}

}  // namespace

std::optional<Point> reachablePoint(Stage& st, DisplayObject& o, int maxLevel) {
  if (o.stage() != &st) return std::nullopt;
  Rect b =
      o.getBounds(nullptr).intersect({0, 0, double(st.stageWidth()), double(st.stageHeight())});
  if (b.empty()) return std::nullopt;
  auto* asContainer = dynamic_cast<DisplayObjectContainer*>(&o);
  DisplayObject* receiver = inputReceiver(o);
  auto reaches = [&](Point p) {
    DisplayObject* t = st.hitTarget(p);
    if (!t) return false;
    if (t == &o || (asContainer && asContainer->contains(t))) return true;
    // A shape, or an object inside a clip that takes its children's input: the hit counts
    // where the object itself is drawn and the input goes where its own input would go.
    return t == receiver && o.hitTestPoint(p.x, p.y, true);
  };
  // Ever finer grids of cell centres over the bounds, each tried from the centre outwards;
  // the centres of one grid are never those of a coarser one.
  Point mid = middle(b);
  for (int level = 0; level <= maxLevel; ++level) {
    int n = 1 << level;
    std::vector<Point> pts;
    pts.reserve(size_t(n) * size_t(n));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        pts.push_back({b.x + b.w * (i + 0.5) / n, b.y + b.h * (j + 0.5) / n});
    auto dist = [&](Point p) { return std::hypot(p.x - mid.x, p.y - mid.y); };
    std::stable_sort(pts.begin(), pts.end(), [&](Point p, Point q) { return dist(p) < dist(q); });
    for (Point p : pts)
      if (reaches(p)) return p;
  }
  return std::nullopt;
}

std::vector<FocusTarget> reachableButtons(Stage& stage) {
  std::vector<FocusTarget> out;
  for (const auto& child : stage.children()) collect(stage, *child, out);
  return out;
}

std::vector<size_t> readingOrder(const std::vector<Rect>& boxes, bool rightToLeft) {
  std::vector<size_t> byTop(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) byTop[i] = i;
  std::stable_sort(byTop.begin(), byTop.end(),
                   [&](size_t a, size_t b) { return boxes[a].y < boxes[b].y; });
  // Rows: a box joins the row whose first box it lies beside.
  std::vector<std::vector<size_t>> rows;
  std::vector<Rect> rowHead;
  for (size_t i : byTop) {
    double my = middle(boxes[i]).y;
    bool placed = false;
    // Beside each other both ways and of a like height: a tall box (the picture) and a small
    // one level with its middle each stay in their own rows.
    for (size_t r = 0; r < rows.size() && !placed; ++r)
      if (my >= rowHead[r].y && my < rowHead[r].bottom() && middle(rowHead[r]).y >= boxes[i].y &&
          middle(rowHead[r]).y < boxes[i].bottom() &&
          std::max(boxes[i].h, rowHead[r].h) <= 3 * std::min(boxes[i].h, rowHead[r].h)) {
        rows[r].push_back(i);
        placed = true;
      }
    if (!placed) {
      rows.push_back({i});
      rowHead.push_back(boxes[i]);
    }
  }
  std::vector<size_t> out;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(), [&](size_t a, size_t b) {
      return rightToLeft ? middle(boxes[a]).x > middle(boxes[b]).x
                         : middle(boxes[a]).x < middle(boxes[b]).x;
    });
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::optional<size_t> nearestInDirection(const std::vector<Rect>& boxes, const Rect& from,
                                         Direction d) {
  Point f = middle(from);
  std::optional<size_t> best;
  double bestScore = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Rect& b = boxes[i];
    Point m = middle(b);
    double along = 0, across = 0;
    bool overlapAcross = false;
    switch (d) {
      case Direction::Left:
        along = f.x - m.x;
        break;
      case Direction::Right:
        along = m.x - f.x;
        break;
      case Direction::Up:
        along = f.y - m.y;
        break;
      case Direction::Down:
        along = m.y - f.y;
        break;
    }
    // Beside each other across the direction: they share at least half the smaller extent
    // (a box that only touches a corner is not in the same row).
    auto shared = [](double lo1, double hi1, double lo2, double hi2) {
      double overlap = std::min(hi1, hi2) - std::max(lo1, lo2);
      return overlap >= 0.5 * std::min(hi1 - lo1, hi2 - lo2);
    };
    if (d == Direction::Left || d == Direction::Right) {
      across = std::abs(m.y - f.y);
      overlapAcross = shared(b.y, b.bottom(), from.y, from.bottom());
    } else {
      across = std::abs(m.x - f.x);
      overlapAcross = shared(b.x, b.right(), from.x, from.right());
    }
    if (along <= 0.5) continue;  // not ahead (or the box itself)
    // Ahead of the whole box, or beside it in the same row or column: a box above and to
    // the left of a tall one is not "left" of it.
    double beyond = 0;
    switch (d) {
      case Direction::Left:
        beyond = from.x - m.x;
        break;
      case Direction::Right:
        beyond = m.x - from.right();
        break;
      case Direction::Up:
        beyond = from.y - m.y;
        break;
      case Direction::Down:
        beyond = m.y - from.bottom();
        break;
    }
    if (beyond <= 0 && !overlapAcross) continue;
    // Ahead means the gap along the direction, not the middles: a long neighbour beside a
    // short box is near although its middle is far.
    double gap = 0;
    switch (d) {
      case Direction::Left:
        gap = from.x - b.right();
        break;
      case Direction::Right:
        gap = b.x - from.right();
        break;
      case Direction::Up:
        gap = from.y - b.bottom();
        break;
      case Direction::Down:
        gap = b.y - from.bottom();
        break;
    }
    double score = std::max(0.0, gap) + along * 0.25 + (overlapAcross ? 0.1 : 2) * across;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

std::optional<size_t> nearestInDirection(const std::vector<Rect>& boxes, size_t from, Direction d) {
  if (from >= boxes.size()) return std::nullopt;
  // The box left is not ahead of itself, so it never comes back.
  return nearestInDirection(boxes, boxes[from], d);
}

}  // namespace pf
