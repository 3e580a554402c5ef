// Cairo rendering of the display tree into an ARGB32 window buffer, repainting only what
// changed since the previous frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/display_object.h"

struct _cairo_surface;

namespace pf {
class BitmapData;
}

namespace pf {

// What the renderer draws into a window: the root of a tree, the window's size, the matrix from
// the root's units to window pixels, the quality and the background, and the damage it keeps
// between drawings. The stage is one; the renderer knows it only by this.
class RenderWindow {
 public:
  virtual ~RenderWindow() = default;
  virtual DisplayObjectContainer& renderRoot() = 0;
  virtual int windowWidth() const = 0;
  virtual int windowHeight() const = 0;
  virtual Matrix windowMatrix() const = 0;
  virtual Quality quality() const = 0;
  virtual uint32_t backgroundColor() const = 0;
  virtual void addDamage(const Rect& deviceRect) = 0;
  virtual void damageAll() = 0;
  virtual const std::vector<Rect>& pendingDamage() const = 0;
  virtual void clearDamage() = 0;
  // Input events the window has received so far (pointer, touch, gestures, keys): layers are
  // made only while the player leaves the window alone.
  virtual uint64_t inputCount() const { return 0; }
};

// A subtree drawn once into window pixels, composited while nothing in it changes and it is
// shown at the same device matrix, inherited colour transform and quality.
struct LayerCache {
  _cairo_surface* surface = nullptr;
  Rect box;  // window pixels it covers (whole numbers)
  Matrix device;
  ColorTransform colorTransform;
  Quality quality = Quality::Medium;
  uint64_t lastUsed = 0;
  bool opaque = false;  // every pixel fully covered: what lies under it need not be drawn
  LayerCache() = default;
  LayerCache(const LayerCache&) = delete;
  LayerCache& operator=(const LayerCache&) = delete;
  ~LayerCache();
};

// The device-pixel tiles of a tiled subtree (renderer bookkeeping; see renderer.cpp).
struct TileCache {
  virtual ~TileCache() = default;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Repaints what changed on `stage` since the last call (everything the first time or after
  // a resize). Returns the window areas painted; empty for an idle frame.
  const std::vector<Rect>& render(RenderWindow& stage);
  // Repaints everything.
  const std::vector<Rect>& renderFull(RenderWindow& stage);

  int width() const { return w_; }
  int height() const { return h_; }
  _cairo_surface* surface() const { return surface_; }
  const uint8_t* pixels() const;
  int stride() const;
  uint32_t pixel(int x, int y) const;  // 0xAARRGGBB straight
  bool writePng(const std::string& path) const;

  // Draws `root`'s content and its children (not its own transform) through `m`.
  // `cull`, when given, is the only area being drawn (device pixels of `cr`'s target).
  static void drawTree(_cairo* cr, const DisplayObject& root, const Matrix& m,
                       const ColorTransform& ct, Quality q, const Rect* cull = nullptr);

  // What `o`'s subtree covered on screen when last drawn (device pixels); empty if never.
  static Rect drawnBoundsOf(const DisplayObject& o);

  // Painted area of the last frame, in device pixels (sum of boxes).
  double lastPaintedArea() const;

  // Retained drawing: unchanged subtrees are kept as layers of window pixels and composited
  // instead of drawn again. A layer is made a band at a time in passes with nothing to paint,
  // once no input has arrived for a while. On by default; off, every repaint walks and draws
  // everything.
  void setLayersEnabled(bool on);
  static bool hasLayer(const DisplayObject& o);
  static size_t layerCount();
  // Layers waiting to be made in the coming idle passes (the window loop then keeps running
  // passes instead of sleeping until the next input).
  bool layersPending() const;
  static double layerPixels();  // pixels held by all layers
  // Lets go `o`'s layer and its tiles.
  static void dropLayer(DisplayObject& o);

  // Tiles (DisplayObject::setTiled). While held, the subtree is drawn as it is (its stand-in
  // shows instead of its parts) and its tiles are kept for when they are released; parts that
  // show or hide meanwhile must be as they were by then, or the tiles are let go.
  static void holdTiles(DisplayObject& tiled);
  static void releaseTiles(DisplayObject& tiled);
  static bool tilesHeld(const DisplayObject& tiled);
  // A picture of the whole tiled subtree (`toLocal` maps its pixels into the subtree), shown
  // scaled where tiles are still being made; kept only while the caller keeps it.
  static void setTileFallback(DisplayObject& tiled, const std::shared_ptr<BitmapData>& picture,
                              const Matrix& toLocal);
  // Tiles kept, and tiles still to be made, of `tiled` at the matrix it was last shown with.
  static size_t tileCount(const DisplayObject& tiled);
  static size_t tilesWanted(const DisplayObject& tiled);
  // Pixels of tiles drawn from vectors so far, by all renderers.
  static double tilePixelsDrawn();
  // Draws `tiled` into `target` from its tiles, through `targetToDevice` (target pixels to
  // the window's), over `targetBox` of the target (all of it when null), making the tiles that
  // are missing there. False (nothing drawn) when its tiles are not at the matrix it is shown
  // with now or the mapping would enlarge them: draw it from its vectors then.
  static bool drawFromTiles(const DisplayObject& tiled, _cairo_surface* target,
                            const Matrix& targetToDevice, const Rect* targetBox);

 private:
  void ensureSurface(int w, int h);
  std::vector<Rect> w_rects_;
  _cairo_surface* surface_ = nullptr;
  int w_ = 0, h_ = 0;
  bool fullNext_ = true;
  bool layers_ = true;
};

// Walks the tree and draws it (shared by the renderer and BitmapData::draw).
void renderObject(RenderContext& rc, const DisplayObject& o, const Matrix& parentDevice,
                  const Rect* cullDevice, bool applyOwn = true);

}  // namespace pf
