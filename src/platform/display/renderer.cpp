#include "platform/display/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"

namespace pf {

namespace {

void setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_set_matrix(cr, &cm);
}

ColorTransform ownTransform(const DisplayObject& o) {
  ColorTransform ct = o.colorTransform();
  if (o.alpha() != 1) {
    ct.alphaMultiplier *= o.alpha();
    ct.alphaOffset *= o.alpha();
  }
  return ct;
}

// Applies a colour matrix to the premultiplied pixels of an image surface, in place.
void filterSurface(cairo_surface_t* s, const ColorMatrixFilter& f) {
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return;
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  if (!data) return;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      double a = (p >> 24) & 0xFF;
      if (a == 0 && f.matrix[19] <= 0) continue;
      Rgba c{0, 0, 0, a};
      if (a > 0) {
        c.r = ((p >> 16) & 0xFF) * 255.0 / a;
        c.g = ((p >> 8) & 0xFF) * 255.0 / a;
        c.b = (p & 0xFF) * 255.0 / a;
      }
      c = f.apply(c);
      double k = c.a / 255.0;
      row[x] = (uint32_t(std::lround(c.a)) << 24) | (uint32_t(std::lround(c.r * k)) << 16) |
               (uint32_t(std::lround(c.g * k)) << 8) | uint32_t(std::lround(c.b * k));
    }
  }
  cairo_surface_mark_dirty(s);
}

// Clips the context to the filled shapes of `mask`'s subtree; `toDevice` maps the mask's
// coordinates to the device.
void clipToMask(cairo_t* cr, const DisplayObject& mask, const Matrix& toDevice) {
  struct Walk {
    static void add(cairo_t* cr, const DisplayObject& o, const Matrix& m) {
      if (!m.invertible()) return;  // flat: adds no area (and would break the context)
      const Graphics* g = nullptr;
      if (auto* sh = dynamic_cast<const Shape*>(&o)) g = &sh->graphics();
      if (auto* sp = dynamic_cast<const Sprite*>(&o)) g = sp->graphicsIfAny();
      if (g) {
        setMatrix(cr, m);
        for (auto& p : g->paths()) {
          if (!p.fill || p.commands.size() < 2) continue;
          for (auto& c : p.commands) {
            switch (c.op) {
              case PathCommand::Op::Move:
                cairo_move_to(cr, c.x1, c.y1);
                break;
              case PathCommand::Op::Line:
                cairo_line_to(cr, c.x1, c.y1);
                break;
              case PathCommand::Op::Curve: {
                double cx, cy;
                cairo_get_current_point(cr, &cx, &cy);
                cairo_curve_to(cr, cx + 2.0 / 3.0 * (c.x1 - cx), cy + 2.0 / 3.0 * (c.y1 - cy),
                               c.x2 + 2.0 / 3.0 * (c.x1 - c.x2), c.y2 + 2.0 / 3.0 * (c.y1 - c.y2),
                               c.x2, c.y2);
                break;
              }
              case PathCommand::Op::Cubic:
                cairo_curve_to(cr, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
                break;
              case PathCommand::Op::Close:
                cairo_close_path(cr);
                break;
            }
          }
          cairo_close_path(cr);
        }
      }
      if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (auto& k : c->children())
          if (k->visible()) add(cr, *k, m * k->matrix());
    }
  };
  cairo_new_path(cr);
  Walk::add(cr, mask, toDevice);
  cairo_identity_matrix(cr);
  cairo_clip(cr);
}

// ---------------------------------------------------------------- layers

// Layers of all renderers; their pixels stay within a few windows' worth. Never destroyed:
// class-wide clips (the privacy screen, the banner) may keep a layer and drop it as they go
// at exit, after the statics of this file.
std::vector<DisplayObject*>& g_layered = *new std::vector<DisplayObject*>();
double g_layerPixels = 0;
uint64_t g_pass = 0;  // render passes so far
struct Queued {
  std::weak_ptr<DisplayObject> obj;
  Matrix parentDevice, device;
  ColorTransform colorTransform;
  Quality quality;
  uint64_t cleanSince;
  bool backdrop = false;  // queued because it was painted whole, not for repaints reaching it
  int rearms = 0;         // how often it changed while it waited
};
std::vector<Queued> g_queued;  // subtrees waiting for their layer
// The layer being made, a band of rows per idle pass: it is kept only once every row is drawn
// and the subtree stayed as it was queued all the while.
struct Building {
  std::weak_ptr<DisplayObject> obj;
  Queued wish;
  cairo_surface_t* surface = nullptr;
  Rect box;
  int rowsDone = 0;
  bool unsafe = false;
  bool opaque = true;  // every row drawn so far is fully covered
  Building() = default;
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;
  ~Building() {
    if (surface) cairo_surface_destroy(surface);
  }
};
std::unique_ptr<Building> g_building;
Rect g_window;                             // the window being drawn
Matrix g_windowMatrix;                     // its matrix from stage units
Quality g_quality = Quality::Medium;       // its quality
uint64_t g_inputsSeen = 0;                 // the window's input count at the last pass
uint64_t g_lastInputPass = 0;              // the pass in which it last changed
constexpr int kCleanPasses = 2;            // a subtree unchanged this long may get a layer
constexpr double kMinLayerPixels = 4096;   // smaller ones draw about as fast as they copy
constexpr double kBudgetWindows = 3;       // all layers together, in windows
constexpr uint64_t kUnusedPasses = 300;    // a layer not shown this long is let go
constexpr size_t kMaxQueued = 256;         // subtrees waiting for a layer, at most
constexpr double kBackdropWindows = 0.25;  // a subtree painted whole this large is a backdrop
constexpr int kMaxRearms = 3;              // changes while it waits, at most
// Layers are made only once the player has left the window alone this many passes (about a
// third of a second at 60 frames a second): a tap that leaves a screen, or opens one, is
// answered within that time, so no layer is made for a screen on its way out, and no frame
// that answers input pays for one.
constexpr uint64_t kQuietPasses = 20;
// Pixels of layer drawn in one idle pass, at most (a band of whole rows; a row at least):
// about 1 to 2 ms of drawing, so an idle pass stays far inside a frame.
constexpr double kBuildPixelsPerPass = 160000;

}  // namespace

LayerCache::~LayerCache() {
  if (surface) cairo_surface_destroy(surface);
}

