// Index of this file:
// [SECTION] The setting and the instance
// [SECTION] Keys and the pointer
// [SECTION] Stops of the screen
// [SECTION] The picture and the pencil
// [SECTION] Scanning
// [SECTION] The layer above everything

#include "app/KeyFocus.h"

#include <algorithm>
#include <cmath>

#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "localization/LocLanguage.h"
#include "localization/LocalizationGAMETITLE.h"
#include "localization/McComboBox.h"
#include "platform/log.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

namespace {

// The ring: a white band with the game's orange inside it, laid just outside the button so
// that it never covers the button's label.
constexpr uint32_t kAccent = 0xFF8A00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kInk = 0x3D2A66;  // the art's outline colour
// The widest stroke redraw lays here is 14 units, so it reaches 7 inwards from this line: with a
// gap of 9, 2 units stay clear between the button's bounds and the ring.
constexpr double kRingGap = 9;       // from the button's bounds to the middle of the band

// The pencil's point: a press moves it this far; held, it speeds up to kPenFast per frame.
constexpr double kPenStep = 6;
// onFrame takes kPenSlow plus kPenAccel for each frame held, capped at kPenFast: 3.5 units on the
// first frame, 8 on the tenth, 16 from the twenty-sixth on.
constexpr double kPenSlow = 3, kPenFast = 16, kPenAccel = 0.5;

// Kept outside the instance, so the setting can be made before a KeyFocus exists and outlives the
// one of a finished run. Empty means that scanning is off.
std::optional<double>& scanSetting() {
  static std::optional<double> seconds;
  return seconds;
}

// A weak reference: it does not keep the focus alive. Whoever calls attach has to hold the pointer
// it returns, or the object is gone at once and current() gives null.
std::weak_ptr<KeyFocus>& currentFocus() {
  static std::weak_ptr<KeyFocus> f;
  return f;
}

pf::Rect outsetBy(const pf::Rect& r, double d) {
  return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d};
}

