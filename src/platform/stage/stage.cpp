/*
 * Turns window input into events on the display tree and keeps the window's size, scale and list
 * of areas to redraw. Pointer input is converted to stage units, hit-tested and used to refresh
 * the hover state before the mouse event goes out, so roll events come ahead of the press, move or
 * release that caused them. Fingers feed the same path through the first one down, while two or
 * more also drive zoom and pan gestures. Both paths share the gesture flag that decides whether a
 * release still counts as a click.
 */
#include "platform/stage/stage.h"

#include <algorithm>
#include <cmath>

namespace pf {

// The window starts at the authored size, so stage units and window pixels coincide until the
// first resize.
Stage::Stage(int authoredWidth, int authoredHeight)
    : stageW_(authoredWidth), stageH_(authoredHeight), winW_(authoredWidth), winH_(authoredHeight) {
  setName("stage");
}

Stage::~Stage() = default;

void Stage::setWindowSize(int w, int h) {
  // At least one pixel each way keeps the scale above zero, which toStage() needs to invert the
  // matrix.
  w = std::max(1, w);
  h = std::max(1, h);
  if (w == winW_ && h == winH_) return;
  winW_ = w;
  winH_ = h;
  damageAll();
  markDirty();
  dispatchEvent(Event(ev::RESIZE));
}

Matrix Stage::windowMatrix() const {
  // With a 1024 x 768 stage in a 2048 x 768 window, sx is 2 and sy is 1. ExactFit stretches the
  // width to double; ShowAll takes the smaller factor, 1, and when not aligned to the top left
  // shifts the picture right by (2048 - 1024) / 2 = 512 pixels.
  double sx = double(winW_) / stageW_, sy = double(winH_) / stageH_;
  switch (scaleMode_) {
    case ScaleMode::ExactFit:
      return Matrix::scale(sx, sy);
    case ScaleMode::NoScale:
      return {};
    case ScaleMode::ShowAll: {
      double s = std::min(sx, sy);
      if (alignTopLeft_) return Matrix::scale(s, s);
      return {s, 0, 0, s, (winW_ - stageW_ * s) / 2, (winH_ - stageH_ * s) / 2};
    }
  }
  return Matrix::scale(sx, sy);
}

void Stage::setQuality(Quality q) {
  if (quality_ == q) return;
  quality_ = q;
  damageAll();
}

void Stage::setScaleMode(ScaleMode m) {
  if (scaleMode_ == m) return;
  scaleMode_ = m;
  damageAll();
  markDirty();
}

void Stage::setBackgroundColor(uint32_t rgb) {
  // Keeps the low 24 bits only: 0xFF112233 is stored as 0x112233.
  background_ = rgb & 0xFFFFFF;
  damageAll();
}

void Stage::addDamage(const Rect& deviceRect) {
  // One pixel of margin on each side, then cut to the window; a box wholly outside it leaves
  // nothing and is dropped.
  Rect r = deviceRect.outset(1).intersect({0, 0, double(winW_), double(winH_)});
  if (r.empty()) return;
  // Merge with any box it touches, repeatedly, so the list stays small and disjoint-ish.
  bool merged = true;
  // Each merge enlarges r, which may now reach boxes already passed over, so the scan starts
  // again. It ends because every merge takes one box off the list.
  while (merged) {
    merged = false;
    for (size_t i = 0; i < damage_.size(); ++i) {
      if (damage_[i].intersects(r) || damage_[i].outset(8).intersects(r)) {
        r = r.unite(damage_[i]);
        damage_.erase(damage_.begin() + long(i));
        merged = true;
        break;
      }
    }
  }
  damage_.push_back(r);
  // Past 24 separate boxes the list collapses into their common bounds, trading a larger redraw
  // for a short list.
  if (damage_.size() > 24) {
    Rect all;
    for (auto& d : damage_) all = all.unite(d);
    damage_ = {all};
  }
}

void Stage::damageAll() { damage_ = {Rect{0, 0, double(winW_), double(winH_)}}; }

Point Stage::toStage(double wx, double wy) const {
  return windowMatrix().inverted().apply({wx, wy});
}

// A miss gives the stage itself, so callers never have to handle a null target. The stage must be
// owned by a shared_ptr for this to work.
DisplayObjectPtr Stage::hitPtr(Point p) {
  DisplayObject* t = hitTarget(p);
  if (!t) return std::static_pointer_cast<DisplayObject>(shared_from_this());
  return t->shared_from_this();
}

void Stage::dispatchMouse(const DisplayObjectPtr& target, const char* type, Point p, int touchId,
                          bool bubbles) {
  MouseEvent e(type, bubbles, p.x, p.y);
  Point local = target->globalToLocal(p);
  e.localX = local.x;
  e.localY = local.y;
  e.touchId = touchId;
  target->dispatchEvent(e);
}

void Stage::updateCursor(const DisplayObjectPtr& target) {
  CursorShape c = CursorShape::Arrow;
  // The nearest object that asks for the hand decides, so a plain child of a button shows it too.
  // The stage itself is not asked.
  for (DisplayObject* o = target.get(); o && o != this; o = o->parent())
    if (o->buttonMode() && o->useHandCursor()) {
      c = CursorShape::Hand;
      break;
    }
  cursor_ = c;
}

// Compares the old and new chains of objects under the pointer. Going from child B to child C of
// the same parent A sends a roll-out to B and a roll-over to C, and nothing to A. The events do
// not bubble, since each object in the chain gets its own. The local vectors hold strong
// references, so objects survive listeners that remove them.
void Stage::updateHover(Point p, const DisplayObjectPtr& target) {
  std::vector<DisplayObjectPtr> now;
  for (DisplayObject* o = target.get(); o && o != this; o = o->parent())
    now.push_back(o->shared_from_this());
  std::vector<DisplayObjectPtr> before;
  for (auto& w : hoverChain_)
    if (auto s = w.lock()) before.push_back(s);
  auto has = [](const std::vector<DisplayObjectPtr>& v, const DisplayObject* o) {
    return std::any_of(v.begin(), v.end(), [o](auto& x) { return x.get() == o; });
  };
  // The new chain is stored before any event goes out, so a listener that causes further pointer
  // input compares against the current state.
  hoverChain_.clear();
  for (auto& o : now) hoverChain_.push_back(o);
  hover_ = target;
  // Out of what was left, innermost first; over what was entered, outermost first.
  for (auto& o : before)
    if (!has(now, o.get())) dispatchMouse(o, ev::ROLL_OUT, p, 0, false);
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (!has(before, it->get())) dispatchMouse(*it, ev::ROLL_OVER, p, 0, false);
  updateCursor(target);
}

void Stage::pointerDown(double wx, double wy, int touchId) {
  Point p = toStage(wx, wy);
  pointerDownStage(p.x, p.y, touchId);
}
void Stage::pointerMove(double wx, double wy, int touchId) {
  Point p = toStage(wx, wy);
  pointerMoveStage(p.x, p.y, touchId);
}
void Stage::pointerUp(double wx, double wy, int touchId) {
  Point p = toStage(wx, wy);
  pointerUpStage(p.x, p.y, touchId);
}

void Stage::pointerDownStage(double sx, double sy, int touchId) {
  ++inputs_;
  notePointerInput();
  Point p{sx, sy};
  mouse_ = p;
  // Holds the stage for the whole call, as a listener may let go of the last other reference to
  // it.
  auto keep = shared_from_this();
  DisplayObjectPtr target = hitPtr(p);
  updateHover(p, target);
  // Press state is set before the event, so a "mouseDown" listener already sees the pointer as
  // down. A new press also forgets earlier gestures.
  pressed_ = true;
  gestureSincePress_ = false;
  pressTarget_ = target;
  dispatchMouse(target, ev::MOUSE_DOWN, p, touchId);
}

void Stage::pointerMoveStage(double sx, double sy, int touchId) {
  ++inputs_;
  notePointerInput();
  Point p{sx, sy};
  mouse_ = p;
  auto keep = shared_from_this();
  DisplayObjectPtr target = hitPtr(p);
  updateHover(p, target);
  dispatchMouse(target, ev::MOUSE_MOVE, p, touchId);
}

void Stage::pointerUpStage(double sx, double sy, int touchId) {
  ++inputs_;
  notePointerInput();
  Point p{sx, sy};
  mouse_ = p;
  auto keep = shared_from_this();
  DisplayObjectPtr target = hitPtr(p);
  updateHover(p, target);
  // The pressed object is taken out and the press state cleared before "mouseUp" is sent, so
  // listeners see the pointer as up while the click test below can still use the object.
  DisplayObjectPtr pressed = pressTarget_.lock();
  pressed_ = false;
  pressTarget_.reset();
  dispatchMouse(target, ev::MOUSE_UP, p, touchId);
  // A tap: the release lands on the object that took the press, or inside it, and no pinch or
  // two-finger drag came in between (lifting the fingers of a pinch fills nothing).
  if (pressed && !gestureSincePress_) {
    auto* pc = dynamic_cast<DisplayObjectContainer*>(pressed.get());
    bool inside = pressed == target || (pc && pc->contains(target.get()));
    // A "mouseUp" listener may have taken the pressed object off the stage; then it gets no click.
    if (inside && (pressed.get() == this || pressed->stage() == this))
      dispatchMouse(pressed, ev::CLICK, p, touchId);
  }
}

void Stage::notePointerInput() {
  if (!hasEventListener(ev::POINTER_INPUT)) return;
  auto keep = shared_from_this();
  Event e(ev::POINTER_INPUT, false);
  dispatchEvent(e);
}

void Stage::pointerLeave() {
  ++inputs_;
  auto keep = shared_from_this();
  // Naming the stage as target leaves the new chain empty, so everything hovered is rolled out of
  // and the cursor returns to the arrow. The last pointer position stays.
  updateHover(mouse_, std::static_pointer_cast<DisplayObject>(shared_from_this()));
}

void Stage::showSystemPointer() { pointerVisible_ = true; }
void Stage::hideSystemPointer() { pointerVisible_ = false; }

// ---------------------------------------------------------------- multi-touch

namespace {
// A change of the fingers' spacing below this share of the spacing is no zoom: two fingers
// dragged together never keep exactly the same distance.
constexpr double kZoomDeadZone = 0.06;
}  // namespace

void Stage::touchBegin(int id, double wx, double wy) {
  ++inputs_;
  notePointerInput();
  fingers_[id] = Finger{{wx, wy}};
  // Only a finger that lands alone becomes the pointer. If it lifts while another stays down, the
  // other does not take over.
  if (fingers_.size() == 1) {
    primaryFinger_ = id;
    pointerDown(wx, wy, id);
  }
  gestureActive_ = fingers_.size() >= 2;
  if (gestureActive_) {
    gestureSincePress_ = true;  // two fingers down make no tap, however they move
    startGesture();
  }
}

// The gesture is judged on the first two fingers (in id order).
void Stage::startGesture() {
  // Needs at least two fingers in the map. Fingers at (100, 100) and (300, 100) give a pan
  // reference of (200, 100).
  auto a = fingers_.begin(), b = std::next(a);
  zoomRefA_ = a->second.win;
  zoomRefB_ = b->second.win;
  panRef_ = {(zoomRefA_.x + zoomRefB_.x) / 2, (zoomRefA_.y + zoomRefB_.y) / 2};
  for (auto& [id, f] : fingers_) f.movesSinceJudged = 0;
}

void Stage::touchMove(int id, double wx, double wy) {
  ++inputs_;
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  it->second.win = {wx, wy};
  if (fingers_.size() >= 2) {
    // Fingers are reported one at a time: halfway through a two-finger drag the spacing has
    // changed although the hands keep it. Judge once both fingers have moved, or when one
    // moves again while the other stays put.
    auto a = fingers_.begin(), b = std::next(a);
    // A third or later finger only has its position updated; it never triggers a judgement.
    if (it == a || it == b) {
      ++it->second.movesSinceJudged;
      bool bothMoved = a->second.movesSinceJudged > 0 && b->second.movesSinceJudged > 0;
      if (bothMoved || it->second.movesSinceJudged >= 2) judgeGesture();
    }
  }
  // The first finger goes on moving the pointer during a gesture as well.
  if (id == primaryFinger_) pointerMove(wx, wy, id);
}

void Stage::judgeGesture() {
  auto a = fingers_.begin(), b = std::next(a);
  a->second.movesSinceJudged = b->second.movesSinceJudged = 0;
  Point pa = a->second.win, pb = b->second.win;
  Point mid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
  double spanX0 = std::abs(zoomRefA_.x - zoomRefB_.x), spanY0 = std::abs(zoomRefA_.y - zoomRefB_.y);
  double dist0 = std::hypot(zoomRefA_.x - zoomRefB_.x, zoomRefA_.y - zoomRefB_.y);
  double spanX1 = std::abs(pa.x - pb.x), spanY1 = std::abs(pa.y - pb.y);
  double dist1 = std::hypot(pa.x - pb.x, pa.y - pb.y);
  // Per-axis factors since the last zoom event; an axis along which the fingers are nearly
  // level follows the distance. Below the dead zone the change waits (and adds up).
  double d = dist0 > 1 ? dist1 / dist0 : 1;
  // Fingers 200 pixels apart that spread to 210 give 1.05 and send nothing, but the reference
  // stays, so reaching 214 gives 1.07 and one zoom event carries the whole change. If they are
  // level, the vertical span is 0 and fy takes 1.07 too.
  if (std::abs(d - 1) > kZoomDeadZone) {
    double fx = spanX0 > 10 ? spanX1 / spanX0 : d;
    double fy = spanY0 > 10 ? spanY1 / spanY0 : d;
    zoomRefA_ = pa;
    zoomRefB_ = pb;
    zoomGesture(fx, fy, mid.x, mid.y);
  }
  double dx = mid.x - panRef_.x, dy = mid.y - panRef_.y;
  // Unlike the zoom reference, this moves at every judgement, so each pan event carries only the
  // movement since the last one.
  panRef_ = mid;
  if (dx != 0 || dy != 0) panGesture(dx, dy, mid.x, mid.y);
}

void Stage::touchEnd(int id, double wx, double wy) {
  ++inputs_;
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  // Removed before the release is sent, so the finger count is already right when listeners run.
  fingers_.erase(it);
  if (id == primaryFinger_) {
    primaryFinger_ = -1;
    pointerUp(wx, wy, id);
  }
  gestureActive_ = fingers_.size() >= 2;
  // Fresh references keep the lifted finger's position from showing up as a sudden zoom or pan.
  if (gestureActive_) startGesture();  // a third finger stays: judge the two that are left
}

void Stage::zoomGesture(double scaleX, double scaleY, double wx, double wy) {
  ++inputs_;
  notePointerInput();
  // Set for desktop zooms too, so zooming while a button is held makes the release no click.
  gestureSincePress_ = true;
  Point p = toStage(wx, wy);
  auto keep = shared_from_this();
  DisplayObjectPtr target = hitPtr(p);
  GestureEvent e(ev::GESTURE_ZOOM, p.x, p.y);
  e.scaleX = scaleX;
  e.scaleY = scaleY;
  target->dispatchEvent(e);
}

bool Stage::mouseWheel(double notches, double wx, double wy) {
  Point p = toStage(wx, wy);
  auto keep = shared_from_this();
  DisplayObjectPtr target = hitPtr(p);
  WheelEvent e(p.x, p.y, notches);
  target->dispatchEvent(e);
  return !e.isDefaultPrevented();
}

void Stage::panGesture(double dx, double dy, double wx, double wy) {
  ++inputs_;
  gestureSincePress_ = true;
  Point p = toStage(wx, wy);
  auto keep = shared_from_this();
  DisplayObjectPtr target = hitPtr(p);
  // A movement has no origin, so only the scale applies, not the centring offset: at a horizontal
  // scale of 2, 10 window pixels become 5 stage units.
  Point d = windowMatrix().inverted().applyDelta({dx, dy});
  GestureEvent e(ev::GESTURE_PAN, p.x, p.y);
  e.offsetX = d.x;
  e.offsetY = d.y;
  target->dispatchEvent(e);
}

bool Stage::appKey(AppKey key, int keyCode) {
  ++inputs_;
  auto keep = shared_from_this();
  KeyboardEvent e(ev::KEY_DOWN, key, keyCode);
  return dispatchEvent(e);
}

bool Stage::navKey(NavKey key, bool down, bool fromPad) {
  auto keep = shared_from_this();
  NavEvent e(down ? ev::NAV_DOWN : ev::NAV_UP, key, fromPad);
  return dispatchEvent(e);
}

bool Stage::padButton(PadButton button, bool down) {
  // Presses and releases are both passed on, and the result is always false because navigation
  // keys have no default for the caller to perform.
  auto nav = [&](NavKey k) {
    navKey(k, down, true);
    return false;
  };
  switch (button) {
    case PadButton::A:
      return nav(NavKey::Activate);
    case PadButton::X:
      return nav(NavKey::Undo);
    case PadButton::Y:
      return nav(NavKey::Redo);
    case PadButton::LeftShoulder:
      return nav(NavKey::ZoomOut);
    case PadButton::RightShoulder:
      return nav(NavKey::ZoomIn);
    case PadButton::Up:
      return nav(NavKey::Up);
    case PadButton::Down:
      return nav(NavKey::Down);
    case PadButton::Left:
      return nav(NavKey::Left);
    case PadButton::Right:
      return nav(NavKey::Right);
    case PadButton::B:
    case PadButton::Back:
      // The release stops at the first test, so the back key is sent once per press.
      return down && appKey(AppKey::Back);
    case PadButton::Start:
      // The menu key's result is dropped, since true from here would tell the caller to leave the
      // game.
      if (down) appKey(AppKey::Menu);
      return false;
  }
  return false;
}

}  // namespace pf
