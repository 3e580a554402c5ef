/*
 * Holds the tree of display objects: their placement, bounds, events and the marks that tell the
 * renderer what to repaint. Setters that change something call markDirty, which drops cached
 * bounds and flags the ancestors, while containers rebuild bounds and child boxes when next asked.
 * Parents own children through shared pointers and children point back plainly, so links change
 * only through the container methods. Adding and removing dispatch events whose listeners may
 * alter the tree, so the state is checked again afterwards. Hit tests walk the same tree from the
 * topmost child down.
 */
#include "platform/display/display_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/display/graphics.h"
#include "platform/display/renderer.h"
#include "platform/time/time.h"

namespace pf {

namespace {
FrameHost* currentFrameHost = nullptr;
}

FrameHost* FrameHost::install(FrameHost* host) {
  // The former host is returned so that a caller can put it back; the pointer is not owned.
  FrameHost* before = currentFrameHost;
  currentFrameHost = host;
  return before;
}

FrameHost* FrameHost::installed() { return currentFrameHost; }

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
  // The layer, the enter-frame registration and the tweens are tied to this object's address and
  // have to go before the memory does.
  Renderer::dropLayer(*this);
  if (currentFrameHost) currentFrameHost->unregisterEnterFrame(this);
  Tween::killTweensOf(this);
}

void DisplayObject::setX(double v) {
  // Moving keeps an explicit matrix, skew included; the scale and rotation setters drop it and go
  // back to the separate fields.
  if (explicitMatrix_) explicitMatrix_->tx = v;
  if (x_ == v) return;
  x_ = v;
  markDirty();
}
void DisplayObject::setY(double v) {
  if (explicitMatrix_) explicitMatrix_->ty = v;
  if (y_ == v) return;
  y_ = v;
  markDirty();
}
void DisplayObject::setPosition(double nx, double ny) {
  setX(nx);
  setY(ny);
}
void DisplayObject::setScaleX(double v) {
  explicitMatrix_.reset();
  if (scaleX_ == v) return;
  scaleX_ = v;
  markDirty();
}
void DisplayObject::setScaleY(double v) {
  explicitMatrix_.reset();
  if (scaleY_ == v) return;
  scaleY_ = v;
  markDirty();
}
void DisplayObject::setRotation(double deg) {
  explicitMatrix_.reset();
  if (rotation_ == deg) return;
  rotation_ = deg;
  markDirty();
}

Matrix DisplayObject::matrix() const {
  if (explicitMatrix_) return *explicitMatrix_;
  if (rotation_ == 0) return {scaleX_, 0, 0, scaleY_, x_, y_};
  double r = rotation_ * std::numbers::pi / 180.0;
  double cs = std::cos(r), sn = std::sin(r);
  // Scale applies first, then rotation, then position: with scaleX 2 and 90 degrees, the local
  // point (1, 0) lands at about (0, 2) from the object's position.
  return {cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, x_, y_};
}

void DisplayObject::setMatrix(const Matrix& m) {
  x_ = m.tx;
  y_ = m.ty;
  scaleX_ = std::hypot(m.a, m.b);
  scaleY_ = std::hypot(m.c, m.d);
  // Lengths cannot show mirroring, so a negative determinant is put into the vertical scale.
  if (m.determinant() < 0) scaleY_ = -scaleY_;
  rotation_ = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
  // Without rotation or skew the exact values are taken. For a = -1, d = 1 the formulas above
  // would give 180 degrees and scaleY -1; here it stays scaleX -1 with no rotation.
  bool plain = m.b == 0 && m.c == 0;
  if (plain) {
    scaleX_ = m.a;
    scaleY_ = m.d;
    rotation_ = 0;
    explicitMatrix_.reset();
  } else {
    // The fields cannot express skew, so the matrix itself is kept and matrix() returns it; the
    // fields serve the getters.
    explicitMatrix_ = m;
  }
  markDirty();
}

double DisplayObject::width() const {
  // Measured in the parent's coordinates, after the object's own scale and rotation but before
  // those of its ancestors.
  Rect b = matrix().mapRect(localBounds());
  return b.empty() ? 0 : b.w;
}
double DisplayObject::height() const {
  Rect b = matrix().mapRect(localBounds());
  return b.empty() ? 0 : b.h;
}
void DisplayObject::setWidth(double w) {
  Rect b = localBounds();
  // With nothing to measure there is no scale that would give the width, so the call has no
  // effect. Otherwise the unscaled width counts: content 50 wide set to 100 gets scaleX 2,
  // whatever it was before.
  if (b.empty() || b.w == 0) return;
  setScaleX(w / b.w);
}
void DisplayObject::setHeight(double h) {
  Rect b = localBounds();
  if (b.empty() || b.h == 0) return;
  setScaleY(h / b.h);
}

