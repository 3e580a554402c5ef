// Paths far larger than the screen. The graphics library keeps device coordinates in fixed
// point (24.8 bits): beyond about eight million pixels they wrap around, so a huge shape gives
// wrong bounds, wrong hits and wrong pixels, and its work grows with its size. Such a path is
// flattened and clipped here, in double precision, to the part that can show, so that what is
// drawn costs what is visible, whatever the shape's size.
#pragma once

#include <vector>

#include "platform/display/graphics.h"
#include "platform/geom.h"

namespace pf {

// Device coordinates up to this are handed to the graphics library as they are.
constexpr double kSafeDeviceCoordinate = 1 << 21;

// Whether any point of `cmds` drawn through `toDevice` lies beyond kSafeDeviceCoordinate.
bool reachesBeyondSafeRange(const std::vector<PathCommand>& cmds, const Matrix& toDevice);

// When `cmds` drawn through `toDevice` reaches beyond kSafeDeviceCoordinate, fills `out` with
// the same path (in the same coordinates as `cmds`, lines only) clipped to `visibleDevice`
// grown by `margin` device pixels, and returns true; `out` draws the same fill (either rule)
// and, with `forStroke`, the same stroke inside `visibleDevice`. False when the path can be
// drawn as it is.
bool clipHugePath(const std::vector<PathCommand>& cmds, const Matrix& toDevice,
                  const Rect& visibleDevice, double margin, bool forStroke,
                  std::vector<PathCommand>& out);

// The bounds of every point of `cmds` (control points included) when any coordinate is beyond
// kSafeDeviceCoordinate; false otherwise (the graphics library measures those exactly).
bool hugePathBounds(const std::vector<PathCommand>& cmds, Rect& out);

}  // namespace pf