// An object counts as within itself. A null ancestor gives false, since the loop ends before a
// null `o` is compared; stops() relies on that when a named child of the palette does not exist.
bool within(const pf::DisplayObject* o, const pf::DisplayObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// An object's own flag is not enough: one hidden ancestor hides it, and an object off the stage is
// not shown whatever its flags say. Null is accepted and counts as not shown.
bool shown(const pf::DisplayObject* o) {
  if (!o || !o->stage()) return false;
  for (; o; o = o->parent())
    if (!o->visible()) return false;
  return true;
}

// Null unless the box is on the stage, so a non-null result also means that
// LocalizationGAMETITLE::instance is set. pressStop uses the instance unchecked on the strength of
// this.
McComboBox* languageBox() {
  auto* loc = LocalizationGAMETITLE::instance;
  auto box = loc ? loc->mcComboBox() : nullptr;
  return box && box->stage() ? box.get() : nullptr;
}

// Decides which way reading order runs along a row, for Tab and scanning alike. With no
// localization or no language yet it is left to right.
bool rightToLeft() {
  auto* loc = LocalizationGAMETITLE::instance;
  return loc && loc->langNow() &&
         pf::languageRunsRightToLeft(textLanguageOf(loc->langNow()->iconLabel));
}

// Stroke paths of every shape under `o`, in stage units: the region's own outline.
void outlinePaths(const pf::DisplayObject& o, std::vector<pf::GraphicsPath>& out) {
  // A display object can carry its drawing in two ways, as a Shape or as a Sprite that may have
  // none; anything else adds no paths of its own, but its children are still visited.
  const pf::Graphics* g = nullptr;
  if (auto* shape = dynamic_cast<const pf::Shape*>(&o)) g = &shape->graphics();
  if (auto* sprite = dynamic_cast<const pf::Sprite*>(&o)) g = sprite->graphicsIfAny();
  if (g) {
    pf::Matrix m = o.concatenatedMatrix();
    for (const auto& path : g->paths()) {
      // Paths without a fill are line work, not area, and would add stray strokes to the region's
      // outline.
      if (!path.fill) continue;
      pf::GraphicsPath p;
      for (const auto& c : path.commands) {
        pf::PathCommand t = c;
        // Mapping the control points is enough, because an affine matrix maps a Bezier curve by
        // its points. The result is in stage units, as the focus layer lies directly on the stage.
        // The new path takes over the commands but no fill or line; redraw gives it its line.
        auto map = [&m](double& x, double& y) {
          pf::Point q = m.apply({x, y});
          x = q.x;
          y = q.y;
        };
        map(t.x1, t.y1);
        map(t.x2, t.y2);
        map(t.x3, t.y3);
        p.commands.push_back(t);
      }
      out.push_back(std::move(p));
    }
  }
  if (auto* c = dynamic_cast<const pf::DisplayObjectContainer*>(&o))
    for (const auto& child : c->children()) outlinePaths(*child, out);
}

pf::LineStyle band(double thickness, uint32_t rgb, double alpha) {
  pf::LineStyle l;
  l.thickness = thickness;
  l.rgb = rgb;
  l.alpha = alpha;
  l.scaleMode = pf::LineScaleMode::None;
  return l;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The setting and the instance
//-----------------------------------------------------------------------------

void KeyFocus::setScanSeconds(std::optional<double> seconds) {
  // The finite test comes before the clamp because clamping NaN gives NaN back, which would end up
  // as a timer's delay. No value, NaN and infinity all switch scanning off; any other number is
  // brought into SCAN_MIN to SCAN_MAX.
  if (seconds && std::isfinite(*seconds))
    scanSetting() = std::clamp(*seconds, SCAN_MIN, SCAN_MAX);
  else
    scanSetting().reset();
  // Restarting makes the change act now: the pending timer is made void, and a scan switched off
  // also drops its group.
  if (auto f = currentFocus().lock()) f->scanRestart();
}

std::optional<double> KeyFocus::scanSeconds() { return scanSetting(); }

// The pointer is not owned: it is good as long as the holder of attach's result keeps that. Ask
// again rather than store it.
KeyFocus* KeyFocus::current() { return currentFocus().lock().get(); }

const char* KeyFocus::groupName(Group g) {
  switch (g) {
    case Group::Palette:
      return "palette";
    case Group::Tools:
      return "tools";
    case Group::Picture:
      return "picture";
    case Group::None:
      break;
  }
  return "";
}

// Listening and scanning start here and not in the constructor, because both call
// shared_from_this, which works only once a shared_ptr owns the object.
std::shared_ptr<KeyFocus> KeyFocus::attach(pf::Stage& stage, pf::MovieClip& main) {
  std::shared_ptr<KeyFocus> f(new KeyFocus(stage, main));
  currentFocus() = f;
  f->listen();
  f->scanRestart();
  return f;
}

KeyFocus::KeyFocus(pf::Stage& stage, pf::MovieClip& main)
    : stage_(std::static_pointer_cast<pf::Stage>(stage.shared_from_this())),
      main_(main.weak_from_this()) {
  layer_ = std::make_shared<pf::Sprite>();
  layer_->setName("focusLayer");
  // The layer lies above every button, so it must be invisible to hit tests. Otherwise the ring or
  // the outline could be what a tap, or the check for a covered focus in onFrame, finds.
  layer_->setMouseEnabled(false);
  layer_->setMouseChildren(false);
  outlineWindow_ = std::make_shared<pf::Shape>();
  outline_ = std::make_shared<pf::Shape>();
  ring_ = std::make_shared<pf::Shape>();
  penMark_ = std::make_shared<pf::Shape>();
  layer_->addChild(outlineWindow_);
  layer_->addChild(outline_);
  layer_->addChild(penMark_);
  layer_->addChild(ring_);
  // The outline is cut to the picture's window, which redraw draws into outlineWindow_. Without
  // the mask an enlarged region's outline would run across the control bar.
  outline_->setMask(outlineWindow_);
  layer_->setVisible(false);
}

KeyFocus::~KeyFocus() {
  if (auto st = stage_.lock()) {
    for (const char* type :
         {pf::ev::NAV_DOWN, pf::ev::NAV_UP, pf::ev::POINTER_INPUT, pf::ev::ENTER_FRAME})
      st->removeEventListener(type, "keyFocus");
    if (layer_->parent() == st.get()) st->removeChild(layer_.get());
  }
}

void KeyFocus::listen() {
  auto st = stage_.lock();
  if (!st) return;
  // The handlers hold a weak pointer, so the stage's listeners do not keep the focus alive and do
  // nothing once it is gone. ENTER_FRAME is not added here: showRing adds it when the ring
  // appears.
  std::weak_ptr<KeyFocus> self = shared_from_this();
  // A new run's focus replaces the earlier one's listeners.
  for (const char* type :
       {pf::ev::NAV_DOWN, pf::ev::NAV_UP, pf::ev::POINTER_INPUT, pf::ev::ENTER_FRAME})
    st->removeEventListener(type, "keyFocus");
  if (auto* old = st->getChildByName("focusLayer")) st->removeChild(old);
  st->on(pf::ev::NAV_DOWN, "keyFocus", [self](pf::Event& e) {
    if (auto s = self.lock()) s->onNavDown(static_cast<pf::NavEvent&>(e).key);
  });
  st->on(pf::ev::NAV_UP, "keyFocus", [self](pf::Event& e) {
    if (auto s = self.lock()) s->onNavUp(static_cast<pf::NavEvent&>(e).key);
  });
  st->on(pf::ev::POINTER_INPUT, "keyFocus", [self](pf::Event&) {
    if (auto s = self.lock()) s->onPointer();
  });
  st->addChild(layer_);
}

// While scanning goes from group to group the answer is the group's name, in the picture the
// region's name, and otherwise the path below the main clip. The path is built from the object
// upwards: "penBtn", then "cBar.penBtn", then "controlBar.cBar.penBtn". It is empty when nothing
// on the stage has the focus.
std::string KeyFocus::focusName() const {
  if (scanSetting() && scanGroup_ != Group::None && !inGroup_) return groupName(scanGroup_);
  if (focusKind_ == Kind::Picture) {
    auto* r = focusedRegion();
    return r ? r->name() : "";
  }
  auto o = focus_.lock();
  if (!o || !o->stage()) return "";
  auto m = main_.lock();
  std::string path;
  for (pf::DisplayObject* p = o.get(); p && p != m.get() && p != o->stage(); p = p->parent())
    path = path.empty() ? p->name() : p->name() + "." + path;
  return path;
}

//-----------------------------------------------------------------------------
// [SECTION] Keys and the pointer
//-----------------------------------------------------------------------------

void KeyFocus::onNavDown(pf::NavKey key) {
  using K = pf::NavKey;
  // Zoom and the history need no focus: they act at once, ring or not.
  switch (key) {
    case K::ZoomIn:
    case K::ZoomOut:
      showRing(true);
      zoom(key == K::ZoomIn);
      return;
    case K::Undo:
      return tapPath("controlBar.penBar.leftBtn");
    case K::Redo:
      return tapPath("controlBar.penBar.rightBtn");
    case K::PenUndo:
      return tapPath("controlBar.penBar.penLeftBtn");
    case K::PenRedo:
      return tapPath("controlBar.penBar.penRightBtn");
    default:
      break;
  }
  // With scanning on, these two keys are the one switch and never reach the press below. The
  // arrows and Tab go on working as usual.
  if (scanSetting() && (key == K::Activate || key == K::Select)) {
    scanSelect();
    return;
  }
  // The first key after pointing only shows where the focus is.
  if (!shown_) {
    showRing(true);
    auto s = stops();
    if (indexOf(s) < 0 && !s.empty()) focusStop(s.front());
    redraw();
    return;
  }
  // The list is built anew for each key, as the screen may have changed since the last one. If the
  // focus is no longer in it, this key only puts the focus on the first stop and is used up.
  auto s = stops();
  if (indexOf(s) < 0) {
    if (!s.empty()) focusStop(s.front());
    redraw();
    return;
  }
  auto dir = [&]() -> std::optional<pf::Direction> {
    switch (key) {
      case K::Left:
        return pf::Direction::Left;
      case K::Right:
        return pf::Direction::Right;
      case K::Up:
        return pf::Direction::Up;
      case K::Down:
        return pf::Direction::Down;
      default:
        return std::nullopt;
    }
  }();
  if (dir) {
    if (focusKind_ == Kind::Picture && pencil()) {
      // Directions are a set, so two held arrows move the point diagonally. The first step is
      // taken here, so that a short tap moves the point at once; onFrame does the rest. A second
      // arrow starts the speeding up again for both.
      held_.insert(*dir);
      heldFrames_ = 0;
      penStep(*dir, kPenStep);
    } else if (focusKind_ == Kind::Picture) {
      stepRegion(*dir);
    } else {
      moveSpatial(*dir);
    }
  } else if (key == K::Next || key == K::Previous) {
    moveInOrder(key == K::Next ? 1 : -1);
  } else if (key == K::Select && focusKind_ == Kind::Picture && pencil()) {
    // Select holds the pencil down until the key is released, so that the arrows can draw
    // meanwhile. Activate goes to press() instead, which sets the pencil down and lifts it again
    // at once: a dot.
    penDown();
  } else if (key == K::Activate || key == K::Select) {
    press();
  }
  redraw();
}

void KeyFocus::onNavUp(pf::NavKey key) {
  using K = pf::NavKey;
  switch (key) {
    case K::Left:
      held_.erase(pf::Direction::Left);
      break;
    case K::Right:
      held_.erase(pf::Direction::Right);
      break;
    case K::Up:
      held_.erase(pf::Direction::Up);
      break;
    case K::Down:
      held_.erase(pf::Direction::Down);
      break;
    case K::Select:
      // The flag is tested because the pointer may have taken the stroke over since the key went
      // down; onPointer has then cleared it, and this release must not end the stroke.
      if (penDown_) penUp();
      break;
    default:
      break;
  }
}

void KeyFocus::onPointer() {
  // The keys act through the stage's own pointer calls. Input raised by those must not count as a
  // hand on the pointer, or each press would hide the ring and let go of the held arrows.
  if (synthesizing_) return;
  // The pointer takes over: a stroke of the keys goes on under the pointer's hand.
  penDown_ = false;
  held_.clear();
  // A scanning player has no arrow key to bring the ring back with, so it stays on while scanning
  // is on.
  if (!scanSetting()) showRing(false);
}

void KeyFocus::onFrame() {
  raiseLayer();
  if (!held_.empty() && focusKind_ == Kind::Picture && pencil()) {
    ++heldFrames_;
    double speed = std::min(kPenFast, kPenSlow + kPenAccel * heldFrames_);
    for (pf::Direction d : held_) penStep(d, speed);
  }
  // What the focus stood on may have gone (another screen, a closed overlay): the screen's
  // first stop takes it, once there is one.
  auto o = focus_.lock();
  // For the picture the region must be showing as well, unless the pencil's point has been placed:
  // the point can stand without a region.
  bool gone = !o || !shown(o.get()) ||
              (focusKind_ == Kind::Picture && !shown(focusedRegion()) && !penPointSet_);
  // Covered since (a dialog opened over it): a press would no longer reach it.
  if (!gone && focusPress_) {
    auto st = stage_.lock();
    pf::DisplayObject* hit = st ? st->hitTarget(*focusPress_) : nullptr;
    gone = !hit || !within(hit, o.get());
  }
  // While a group is ringed the focused object does not matter, so losing it must not break off
  // the scan. Otherwise the scan leaves its group and the first stop takes the focus. With no
  // stops at all the old focus stays, and the next frame tries again.
  if (gone && !(scanSetting() && scanGroup_ != Group::None && !inGroup_)) {
    auto s = stops();
    if (!s.empty()) {
      scanGroup_ = Group::None;
      inGroup_ = false;
      focusStop(s.front());
    }
  }
  redraw();
}

//-----------------------------------------------------------------------------
// [SECTION] Stops of the screen
//-----------------------------------------------------------------------------

DrawUI* KeyFocus::picture() const {
  auto m = main_.lock();
  auto* main = dynamic_cast<pf::MovieClip*>(m.get());
  if (!main || main->currentFrame() != 3) return nullptr;
  auto* holder = main->child<DrawUI>("drawMC");
  if (!holder || !shown(holder) || !holder->mouseEnabled() || !holder->maskMC()) return nullptr;
  auto* sel = main->getChildByName("selectUI");
  if (sel && sel->visible()) return nullptr;
  return holder;
}

// Builds the list afresh from what a tap can reach now. Positions in it are good for that one
// list, so the focus is kept as an object and looked up with indexOf.
std::vector<KeyFocus::Stop> KeyFocus::stops() {
  std::vector<Stop> out;
  auto st = stage_.lock();
  if (!st) return out;
  auto m = main_.lock();
  DrawUI* holder = picture();
  auto* palette = m ? pf::findAs<pf::DisplayObjectContainer>(m.get(), "controlBar.cBar") : nullptr;
  auto* history = m ? pf::findByPath(m.get(), "controlBar.penBar") : nullptr;
  for (const auto& t : pf::reachableButtons(*st)) {
    // The picture is a single stop, added further down; buttons inside it would otherwise be stops
    // of their own.
    if (holder && within(t.object, holder)) continue;
    Stop s{t.object->weak_from_this(), t.bounds, t.press, Kind::Button, Group::Tools};
    const std::string& n = t.object->name();
    // A swatch is found by elimination: whatever lies in cBar, apart from the two named buttons
    // and the contents of writtenMC and seBtn. A new button in cBar that is not a colour has to be
    // excluded here, or scanning will offer it among the colours.
    bool swatch = palette && within(t.object, palette) && n != "tongBtn" && n != "penBtn" &&
                  !within(t.object, palette->getChildByName("writtenMC")) &&
                  !within(t.object, palette->getChildByName("seBtn"));
    // This tests for a prefix: "color3" matches, "recolor" does not. Such buttons lie in the pen
    // bar but are scanned with the palette.
    bool recent = history && within(t.object, history) && n.rfind("color", 0) == 0;
    if (swatch || recent) s.group = Group::Palette;
    out.push_back(s);
  }
  if (auto* box = languageBox()) {
    // The language box opens under the pointer; for the keys its head is one more button.
    if (auto p = pf::reachablePoint(*st, *box, 3))
      out.push_back({box->weak_from_this(), boundsOf(*box, Kind::LanguageBox), *p,
                     Kind::LanguageBox, Group::Tools});
  }
  if (holder) {
    pf::Rect w = holder->maskMC()->getBounds(nullptr);
    pf::Point mid{w.x + w.w / 2, w.y + w.h / 2};
    // The picture is a stop only if a tap in the middle of its window reaches it. With a dialog
    // over that point it is left out, and with it the grouping of the scan.
    pf::DisplayObject* hit = st->hitTarget(mid);
    if (hit && within(hit, holder))
      out.push_back({holder->weak_from_this(), w, mid, Kind::Picture, Group::Picture});
  }
  std::vector<pf::Rect> boxes;
  for (const auto& s : out) boxes.push_back(s.bounds);
  std::vector<Stop> ordered;
  for (size_t i : pf::readingOrder(boxes, rightToLeft())) ordered.push_back(out[i]);
  return ordered;
}

// Bounds in stage units, cut to the stage so that the ring does not go round parts that are off
// the screen. Without a stage the cut is a huge rectangle starting at zero.
pf::Rect KeyFocus::boundsOf(pf::DisplayObject& o, Kind kind) {
  auto st = stage_.lock();
  pf::Rect cut = st ? pf::Rect{0, 0, double(st->stageWidth()), double(st->stageHeight())}
                    : pf::Rect{0, 0, 1e9, 1e9};
  if (kind == Kind::LanguageBox) {
    // The head only: the list below or above it is not the box the ring goes round.
    pf::Rect head;
    auto* box = dynamic_cast<McComboBox*>(&o);
    for (const auto& c : box ? box->children() : std::vector<pf::DisplayObjectPtr>{})
      if (c.get() != box->selectPopUp() && c->visible()) head = head.unite(c->getBounds(nullptr));
    return head.intersect(cut);
  }
  return o.getBounds(nullptr).intersect(cut);
}

// The result is stored and redraw only reads it, so call this whenever the ring is to go round a
// group again. A group without stops leaves an empty rectangle, and no ring is drawn.
void KeyFocus::updateGroupRect(const std::vector<Stop>& s) {
  groupRect_ = {};
  for (const auto& x : s)
    if (x.group == scanGroup_) groupRect_ = groupRect_.unite(x.bounds);
}

// The picture decides how scanning works: with it on screen the scan goes by groups, without it
// from stop to stop.
bool KeyFocus::grouped(const std::vector<Stop>& s) const {
  return std::any_of(s.begin(), s.end(), [](const Stop& x) { return x.kind == Kind::Picture; });
}

int KeyFocus::indexOf(const std::vector<Stop>& s) const {
  auto o = focus_.lock();
  if (!o) return -1;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].object.lock() == o) return int(i);
  return -1;
}