struct LayerAccess {
  static void drop(DisplayObject& o) {
    if (!o.layer_) return;
    g_layerPixels -= o.layer_->box.area();
    o.layer_.reset();
    g_layered.erase(std::remove(g_layered.begin(), g_layered.end(), &o), g_layered.end());
  }
  // Layers go to the lowest subtrees that stay unchanged, not to the ancestors that hold
  // them together with the parts that change.
  static bool layerBelow(const DisplayObject& o) {
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
      for (auto& k : c->children())
        if (k->layer_ || layerBelow(*k)) return true;
    return false;
  }
  // Makes room for `pixels` more, letting the least recently shown layers go; false when even
  // that is not enough.
  static bool makeRoom(double pixels) {
    double budget = g_window.area() * kBudgetWindows;
    if (pixels > budget) return false;
    while (g_layerPixels + pixels > budget && !g_layered.empty()) {
      auto oldest = std::min_element(g_layered.begin(), g_layered.end(), [](auto* a, auto* b) {
        return a->layer_->lastUsed < b->layer_->lastUsed;
      });
      drop(**oldest);
    }
    return true;
  }
  // Lets go the layers of shown subtrees that no repaint reached for a long while. Those of
  // hidden subtrees (a screen the player left) are kept for when they show again, within the
  // budget of all layers, which lets the least recently shown go first.
  static void sweep() {
    for (size_t i = g_layered.size(); i-- > 0;) {
      DisplayObject& o = *g_layered[i];
      if (o.layer_->lastUsed + kUnusedPasses >= g_pass) continue;
      bool shown = o.stage() != nullptr;
      for (const DisplayObject* p = &o; p && shown; p = p->parent()) shown = p->visible();
      if (shown) drop(o);
    }
  }
  // Whether the queued subtree can still get the layer it was queued for: alive, on `root`,
  // shown, and unchanged since.
  static std::shared_ptr<DisplayObject> stillWanted(Queued& q, const DisplayObject& root) {
    auto o = q.obj.lock();
    if (!o || o->layer_ || o->root() != &root) return nullptr;
    for (const DisplayObject* p = o.get(); p; p = p->parent())
      if (!p->visible() || (p != o.get() && p->layer_)) return nullptr;  // an ancestor's serves
    if (o->cleanSince_ != q.cleanSince && !(q.backdrop && rearm(*o, q))) return nullptr;
    return o;
  }
  // A backdrop that changed since it was queued (a screen that slides in, or whose parts come
  // in one by one) is wanted as it is now: the matrices it is shown with, when nothing above it
  // fades or tints it (else it waits to be painted whole again).
  static bool rearm(const DisplayObject& o, Queued& q) {
    // One that keeps changing (a timer's animation) is not worth chasing.
    if (++q.rearms > kMaxRearms) return false;
    for (const DisplayObject* p = o.parent(); p; p = p->parent())
      if (p->alpha() != 1 || !p->colorTransform().isIdentity() || p->filter() || p->mask())
        return false;
    const DisplayObject* parent = o.parent();
    if (!parent) return false;
    q.parentDevice = g_windowMatrix * parent->concatenatedMatrix();
    q.device = q.parentDevice * o.matrix();
    q.colorTransform = {};
    q.cleanSince = o.cleanSince_;
    return true;
  }
  // Starts the layer of a queued subtree; false when it cannot be kept.
  static bool start(DisplayObject& o, const Queued& q) {
    Rect box = o.drawnBounds_.intersect(g_window).outset(0);
    if (box.area() < kMinLayerPixels || box.area() > g_window.area() * kBudgetWindows ||
        layerBelow(o))
      return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(box.w), int(box.h));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return false;
    }
    cairo_surface_set_device_offset(s, -box.x, -box.y);
    g_building = std::make_unique<Building>();
    g_building->obj = o.weak_from_this();
    g_building->wish = q;
    g_building->surface = s;
    g_building->box = box;
    return true;
  }
  // Draws the next band of the layer being made, at most `pixels` of it; returns the pixels
  // drawn.
  static double drawBand(DisplayObject& o, double pixels) {
    Building& b = *g_building;
    int rows = std::clamp(int(pixels / b.box.w), 1, int(b.box.h) - b.rowsDone);
    Rect band{b.box.x, b.box.y + b.rowsDone, b.box.w, double(rows)};
    cairo_t* lcr = cairo_create(b.surface);
    cairo_rectangle(lcr, band.x, band.y, band.w, band.h);
    cairo_clip(lcr);
    RenderContext lrc;
    lrc.cr = lcr;
    lrc.quality = b.wish.quality;
    lrc.colorTransform = b.wish.colorTransform;
    lrc.layerRoot = &o;
    renderObject(lrc, o, b.wish.parentDevice, &band, true);
    cairo_destroy(lcr);
    if (b.opaque) {
      cairo_surface_flush(b.surface);
      const uint8_t* data = cairo_image_surface_get_data(b.surface);
      int stride = cairo_image_surface_get_stride(b.surface), w = int(b.box.w);
      for (int y = b.rowsDone; y < b.rowsDone + rows && b.opaque; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w && b.opaque; ++x) b.opaque = (row[x] >> 24) == 0xFF;
      }
    }
    b.rowsDone += rows;
    b.unsafe = b.unsafe || lrc.layerUnsafe;
    return band.area();
  }
  // Keeps the finished layer on its subtree.
  static void finish(DisplayObject& o) {
    std::unique_ptr<Building> b = std::move(g_building);
    if (b->unsafe) {
      o.cleanSince_ = g_pass;  // try again only after it stayed unchanged once more
      o.layerHits_ = 0;
      return;
    }
    if (!makeRoom(b->box.area())) return;
    cairo_surface_flush(b->surface);
    cairo_surface_set_device_offset(b->surface, 0, 0);
    o.layer_ = std::make_unique<LayerCache>();
    LayerCache* layer = o.layer_.get();
    layer->surface = std::exchange(b->surface, nullptr);
    layer->box = b->box;
    layer->device = b->wish.device;
    layer->colorTransform = b->wish.colorTransform;
    layer->quality = b->wish.quality;
    layer->opaque = b->opaque;
    layer->lastUsed = g_pass;
    g_layerPixels += layer->box.area();
    g_layered.push_back(&o);
  }

  // The layer `o` would be composited from when shown through `dev` at `q` without a colour
  // transform; null when there is none or it would not serve.
  static const LayerCache* servingLayer(const DisplayObject& o, const Matrix& dev, Quality q) {
    const LayerCache* l = o.layer_.get();
    if (!l || o.mask() || !(l->device == dev) || !l->colorTransform.isIdentity() || l->quality != q)
      return nullptr;
    return l;
  }

  static void queue(DisplayObject& o, const Matrix& parentDevice, const Matrix& dev,
                    const RenderContext& rc, bool backdrop = false) {
    // A screen that never rests must not pile up wishes: the oldest go first.
    if (g_queued.size() >= kMaxQueued) g_queued.erase(g_queued.begin());
    g_queued.push_back({o.weak_from_this(), parentDevice, dev, rc.colorTransform, rc.quality,
                        o.cleanSince_, backdrop});
  }

  // Draws `o` (a container, `dev` its device matrix) from its layer. A subtree without one
  // that stays unchanged while repaints reach it (something moves over it or beside it) is
  // queued to get its layer in the next pass that has nothing to paint: making a layer costs a
  // full drawing of the subtree, which a busy frame cannot afford. False: draw it as usual.
  static bool draw(RenderContext& rc, const DisplayObject& co, const Matrix& parentDevice,
                   const Matrix& dev) {
    auto& o = const_cast<DisplayObject&>(co);
    // A tiled subtree keeps its own tiles.
    if (o.mask() || !o.everDrawn_ || o.tiled_) return false;
    LayerCache* layer = o.layer_.get();
    if (layer && !(layer->device == dev && layer->colorTransform == rc.colorTransform)) {
      drop(o);
      layer = nullptr;
    }
    // Drawn at another quality (the window is at low quality while the picture moves): drawn
    // as it is meanwhile, and the layer serves again once the quality comes back.
    if (layer && layer->quality != rc.quality) return false;
    if (!layer) {
      // A large subtree painted whole (a screen that shows) is the backdrop of what happens
      // on it: it is queued at once, and made if it then stays as it is.
      if (o.shownWholePass_ == g_pass && o.lastHitPass_ != g_pass &&
          o.drawnBounds_.intersect(g_window).area() >= g_window.area() * kBackdropWindows) {
        o.lastHitPass_ = g_pass;
        queue(o, parentDevice, dev, rc, true);
        return false;
      }
      if (g_pass - o.cleanSince_ < kCleanPasses) return false;
      if (o.lastHitPass_ != g_pass) {
        o.lastHitPass_ = g_pass;
        ++o.layerHits_;
        if (o.layerHits_ == 1 && o.drawnBounds_.intersect(g_window).area() >= kMinLayerPixels) {
          queue(o, parentDevice, dev, rc);
        }
      }
      return false;
    }
    layer->lastUsed = g_pass;
    cairo_t* cr = rc.cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer->surface, layer->box.x, layer->box.y);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
  }

  // A pass with nothing to paint, once the player has left the window alone for a while,
  // goes on with the layers of the queued subtrees that are still as they were queued, on
  // `root` and shown: a band of rows at a time, within a small budget of pixels, so that no
  // pass pays for a whole subtree and the frames that follow a change pay for none.
  static void buildQueued(const DisplayObject& root) {
    if (g_pass - g_lastInputPass < kQuietPasses) return;
    double budget = kBuildPixelsPerPass;
    while (budget > 0) {
      if (g_building) {
        // Changed while its bands were drawn: a backdrop is wanted again as it is now.
        auto changed = g_building->obj.lock();
        if (changed && changed->cleanSince_ != g_building->wish.cleanSince) {
          if (g_building->wish.backdrop) g_queued.push_back(g_building->wish);
          g_building.reset();
          continue;
        }
        auto o = stillWanted(g_building->wish, root);
        if (!o) {
          g_building.reset();
          continue;
        }
        budget -= drawBand(*o, budget);
        if (g_building->rowsDone >= int(g_building->box.h)) finish(*o);
        continue;
      }
      // The first wish whose subtree has stayed unchanged a while (one that changed since it
      // was queued is let go; one that changed only just waits).
      bool started = false;
      for (size_t i = 0; i < g_queued.size() && !started;) {
        auto o = stillWanted(g_queued[i], root);
        if (o && g_pass - o->cleanSince_ < kQuietPasses) {
          ++i;
          continue;
        }
        Queued q = std::move(g_queued[i]);
        g_queued.erase(g_queued.begin() + std::ptrdiff_t(i));
        if (o) started = start(*o, q);
      }
      if (!started) return;
    }
  }
};

