// Helpers for moving a focus without a pointer: where a press would really reach an object,
// which objects on the stage are buttons one can reach now, their reading order, and the
// nearest box in a direction. The game decides what to do with them (app/KeyFocus).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/geom.h"
#include "platform/stage/stage.h"

namespace pf {

enum class Direction { Left, Right, Up, Down };

// A stage point where a press reaches `o` (the hit target is `o` or inside it, or `o` is drawn
// there and the hit goes to the object that takes its input): searched on ever finer grids over
// its bounds (1, 2 x 2, ... up to 2^maxLevel squared), each from the centre outwards. None
// when hidden, covered, not interactive or off the stage.
std::optional<Point> reachablePoint(Stage& stage, DisplayObject& o, int maxLevel = 6);

struct FocusTarget {
  DisplayObject* object;
  Rect bounds;  // stage units, cut to the stage
  Point press;  // where a press reaches it
};

// Every button on the stage a press can reach now, in tree order: objects in button mode
// with a tap listener ("click", "mouseDown" or "mouseUp"), shown, and not covered. What is on
// screen decides, so tiles added to a strip or a dialog put on top count at once.
std::vector<FocusTarget> reachableButtons(Stage& stage);

// Indices of `boxes` in reading order: rows from top to bottom (a box belongs to the row whose
// first box lies beside it: each one's middle within the other's height, neither more than
// three times as tall), left to right within
// a row, right to left for right-to-left languages.
std::vector<size_t> readingOrder(const std::vector<Rect>& boxes, bool rightToLeft);

// The box nearest to boxes[from] in direction `d`: its middle must lie beyond the box it
// leaves (or beyond its middle, for a box in the same row or column: one that shares half its
// extent across the direction). The gap along the direction counts most, the distance across
// it twice (a tenth within the same row or column), so the row or column ahead wins.
std::optional<size_t> nearestInDirection(const std::vector<Rect>& boxes, size_t from, Direction d);
// The same from any box (which need not be one of `boxes`).
std::optional<size_t> nearestInDirection(const std::vector<Rect>& boxes, const Rect& from,
                                         Direction d);

}  // namespace pf
