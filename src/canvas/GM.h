// Colour helpers of the fills: a region shows its colour through its colour-transform
// multipliers, so white artwork takes the colour and black line work stays black.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display/display_object.h"

struct GM {
  // Sets the red, green and blue multipliers of `mc` from `color` (0xRRGGBB); offsets and
  // alpha stay as they are.
  static void setColorHex(pf::DisplayObject& mc, uint32_t color);
  static std::array<int, 3> HEXtoRGB(uint32_t color);
  static void setColor(pf::DisplayObject& mc, int r, int g, int b);
  // A channel 0..255 as a multiplier to two decimal places: round(c * 100 / 255) / 100.
  static double colorHex(int c);
};
