// The display tree: display objects, containers and sprites.
//
// Ownership: a container owns its children through shared pointers; a child knows its parent
// weakly (a raw pointer cleared on removal). Every change that alters what is shown marks the
// object dirty; the renderer turns dirty objects into repainted boxes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/events/event.h"
#include "platform/geom.h"

struct _cairo;

namespace pf {

class DisplayObjectContainer;
class Stage;
class Renderer;
class DisplayObject;

enum class Quality { Low, Medium, High };

// What a render pass needs while it walks the tree.
struct RenderContext {
  _cairo* cr = nullptr;
  ColorTransform colorTransform;  // concatenated down to the object being drawn
  Quality quality = Quality::Medium;
  Matrix deviceMatrix;  // object -> device pixels, for content that needs it (text, hinting)
  // Painting starts at this object: what comes before it in paint order is hidden under it
  // in the area being painted (an opaque bitmap covering it), so it is not drawn.
  const DisplayObject* startAt = nullptr;
  // Drawing off screen into this box (device pixels): subtrees whose bounds miss it are skipped.
  const Rect* cullBox = nullptr;
  // Drawing the window: unchanged subtrees may be composited from their cached layers.
  bool useLayers = false;
  // While a layer is drawn: its object, and whether something inside depends on what lies
  // outside the subtree (a mask elsewhere, a bitmap fill), which makes the layer unsafe to keep.
  const DisplayObject* layerRoot = nullptr;
  bool layerUnsafe = false;
  // Drawing a tile of a tiled subtree: its stand-ins are left out.
  bool skipStandIns = false;
};

// A subtree's cached drawing (renderer bookkeeping; see renderer.cpp).
struct LayerCache;
struct TileCache;

// The frame loop that "enterFrame" listeners register with, on the display list or not. The
// runtime installs its loop when it starts and puts the previous one back when it ends.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  virtual void registerEnterFrame(EventDispatcher* d, std::weak_ptr<const void> life) = 0;
  virtual void unregisterEnterFrame(EventDispatcher* d) = 0;
  // Installs `host` (may be null) and returns the one it replaces.
  static FrameHost* install(FrameHost* host);
  static FrameHost* installed();
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  ~DisplayObject() override;