void DisplayObject::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  // Showing or hiding does not alter the object's own drawing, so the flag that markDirty sets is
  // put back.
  bool drawingChanged = drawingChanged_;
  markDirty();
  drawingChanged_ = drawingChanged;
}
void DisplayObject::setAlpha(double a) {
  a = std::clamp(a, 0.0, 1.0);
  if (alpha_ == a) return;
  alpha_ = a;
  markDirty();
}
void DisplayObject::setColorTransform(const ColorTransform& ct) {
  if (colorTransform_ == ct) return;
  colorTransform_ = ct;
  markDirty();
}
void DisplayObject::setFilter(std::optional<ColorMatrixFilter> f) {
  // An identity filter is stored as none, so both compare equal and setting one on an unfiltered
  // object does nothing.
  if (f && f->isIdentity()) f.reset();
  if (filter_ == f) return;
  filter_ = std::move(f);
  markDirty();
}

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& m) {
  // The old mask is released before the new one is counted, so setting the same mask again leaves
  // its count unchanged. The mask is held weakly; someone else must keep it alive.
  if (auto old = mask_.lock()) {
    --old->maskRefs_;
    old->markDirty();
  }
  mask_ = m;
  if (m) {
    ++m->maskRefs_;
    m->markDirty();
  }
  markDirty();
}

Stage* DisplayObject::stage() const { return root()->asStage(); }

DisplayObject* DisplayObject::root() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return const_cast<DisplayObject*>(o);
}

EventDispatcher* DisplayObject::eventParent() const { return parent_; }

std::shared_ptr<const void> DisplayObject::retainForDispatch() const {
  auto w = weak_from_this();
  return w.lock();
}

void DisplayObject::listenersChanged(const std::string& type, bool has) {
  if (type != ev::ENTER_FRAME || !currentFrameHost) return;
  if (has)
    currentFrameHost->registerEnterFrame(this, weak_from_this());
  else
    currentFrameHost->unregisterEnterFrame(this);
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = matrix();
  // Each parent is multiplied on the left and so applies after the child: an object at x 10 in a
  // parent at x 100 with scale 2 has its origin at 120.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->matrix() * m;
  return m;
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const {
  return concatenatedMatrix().inverted().apply(p);
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
  Matrix toStage = concatenatedMatrix();
  // Goes through the root's coordinates and back into `space`; without `space` it stays in the
  // root's. The result encloses the turned box, so for a rotated object it can be larger than the
  // shape.
  Matrix m = space ? space->concatenatedMatrix().inverted() * toStage : toStage;
  return m.mapRect(localBounds());
}

bool DisplayObject::hitContent(Point local, bool /*shapeFlag*/) const {
  return contentBounds().contains(local.x, local.y);
}

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
  // The test by box ignores visibility, unlike the walk below.
  if (!shapeFlag) return getBounds(nullptr).contains(stageX, stageY);
  // By shape: any visible part of the subtree under the point.
  struct Walk {
    static bool hit(const DisplayObject& o, const Matrix& toStage, Point p) {
      if (!o.visible()) return false;
      Matrix m = toStage * o.matrix();
      if (!m.invertible()) return false;  // flattened to nothing: shows nothing, hits nothing
      Point local = m.inverted().apply(p);
      if (o.hitContent(local, true)) return true;
      if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (auto& ch : c->children())
          if (hit(*ch, m, p)) return true;
      return false;
    }
  };
  // The walk multiplies by each object's own matrix, so it has to start from the parent's.
  Matrix parentToStage = parent_ ? parent_->concatenatedMatrix() : Matrix{};
  return Walk::hit(*this, parentToStage, {stageX, stageY});
}

void DisplayObject::setTiled(bool on) {
  if (tiled_ == on) return;
  tiled_ = on;
  if (!on) Renderer::dropLayer(*this);
}

namespace {
uint64_t g_changeSerial = 0;  // counts every change of every object
}
uint64_t DisplayObject::changeSerial() { return g_changeSerial; }

