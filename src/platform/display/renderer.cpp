#include "platform/display/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/stage/stage.h"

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

}  // namespace

void renderObject(RenderContext& rc, const DisplayObject& o, const Matrix& parentDevice,
                  const Rect* cull, bool applyOwn) {
  if (applyOwn && (!o.visible() || o.isMask())) return;
  if (rc.startAt == &o) rc.startAt = nullptr;  // from here on everything is drawn
  if (cull && o.everDrawn_ && !o.drawnBounds_.intersects(*cull)) return;
  Matrix dev = applyOwn ? parentDevice * o.matrix() : parentDevice;
  if (rc.cullBox && !dev.mapRect(o.localBounds()).outset(2).intersects(*rc.cullBox)) return;
  ColorTransform saved = rc.colorTransform;
  // A container fading as a whole is drawn as one layer, so that overlapping children do not
  // show through each other.
  auto* container = dynamic_cast<const DisplayObjectContainer*>(&o);
  bool fade = applyOwn && o.alpha() < 1 && container && container->numChildren() > 0;
  if (applyOwn && o.alpha() <= 0) return;
  if (applyOwn)
    rc.colorTransform = ColorTransform::concat(fade ? o.colorTransform() : ownTransform(o), saved);
  if (rc.colorTransform.alphaMultiplier <= 0 && rc.colorTransform.alphaOffset <= 0) {
    rc.colorTransform = saved;
    return;
  }
  cairo_t* cr = rc.cr;
  const DisplayObject* mask = applyOwn ? o.mask() : nullptr;
  if (mask) {
    // The mask in device space: through this object's own coordinates.
    Matrix maskToDev = dev * o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
    cairo_save(cr);
    clipToMask(cr, *mask, maskToDev);
  }
  if (fade) cairo_push_group(cr);
  bool group = applyOwn && o.filter().has_value();
  if (group) cairo_push_group(cr);

  setMatrix(cr, dev);
  rc.deviceMatrix = dev;
  if (!rc.startAt) o.renderContent(rc);
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
    for (auto& child : c->children()) renderObject(rc, *child, dev, cull, true);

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
struct RendererAccess {
  static void run(Stage& stage, DisplayObject& o, const Matrix& parentDev, bool recompute,
                  bool covered) {
    bool dirty = o.selfDirty_ || recompute || !o.everDrawn_;
    std::optional<Rect> area = std::exchange(o.areaDirty_, std::nullopt);
    if (!dirty && !o.childDirty_ && !area) return;
    bool damageHere = (o.selfDirty_ || !o.everDrawn_) && !covered;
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
        run(stage, *child, dev, childRecompute, covered || damageHere);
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

// The last opaque, unscaled-in-colour bitmap in paint order that covers much of `area`.
void findOccluder(const DisplayObject& o, const Matrix& parentDev, const Matrix& win,
                  const Rect& area, Rect clip, bool applyOwn, Occluder& best) {
  if (applyOwn && (!o.visible() || o.isMask())) return;
  if (applyOwn && (o.alpha() < 1 || !o.colorTransform().isIdentity() || o.filter())) return;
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
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
    for (auto& child : c->children()) findOccluder(*child, dev, win, area, clip, true, best);
}

}  // namespace

const std::vector<Rect>& Renderer::render(Stage& stage) {
  ensureSurface(stage.windowWidth(), stage.windowHeight());
  Matrix win = stage.windowMatrix();
  // The stage itself is the root; its own matrix is the identity.
  RendererAccess::run(stage, stage, win, fullNext_, fullNext_);
  if (fullNext_) stage.damageAll();
  fullNext_ = false;
  w_rects_ = stage.pendingDamage();
  stage.clearDamage();
  if (w_rects_.empty()) return w_rects_;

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
    renderObject(rc, stage, win, &r, false);
    cairo_restore(cr);
  };
  for (const Rect& r : w_rects_) {
    // Where an opaque bitmap (the stand-in of a moving picture) covers the box, nothing under
    // it needs drawing: paint the covered part from that bitmap up and the rest as usual.
    Occluder occ;
    Rect full{0, 0, double(w_), double(h_)};
    findOccluder(stage, win, win, r, full, false, occ);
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

const std::vector<Rect>& Renderer::renderFull(Stage& stage) {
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

double Renderer::lastPaintedArea() const {
  double a = 0;
  for (auto& r : w_rects_) a += r.area();
  return a;
}

}  // namespace pf