// Moves the focus without pressing anything. The language list closes first if the focus goes
// elsewhere. In the picture, a region of this picture that had the focus keeps it; otherwise one
// is chosen.
void KeyFocus::focusStop(const Stop& s) {
  auto o = s.object.lock();
  closeLanguageListUnlessIn(o.get());
  focus_ = o;
  focusKind_ = s.kind;
  focusPress_ = s.press;
  if (s.kind == Kind::Picture) {
    DrawUI* holder = picture();
    auto* r = focusedRegion();
    if (holder && (!r || !within(r, holder))) {
      // The region nearest the middle of the window.
      std::vector<pf::Rect> boxes;
      std::vector<pf::MovieClip*> regions;
      for (const auto& reg : holder->regions())
        if (auto mc = reg.mc.lock()) {
          boxes.push_back(mc->getBounds(nullptr));
          regions.push_back(mc.get());
        }
      pf::Point mid{s.bounds.x + s.bounds.w / 2, s.bounds.y + s.bounds.h / 2};
      double best = 1e18;
      pf::MovieClip* pick = nullptr;
      for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].empty()) continue;
        // Small regions win over the large ones that contain the middle (the sky, the ground).
        double d =
            std::hypot(boxes[i].x + boxes[i].w / 2 - mid.x, boxes[i].y + boxes[i].h / 2 - mid.y) +
            0.25 * std::sqrt(boxes[i].w * boxes[i].h);
        if (d < best) best = d, pick = regions[i];
      }
      focusRegion(pick);
    } else {
      focusRegion(r);
    }
  } else {
    // Leaving the picture forgets the pencil's point, so on return it starts again from the middle
    // of the focused region.
    penPointSet_ = false;
  }
}