void DisplayObject::markDirty() {
  changedAt_ = ++g_changeSerial;
  selfDirty_ = true;
  drawingChanged_ = true;
  // The whole object repaints now, which includes any part noted before.
  areaDirty_.reset();
  // An ancestor without cached bounds has none above it either (a cache is only filled from
  // the children up), so the walk stops there.
  boundsCache_.reset();
  for (DisplayObject* o = parent_; o && o->boundsCache_; o = o->parent_) o->boundsCache_.reset();
  propagateChildDirty();
}

void DisplayObject::withMatrix(const Matrix& m, const std::function<void()>& fn) {
  auto keepX = x_, keepY = y_, keepSX = scaleX_, keepSY = scaleY_, keepR = rotation_;
  auto keepExplicit = explicitMatrix_;
  // The repaint flags are kept too, since setMatrix marks the object dirty although its lasting
  // state does not change.
  bool keepSelf = selfDirty_, keepChild = childDirty_, keepDrawing = drawingChanged_;
  auto keepArea = areaDirty_;
  setMatrix(m);
  fn();
  // Restored directly, as the setters would mark it dirty again. Its own cached bounds are in
  // local coordinates and do not depend on the matrix.
  x_ = keepX, y_ = keepY, scaleX_ = keepSX, scaleY_ = keepSY, rotation_ = keepR;
  explicitMatrix_ = keepExplicit;
  selfDirty_ = keepSelf;
  childDirty_ = keepChild;
  drawingChanged_ = keepDrawing;
  areaDirty_ = keepArea;
  // Bounds cached meanwhile above this object were for the moment's matrix.
  for (DisplayObject* o = parent_; o && o->boundsCache_; o = o->parent_) o->boundsCache_.reset();
}

void DisplayObject::markDirtyArea(const Rect& localArea) {
  changedAt_ = ++g_changeSerial;
  // The object's own cached bounds stay, so this is only for changes that leave its size alone.
  for (DisplayObject* o = parent_; o && o->boundsCache_; o = o->parent_) o->boundsCache_.reset();
  if (selfDirty_) return;  // the whole object repaints anyway
  // Several areas grow into one rectangle around them all until the next repaint.
  areaDirty_ = areaDirty_ ? areaDirty_->unite(localArea) : localArea;
  propagateChildDirty();
}

void DisplayObject::propagateChildDirty() {
  // Stops at the first ancestor already flagged, relying on the rule that everything above a
  // flagged object is flagged too. Code that sets or clears these flags must keep to it.
  for (DisplayObject* p = parent_; p && !p->childDirty_; p = p->parent_) p->childDirty_ = true;
}

// ---------------------------------------------------------------- containers

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children that are also held elsewhere outlive the container and must not keep a pointer to it.
  for (auto& c : children_) c->setParent(nullptr);
}

DisplayObject* DisplayObjectContainer::addChild(DisplayObjectPtr child) {
  return addChildAt(std::move(child), numChildren());
}

DisplayObject* DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
  if (!child || child.get() == this) return nullptr;
  if (auto* asC = dynamic_cast<DisplayObjectContainer*>(child.get()); asC && asC->contains(this))
    return nullptr;  // would make a cycle
  // A child already here only changes its place; no events are sent.
  if (child->parent_ == this) {
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return child.get();
  }
  if (child->parent_) child->parent_->removeChild(child.get());
  // Clamped only now, because listeners for the removal from the old parent may have changed this
  // list.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->indexHint_ = size_t(index);
  child->setParent(this);
  child->everDrawn_ = false;
  child->markDirty();
  // The walk in markDirty ends here if this container was already flagged, so the flags above it
  // are seen to separately.
  childDirty_ = true;
  propagateChildDirty();
  childrenChanged();
  DisplayObject* raw = child.get();
  child->dispatchEvent(Event(ev::ADDED, true));
  // A listener for ADDED may have taken the child away again, and then it must not hear that it
  // reached the stage.
  if (raw->parent_ == this && stage()) broadcastDown(raw, ev::ADDED_TO_STAGE);
  return raw;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
  int i = getChildIndex(child);
  if (i < 0) return nullptr;
  return removeChildAt(i);
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  DisplayObjectPtr child = children_[size_t(index)];
  // Sent while the child is still in place, so that listeners can reach its parent and the stage.
  // The shared pointer above keeps it alive throughout.
  child->dispatchEvent(Event(ev::REMOVED, true));
  Stage* st = stage();
  if (st) broadcastDown(child.get(), ev::REMOVED_FROM_STAGE);
  // Listeners may have moved things around; find the child again.
  int now = getChildIndex(child.get());
  // A listener has already removed it, so there is nothing left to undo here.
  if (now < 0) return child;
  // A removed subtree leaves behind what it covered when last drawn.
  if (st) root()->keepDamage(Renderer::drawnBoundsOf(*child));
  children_.erase(children_.begin() + now);
  child->setParent(nullptr);
  // Begins with this container, whose own box may shrink; the detached child can no longer pass
  // the change upwards.
  for (DisplayObject* o = this; o && o->boundsCache_; o = o->parent_) o->boundsCache_.reset();
  childDirty_ = true;
  propagateChildDirty();
  childrenChanged();
  return child;
}

