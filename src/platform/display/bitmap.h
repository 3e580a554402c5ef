// Pixel buffers and the display object that shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/display_object.h"

struct _cairo_surface;

namespace pf {

class Bitmap;

// A 32-bit pixel buffer (premultiplied ARGB in memory). Opaque buffers always hold alpha 255.
// `src` halved along x (`hx`) and y (`hy`): each new pixel the average of the two or four it
// covers. Null on failure; the caller owns the result.
_cairo_surface* halveSurface(_cairo_surface* src, bool hx, bool hy);

class BitmapData : public std::enable_shared_from_this<BitmapData> {
 public:
  // Creates a width x height buffer filled with `fillArgb` (0xAARRGGBB; alpha ignored when
  // opaque). A size of zero or less gives an empty buffer of 0 x 0.
  BitmapData(int width, int height, bool transparent = true, uint32_t fillArgb = 0xFFFFFFFF);
  ~BitmapData();
  // A buffer holding a copy of premultiplied ARGB32 rows (`stride` bytes apart); an opaque
  // one takes the pixels as they are (their alpha must be 255).
  static std::shared_ptr<BitmapData> fromPixels(const uint8_t* argb, int stride, int width,
                                                int height, bool transparent);
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  Rect rect() const { return {0, 0, double(width_), double(height_)}; }

  // Straight colour of a pixel: 0xRRGGBB / 0xAARRGGBB. Outside the buffer: 0.
  uint32_t getPixel(int x, int y) const;
  uint32_t getPixel32(int x, int y) const;
  void setPixel32(int x, int y, uint32_t argb);
  void fillRect(const Rect& r, uint32_t argb);

  // Draws a display tree into the buffer: `source`'s own content and children at `m`
  // (source coordinates -> buffer pixels); the source's own position, visibility and colour
  // transform are not applied, those of its descendants are. Drawn over existing pixels.
  void draw(const DisplayObject& source, const Matrix& m = {}, const ColorTransform* ct = nullptr,
            const Rect* clip = nullptr, bool smoothing = false);
  // Draws another buffer at `m`.
  void draw(const BitmapData& source, const Matrix& m = {}, const ColorTransform* ct = nullptr,
            const Rect* clip = nullptr, bool smoothing = false);
  void copyPixels(const BitmapData& src, const Rect& srcRect, Point dest);
  std::shared_ptr<BitmapData> clone() const;
  bool equals(const BitmapData& o) const;

  // Raw access (premultiplied ARGB32 rows of stride() bytes).
  uint8_t* data();
  const uint8_t* data() const;
  int stride() const;
  _cairo_surface* surface() const { return surface_; }
  // Call after writing through data(): shows the change on screen.
  void changed(const Rect* area = nullptr);
  uint64_t version() const { return version_; }

 private:
  friend class Bitmap;
  void attach(Bitmap* b);
  void detach(Bitmap* b);
  int width_ = 0, height_ = 0;
  bool transparent_ = true;
  _cairo_surface* surface_ = nullptr;
  uint64_t version_ = 0;
  // The pixels halved once or more, for showing them much smaller with smoothing (made when
  // first wanted after a change).
  mutable std::vector<_cairo_surface*> halves_;
  mutable uint64_t halvesVersion_ = 0;
  friend class Bitmap;
  std::vector<Bitmap*> viewers_;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(BitmapDataPtr data = nullptr, bool smoothing = false);
  ~Bitmap() override;
  const BitmapDataPtr& bitmapData() const { return data_; }
  void setBitmapData(BitmapDataPtr d);
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s);
  bool pixelSnapping() const { return pixelSnapping_; }
  void setPixelSnapping(bool s) { pixelSnapping_ = s; }

  Rect contentBounds() const override;
  void renderContent(RenderContext& rc) const override;
  bool hitContent(Point local, bool shapeFlag) const override;

 private:
  friend class BitmapData;
  BitmapDataPtr data_;
  bool smoothing_;
  bool pixelSnapping_ = true;
};

}  // namespace pf