void KeyFocus::moveInOrder(int by) {
  auto s = stops();
  if (s.empty()) return;
  int i = indexOf(s);
  int n = int(s.size());
  // The second "+ n" is for stepping back, as % keeps the sign in C++: with 5 stops, from 0 by -1,
  // it is -1 % 5 = -1, then 4. A lost focus goes to the first stop, whichever way the key went.
  i = i < 0 ? 0 : ((i + by) % n + n) % n;
  focusStop(s[size_t(i)]);
}

// Unlike moveInOrder this does not wrap: with nothing in that direction the focus stays where it
// is.
void KeyFocus::moveSpatial(pf::Direction d) {
  auto s = stops();
  int i = indexOf(s);
  if (i < 0) return;
  std::vector<pf::Rect> boxes;
  for (const auto& x : s) boxes.push_back(x.bounds);
  if (auto j = pf::nearestInDirection(boxes, size_t(i), d)) focusStop(s[*j]);
}

void KeyFocus::press() {
  auto s = stops();
  int i = indexOf(s);
  if (i >= 0) pressStop(s[size_t(i)]);
}

void KeyFocus::pressStop(const Stop& s) {
  switch (s.kind) {
    case Kind::Picture:
      if (pencil()) {
        penDown();
        penUp();
      } else {
        fillRegion();
      }
      return;
    case Kind::LanguageBox:
      if (auto* box = languageBox()) {
        bool open = !(box->selectPopUp() && box->selectPopUp()->visible());
        box->setListOpen(open);
        // Into the list, at the language in use.
        if (open)
          for (size_t i = 0; i < box->buttons().size(); ++i)
            if (box->languageOf(box->buttons()[i].get()).get() ==
                LocalizationGAMETITLE::instance->langNow()) {
              // Set directly and not through focusStop, which needs a Stop with a point to press.
              // The kind becomes Button, so once stops() finds the entry it is pressed like any
              // other. On closing, the focus stays on the head.
              focus_ = box->buttons()[i];
              focusKind_ = Kind::Button;
              focusPress_.reset();  // it fades in: nothing is under a press there yet
            }
      }
      return;
    case Kind::Button:
      tapAt(s.press);
      return;
  }
}