void DisplayObjectContainer::removeChildren() {
  while (!children_.empty()) removeChildAt(numChildren() - 1);
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[size_t(index)].get();
}

DisplayObject* DisplayObjectContainer::getChildByName(const std::string& n) const {
  // Looks at direct children only; of several with the same name the lowest wins.
  for (auto& c : children_)
    if (c->name() == n) return c.get();
  return nullptr;
}

DisplayObjectPtr DisplayObjectContainer::childPtr(const DisplayObject* child) const {
  for (auto& c : children_)
    if (c.get() == child) return c;
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  // Each child remembers where it was last found; children are mostly added at the end and
  // looked up right after (timelines stack each new child above the previous one), so the
  // remembered place is nearly always right and building a long list stays linear.
  if (child && child->parent_ == this) {
    size_t hint = child->indexHint_;
    // The hint is checked against the list, so one left stale by insertions or removals only costs
    // the search below.
    if (hint < children_.size() && children_[hint].get() == child) return int(hint);
  }
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) {
      children_[i]->indexHint_ = i;
      return int(i);
    }
  return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
  int i = getChildIndex(child);
  if (i < 0) return;
  index = std::clamp(index, 0, numChildren() - 1);
  if (i == index) return;
  auto p = children_[size_t(i)];
  // The index is the place in the finished list: moving A to 2 in A, B, C gives B, C, A.
  children_.erase(children_.begin() + i);
  children_.insert(children_.begin() + index, p);
  p->markDirty();
  childrenChanged();
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
  int ia = getChildIndex(a), ib = getChildIndex(b);
  if (ia < 0 || ib < 0) return;
  std::swap(children_[size_t(ia)], children_[size_t(ib)]);
  a->markDirty();
  b->markDirty();
  childrenChanged();
}

bool DisplayObjectContainer::contains(const DisplayObject* o) const {
  // An object contains itself, which addChildAt relies on to refuse cycles; null is contained
  // nowhere.
  for (const DisplayObject* p = o; p; p = p->parent()) {
    if (p == this) return true;
  }
  return false;
}

Rect DisplayObjectContainer::localBounds() const {
  if (boundsCache_) return *boundsCache_;
  Rect r = contentBounds();
  // One box per child in this container's coordinates, which findLeaf uses to skip children.
  // Hidden children keep an empty box and do not widen the bounds.
  childBoxes_.assign(children_.size(), Rect{});
  for (size_t i = 0; i < children_.size(); ++i) {
    auto& c = children_[i];
    if (!c->visible()) continue;
    childBoxes_[i] = c->matrix().mapRect(c->localBounds());
    r = r.unite(childBoxes_[i]);
  }
  boundsCache_ = r;
  return r;
}

DisplayObject* DisplayObjectContainer::hitTarget(Point stagePoint) {
  Matrix parentToStage = parent() ? parent()->concatenatedMatrix() : Matrix{};
  DisplayObject* target = nullptr;
  findLeaf(stagePoint, parentToStage, &target);
  return target;
}

namespace {
// The object that receives input for a hit on `leaf`: its nearest interactive ancestor (or
// itself), raised to the highest ancestor that keeps its children from input.
DisplayObject* resolveTarget(DisplayObject* leaf) {
  DisplayObject* t = leaf;
  while (t && !t->isInteractive()) t = t->parent();
  if (!t) return nullptr;
  // Goes on to the root, so the outermost container that shuts its children off wins: a click on a
  // label inside such a button goes to the button.
  for (DisplayObject* p = t->parent(); p; p = p->parent()) {
    auto* c = dynamic_cast<DisplayObjectContainer*>(p);
    if (c && !c->mouseChildren()) t = p;
  }
  // With null the search in findLeaf goes on to what lies underneath.
  if (!t->mouseEnabled()) return nullptr;
  return t;
}
}  // namespace