// ---------------------------------------------------------------- tiles

namespace {

constexpr int kTile = 128;  // tile side, device pixels
// Tiles a pass may make from vectors while it can show something else in their place (the
// tiles of the previous zoom or the game's snapshot, scaled): about a seventh of a window, so
// the picture's window sharpens in 4 to 6 frames (under 100 ms) and no frame pays for all of
// it.
constexpr double kTileBudgetWindows = 0.15;
// Tiles kept per zoom, at most: the least recently shown go first.
constexpr double kTileMaxWindows = 1.5;
// The tiles of a subtree that no pass showed this long are let go.
constexpr uint64_t kTilesUnusedPasses = 600;

// Surfaces of tiles let go, for the next tiles: fresh memory for a whole picture's tiles would
// cost its page faults at every opening and zoom step. Never destroyed, as the layers' list.
std::vector<cairo_surface_t*>& g_tilePool = *new std::vector<cairo_surface_t*>();
constexpr size_t kTilePoolMost = 128;  // 8 MB
cairo_surface_t* newTileSurface() {
  if (!g_tilePool.empty()) {
    cairo_surface_t* s = g_tilePool.back();
    g_tilePool.pop_back();
    return s;
  }
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTile, kTile);
}
void freeTileSurface(cairo_surface_t* s) {
  if (g_tilePool.size() < kTilePoolMost && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
    g_tilePool.push_back(s);
  else
    cairo_surface_destroy(s);
}
// Where a run of tiles is drawn at once before it is cut up; kept for the next run.
cairo_surface_t* g_tileScratch = nullptr;
cairo_surface_t* tileScratch(int w, int h) {
  if (g_tileScratch && (cairo_image_surface_get_width(g_tileScratch) < w ||
                        cairo_image_surface_get_height(g_tileScratch) < h)) {
    cairo_surface_destroy(g_tileScratch);
    g_tileScratch = nullptr;
  }
  if (!g_tileScratch) g_tileScratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  return cairo_surface_status(g_tileScratch) == CAIRO_STATUS_SUCCESS ? g_tileScratch : nullptr;
}

struct Tile {
  cairo_surface_t* surface = nullptr;
  std::optional<Rect> dirty;  // tile-space area to draw again before it is shown
  uint64_t lastUsed = 0;
  uint64_t madeAt = 0;  // the change serial when it was drawn: older changes are in it
  Tile() = default;
  Tile(const Tile&) = delete;
  Tile& operator=(const Tile&) = delete;
  Tile(Tile&& o) noexcept
      : surface(std::exchange(o.surface, nullptr)),
        dirty(o.dirty),
        lastUsed(o.lastUsed),
        madeAt(o.madeAt) {}
  Tile& operator=(Tile&& o) noexcept {
    if (this != &o) {
      if (surface) freeTileSurface(surface);
      surface = std::exchange(o.surface, nullptr);
      dirty = o.dirty;
      lastUsed = o.lastUsed;
      madeAt = o.madeAt;
    }
    return *this;
  }
  ~Tile() {
    if (surface) freeTileSurface(surface);
  }
};

// Tiles at one matrix. Tile space is the device space of the subtree shown with its matrix's
// linear part and the fraction of its translation: a move by whole device pixels changes
// nothing in it, and tile (i, j) covers [i, i + 1) x [j, j + 1) tiles of it.
struct TileSet {
  bool valid = false;
  Matrix key;  // local coordinates -> tile space
  Quality quality = Quality::Medium;
  std::map<std::pair<int, int>, Tile> tiles;
  void clear() {
    valid = false;
    tiles.clear();
  }
};

struct Tiles : TileCache {
  TileSet current, previous;
  std::set<std::pair<int, int>> wanted;  // tiles of `current` to make in the coming passes
  // Tiles made in this pass that stood in from elsewhere until now: the next pass shows them
  // whole.
  std::set<std::pair<int, int>> repaint;
  Point origin;       // device position of tile space's (0, 0), last shown
  Matrix lastMatrix;  // the subtree's own matrix at the last pass
  bool held = false, releasing = false;
  std::vector<std::pair<std::weak_ptr<DisplayObject>, bool>> heldVisibility;
  bool unsafe = false;  // depends on what lies outside it: drawn as usual
  uint64_t lastUsed = 0;
  // A picture of the whole subtree (a snapshot kept by the game), shown scaled where no tile
  // is ready, so no frame has to draw many tiles at once.
  std::weak_ptr<BitmapData> fallback;
  Matrix fallbackToLocal;
};

// The tiled subtrees that have tiles. Never destroyed, as the layers' list.
std::vector<DisplayObject*>& g_tiled = *new std::vector<DisplayObject*>();
double g_tileBudget = 0;       // pixels of tiles this pass may still make while others can wait
double g_tilePixelsDrawn = 0;  // pixels of tiles drawn from vectors so far

Matrix tileKey(const Matrix& dev) {
  return {dev.a, dev.b, dev.c, dev.d, dev.tx - std::floor(dev.tx), dev.ty - std::floor(dev.ty)};
}
bool sameLinear(const Matrix& a, const Matrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}
Rect tileRect(int i, int j) { return {double(i) * kTile, double(j) * kTile, kTile, kTile}; }
// Calls fn(i, j) for each tile that `ts` (tile space) reaches, row by row, while it returns
// true; false when it stopped.
template <class F>
bool eachTile(const Rect& ts, F fn) {
  for (int j = int(std::floor(ts.y / kTile)); j * kTile < ts.bottom(); ++j)
    for (int i = int(std::floor(ts.x / kTile)); i * kTile < ts.right(); ++i)
      if (!fn(i, j)) return false;
  return true;
}
// `s` as the source of `cr`, through `userToPattern`, its edge pixels extended.
void setScaledSource(cairo_t* cr, cairo_surface_t* s, const Matrix& userToPattern,
                     cairo_filter_t filter) {
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_matrix_t cm{userToPattern.a, userToPattern.b,  userToPattern.c,
                    userToPattern.d, userToPattern.tx, userToPattern.ty};
  cairo_pattern_set_matrix(p, &cm);
  cairo_pattern_set_filter(p, filter);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

}  // namespace

struct TileAccess {
  // Whether a change of `n` since the last pass changes what the tiles of its tiled ancestor
  // hold: its drawing, its first showing, or its showing or hiding (`visibilityCounts`: not
  // while the tiles are held, nor in the pass that releases them).
  static bool changesTiles(const DisplayObject& n, bool visibilityCounts) {
    bool visibilityOnly = n.selfDirty_ && !n.drawingChanged_ && n.everDrawn_;
    return n.drawingChanged_ || !n.everDrawn_ || (visibilityOnly && visibilityCounts);
  }
  static Tiles* of(const DisplayObject& o) { return static_cast<Tiles*>(o.tiles_.get()); }
  static Tiles& ensure(DisplayObject& o) {
    if (!o.tiles_) {
      o.tiles_ = std::make_unique<Tiles>();
      g_tiled.push_back(&o);
    }
    return *of(o);
  }
  static void drop(DisplayObject& o) {
    if (!o.tiles_) return;
    o.tiles_.reset();
    g_tiled.erase(std::remove(g_tiled.begin(), g_tiled.end(), &o), g_tiled.end());
  }
  static void forget(Tiles& t) {
    t.current.clear();
    t.previous.clear();
    t.wanted.clear();
    t.repaint.clear();
  }

  // Marks the tiles under `device` (window pixels, `tiledDev` the subtree's device matrix) to
  // be drawn again there; the previous zoom's tiles no longer show what is there.
  static void invalidate(Tiles& t, const Matrix& tiledDev, const Rect& device, uint64_t changedAt) {
    t.previous.clear();
    if (!t.current.valid || device.empty() || !tiledDev.invertible()) return;
    Rect r = (t.current.key * tiledDev.inverted()).mapRect(device).outset(1);
    int i0 = int(std::floor(r.x / kTile)), i1 = int(std::floor((r.right() - 1e-9) / kTile));
    int j0 = int(std::floor(r.y / kTile)), j1 = int(std::floor((r.bottom() - 1e-9) / kTile));
    for (auto it = t.current.tiles.begin(); it != t.current.tiles.end(); ++it) {
      auto [i, j] = it->first;
      if (i < i0 || i > i1 || j < j0 || j > j1) continue;
      if (it->second.madeAt >= changedAt && !it->second.dirty) continue;  // drawn with it
      Rect part = r.intersect(tileRect(i, j));
      if (part.empty()) continue;
      it->second.dirty = it->second.dirty ? it->second.dirty->unite(part) : part;
    }
  }

  // Draws `box` (window pixels) of the subtree into `surface`, whose pixel (0, 0) lies at
  // `corner` of the window, over a clear box; false when the subtree depends on what lies
  // outside it.
  static bool paintInto(cairo_surface_t* surface, Point corner, const DisplayObject& o,
                        const Matrix& dev, Quality q, Rect box) {
    g_tilePixelsDrawn += box.area();
    cairo_surface_set_device_offset(surface, -corner.x, -corner.y);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    RenderContext rc;
    rc.cr = cr;
    rc.quality = q;
    rc.layerRoot = &o;
    rc.skipStandIns = true;
    rc.cullBox = &box;
    setMatrix(cr, dev);
    rc.deviceMatrix = dev;
    o.renderContent(rc);
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
      for (auto& child : c->children()) renderObject(rc, *child, dev, nullptr, true);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_set_device_offset(surface, 0, 0);
    return !rc.layerUnsafe;
  }
  // Draws `area` (tile space) of tile (i, j) again.
  static bool paintTile(Tiles& t, const DisplayObject& o, const Matrix& dev, Quality q,
                        std::pair<int, int> ij, Tile& tile, const Rect& area) {
    Rect tr = tileRect(ij.first, ij.second);
    Point org{dev.tx - t.current.key.tx, dev.ty - t.current.key.ty};
    // Drawn again only in part, it holds the later changes only there.
    if (area == tr) tile.madeAt = DisplayObject::changeSerial();
    return paintInto(tile.surface, {org.x + tr.x, org.y + tr.y}, o, dev, q,
                     {org.x + area.x, org.y + area.y, area.w, area.h});
  }

  // Whether the previous zoom's tiles cover `device` (window pixels), so that they can be shown
  // there while the tile is made.
  static bool previousCovers(const Tiles& t, const Matrix& dev, const Rect& device) {
    if (!t.previous.valid || t.previous.tiles.empty()) return false;
    return eachTile((t.previous.key * dev.inverted()).mapRect(device), [&](int i, int j) {
      auto it = t.previous.tiles.find({i, j});
      return it != t.previous.tiles.end() && !it->second.dirty;
    });
  }
  static void paintPrevious(cairo_t* cr, const Tiles& t, const Matrix& dev, const Rect& device) {
    Matrix toPrev = t.previous.key * dev.inverted();  // window pixels -> previous tile space
    bool shiftOnly = sameLinear(t.previous.key, t.current.key);
    Rect r = toPrev.mapRect(device);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, device.x, device.y, device.w, device.h);
    cairo_clip(cr);
    eachTile(r, [&](int i, int j) {
      auto it = t.previous.tiles.find({i, j});
      if (it == t.previous.tiles.end()) return true;
      Rect foot = toPrev.inverted().mapRect(tileRect(i, j)).intersect(device);
      if (foot.empty()) return true;
      Matrix m = Matrix{1, 0, 0, 1, -double(i) * kTile, -double(j) * kTile} * toPrev;
      if (shiftOnly) m.tx = std::round(m.tx), m.ty = std::round(m.ty);
      setScaledSource(cr, it->second.surface, m,
                      shiftOnly ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
      cairo_rectangle(cr, foot.x, foot.y, foot.w, foot.h);
      cairo_fill(cr);
      return true;
    });
    cairo_restore(cr);
  }

  static void paintFallback(cairo_t* cr, const BitmapData& b, const Matrix& toDevice,
                            const Rect& device) {
    if (!toDevice.invertible()) return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, device.x, device.y, device.w, device.h);
    cairo_clip(cr);
    setScaledSource(cr, b.surface(), toDevice.inverted(), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  // Brings the tile set to the matrix `dev` and quality `q` the subtree is shown with: the
  // tiles at another matrix become the previous ones, shown while the new ones are made.
  static void follow(Tiles& t, const Matrix& dev, Quality q) {
    Matrix key = tileKey(dev);
    if (!(t.current.valid && t.current.key == key && t.current.quality == q)) {
      // An unfinished set (the zoom moved on while its tiles were being made) does not replace
      // a finished previous one: the finished one stands in better.
      bool unfinished = !t.wanted.empty() && t.previous.valid && !t.previous.tiles.empty();
      if (t.current.valid && !t.current.tiles.empty() && !unfinished) {
        t.previous = std::move(t.current);
        t.current = {};
      } else {
        t.current.clear();
      }
      t.current.valid = true;
      t.current.key = key;
      t.current.quality = q;
      t.wanted.clear();
      t.repaint.clear();
    }
    t.origin = {dev.tx - key.tx, dev.ty - key.ty};
  }

  // Makes the missing tiles `ijs` of the current set in one drawing of the box around them
  // (a path that crosses many tiles is built once, not once per tile), then cuts it up.
  // False when the subtree cannot be tiled.
  static bool make(Tiles& t, const DisplayObject& o, const Matrix& dev, Quality q,
                   const std::vector<std::pair<int, int>>& ijs) {
    if (ijs.empty()) return true;
    Rect box;
    for (auto ij : ijs) box = box.unite(tileRect(ij.first, ij.second));
    cairo_surface_t* whole = tileScratch(int(box.w), int(box.h));
    if (!whole) return false;
    Point org{dev.tx - t.current.key.tx, dev.ty - t.current.key.ty};
    Rect boxDev{org.x + box.x, org.y + box.y, box.w, box.h};
    if (!paintInto(whole, {boxDev.x, boxDev.y}, o, dev, q, boxDev)) return false;
    for (auto ij : ijs) {
      Tile tile;
      tile.surface = newTileSurface();
      if (cairo_surface_status(tile.surface) != CAIRO_STATUS_SUCCESS) return false;
      cairo_t* cr = cairo_create(tile.surface);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, whole, box.x - double(ij.first) * kTile,
                               box.y - double(ij.second) * kTile);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(tile.surface);
      tile.lastUsed = g_pass;
      tile.madeAt = DisplayObject::changeSerial();
      t.current.tiles.insert_or_assign(ij, std::move(tile));
    }
    return true;
  }

  // Makes ready every tile of the current set over `ts` (tile space): the missing ones in one
  // drawing, the changed ones where they changed. Those that may wait (`mayWait` says which)
  // beyond this pass's budget are left missing and wanted. False when the subtree cannot be
  // tiled.
  static bool prepare(Tiles& t, const DisplayObject& o, const Matrix& dev, Quality q,
                      const Rect& ts, const std::function<bool(const Rect&)>& mayWait) {
    std::vector<std::pair<int, int>> missing, changed;
    Rect changedBox;
    eachTile(ts, [&](int i, int j) {
      auto it = t.current.tiles.find({i, j});
      if (it != t.current.tiles.end()) {
        Tile& tile = it->second;
        tile.lastUsed = g_pass;
        if (tile.dirty) {
          changed.push_back({i, j});
          changedBox = changedBox.unite(*tile.dirty);
        }
        return true;
      }
      Rect shown = tileRect(i, j).intersect(ts);
      shown.x += t.origin.x;
      shown.y += t.origin.y;
      if (g_tileBudget < double(kTile) * kTile && mayWait(shown)) {
        t.wanted.insert({i, j});
        return true;
      }
      g_tileBudget -= double(kTile) * kTile;
      missing.push_back({i, j});
      return true;
    });
    if (!redraw(t, o, dev, q, changed, changedBox)) return false;
    // The missing tiles as rectangles of whole rows of them: an L of tiles that a pan uncovers
    // is two drawings, not one of the whole box around it.
    std::map<int, std::vector<int>> rows;
    for (auto ij : missing) rows[ij.second].push_back(ij.first);
    std::vector<std::pair<int, int>> run;
    std::pair<int, int> span{0, -1};
    int lastRow = 0;
    for (auto& [j, is] : rows) {
      std::sort(is.begin(), is.end());
      for (size_t k = 0; k < is.size();) {
        size_t e = k;
        while (e + 1 < is.size() && is[e + 1] == is[e] + 1) ++e;
        std::pair<int, int> here{is[k], is[e]};
        if (!(here == span && j == lastRow + 1)) {
          if (!make(t, o, dev, q, run)) return false;
          run.clear();
        }
        for (int i = here.first; i <= here.second; ++i) run.push_back({i, j});
        span = here;
        lastRow = j;
        k = e + 1;
      }
    }
    return make(t, o, dev, q, run);
  }

  // Draws again the changed parts of the tiles `ijs`: one tile in place, several in one
  // drawing of the box around their changes, copied into each.
  static bool redraw(Tiles& t, const DisplayObject& o, const Matrix& dev, Quality q,
                     const std::vector<std::pair<int, int>>& ijs, Rect box) {
    if (ijs.empty()) return true;
    if (ijs.size() == 1) {
      Tile& tile = t.current.tiles.at(ijs[0]);
      Rect area = *tile.dirty;
      tile.dirty.reset();
      return paintTile(t, o, dev, q, ijs[0], tile, area);
    }
    box = box.outset(0);
    cairo_surface_t* whole = tileScratch(int(box.w), int(box.h));
    if (!whole) return false;
    Point org{dev.tx - t.current.key.tx, dev.ty - t.current.key.ty};
    Rect boxDev{org.x + box.x, org.y + box.y, box.w, box.h};
    if (!paintInto(whole, {boxDev.x, boxDev.y}, o, dev, q, boxDev)) return false;
    for (auto ij : ijs) {
      Tile& tile = t.current.tiles.at(ij);
      Rect area = *tile.dirty;
      tile.dirty.reset();
      Rect tr = tileRect(ij.first, ij.second);
      cairo_t* cr = cairo_create(tile.surface);
      cairo_rectangle(cr, area.x - tr.x, area.y - tr.y, area.w, area.h);
      cairo_clip(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, whole, box.x - tr.x, box.y - tr.y);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(tile.surface);
      if (area == tr) tile.madeAt = DisplayObject::changeSerial();
    }
    return true;
  }

  // The kept tiles stay within their budget: the least recently shown go first.
  static void trim(Tiles& t) {
    size_t most = size_t(g_window.area() * kTileMaxWindows / (double(kTile) * kTile)) + 1;
    while (t.current.tiles.size() > most) {
      auto oldest = std::min_element(
          t.current.tiles.begin(), t.current.tiles.end(),
          [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
      if (oldest->second.lastUsed == g_pass) break;  // all shown now
      t.current.tiles.erase(oldest);
    }
  }

  // Draws the tiled subtree `o` (device matrix `dev`) where the context is clipped, from its
  // tiles. False: draw it as usual.
  static bool draw(RenderContext& rc, const DisplayObject& co, const Matrix& dev) {
    auto& o = const_cast<DisplayObject&>(co);
    if (!rc.colorTransform.isIdentity()) return false;
    Tiles& t = ensure(o);
    if (t.held || t.unsafe) return false;
    follow(t, dev, rc.quality);
    t.lastUsed = g_pass;
    cairo_t* cr = rc.cr;
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    Rect visible = g_window.intersect(o.drawnBounds_);
    Rect area = Rect{x1, y1, x2 - x1, y2 - y1}.intersect(visible);
    if (area.empty()) return true;
    Rect ts{area.x - t.origin.x, area.y - t.origin.y, area.w, area.h};
    auto fallback = t.fallback.lock();
    if (!prepare(t, o, dev, rc.quality, ts,
                 [&](const Rect& shown) { return fallback || previousCovers(t, dev, shown); })) {
      t.unsafe = true;
      forget(t);
      return false;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    eachTile(ts, [&](int i, int j) {
      Rect tileDev = tileRect(i, j);
      tileDev.x += t.origin.x;
      tileDev.y += t.origin.y;
      Rect shown = tileDev.intersect(area);
      if (shown.empty()) return true;
      auto it = t.current.tiles.find({i, j});
      if (it == t.current.tiles.end()) {
        if (fallback && !previousCovers(t, dev, shown))
          paintFallback(cr, *fallback, dev * t.fallbackToLocal, shown);
        paintPrevious(cr, t, dev, shown);
        return true;
      }
      cairo_set_source_surface(cr, it->second.surface, tileDev.x, tileDev.y);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_rectangle(cr, shown.x, shown.y, shown.w, shown.h);
      cairo_fill(cr);
      // A tile that stood in from elsewhere is shown whole in the next pass.
      if (t.wanted.erase({i, j})) t.repaint.insert({i, j});
      return true;
    });
    cairo_restore(cr);
    if (t.wanted.empty()) t.previous.clear();
    trim(t);
    return true;
  }

  // The tiles still to be made, as much as this pass may make, become damage so the pass
  // paints them.
  static void damageWanted(RenderWindow& stage) {
    for (DisplayObject* o : g_tiled) {
      Tiles& t = *of(*o);
      if (t.held) continue;
      for (auto ij : t.repaint) {
        Rect r = tileRect(ij.first, ij.second);
        r.x += t.origin.x;
        r.y += t.origin.y;
        r = r.intersect(g_window).intersect(o->drawnBounds_);
        if (!r.empty()) stage.addDamage(r);
      }
      t.repaint.clear();
      double budget = g_tileBudget;
      for (auto it = t.wanted.begin(); it != t.wanted.end() && budget > 0;) {
        Rect r = tileRect(it->first, it->second);
        r.x += t.origin.x;
        r.y += t.origin.y;
        r = r.intersect(g_window).intersect(o->drawnBounds_);
        if (r.empty()) {  // no longer in view
          it = t.wanted.erase(it);
          continue;
        }
        stage.addDamage(r);
        budget -= double(kTile) * kTile;
        ++it;
      }
    }
  }
  static bool anyWanted() {
    for (DisplayObject* o : g_tiled)
      if (!of(*o)->held && (!of(*o)->wanted.empty() || !of(*o)->repaint.empty())) return true;
    return false;
  }
  // Lets go the tiles of subtrees no pass showed for a long while (a screen left).
  static void sweep() {
    for (size_t i = g_tiled.size(); i-- > 0;) {
      DisplayObject& o = *g_tiled[i];
      if (of(o)->lastUsed + kTilesUnusedPasses < g_pass && !of(o)->held) drop(o);
    }
  }

  static void hold(DisplayObject& o) {
    Tiles& t = ensure(o);
    if (t.held) return;
    t.held = true;
    t.releasing = false;
    t.heldVisibility.clear();
    struct Walk {
      static void add(Tiles& t, DisplayObject& d) {
        t.heldVisibility.push_back({d.weak_from_this(), d.visible()});
        if (auto* c = dynamic_cast<DisplayObjectContainer*>(&d))
          for (auto& k : c->children()) add(t, *k);
      }
    };
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o))
      for (auto& k : c->children()) Walk::add(t, *k);
  }
  static void release(DisplayObject& o) {
    Tiles* t = of(o);
    if (!t || !t->held) return;
    t->held = false;
    t->releasing = true;
  }
  // Changes made since the last pass (the pass brings them to the tiles only when it runs):
  // the tiles under them are marked to be drawn again before they serve off screen.
  static void flush(Tiles& t, DisplayObject& tiled, const Matrix& dev) {
    if (tiled.drawingChanged_ && tiled.matrix() == t.lastMatrix && tiled.everDrawn_) {
      forget(t);
      return;
    }
    bool quiet = t.held || t.releasing;
    struct Walk {
      Tiles& t;
      const Matrix& dev;
      bool quiet;
      void visit(const DisplayObject& n, const Matrix& parentDev) {
        if (n.tileStandIn_) return;
        bool content = changesTiles(n, !quiet);
        Matrix d = parentDev * n.matrix();
        if (content) {
          if (n.everDrawn_) invalidate(t, dev, n.drawnBounds_, n.changedAt_);
          if (n.visible()) invalidate(t, dev, d.mapRect(n.localBounds()).outset(2), n.changedAt_);
          return;  // its children lie within
        }
        if (n.areaDirty_) invalidate(t, dev, d.mapRect(*n.areaDirty_).outset(1), n.changedAt_);
        if (!n.visible() || !n.childDirty_) return;
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&n))
          for (auto& k : c->children()) visit(*k, d);
      }
    } walk{t, dev, quiet};
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&tiled))
      for (auto& k : c->children()) walk.visit(*k, dev);
  }

  // At the first pass after a release: the parts show as they did when the tiles were held,
  // or the tiles are let go.
  static void checkRelease(Tiles& t) {
    if (!t.releasing) return;
    t.releasing = false;
    for (auto& [w, v] : t.heldVisibility) {
      auto d = w.lock();
      if (!d || d->visible() != v) {
        forget(t);
        break;
      }
    }
    t.heldVisibility.clear();
  }
};