// A real tap, through the stage, at a point that reaches the object: the same sound, the
// same handlers and the same look as a finger's. The pointer then leaves, so that no button
// keeps its look of being pointed at.
void KeyFocus::tapAt(pf::Point p) {
  auto st = stage_.lock();
  if (!st) return;
  // onPointer returns early while this is set. It has to cover all three calls, the leaving
  // included.
  synthesizing_ = true;
  st->pointerDownStage(p.x, p.y);
  st->pointerUpStage(p.x, p.y);
  st->pointerLeave();
  synthesizing_ = false;
}

// Works only on the colouring screen, and does nothing if the button is missing or no tap can
// reach it. So the keys cannot press what a finger could not.
void KeyFocus::tapPath(const std::string& path) {
  auto m = main_.lock();
  auto st = stage_.lock();
  if (!m || !st || !picture()) return;
  if (auto* o = pf::findByPath(m.get(), path))
    if (auto p = pf::reachablePoint(*st, *o, 3)) tapAt(*p);
}

// The head of the box counts as inside it, so focusing the head leaves the list open. Any stop
// outside closes it, and so does a null object.
void KeyFocus::closeLanguageListUnlessIn(const pf::DisplayObject* o) {
  if (auto* box = languageBox(); box && box->selectPopUpShow() && !within(o, box))
    box->setListOpen(false);
}

//-----------------------------------------------------------------------------
// [SECTION] The picture and the pencil
//-----------------------------------------------------------------------------

bool KeyFocus::pencil() const { return PublicData::penId == 2; }

// The region is stored first, as follow() reads it, and its bounds are taken only after follow(),
// which may have moved the picture. A point the player has placed with the pencil is kept;
// otherwise it goes to the region's middle, held 2 units inside the window. In a window from 100
// to 500, a middle at 520 becomes 498.
void KeyFocus::focusRegion(pf::MovieClip* region) {
  region_ = region ? std::static_pointer_cast<pf::MovieClip>(region->shared_from_this())
                   : std::weak_ptr<pf::MovieClip>();
  if (!region) return;
  follow();
  pf::Rect b = region->getBounds(nullptr);
  if (!penPointSet_ || !pencil()) {
    penPoint_ = {b.x + b.w / 2, b.y + b.h / 2};
    if (DrawUI* holder = picture()) {
      pf::Rect w = holder->maskMC()->getBounds(nullptr);
      penPoint_.x = std::clamp(penPoint_.x, w.x + 2, w.right() - 2);
      penPoint_.y = std::clamp(penPoint_.y, w.y + 2, w.bottom() - 2);
    }
  }
}

