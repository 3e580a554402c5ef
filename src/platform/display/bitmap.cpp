/*
 * Keeps pixels in cairo image surfaces and paints them as part of the display tree. Callers pass
 * straight colours, which are premultiplied on the way in and divided back on the way out. A write
 * to the pixels ends in changed(), which raises the version and marks the attached bitmaps dirty;
 * at the next repaint renderContent picks the full pixels, a recoloured copy or a halved copy made
 * on demand. Buffers refer to their viewers by plain pointer, so each Bitmap must detach before it
 * lets go of its data.
 */
#include "platform/display/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/display/renderer.h"

namespace pf {

namespace {
uint32_t premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  // Adding 127 before dividing rounds to the nearest step: channel 100 at alpha 128 is 12927 / 255
  // = 50.
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
         mul(argb & 0xFF);
}
uint32_t unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  // Undoes premultiply with rounding, as far as the stored steps allow: 50 at alpha 128 gives back
  // 100, but at alpha 1 a channel of 200 is stored as 1 and comes back as 255. The cap covers
  // stored channels larger than their alpha.
  auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}
}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillArgb)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(transparent) {
  // One empty side empties both, so a test of the width alone is enough elsewhere. The surface is
  // still made 1 x 1, which leaves data() and stride() something to work on.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  surface_ =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width_), std::max(1, height_));
  if (!transparent_) fillArgb |= 0xFF000000u;
  uint32_t p = premultiply(fillArgb);
  cairo_surface_flush(surface_);
  uint8_t* d = cairo_image_surface_get_data(surface_);
  int st = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < std::max(1, height_); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(d + y * st);
    std::fill(row, row + std::max(1, width_), p);
  }
  cairo_surface_mark_dirty(surface_);
}

std::shared_ptr<BitmapData> BitmapData::fromPixels(const uint8_t* argb, int stride, int width,
                                                   int height, bool transparent) {
  // Made empty and sized afterwards, so that the new buffer is not filled before the copy.
  auto b = std::make_shared<BitmapData>(0, 0, transparent, 0);
  if (width <= 0 || height <= 0 || !argb) return b;
  // The 1 x 1 surface of the empty buffer is released before its pointer is overwritten, or it
  // would leak.
  cairo_surface_destroy(b->surface_);
  b->surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  b->width_ = width;
  b->height_ = height;
  cairo_surface_flush(b->surface_);
  uint8_t* dst = cairo_image_surface_get_data(b->surface_);
  int ds = cairo_image_surface_get_stride(b->surface_);
  // Copied row by row because the caller's stride and cairo's may differ; only the width * 4 bytes
  // of pixels are taken, not the padding.
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + size_t(y) * size_t(ds), argb + size_t(y) * size_t(stride), size_t(width) * 4);
  cairo_surface_mark_dirty(b->surface_);
  return b;
}

BitmapData::~BitmapData() {
  // Bitmaps hold their data by shared pointer, so none can still be watching here.
  cairo_surface_destroy(surface_);
  for (auto* h : halves_) cairo_surface_destroy(h);
}

cairo_surface_t* halveSurface(cairo_surface_t* src, bool hx, bool hy) {
  // An odd size rounds down, so 5 pixels become 2; renderContent makes up for it when it scales
  // the result.
  int w = cairo_image_surface_get_width(src) / (hx ? 2 : 1);
  int h = cairo_image_surface_get_height(src) / (hy ? 2 : 1);
  if (w < 1 || h < 1) return nullptr;
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(dst);
    return nullptr;
  }
  // A bilinear sample halfway between the centres of the pixels it covers is their average,
  // and the library does it with its fast paths.
  cairo_t* cr = cairo_create(dst);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(src);
  cairo_matrix_t m;
  // The pattern matrix leads from the new surface to the old one. The centre of new pixel 0 is at
  // 0.5 and maps to 1.0, the border between old pixels 0 and 1, so both weigh the same. An axis
  // that is not halved keeps scale 1 and hits pixel centres exactly.
  cairo_matrix_init_scale(&m, hx ? 2 : 1, hy ? 2 : 1);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
  // Replaces the target's pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
  cairo_surface_flush(dst);
  return dst;
}

