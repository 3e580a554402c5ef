// Encoders for pixel buffers: JPEG (for the picture saved as a file) and PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/bitmap.h"

namespace pf {

// A baseline JPEG of `bitmap`: standard quantisation tables scaled by `quality` (1 to 100, the
// usual IJG scaling), standard Huffman tables, 4:2:0 chroma. Transparent pixels are laid over
// white, since JPEG has no alpha. Empty on failure (logged).
std::vector<uint8_t> encodeJpeg(const BitmapData& bitmap, int quality = 85);

// A PNG of `bitmap` (with alpha when the buffer is transparent). Empty on failure (logged).
std::vector<uint8_t> encodePng(const BitmapData& bitmap);

}  // namespace pf