void KeyFocus::stepRegion(pf::Direction d) {
  DrawUI* holder = picture();
  auto* from = focusedRegion();
  if (!holder) return;
  std::vector<pf::Rect> boxes;
  std::vector<pf::MovieClip*> regions;
  for (const auto& reg : holder->regions())
    if (auto mc = reg.mc.lock()) {
      pf::Rect b = mc->getBounds(nullptr);
      if (b.empty()) continue;
      boxes.push_back(b);
      regions.push_back(mc.get());
    }
  // With no region focused the search starts from the whole window. The same rectangle serves for
  // leaving the picture below, so the way out is measured from the region the player sees
  // outlined, not from the picture's own bounds.
  pf::Rect at = from ? from->getBounds(nullptr) : holder->maskMC()->getBounds(nullptr);
  auto j = pf::nearestInDirection(boxes, at, d);
  if (j) {
    focusRegion(regions[*j]);
    return;
  }
  // No region lies that way: the focus leaves the picture for the button that way (a game
  // pad has no Tab).
  auto s = stops();
  int i = indexOf(s);
  if (i < 0) return;
  std::vector<pf::Rect> stopBoxes;
  for (const auto& x : s) stopBoxes.push_back(x.bounds);
  if (auto k = pf::nearestInDirection(stopBoxes, at, d); k && s[*k].kind != Kind::Picture)
    focusStop(s[*k]);
}

void KeyFocus::fillRegion() {
  auto st = stage_.lock();
  auto* r = focusedRegion();
  if (!st || !r || !picture()) return;
  // The region is brought into the window before a point is looked for, since a tap cannot reach a
  // part outside it.
  follow();
  if (auto p = DrawUI::tapPoint(*st, *r))
    tapAt(*p);
  else
    pf::devLog("[KeyFocus] region '" + r->name() + "' has no point a tap reaches");
}

// The view follows the focus: the enlarged picture moves so that the focused region (or the
// pencil's point) is inside its window.
void KeyFocus::follow() {
  DrawUI* holder = picture();
  if (!holder) return;
  if (pencil() && penPointSet_) {
    pf::Rect w = holder->maskMC()->getBounds(nullptr);
    if (!w.contains(penPoint_.x, penPoint_.y))
      holder->bringIntoView({penPoint_.x, penPoint_.y, 1, 1});
    return;
  }
  if (auto* r = focusedRegion()) holder->bringIntoView(r->getBounds(nullptr));
}

void KeyFocus::zoom(bool in) {
  if (!picture()) return;
  // The zoom buttons' own tap: the same steps and click as a finger's.
  tapPath(in ? "largeBtn" : "smallBtn");
  if (focusKind_ == Kind::Picture) {
    if (pencil()) {
      // The point stays on the same spot of the picture where it can.
      penPointSet_ = false;
      focusRegion(focusedRegion());
    } else {
      follow();
    }
  }
  redraw();
}

// Keeps the point 2 units inside the window and sends a real pointer move, so that the stage sees
// the same moves as under a finger. It marks the point as placed, and from then on focusRegion
// leaves it alone while the pencil is in use.
void KeyFocus::movePenPoint(pf::Point to) {
  DrawUI* holder = picture();
  auto st = stage_.lock();
  if (!holder || !st) return;
  pf::Rect w = holder->maskMC()->getBounds(nullptr);
  to.x = std::clamp(to.x, w.x + 2, w.right() - 2);
  to.y = std::clamp(to.y, w.y + 2, w.bottom() - 2);
  penPoint_ = to;
  penPointSet_ = true;
  synthesizing_ = true;
  st->pointerMoveStage(to.x, to.y);
  synthesizing_ = false;
}

void KeyFocus::penStep(pf::Direction d, double by) {
  if (!penPointSet_) {
    penPointSet_ = true;
    // The pointer is first taken to the starting point, so that the step begins where the mark is
    // drawn and not where the pointer last was.
    movePenPoint(penPoint_);
  }
  pf::Point p = penPoint_;
  switch (d) {
    case pf::Direction::Left:
      p.x -= by;
      break;
    case pf::Direction::Right:
      p.x += by;
      break;
    case pf::Direction::Up:
      p.y -= by;
      break;
    case pf::Direction::Down:
      p.y += by;
      break;
  }
  movePenPoint(p);
}

void KeyFocus::penDown() {
  auto st = stage_.lock();
  // A press while the pencil is already down is ignored, so a repeated key does not start the
  // stroke over.
  if (!st || !picture() || penDown_) return;
  if (!penPointSet_) movePenPoint(penPoint_);
  synthesizing_ = true;
  st->pointerDownStage(penPoint_.x, penPoint_.y);
  synthesizing_ = false;
  penDown_ = true;
}

// Does not ask for picture(), so a stroke can still be ended after the picture has gone or been
// covered.
void KeyFocus::penUp() {
  auto st = stage_.lock();
  if (!st || !penDown_) return;
  penDown_ = false;
  synthesizing_ = true;
  st->pointerUpStage(penPoint_.x, penPoint_.y);
  synthesizing_ = false;
}

//-----------------------------------------------------------------------------
// [SECTION] Scanning
//-----------------------------------------------------------------------------

// Every change of the setting, and every press of the switch, starts the wait afresh: the
// child always has a whole step's time after pressing.
void KeyFocus::scanRestart() {
  // Timers are not cancelled. Each carries the number it was started with, and scanTick drops
  // those whose number is out of date; without this, every restart would leave one more scan
  // running beside the new one.
  ++scanGeneration_;
  scanRunning_ = scanSetting();
  if (!scanRunning_) {
    scanGroup_ = Group::None;
    inGroup_ = false;
    return;
  }
  showRing(true);
  unsigned generation = scanGeneration_;
  std::weak_ptr<KeyFocus> self = shared_from_this();
  pf::setTimeout(
      [self, generation] {
        if (auto s = self.lock()) s->scanTick(generation);
      },
      *scanRunning_ * 1000);
}