  // --- identity
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // --- transform (relative to the parent)
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v);
  void setY(double v);
  void setPosition(double x, double y);
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double v);
  void setScaleY(double v);
  void setScale(double v) { setScaleX(v), setScaleY(v); }
  double rotation() const { return rotation_; }  // degrees
  void setRotation(double deg);
  // The full local matrix. Setting it keeps it exactly (skew included).
  Matrix matrix() const;
  void setMatrix(const Matrix& m);

  // Width and height of the subtree's bounds in the parent's coordinates; setting them scales.
  double width() const;
  double height() const;
  void setWidth(double w);
  void setHeight(double h);

  // --- appearance
  bool visible() const { return visible_; }
  void setVisible(bool v);
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  const ColorTransform& colorTransform() const { return colorTransform_; }
  void setColorTransform(const ColorTransform& ct);
  const std::optional<ColorMatrixFilter>& filter() const { return filter_; }
  void setFilter(std::optional<ColorMatrixFilter> f);

  // A mask limits what of this object shows, and where it takes input, to the filled shapes
  // of another display object (usually a sibling). The mask itself is not drawn.
  void setMask(const std::shared_ptr<DisplayObject>& m);
  DisplayObject* mask() const { return mask_.lock().get(); }
  bool isMask() const { return maskRefs_ > 0; }

  // --- input
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }
  // Shapes and bitmaps are not interactive: a press on them targets their nearest interactive
  // ancestor. Containers, clips and text fields are.
  virtual bool isInteractive() const { return false; }
  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool v) { buttonMode_ = v; }
  bool useHandCursor() const { return useHandCursor_; }
  void setUseHandCursor(bool v) { useHandCursor_ = v; }

  // --- tree
  DisplayObjectContainer* parent() const { return parent_; }
  Stage* stage() const;         // the stage this object is on, or null
  DisplayObject* root() const;  // the topmost ancestor (the stage when on it)
  EventDispatcher* eventParent() const override;

  // --- coordinates
  Matrix concatenatedMatrix() const;  // local -> stage units
  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;
  // Bounds of this subtree in the coordinates of `space` (null: the stage / the root).
  Rect getBounds(const DisplayObject* space) const;
  // Local bounds of the whole subtree, in this object's own coordinates.
  virtual Rect localBounds() const { return contentBounds(); }
  // Hit test against a stage point: by bounds, or by the drawn shape when shapeFlag is set.
  bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;

  // --- content hooks for subclasses
  // Bounds of this object's own drawing (not its children), local coordinates.
  virtual Rect contentBounds() const { return {}; }
  // Draws this object's own content in local coordinates (the context's matrix is set).
  virtual void renderContent(RenderContext&) const {}
  // Whether the own content covers a local point (shapeFlag: by shape, else by bounds).
  virtual bool hitContent(Point local, bool shapeFlag) const;

  // Runs `fn` with this object at the local matrix `m` for the moment (to draw it elsewhere,
  // such as into a snapshot), then puts it back as it was; the screen repaints nothing for it.
  void withMatrix(const Matrix& m, const std::function<void()>& fn);

  // Marks this object as changed so that the next frame repaints it.
  void markDirty();
  // Marks only `localArea` of this object's own content as changed (its content grew there and
  // nothing else moved): the next frame repaints that box, not the whole object.
  void markDirtyArea(const Rect& localArea);

  // Frame hook: called once per frame for objects on the stage (clips advance their timeline).
  virtual void onFrame() {}

  // A large subtree that is panned and zoomed (the picture): the window keeps it as tiles of
  // device pixels at the matrix it is shown with, so a move by whole pixels draws only what it
  // uncovers, a change repaints only the tiles it touches, and a new zoom shows the tiles of
  // the previous one scaled while the new ones are made over the following frames.
  void setTiled(bool on);
  bool tiled() const { return tiled_; }
  // A child of a tiled subtree that shows only while its tiles are held (a stand-in bitmap
  // that moves in the picture's place): the tiles never hold it, and its changes leave them.
  void setTileStandIn(bool on) { tileStandIn_ = on; }
  bool tileStandIn() const { return tileStandIn_; }
  // How many changes all objects have had so far: what was drawn after a change shows it.
  static uint64_t changeSerial();

 protected:
  std::shared_ptr<const void> retainForDispatch() const override;
  void listenersChanged(const std::string& type, bool has) override;

 private:
  friend class DisplayObjectContainer;
  friend class Renderer;
  friend struct RendererAccess;
  friend struct LayerAccess;
  friend struct TileAccess;
  friend void renderObject(RenderContext&, const DisplayObject&, const Matrix&, const Rect*, bool);
  friend class Stage;
  // Asked of the root: whether it is the stage, and to keep the damage that a subtree leaving
  // it leaves behind. The stage answers both; other roots are no stage and keep nothing.
  virtual Stage* asStage() { return nullptr; }
  virtual void keepDamage(const Rect&) {}
  void setParent(DisplayObjectContainer* p) { parent_ = p; }
  void propagateChildDirty();

  std::string name_;
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  std::optional<Matrix> explicitMatrix_;  // set when a matrix with skew was assigned
  bool visible_ = true;
  double alpha_ = 1;
  ColorTransform colorTransform_;
  std::optional<ColorMatrixFilter> filter_;
  bool mouseEnabled_ = true;
  std::weak_ptr<DisplayObject> mask_;
  int maskRefs_ = 0;
  bool buttonMode_ = false;
  bool useHandCursor_ = true;
  DisplayObjectContainer* parent_ = nullptr;
  mutable size_t indexHint_ = 0;  // where the parent last found this child

  // Renderer bookkeeping: what this subtree covered on screen when last drawn.
  bool selfDirty_ = true;
  // What the subtree draws may have changed, not only whether it shows (showing or hiding an
  // unchanged subtree keeps its layer for when it shows again).
  bool drawingChanged_ = true;
  bool childDirty_ = true;
  std::optional<Rect> areaDirty_;  // local box changed since the last frame, when only that
  // Cached local bounds of a container's subtree; cleared up the parent chain on every change.
  mutable std::optional<Rect> boundsCache_;
  Rect drawnBounds_;  // device pixels, whole subtree
  bool everDrawn_ = false;
  // Retained drawing: the render pass since which nothing in this subtree changed, and the
  // subtree's cached layer (null when there is none).
  uint64_t cleanSince_ = 0;
  uint64_t lastHitPass_ = 0;     // the last pass that drew part of it while unchanged
  int layerHits_ = 0;            // how many passes did so since it last changed
  uint64_t shownWholePass_ = 0;  // the last pass that painted all of it (shown, or new)
  std::unique_ptr<LayerCache> layer_;
  uint64_t changedAt_ = 0;  // the change serial of this object's last change
  bool tiled_ = false;
  bool tileStandIn_ = false;
  std::unique_ptr<TileCache> tiles_;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