void renderObject(RenderContext& rc, const DisplayObject& o, const Matrix& parentDevice,
                  const Rect* cull, bool applyOwn) {
  if (applyOwn && (!o.visible() || o.isMask())) return;
  if (rc.skipStandIns && o.tileStandIn_) return;
  if (rc.startAt == &o) rc.startAt = nullptr;  // from here on everything is drawn
  if (cull && o.everDrawn_ && !o.drawnBounds_.intersects(*cull)) return;
  Matrix dev = applyOwn ? parentDevice * o.matrix() : parentDevice;
  // A zero scale (or numbers out of range) shows nothing, and drawing through such a matrix
  // would put the context into its error state and lose everything drawn after it.
  if (!dev.invertible()) return;
  if (rc.cullBox && !dev.mapRect(o.localBounds()).outset(2).intersects(*rc.cullBox)) return;
  ColorTransform saved = rc.colorTransform;
  // A container fading as a whole is drawn as one layer, so that overlapping children do not
  // show through each other.
  auto* container = dynamic_cast<const DisplayObjectContainer*>(&o);
  bool fade = applyOwn && o.alpha() < 1 && container && container->numChildren() > 0;
  if (applyOwn && o.alpha() <= 0) return;
  if (rc.useLayers && applyOwn && container && container->numChildren() > 0 && !rc.startAt &&
      LayerAccess::draw(rc, o, parentDevice, dev))
    return;
  if (applyOwn)
    rc.colorTransform = ColorTransform::concat(fade ? o.colorTransform() : ownTransform(o), saved);
  if (rc.colorTransform.alphaMultiplier <= 0 && rc.colorTransform.alphaOffset <= 0) {
    rc.colorTransform = saved;
    return;
  }
  cairo_t* cr = rc.cr;
  const DisplayObject* mask = applyOwn ? o.mask() : nullptr;
  // A layer may only hold what changes with its own subtree.
  if (mask && rc.layerRoot &&
      !static_cast<const DisplayObjectContainer*>(rc.layerRoot)->contains(mask))
    rc.layerUnsafe = true;
  if (mask) {
    // The mask in device space: through this object's own coordinates.
    Matrix maskToDev = dev * o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
    cairo_save(cr);
    clipToMask(cr, *mask, maskToDev);
  }
  bool group = applyOwn && o.filter().has_value();
  bool clipLayer = fade || group;
  if (clipLayer) {
    // A layer as large as the object, not as the area being painted: the filter's pass and
    // the compositing then cost what the object covers.
    Rect b = dev.mapRect(o.localBounds()).outset(2);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
  }
  if (fade) cairo_push_group(cr);
  if (group) cairo_push_group(cr);

  setMatrix(cr, dev);
  rc.deviceMatrix = dev;
  // A tiled subtree shown in the window (not while a layer or a tile is made) comes from its
  // tiles.
  bool fromTiles = o.tiled_ && rc.useLayers && !rc.startAt && !rc.layerRoot && !group && !fade &&
                   TileAccess::draw(rc, o, dev);
  if (!fromTiles) {
    if (!rc.startAt) o.renderContent(rc);
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
      for (auto& child : c->children()) renderObject(rc, *child, dev, cull, true);
  }

  if (group) {
    cairo_pattern_t* pat = cairo_pop_group(cr);
    cairo_surface_t* s = nullptr;
    if (cairo_pattern_get_surface(pat, &s) == CAIRO_STATUS_SUCCESS && s)
      filterSurface(s, *o.filter());
    // The group pattern carries the matrix of the moment of the push; painted in device space
    // it must map device pixels onto itself.
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    cairo_pattern_set_matrix(pat, &id);
    cairo_identity_matrix(cr);
    cairo_set_source(cr, pat);
    cairo_paint(cr);
    cairo_pattern_destroy(pat);
  }
  if (fade) {
    cairo_pop_group_to_source(cr);
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    cairo_pattern_set_matrix(cairo_get_source(cr), &id);
    cairo_identity_matrix(cr);
    cairo_paint_with_alpha(cr, o.alpha());
  }
  if (clipLayer) cairo_restore(cr);
  if (mask) cairo_restore(cr);
  rc.colorTransform = saved;
}