uint8_t* BitmapData::data() {
  // Cairo must finish pending drawing before its memory is touched directly; a write through this
  // pointer must be followed by changed(), which tells cairo and the viewers.
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}
const uint8_t* BitmapData::data() const {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}
int BitmapData::stride() const { return cairo_image_surface_get_stride(surface_); }

uint32_t BitmapData::getPixel32(int x, int y) const {
  // Without this test an x past the end would read into the padding or the next row.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  auto* row = reinterpret_cast<const uint32_t*>(data() + y * stride());
  return unpremultiply(row[x]);
}
uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Forced before premultiplying, so the colour is kept in full whatever alpha was passed.
  if (!transparent_) argb |= 0xFF000000u;
  auto* row = reinterpret_cast<uint32_t*>(data() + y * stride());
  row[x] = premultiply(argb);
  cairo_surface_mark_dirty(surface_);
  Rect r{double(x), double(y), 1, 1};
  changed(&r);
}

void BitmapData::fillRect(const Rect& area, uint32_t argb) {
  Rect r = area.intersect(rect());
  if (r.empty()) return;
  if (!transparent_) argb |= 0xFF000000u;
  uint32_t p = premultiply(argb);
  uint8_t* d = data();
  // Pixels the area only touches are filled whole: from 0.5 to 2.5 the columns 0, 1 and 2 are
  // written. The area was cut to the buffer first, and the buffer's edges are whole numbers, so
  // rounding outwards cannot leave it.
  int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
  int x1 = int(std::ceil(r.right())), y1 = int(std::ceil(r.bottom()));
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(d + y * stride());
    std::fill(row + x0, row + x1, p);
  }
  cairo_surface_mark_dirty(surface_);
  changed(&r);
}

void BitmapData::draw(const DisplayObject& source, const Matrix& m, const ColorTransform* ct,
                      const Rect* clip, bool /*smoothing*/) {
  if (width_ == 0) return;
  cairo_t* cr = cairo_create(surface_);
  // The clip is in buffer pixels, as it is set before any matrix is applied.
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->w, clip->h);
    cairo_clip(cr);
  }
  Renderer::drawTree(cr, source, m, ct ? *ct : ColorTransform{}, Quality::Medium, clip);
  cairo_destroy(cr);
  Rect area = clip ? clip->outset(0).intersect(rect()) : rect();
  if (!transparent_ && !area.empty()) {
    // Keep an opaque buffer opaque: what was drawn sits on the existing pixels.
    uint8_t* d = data();
    int x0 = int(area.x), x1 = int(area.right());
    for (int y = int(area.y); y < int(area.bottom()); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(d + y * stride());
      for (int x = x0; x < x1; ++x) row[x] |= 0xFF000000u;
    }
    cairo_surface_mark_dirty(surface_);
  }
  changed(clip ? &area : nullptr);
}