class DisplayObjectContainer : public DisplayObject {
 public:
  ~DisplayObjectContainer() override;
  bool isInteractive() const override { return true; }

  int numChildren() const { return int(children_.size()); }
  DisplayObject* addChild(DisplayObjectPtr child);
  DisplayObject* addChildAt(DisplayObjectPtr child, int index);
  DisplayObjectPtr removeChild(DisplayObject* child);
  DisplayObjectPtr removeChildAt(int index);
  void removeChildren();
  DisplayObject* getChildAt(int index) const;
  DisplayObject* getChildByName(const std::string& name) const;
  DisplayObjectPtr childPtr(const DisplayObject* child) const;
  int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(DisplayObject* child, int index);
  void swapChildren(DisplayObject* a, DisplayObject* b);
  bool contains(const DisplayObject* o) const;  // self or descendant
  const std::vector<DisplayObjectPtr>& children() const { return children_; }

  // Typed lookup of a named child; null when absent or of another kind.
  template <class T>
  T* child(const std::string& name) const {
    return dynamic_cast<T*>(getChildByName(name));
  }

  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  Rect localBounds() const override;
  // The topmost interactive object under a stage point, following the shape of what is drawn.
  // Returns null when nothing interactive is hit.
  DisplayObject* hitTarget(Point stagePoint);

 protected:
  // Called after a child is inserted or removed (the timeline uses it).
  virtual void childrenChanged() {}

 private:
  DisplayObject* findLeaf(Point stagePoint, const Matrix& parentToStage, DisplayObject** targetOut);
  std::vector<DisplayObjectPtr> children_;
  bool mouseChildren_ = true;
  // Each child's bounds in this container's coordinates, made with the cached bounds (and
  // valid while they are): a hit test skips the children far from the point with one
  // comparison each instead of a matrix product.
  mutable std::vector<Rect> childBoxes_;
};

class Graphics;

// A container with its own vector drawing underneath its children.
class Sprite : public DisplayObjectContainer {
 public:
  Sprite();
  ~Sprite() override;
  Graphics& graphics();
  const Graphics* graphicsIfAny() const { return graphics_.get(); }
  Rect contentBounds() const override;
  void renderContent(RenderContext& rc) const override;
  bool hitContent(Point local, bool shapeFlag) const override;

 private:
  std::unique_ptr<Graphics> graphics_;
};

// Dispatches `type` to `obj` and all its descendants (parents first); used for stage arrival.
void broadcastDown(DisplayObject* obj, const std::string& type);

// Finds a descendant by a dot-joined path of instance names ("startUI.playBtn").
DisplayObject* findByPath(DisplayObject* from, const std::string& path);
template <class T>
T* findAs(DisplayObject* from, const std::string& path) {
  return dynamic_cast<T*>(findByPath(from, path));
}

}  // namespace pf