Renderer::Renderer() = default;
Renderer::~Renderer() {
  if (surface_) cairo_surface_destroy(surface_);
}

void Renderer::ensureSurface(int w, int h) {
  if (surface_ && w == w_ && h == h_) return;
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  w_ = w;
  h_ = h;
  fullNext_ = true;
}

Rect Renderer::drawnBoundsOf(const DisplayObject& o) {
  return o.everDrawn_ ? o.drawnBounds_ : Rect{};
}

// Brings the on-screen bounds of a subtree up to date and reports what changed. `recompute`:
// an ancestor's transform or content changed, so bounds are recomputed even where nothing is
// dirty; `covered`: an ancestor already damaged its whole old and new area.
// The tiled subtree a walk is inside: its tiles, its device matrix, and whether parts that
// show or hide leave them (not while they are held or just released).
struct InTiles {
  Tiles* tiles = nullptr;
  Matrix dev;
  bool visibilityCounts = true;
};

struct RendererAccess {
  static void run(RenderWindow& stage, DisplayObject& o, const Matrix& parentDev, bool recompute,
                  bool covered, InTiles in = InTiles()) {
    bool dirty = o.selfDirty_ || recompute || !o.everDrawn_;
    std::optional<Rect> area = std::exchange(o.areaDirty_, std::nullopt);
    if (!dirty && !o.childDirty_ && !area) return;
    // A change inside a tiled subtree draws again the tiles under what it covered before and
    // covers now; a stand-in never shows in the tiles.
    bool touchesTiles = false;
    if (in.tiles && o.tileStandIn_) {
      in.tiles = nullptr;
    } else if (in.tiles) {
      touchesTiles = TileAccess::changesTiles(o, in.visibilityCounts);
      if (touchesTiles && o.everDrawn_)
        TileAccess::invalidate(*in.tiles, in.dev, o.drawnBounds_, o.changedAt_);
      if (area && !touchesTiles)
        TileAccess::invalidate(*in.tiles, in.dev, (parentDev * o.matrix()).mapRect(*area).outset(1),
                               o.changedAt_);
    }
    InTiles below = in;
    if (o.tiled_ && o.tiles_) {
      Tiles& t = *TileAccess::of(o);
      bool quiet = t.held || t.releasing;  // parts that show or hide now were hidden for a while
      TileAccess::checkRelease(t);
      // Its own drawing changed while its matrix stayed: a child came or went.
      if (o.drawingChanged_ && o.matrix() == t.lastMatrix && o.everDrawn_) TileAccess::forget(t);
      t.lastMatrix = o.matrix();
      below = {&t, parentDev * o.matrix(), !quiet};
    }
    o.cleanSince_ = g_pass;
    o.layerHits_ = 0;
    // Something in this subtree changed: its layer is out of date. Shown or hidden, or moved
    // with an ancestor, the subtree draws the same: its layer serves again wherever it is shown
    // with the matrix, colour transform and quality it was made with (checked as it is drawn).
    if (o.drawingChanged_ || o.childDirty_ || area || !o.everDrawn_) LayerAccess::drop(o);
    o.drawingChanged_ = false;
    bool damageHere = (o.selfDirty_ || !o.everDrawn_) && !covered;
    if (damageHere) o.shownWholePass_ = g_pass;
    if (damageHere && o.everDrawn_) stage.addDamage(o.drawnBounds_);
    if (!o.visible()) {
      // Nothing of an invisible subtree is drawn; its children are brought up to date when it
      // shows again (showing it marks it dirty).
      o.drawnBounds_ = {};
      o.everDrawn_ = true;
      o.selfDirty_ = false;
      return;
    }
    Matrix dev = parentDev * o.matrix();
    // Content that only grew (a line by one segment) repaints just the new part.
    if (area && !dirty && !covered) stage.addDamage(dev.mapRect(*area).outset(1));
    Rect b = dev.mapRect(o.contentBounds());
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o)) {
      bool childRecompute = dirty;  // this object's transform or content may have moved
      for (auto& child : c->children()) {
        run(stage, *child, dev, childRecompute, covered || damageHere, below);
        if (child->visible()) b = b.unite(child->drawnBounds_);
      }
    }
    // A masked subtree shows only inside its mask.
    if (const DisplayObject* mask = o.mask()) {
      Matrix maskDev = dev * o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
      b = b.intersect(maskDev.mapRect(mask->localBounds()).outset(1));
    }
    o.drawnBounds_ = b;
    o.everDrawn_ = true;
    o.selfDirty_ = false;
    o.childDirty_ = false;
    if (damageHere) stage.addDamage(b);
    if (touchesTiles) TileAccess::invalidate(*in.tiles, in.dev, b, o.changedAt_);
  }
};