// Walks top-down; returns the first leaf that both is hit and resolves to an enabled target.
DisplayObject* DisplayObjectContainer::findLeaf(Point p, const Matrix& parentToStage,
                                                DisplayObject** targetOut) {
  // Both the return value and `targetOut` give the resolved target, which may be an ancestor of
  // the object that was hit.
  if (!visible()) return nullptr;
  Matrix m = parentToStage * matrix();
  // The point in this container's coordinates, to skip children whose boxes are far from it.
  localBounds();
  // The boxes are used only if they match the children one to one and the point can be mapped
  // back.
  bool boxes = childBoxes_.size() == children_.size() && m.determinant() != 0;
  Point local = boxes ? m.inverted().apply(p) : Point{};
  // Later children are drawn on top, so they are asked first.
  for (int i = numChildren() - 1; i >= 0; --i) {
    DisplayObject* c = children_[size_t(i)].get();
    if (!c->visible() || c->isMask()) continue;
    // The box is widened by 2 units, so that this quick test does not drop near hits at the edge.
    if (boxes && !childBoxes_[size_t(i)].outset(2).contains(local.x, local.y)) continue;
    // A masked child can be hit only where its mask's shape is too, tested in stage coordinates.
    if (DisplayObject* mk = c->mask(); mk && !mk->hitTestPoint(p.x, p.y, true)) continue;
    if (auto* cc = dynamic_cast<DisplayObjectContainer*>(c)) {
      // Skip a subtree the point is nowhere near.
      Matrix cm = m * c->matrix();
      if (!cm.mapRect(cc->localBounds()).outset(1).contains(p.x, p.y)) continue;
      // Gets this container's matrix, as the call multiplies the child's own onto it.
      if (cc->findLeaf(p, m, targetOut)) return *targetOut;
      // The child's own content was already tested inside that call.
      continue;
    }
    Matrix cm = m * c->matrix();
    if (cm.determinant() == 0) continue;
    if (c->hitContent(cm.inverted().apply(p), true)) {
      if (DisplayObject* t = resolveTarget(c)) {
        *targetOut = t;
        return t;
      }
    }
  }
  // The container's own content lies below its children and so comes last.
  if (m.determinant() != 0 && hitContent(m.inverted().apply(p), true)) {
    if (DisplayObject* t = resolveTarget(this)) {
      *targetOut = t;
      return t;
    }
  }
  return nullptr;
}

void broadcastDown(DisplayObject* obj, const std::string& type) {
  // A listener may drop the last other reference to the object. This needs shared ownership:
  // shared_from_this throws without it.
  auto keep = obj->shared_from_this();
  obj->dispatchEvent(Event(type));
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(obj)) {
    // The copied pointers keep the loop valid and each child alive until its turn, even if
    // listeners change the list.
    auto kids = c->children();  // snapshot
    for (auto& k : kids) broadcastDown(k.get(), type);
  }
}

DisplayObject* findByPath(DisplayObject* from, const std::string& path) {
  DisplayObject* o = from;
  size_t start = 0;
  while (o && start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string part =
        path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Empty names match nothing, so an empty path, a doubled dot or a dot at the end gives null.
    if (part.empty()) return nullptr;
    auto* c = dynamic_cast<DisplayObjectContainer*>(o);
    // Each name is looked up among the direct children of the one before: for "panel.button" first
    // panel in `from`, then button in panel.
    o = c ? c->getChildByName(part) : nullptr;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return o;
}

// ---------------------------------------------------------------- sprites

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Graphics& Sprite::graphics() {
  // Made on first use, so a sprite that only groups children carries none. The methods below treat
  // a missing one as empty: no bounds, nothing drawn, never hit.
  if (!graphics_) graphics_ = std::make_unique<Graphics>(this);
  return *graphics_;
}
Rect Sprite::contentBounds() const { return graphics_ ? graphics_->bounds() : Rect{}; }
void Sprite::renderContent(RenderContext& rc) const {
  if (graphics_) graphics_->render(rc);
}
bool Sprite::hitContent(Point local, bool shapeFlag) const {
  return graphics_ && graphics_->hitTest(local, shapeFlag);
}

}  // namespace pf
