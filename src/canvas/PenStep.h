// One step of the pencil's undo or redo history, kept small: only the rectangle of the layer
// that the step changes, with the pixels to put back there, compressed. A stroke records an
// empty step at its press and fills it at the release with the pixels under the stroke's box,
// just before the stroke is burnt in. A whole copy of the layer (copyOf) stays possible for
// callers that want one; it is compacted to the changed rectangle when next used.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/bitmap.h"

struct PenStep {
  // A whole copy of `layer`, as the step is recorded.
  static std::shared_ptr<PenStep> copyOf(const pf::BitmapData& layer);
  // The pixels of `layer` inside `area` (layer pixels, whole numbers), compressed.
  static std::shared_ptr<PenStep> capture(const pf::BitmapData& layer, int x, int y, int w, int h);

  // Turns a whole copy into the rectangle where it differs from `layer` now.
  void compactAgainst(const pf::BitmapData& layer);
  bool compact() const { return !full; }
  // Writes the step's pixels into `layer` (which must be in the state the step was made for).
  void applyTo(pf::BitmapData& layer) const;
  // The same rectangle of `layer` as it is now: the step that undoes applyTo.
  std::shared_ptr<PenStep> opposite(const pf::BitmapData& layer) const;
  // Memory the step holds: the step itself and its pixel buffers, as allocated.
  size_t bytes() const;

  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> packed;  // zlib-compressed premultiplied ARGB rows of the rectangle
  pf::BitmapDataPtr full;       // set until compacted
};

using PenStepPtr = std::shared_ptr<PenStep>;