namespace {

// The largest axis-aligned box inside `mask`'s shape around its bounds' middle, in device
// pixels: the bounds, inset step by step until their corners and edge midpoints are inside.
// Only used for masks whose box corners shrink in quickly (rectangles, rounded rectangles);
// anything else gives an empty box and no occlusion.
Rect maskInterior(const DisplayObject& mask, const Matrix& win) {
  Rect b = mask.getBounds(nullptr);
  if (b.empty()) return {};
  Matrix toDev = win;
  const double maxInset = std::min(b.w, b.h) * 0.15;
  for (double k = 0; k <= maxInset; k += std::max(1.0, maxInset / 12)) {
    Rect r{b.x + k, b.y + k, b.w - 2 * k, b.h - 2 * k};
    Point pts[8] = {{r.x, r.y},           {r.right(), r.y},
                    {r.x, r.bottom()},    {r.right(), r.bottom()},
                    {r.x + r.w / 2, r.y}, {r.x + r.w / 2, r.bottom()},
                    {r.x, r.y + r.h / 2}, {r.right(), r.y + r.h / 2}};
    bool inside = true;
    for (Point p : pts) inside = inside && mask.hitTestPoint(p.x, p.y, true);
    if (inside) return toDev.mapRect(r).outset(-1);
  }
  return {};
}

struct Occluder {
  const DisplayObject* obj = nullptr;
  Rect cover;  // device pixels it paints opaquely
};

// The last opaque, unscaled-in-colour bitmap or kept layer (a screen's backdrop over the
// screens under it) in paint order that covers much of `area`.
void findOccluder(const DisplayObject& o, const Matrix& parentDev, const Matrix& win, Quality q,
                  const Rect& area, Rect clip, bool applyOwn, Occluder& best) {
  if (applyOwn && (!o.visible() || o.isMask())) return;
  if (applyOwn && (o.alpha() < 1 || !o.colorTransform().isIdentity() || o.filter())) return;
  // A subtree that covers less than half of the area holds no bitmap that covers half of it.
  Rect drawn = Renderer::drawnBoundsOf(o);
  if (applyOwn && !drawn.empty() && drawn.intersect(area).area() < area.area() * 0.5) return;
  Matrix dev = applyOwn ? parentDev * o.matrix() : parentDev;
  if (const DisplayObject* mask = applyOwn ? o.mask() : nullptr)
    clip = clip.intersect(maskInterior(*mask, win));
  if (auto* bmp = dynamic_cast<const Bitmap*>(&o)) {
    const auto& data = bmp->bitmapData();
    if (data && !data->transparent() && data->width() > 0 && dev.b == 0 && dev.c == 0) {
      Rect cover = dev.mapRect(data->rect()).outset(-1).intersect(clip).intersect(area);
      if (cover.area() >= area.area() * 0.5) best = {&o, cover};
    }
  }
  if (const LayerCache* l = applyOwn ? LayerAccess::servingLayer(o, dev, q) : nullptr) {
    Rect cover = l->box.intersect(clip).intersect(area);
    if (l->opaque && cover.area() >= area.area() * 0.5) {
      best = {&o, cover};
      return;  // drawn from its layer: nothing inside is drawn on its own
    }
  }
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
    for (auto& child : c->children()) findOccluder(*child, dev, win, q, area, clip, true, best);
}

}  // namespace

