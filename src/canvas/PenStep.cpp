/*
 * Holds pixels of the pencil layer so that they can be put back later, either as a full bitmap
 * copy or as one zlib-packed rectangle. A step can start as a full copy taken before a change;
 * comparing it with the changed layer then shrinks it to the old pixels of the box that differs.
 * Applying a step overwrites the layer, so its opposite has to be taken first, while the pixels
 * about to be replaced are still there.
 */
#include "canvas/PenStep.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/log.h"

std::shared_ptr<PenStep> PenStep::copyOf(const pf::BitmapData& layer) {
  auto s = std::make_shared<PenStep>();
  s->full = layer.clone();
  return s;
}

// The rectangle must lie inside the layer, as the row copies do not check it. An empty one gives a
// step that applies as nothing.
std::shared_ptr<PenStep> PenStep::capture(const pf::BitmapData& layer, int x, int y, int w, int h) {
  auto s = std::make_shared<PenStep>();
  s->x = x, s->y = y, s->w = w, s->h = h;
  if (w <= 0 || h <= 0) return s;
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
  const uint8_t* src = layer.data();
  for (int row = 0; row < h; ++row)
    std::memcpy(raw.data() + size_t(row) * size_t(w) * 4,
                src + size_t(y + row) * size_t(layer.stride()) + size_t(x) * 4, size_t(w) * 4);
  // Compressed into a scratch buffer of the worst-case size, then kept at its real size: the
  // step must not hold the worst case.
  uLongf len = compressBound(uLong(raw.size()));
  std::vector<uint8_t> scratch(len);
  if (compress2(scratch.data(), &len, raw.data(), uLong(raw.size()), 1) != Z_OK) {
    pf::devLog("[Pencil] could not compress a history step; keeping it uncompressed");
    // With `full` set, applyTo ignores the rectangle and restores the whole layer.
    s->full = layer.clone();
    return s;
  }
  s->packed.assign(scratch.begin(), scratch.begin() + long(len));
  s->packed.shrink_to_fit();
  return s;
}

// The layer must have the size of `full`, since its width and height bound the reads of both.
void PenStep::compactAgainst(const pf::BitmapData& layer) {
  if (!full) return;
  const int lw = layer.width(), lh = layer.height();
  // Starting inside out, the box stays at y1 = -1 if no row differs.
  int x0 = lw, y0 = lh, x1 = -1, y1 = -1;
  const uint8_t* a = full->data();
  const uint8_t* b = layer.data();
  for (int row = 0; row < lh; ++row) {
    auto* ra = reinterpret_cast<const uint32_t*>(a + size_t(row) * size_t(full->stride()));
    auto* rb = reinterpret_cast<const uint32_t*>(b + size_t(row) * size_t(layer.stride()));
    if (std::memcmp(ra, rb, size_t(lw) * 4) == 0) continue;
    y0 = std::min(y0, row);
    y1 = row;
    for (int col = 0; col < lw; ++col)
      if (ra[col] != rb[col]) {
        x0 = std::min(x0, col);
        break;
      }
    for (int col = lw - 1; col >= 0; --col)
      if (ra[col] != rb[col]) {
        x1 = std::max(x1, col);
        break;
      }
  }
  auto keep = full;
  if (y1 < 0) {
    *this = PenStep{};  // the step changed nothing (a cancelled stroke)
    return;
  }
  // Both edges are inclusive, hence the + 1: changed columns 10 to 14 give a width of 5.
  auto c = capture(*keep, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  *this = *c;
}

void PenStep::applyTo(pf::BitmapData& layer) const {
  if (full) {
    layer.copyPixels(*full, full->rect(), {0, 0});
    return;
  }
  if (w <= 0 || h <= 0) return;
  if (x < 0 || y < 0 || x + w > layer.width() || y + h > layer.height()) {
    pf::devLog("[Pencil] a history step does not fit the layer; the layer is left as it is");
    return;
  }
  // Unpacking into a separate buffer keeps the layer untouched if the data proves bad or short.
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
  uLongf len = uLongf(raw.size());
  if (uncompress(raw.data(), &len, packed.data(), uLong(packed.size())) != Z_OK ||
      len != raw.size()) {
    pf::devLog("[Pencil] a history step could not be unpacked; the layer is left as it is");
    return;
  }
  uint8_t* dst = layer.data();
  for (int row = 0; row < h; ++row)
    std::memcpy(dst + size_t(y + row) * size_t(layer.stride()) + size_t(x) * 4,
                raw.data() + size_t(row) * size_t(w) * 4, size_t(w) * 4);
  pf::Rect r{double(x), double(y), double(w), double(h)};
  layer.changed(&r);
}

std::shared_ptr<PenStep> PenStep::opposite(const pf::BitmapData& layer) const {
  if (full) return copyOf(layer);
  return capture(layer, x, y, w, h);
}

size_t PenStep::bytes() const {
  return sizeof(PenStep) + packed.capacity() +
         (full ? size_t(full->stride()) * size_t(full->height()) : 0);
}