void KeyFocus::scanTick(unsigned generation) {
  // Each tick starts the next, so returning here ends that chain for good. The wait is read from
  // the setting each time.
  if (generation != scanGeneration_ || !scanSetting()) return;
  scanStep();
  redraw();
  std::weak_ptr<KeyFocus> self = shared_from_this();
  pf::setTimeout(
      [self, generation] {
        if (auto s = self.lock()) s->scanTick(generation);
      },
      *scanSetting() * 1000);
}

void KeyFocus::scanStep() {
  auto s = stops();
  if (s.empty()) return;
  if (!grouped(s)) {
    scanGroup_ = Group::None;
    inGroup_ = false;
    int i = indexOf(s);
    // Without a picture the scan goes round all stops: with 4 of them, 3 is followed by 0. A lost
    // focus starts at 0.
    focusStop(s[size_t(i < 0 ? 0 : (i + 1) % int(s.size()))]);
    return;
  }
  const Group order[] = {Group::Palette, Group::Tools, Group::Picture};
  auto has = [&](Group g) {
    return std::any_of(s.begin(), s.end(), [g](const Stop& x) { return x.group == g; });
  };
  // Between groups each tick moves the ring to the next group that has stops. From Picture, `at`
  // is 3 and (3 + 0) % 3 leads back to Palette; from no group, `at` is 0 and Palette comes first
  // as well.
  if (!inGroup_ || scanGroup_ == Group::None) {
    // The next group that has something in it.
    int at = 0;
    for (int k = 0; k < 3; ++k)
      if (order[k] == scanGroup_) at = k + 1;
    for (int k = 0; k < 3; ++k) {
      Group g = order[(at + k) % 3];
      if (has(g)) {
        scanGroup_ = g;
        break;
      }
    }
    inGroup_ = false;
    updateGroupRect(s);
    return;
  }
  if (scanGroup_ == Group::Picture) {
    // Region after region in reading order; after the last, back to the groups.
    DrawUI* holder = picture();
    if (!holder) return;
    std::vector<pf::Rect> boxes;
    std::vector<pf::MovieClip*> regions;
    for (const auto& reg : holder->regions())
      if (auto mc = reg.mc.lock()) {
        pf::Rect b = mc->getBounds(nullptr);
        if (b.empty()) continue;
        boxes.push_back(b);
        regions.push_back(mc.get());
      }
    auto order2 = pf::readingOrder(boxes, rightToLeft());
    auto* r = focusedRegion();
    size_t k = 0;
    while (k < order2.size() && regions[order2[k]] != r) ++k;
    // True after the last region, and also when the focused one is not in the list, as k is then
    // the list's size. The group itself is kept, so the ring goes round the whole picture for one
    // step and the next tick moves on.
    if (k + 1 >= order2.size()) {
      inGroup_ = false;
      updateGroupRect(s);
      return;
    }
    focusRegion(regions[order2[k + 1]]);
    return;
  }
  std::vector<Stop> members;
  for (const auto& x : s)
    if (x.group == scanGroup_) members.push_back(x);
  int i = indexOf(members);
  // After the last member the ring returns to the group for one step, which gives the player
  // another chance to enter it. A focus outside the group gives i = -1, so the scan starts at its
  // first member.
  if (i + 1 >= int(members.size())) {
    inGroup_ = false;
    updateGroupRect(s);
    return;
  }
  focusStop(members[size_t(i + 1)]);
}

// What the switch does depends on the state: without groups it presses the focused stop, on a
// ringed group it enters it, and inside a group it presses the member. With no stops it does
// nothing and the running wait goes on.
void KeyFocus::scanSelect() {
  showRing(true);
  auto s = stops();
  if (s.empty()) return;
  if (!grouped(s) || scanGroup_ == Group::None) {
    scanGroup_ = Group::None;
    int i = indexOf(s);
    if (i < 0)
      focusStop(s.front());
    else
      pressStop(s[size_t(i)]);
  } else if (!inGroup_) {
    // Into the group, at its first member.
    inGroup_ = true;
    for (const auto& x : s)
      if (x.group == scanGroup_) {
        if (scanGroup_ == Group::Picture) {
          std::vector<pf::Rect> boxes;
          std::vector<pf::MovieClip*> regions;
          if (DrawUI* holder = picture())
            for (const auto& reg : holder->regions())
              if (auto mc = reg.mc.lock()) {
                pf::Rect b = mc->getBounds(nullptr);
                if (b.empty()) continue;
                boxes.push_back(b);
                regions.push_back(mc.get());
              }
          // Set by hand because focusStop would choose the region nearest the middle, while
          // scanStep goes on in reading order. Starting anywhere but at the first region would
          // skip the ones before it in this round.
          focus_ = x.object;
          focusKind_ = Kind::Picture;
          focusPress_ = x.press;
          auto ord = pf::readingOrder(boxes, rightToLeft());
          focusRegion(ord.empty() ? nullptr : regions[ord.front()]);
        } else {
          focusStop(x);
        }
        break;
      }
  } else {
    int i = indexOf(s);
    if (i >= 0) pressStop(s[size_t(i)]);
    // A colour or a tool chosen: back to the groups, so the picture is a step away. In the
    // picture the scan stays, region after region.
    if (scanGroup_ != Group::Picture) {
      inGroup_ = false;
      // The stops are read again, as the press may have changed the screen and `s` is from before
      // it.
      updateGroupRect(stops());
    }
  }
  redraw();
  scanRestart();
}

//-----------------------------------------------------------------------------
// [SECTION] The layer above everything
//-----------------------------------------------------------------------------