const std::vector<Rect>& Renderer::render(RenderWindow& stage) {
  DisplayObjectContainer& root = stage.renderRoot();
  ensureSurface(stage.windowWidth(), stage.windowHeight());
  ++g_pass;
  if (stage.inputCount() != g_inputsSeen) {
    g_inputsSeen = stage.inputCount();
    g_lastInputPass = g_pass;
  }
  g_window = {0, 0, double(w_), double(h_)};
  g_windowMatrix = stage.windowMatrix();
  g_quality = stage.quality();
  if (g_pass % 64 == 0) {
    LayerAccess::sweep();
    TileAccess::sweep();
  }
  Matrix win = stage.windowMatrix();
  g_tileBudget = g_window.area() * kTileBudgetWindows;
  // The stage itself is the root; its own matrix is the identity.
  RendererAccess::run(stage, root, win, fullNext_, fullNext_);
  if (layers_) TileAccess::damageWanted(stage);
  if (fullNext_) stage.damageAll();
  fullNext_ = false;
  w_rects_ = stage.pendingDamage();
  stage.clearDamage();
  if (w_rects_.empty()) {
    if (layers_) LayerAccess::buildQueued(root);
    return w_rects_;
  }

  cairo_t* cr = cairo_create(surface_);
  uint32_t bg = stage.backgroundColor();
  auto paint = [&](const Rect& r, const DisplayObject* startAt) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    if (!startAt) {
      cairo_set_source_rgb(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0,
                           (bg & 0xFF) / 255.0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    RenderContext rc;
    rc.cr = cr;
    rc.quality = stage.quality();
    rc.startAt = startAt;
    rc.useLayers = layers_;
    renderObject(rc, root, win, &r, false);
    cairo_restore(cr);
  };
  for (const Rect& r : w_rects_) {
    // Where an opaque bitmap (the stand-in of a moving picture) covers the box, nothing under
    // it needs drawing: paint the covered part from that bitmap up and the rest as usual.
    Occluder occ;
    Rect full{0, 0, double(w_), double(h_)};
    findOccluder(root, win, win, stage.quality(), r, full, false, occ);
    if (!occ.obj) {
      paint(r, nullptr);
      continue;
    }
    Rect in = Rect{std::ceil(occ.cover.x), std::ceil(occ.cover.y), 0, 0};
    in.w = std::floor(occ.cover.right()) - in.x;
    in.h = std::floor(occ.cover.bottom()) - in.y;
    if (in.empty()) {
      paint(r, nullptr);
      continue;
    }
    Rect strips[4] = {{r.x, r.y, r.w, in.y - r.y},
                      {r.x, in.bottom(), r.w, r.bottom() - in.bottom()},
                      {r.x, in.y, in.x - r.x, in.h},
                      {in.right(), in.y, r.right() - in.right(), in.h}};
    for (const Rect& s : strips)
      if (!s.empty()) paint(s, nullptr);
    paint(in, occ.obj);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  return w_rects_;
}

const std::vector<Rect>& Renderer::renderFull(RenderWindow& stage) {
  fullNext_ = true;
  return render(stage);
}

void Renderer::drawTree(_cairo* cr, const DisplayObject& root, const Matrix& m,
                        const ColorTransform& ct, Quality q, const Rect* cull) {
  RenderContext rc;
  rc.cr = cr;
  rc.quality = q;
  rc.colorTransform = ct;
  cairo_save(cr);
  cairo_matrix_t base;
  cairo_get_matrix(cr, &base);
  Matrix b{base.xx, base.yx, base.xy, base.yy, base.x0, base.y0};
  // The cull box is in the target's pixels, below any matrix already set on `cr`.
  Rect cullDev = cull ? *cull : Rect{};
  if (cull) rc.cullBox = &cullDev;
  renderObject(rc, root, b * m, nullptr, false);
  cairo_restore(cr);
}

const uint8_t* Renderer::pixels() const {
  return surface_ ? cairo_image_surface_get_data(surface_) : nullptr;
}
int Renderer::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

uint32_t Renderer::pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  uint32_t p = reinterpret_cast<const uint32_t*>(pixels() + y * stride())[x];
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

bool Renderer::writePng(const std::string& path) const {
  return surface_ && cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void Renderer::setLayersEnabled(bool on) {
  layers_ = on;
  if (!on) {
    while (!g_layered.empty()) LayerAccess::drop(*g_layered.back());
    while (!g_tiled.empty()) TileAccess::drop(*g_tiled.back());
    g_queued.clear();
    g_building.reset();
  }
}
bool Renderer::hasLayer(const DisplayObject& o) { return o.layer_ != nullptr; }
size_t Renderer::layerCount() { return g_layered.size(); }
bool Renderer::layersPending() const {
  return layers_ && (!g_queued.empty() || g_building || TileAccess::anyWanted());
}
double Renderer::layerPixels() { return g_layerPixels; }
void Renderer::dropLayer(DisplayObject& o) {
  LayerAccess::drop(o);
  TileAccess::drop(o);
}

void Renderer::holdTiles(DisplayObject& tiled) {
  if (tiled.tiled()) TileAccess::hold(tiled);
}
void Renderer::releaseTiles(DisplayObject& tiled) { TileAccess::release(tiled); }
bool Renderer::tilesHeld(const DisplayObject& tiled) {
  const Tiles* t = TileAccess::of(tiled);
  return t && t->held;
}
void Renderer::setTileFallback(DisplayObject& tiled, const std::shared_ptr<BitmapData>& picture,
                               const Matrix& toLocal) {
  Tiles& t = TileAccess::ensure(tiled);
  t.fallback = picture;
  t.fallbackToLocal = toLocal;
}
double Renderer::tilePixelsDrawn() { return g_tilePixelsDrawn; }
size_t Renderer::tileCount(const DisplayObject& tiled) {
  const Tiles* t = TileAccess::of(tiled);
  return t ? t->current.tiles.size() : 0;
}
size_t Renderer::tilesWanted(const DisplayObject& tiled) {
  const Tiles* t = TileAccess::of(tiled);
  return t ? t->wanted.size() : 0;
}

double Renderer::lastPaintedArea() const {
  double a = 0;
  for (auto& r : w_rects_) a += r.area();
  return a;
}

}  // namespace pf

namespace pf {

bool Renderer::drawFromTiles(const DisplayObject& tiled, _cairo_surface* target,
                             const Matrix& targetToDevice, const Rect* targetBox) {
  auto& o = const_cast<DisplayObject&>(tiled);
  if (!o.tiled_ || g_window.empty() || !o.stage() || !target) return false;
  for (const DisplayObject* p = &o; p; p = p->parent())
    if (!p->visible()) return false;
  Tiles& t = TileAccess::ensure(o);
  if (t.held || t.unsafe) return false;
  Matrix dev = g_windowMatrix * o.concatenatedMatrix();
  if (!dev.invertible() || !targetToDevice.invertible()) return false;
  // Made from the tiles only where they hold at least as many pixels as the target wants.
  if (std::hypot(targetToDevice.a, targetToDevice.b) < 0.999 ||
      std::hypot(targetToDevice.c, targetToDevice.d) < 0.999)
    return false;
  Rect full{0, 0, double(cairo_image_surface_get_width(target)),
            double(cairo_image_surface_get_height(target))};
  Rect box = targetBox ? targetBox->intersect(full) : full;
  if (box.empty()) return true;
  Rect bounds = dev.mapRect(o.localBounds()).outset(2);
  Rect need = targetToDevice.mapRect(box).intersect(bounds);
  if (need.empty()) return true;
  // And only what is in view (in the window, inside the mask): tiles elsewhere would be made
  // for nothing else.
  Rect view = g_window.intersect(bounds);
  if (const DisplayObject* mask = o.mask())
    view =
        view.intersect((g_windowMatrix * mask->concatenatedMatrix()).mapRect(mask->localBounds()));
  if (need.intersect(view.outset(1)) != need) return false;
  need = need.outset(0);
  TileAccess::follow(t, dev, g_quality);
  TileAccess::flush(t, o, dev);
  if (!t.current.valid) TileAccess::follow(t, dev, g_quality);
  t.lastUsed = g_pass;
  cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(need.w), int(need.h));
  if (cairo_surface_status(tmp) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(tmp);
    return false;
  }
  cairo_surface_set_device_offset(tmp, -need.x, -need.y);
  cairo_t* cr = cairo_create(tmp);
  Rect ts{need.x - t.origin.x, need.y - t.origin.y, need.w, need.h};
  bool ok = TileAccess::prepare(t, o, dev, g_quality, ts, [](const Rect&) { return false; });
  if (ok)
    eachTile(ts, [&](int i, int j) {
      auto it = t.current.tiles.find({i, j});
      if (it == t.current.tiles.end()) return true;
      cairo_set_source_surface(cr, it->second.surface, t.origin.x + double(i) * kTile,
                               t.origin.y + double(j) * kTile);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      return true;
    });
  if (!ok) {
    t.unsafe = true;
    TileAccess::forget(t);
  }
  cairo_destroy(cr);
  if (!ok) {
    cairo_surface_destroy(tmp);
    return false;
  }
  cairo_surface_set_device_offset(tmp, 0, 0);
  cairo_t* tc = cairo_create(target);
  cairo_rectangle(tc, box.x, box.y, box.w, box.h);
  cairo_clip(tc);
  Matrix m = Matrix{1, 0, 0, 1, -need.x, -need.y} * targetToDevice;
  // A whole-pixel copy stays exact. A smaller target is halved while it is half as large or
  // less (each pixel the average of the four it covers), then bilinear the rest of the way
  // (less than half): close to the library's windowed filters to the eye, at a tenth of their
  // time, which an opening frame cannot spare.
  bool copy = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::round(m.tx) &&
              m.ty == std::round(m.ty);
  cairo_filter_t filter = copy ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR;
  if (!copy && m.b == 0 && m.c == 0) {
    while (m.a >= 2 || m.d >= 2) {
      bool hx = m.a >= 2, hy = m.d >= 2;
      cairo_surface_t* small = halveSurface(tmp, hx, hy);
      if (!small) break;
      cairo_surface_destroy(tmp);
      tmp = small;
      m = Matrix{hx ? 0.5 : 1.0, 0, 0, hy ? 0.5 : 1.0, 0, 0} * m;
    }
  } else if (!copy) {
    filter = CAIRO_FILTER_GOOD;
  }
  setScaledSource(tc, tmp, m, filter);
  cairo_paint(tc);
  cairo_destroy(tc);
  cairo_surface_destroy(tmp);
  cairo_surface_flush(target);
  return true;
}

}  // namespace pf
