// The palette. The current colour is class-wide: fills and pencil strokes use it, and it
// outlives the colouring screen.
#pragma once

#include <cstdint>

#include "platform/display/clip.h"

class ColorBar : public pf::MovieClip {
 public:
  static uint32_t currColor;  // 0xRRGGBB, yellow at launch
};