void KeyFocus::showRing(bool on) {
  if (shown_ == on) return;
  // Set before redraw() below, which returns at once while the ring is off.
  shown_ = on;
  layer_->setVisible(on);
  auto st = stage_.lock();
  if (!st) return;
  std::weak_ptr<KeyFocus> self = shared_from_this();
  // The frame hook runs only while the ring shows: a pointer player's idle screen sleeps.
  if (on)
    st->on(pf::ev::ENTER_FRAME, "keyFocus", [self](pf::Event&) {
      if (auto s = self.lock()) s->onFrame();
    });
  else
    st->removeEventListener(pf::ev::ENTER_FRAME, "keyFocus");
  if (on) redraw();
}

// Screens opened later are added above the layer, so its place is checked on each frame and each
// redraw. The index is changed only when something lies on top.
void KeyFocus::raiseLayer() {
  auto st = stage_.lock();
  if (!st) return;
  if (layer_->parent() != st.get()) {
    st->addChild(layer_);
  } else if (st->getChildIndex(layer_.get()) != st->numChildren() - 1) {
    st->setChildIndex(layer_.get(), st->numChildren() - 1);
  }
}

void KeyFocus::redraw() {
  if (!shown_) return;
  raiseLayer();
  // What the ring goes round: a group while scanning picks one, else the focused button.
  pf::Rect ring;
  bool groupRing = scanSetting() && scanGroup_ != Group::None && !inGroup_;
  if (groupRing) {
    ring = groupRect_;
  } else if (focusKind_ != Kind::Picture) {
    if (auto o = focus_.lock(); o && shown(o.get())) ring = boundsOf(*o, focusKind_);
  }
  // Runs on every frame, so the ring is drawn again only when its rectangle has changed. An empty
  // rectangle counts as a change too and clears the old ring.
  if (ring.x != drawnRing_.x || ring.y != drawnRing_.y || ring.w != drawnRing_.w ||
      ring.h != drawnRing_.h) {
    drawnRing_ = ring;
    auto& g = ring_->graphics();
    g.clear();
    if (!ring.empty()) {
      pf::Rect r = outsetBy(ring, kRingGap);
      // A button of 60 by 30 becomes 78 by 48 with the gap; half the short side is 24, so the
      // limit of 22 holds. One of 20 by 10 becomes 38 by 28 and gets 14. drawRoundRect takes the
      // corner's full width, hence the doubling.
      double radius = std::min(22.0, std::min(r.w, r.h) / 2);
      // Three strokes on one line, the widest first: 2 units of ink and then 2.5 of white stay
      // visible on each side of the orange. In another order the wide strokes would cover the
      // narrow ones.
      for (auto [thick, rgb, alpha] :
           {std::tuple{14.0, kInk, 1.0}, {10.0, kWhite, 1.0}, {5.0, kAccent, 1.0}}) {
        g.lineStyle(thick, rgb, alpha, false, pf::LineScaleMode::None);
        g.drawRoundRect(r.x, r.y, r.w, r.h, radius * 2);
      }
    }
  }
  // The region's soft outline, inside the picture's window.
  // With the pencil the point shows where the keys draw, and no region is the focus's.
  auto* region = focusKind_ == Kind::Picture && !groupRing && !pencil() ? focusedRegion() : nullptr;
  DrawUI* holder = picture();
  pf::Rect rb = region && holder ? region->getBounds(nullptr) : pf::Rect{};
  pf::Matrix rm = region ? region->concatenatedMatrix() : pf::Matrix{};
  bool sameRegion = rb.x == drawnOutline_.x && rb.y == drawnOutline_.y && rb.w == drawnOutline_.w &&
                    rb.h == drawnOutline_.h && rm.a == drawnRegionMatrix_.a &&
                    rm.tx == drawnRegionMatrix_.tx && rm.ty == drawnRegionMatrix_.ty;
  if (!sameRegion) {
    drawnOutline_ = rb;
    drawnRegionMatrix_ = rm;
    auto& g = outline_->graphics();
    g.clear();
    auto& wg = outlineWindow_->graphics();
    wg.clear();
    if (region && holder) {
      pf::Rect w = holder->maskMC()->getBounds(nullptr);
      wg.beginFill(0xFFFFFF, 1);
      wg.drawRect(w.x, w.y, w.w, w.h);
      wg.endFill();
      std::vector<pf::GraphicsPath> paths;
      outlinePaths(*region, paths);
      // The wide, faint white goes under the narrow orange, so the outline can be seen on light
      // and dark colours alike.
      for (auto [thick, rgb, alpha] : {std::tuple{12.0, kWhite, 0.55}, {5.0, kAccent, 0.9}}) {
        for (const auto& p : paths) {
          pf::GraphicsPath q = p;
          q.line = band(thick, rgb, alpha);
          g.addPath(std::move(q));
        }
      }
    }
  }
  // The pencil's point: a small ring where the keys draw.
  auto& pg = penMark_->graphics();
  bool mark = focusKind_ == Kind::Picture && pencil() && holder && !groupRing;
  // The width tells "no mark" (0) from a mark at 0, 0 (1), so hiding the point also counts as a
  // change.
  pf::Rect at = mark ? pf::Rect{penPoint_.x, penPoint_.y, 1, 1} : pf::Rect{};
  // This ends the method when the mark has not changed, so anything else to be drawn belongs above
  // it.
  if (at.x == drawnPen_.x && at.y == drawnPen_.y && at.w == drawnPen_.w) return;
  drawnPen_ = at;
  pg.clear();
  if (mark) {
    pg.lineStyle(6, kWhite, 1, false, pf::LineScaleMode::None);
    pg.drawCircle(penPoint_.x, penPoint_.y, 11);
    pg.lineStyle(3, kAccent, 1, false, pf::LineScaleMode::None);
    pg.drawCircle(penPoint_.x, penPoint_.y, 11);
  }
}