void BitmapData::draw(const BitmapData& source, const Matrix& m, const ColorTransform* ct,
                      const Rect* clip, bool smoothing) {
  // A matrix that cannot be inverted would put the cairo context into an error state.
  if (width_ == 0 || source.width_ == 0 || !m.invertible()) return;
  cairo_t* cr = cairo_create(surface_);
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->w, clip->h);
    cairo_clip(cr);
  }
  // Cairo's fields run xx, yx, xy, yy, x0, y0, which is the order a, b, c, d, tx, ty.
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_transform(cr, &cm);
  cairo_set_source_surface(cr, source.surface_, 0, 0);
  // The filter belongs to the pattern that setting the source has just created, so it has to be
  // set after it.
  cairo_pattern_set_filter(cairo_get_source(cr),
                           smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Follows the transform, so this rectangle is in source pixels; together with the clip above,
  // only their overlap is painted.
  cairo_rectangle(cr, 0, 0, source.width_, source.height_);
  cairo_clip(cr);
  if (ct && !ct->isIdentity()) {
    // Only the alpha of a colour transform is honoured for buffer-to-buffer draws.
    cairo_paint_with_alpha(cr, ct->alphaMultiplier);
  } else {
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  changed();
}

void BitmapData::copyPixels(const BitmapData& src, const Rect& srcRect, Point dest) {
  // Copies pixels as they are, alpha included, without blending.
  Rect s = srcRect.intersect(src.rect());
  if (s.empty()) return;
  int sx = int(s.x), sy = int(s.y), w = int(s.w), h = int(s.h);
  // When the source rectangle starts outside the source, the target moves by the part cut off:
  // with srcRect.x = -3 the copy starts at source column 0 and lands at dest.x + 3.
  int dx = int(dest.x + (s.x - srcRect.x)), dy = int(dest.y + (s.y - srcRect.y));
  const uint8_t* sd = src.data();
  uint8_t* dd = data();
  for (int y = 0; y < h; ++y) {
    int ty = dy + y;
    // Rows and columns outside the target are passed over one by one, so the destination may hang
    // over any edge.
    if (ty < 0 || ty >= height_) continue;
    for (int x = 0; x < w; ++x) {
      int tx = dx + x;
      if (tx < 0 || tx >= width_) continue;
      uint32_t p = reinterpret_cast<const uint32_t*>(sd + (sy + y) * src.stride())[sx + x];
      if (!transparent_) p |= 0xFF000000u;
      reinterpret_cast<uint32_t*>(dd + ty * stride())[tx] = p;
    }
  }
  cairo_surface_mark_dirty(surface_);
  changed();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
  auto c = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
  if (width_ > 0) {
    // One block is enough because both surfaces have the same width and format and so the same
    // stride. The copy starts without viewers.
    std::memcpy(c->data(), data(), size_t(stride()) * size_t(height_));
    cairo_surface_mark_dirty(c->surface_);
  }
  return c;
}

bool BitmapData::equals(const BitmapData& o) const {
  // Compares sizes and stored premultiplied pixels, row by row so that padding does not count. The
  // transparent flag is not compared, and two empty buffers are equal.
  if (width_ != o.width_ || height_ != o.height_) return false;
  for (int y = 0; y < height_; ++y)
    if (std::memcmp(data() + y * stride(), o.data() + y * o.stride(), size_t(width_) * 4) != 0)
      return false;
  return true;
}

void BitmapData::changed(const Rect* area) {
  cairo_surface_mark_dirty(surface_);
  // The new version makes the halved copies stale; renderContent notices this by comparing and
  // rebuilds them when it next needs them.
  ++version_;
  // A change to part of the pixels repaints only that part wherever they are shown.
  for (Bitmap* b : viewers_) {
    if (area)
      b->markDirtyArea(b->smoothing() ? area->outset(8) : *area);  // the filter reaches out
    else
      b->markDirty();
  }
}

void BitmapData::attach(Bitmap* b) { viewers_.push_back(b); }
void BitmapData::detach(Bitmap* b) {
  // Takes out each entry of this bitmap; one that is not listed changes nothing.
  viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), b), viewers_.end());
}

// ---------------------------------------------------------------- Bitmap

Bitmap::Bitmap(BitmapDataPtr data, bool smoothing) : data_(std::move(data)), smoothing_(smoothing) {
  if (data_) data_->attach(this);
}
Bitmap::~Bitmap() {
  if (data_) data_->detach(this);
}
void Bitmap::setBitmapData(BitmapDataPtr d) {
  if (d == data_) return;
  // Detaching comes before the assignment, which may release the last reference to the old buffer.
  if (data_) data_->detach(this);
  data_ = std::move(d);
  if (data_) data_->attach(this);
  markDirty();
}
void Bitmap::setSmoothing(bool s) {
  if (smoothing_ == s) return;
  smoothing_ = s;
  markDirty();
}

Rect Bitmap::contentBounds() const {
  if (!data_ || data_->width() == 0) return {};
  return data_->rect();
}

bool Bitmap::hitContent(Point local, bool /*shapeFlag*/) const {
  // The whole rectangle takes hits, fully transparent pixels included, whether or not a test by
  // shape is asked for.
  return contentBounds().contains(local.x, local.y);
}

namespace {
cairo_surface_t* transformedSurface(const BitmapData& src, const ColorTransform& ct) {
  int w = src.width(), h = src.height();
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(out);
  uint8_t* dp = cairo_image_surface_get_data(out);
  int ds = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<uint32_t*>(dp + y * ds);
    for (int x = 0; x < w; ++x) {
      // The transform works on straight colour, so each pixel is unpremultiplied, changed, and
      // then multiplied by its new alpha for storage. Every pixel is visited, and renderContent
      // makes the copy anew at each repaint that needs it.
      Rgba c = ct.apply(Rgba::fromArgb(src.getPixel32(x, y)));
      double f = c.a / 255.0;
      d[x] = (uint32_t(std::lround(c.a)) << 24) | (uint32_t(std::lround(c.r * f)) << 16) |
             (uint32_t(std::lround(c.g * f)) << 8) | uint32_t(std::lround(c.b * f));
    }
  }
  cairo_surface_mark_dirty(out);
  return out;
}
}  // namespace

void Bitmap::renderContent(RenderContext& rc) const {
  if (!data_ || data_->width() == 0) return;
  cairo_t* cr = rc.cr;
  const ColorTransform& ct = rc.colorTransform;
  cairo_surface_t* src = data_->surface();
  cairo_surface_t* tmp = nullptr;
  double alpha = 1;
  // Cairo can apply a plain alpha while painting, which spares the recoloured copy.
  if (ct.isAlphaOnly()) {
    alpha = ct.alphaMultiplier;
  } else {
    tmp = transformedSurface(*data_, ct);
    src = tmp;
  }
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
  cairo_clip(cr);
  bool smooth = smoothing_ && rc.quality != Quality::Low;
  // Shown smoothed at less than half its size (the preview's snapshot in its bar), it is drawn
  // from its pixels halved as often as that stays at least as large as shown: the filter's
  // cost then follows the pixels shown, not the pixels held, at every repaint.
  const Matrix& d = rc.deviceMatrix;
  int halvings = 0;
  // Only for upright, smoothed drawing of the buffer's own pixels: a recoloured copy lasts for one
  // repaint, so halving it would not pay.
  if (smooth && !tmp && d.b == 0 && d.c == 0) {
    // At scale 0.2 the loop goes to 0.4 and 0.8 and stops, as 1.6 would exceed 1: two halvings. At
    // exactly 0.5 it makes one. The axis shrunk least decides, and six halvings, 1/64 of each
    // side, are the limit.
    double sx = std::abs(d.a), sy = std::abs(d.d);
    while (sx * 2 <= 1 && sy * 2 <= 1 && halvings < 6) sx *= 2, sy *= 2, ++halvings;
  }
  if (halvings > 0) {
    // One more than the version is stored, so the initial 0 means never made and cannot be taken
    // for version 0.
    if (data_->halvesVersion_ != data_->version() + 1) {
      for (auto* h : data_->halves_) cairo_surface_destroy(h);
      data_->halves_.clear();
      data_->halvesVersion_ = data_->version() + 1;
    }
    // Each level is made from the one before, so a chain built earlier is only extended. It ends
    // early when a side would fall below one pixel or cairo cannot make the surface.
    while (int(data_->halves_.size()) < halvings) {
      cairo_surface_t* from = data_->halves_.empty() ? src : data_->halves_.back();
      cairo_surface_t* half = halveSurface(from, true, true);
      if (!half) break;
      data_->halves_.push_back(half);
    }
    halvings = int(data_->halves_.size());
  }
  // Zero again if not even the first halving could be made; then the full pixels are drawn.
  if (halvings > 0) {
    cairo_surface_t* half = data_->halves_[size_t(halvings - 1)];
    // Taken from the real sizes rather than a power of two: a width of 5 halved to 2 is scaled by
    // 2.5 and still covers 5 units.
    double kx = double(data_->width()) / cairo_image_surface_get_width(half);
    double ky = double(data_->height()) / cairo_image_surface_get_height(half);
    cairo_scale(cr, kx, ky);
    cairo_set_source_surface(cr, half, 0, 0);
  } else {
    cairo_set_source_surface(cr, src, 0, 0);
  }
  cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Edge pixels extend to the clip: a smoothed, enlarged bitmap keeps crisp edges.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  if (alpha < 1) {
    cairo_paint_with_alpha(cr, alpha);
  } else {
    // An opaque buffer replaces what lies under it: copying is much cheaper than blending
    // (it is what a moving picture's stand-in image costs each frame).
    if (!data_->transparent()) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  // Released after the restore, when the context no longer uses it as its source.
  if (tmp) cairo_surface_destroy(tmp);
}

}  // namespace pf
