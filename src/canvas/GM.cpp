/*
 * Splits a 0xRRGGBB colour into channels and writes each, scaled to hundredths, into a display
 * object's colour-transform multipliers.
 */
#include "canvas/GM.h"

#include <cmath>

void GM::setColorHex(pf::DisplayObject& mc, uint32_t color) {
  auto rgb = HEXtoRGB(color);
  setColor(mc, rgb[0], rgb[1], rgb[2]);
}

std::array<int, 3> GM::HEXtoRGB(uint32_t color) {
  return {int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF)};
}

void GM::setColor(pf::DisplayObject& mc, int r, int g, int b) {
  pf::ColorTransform ct = mc.colorTransform();
  ct.redMultiplier = colorHex(r);
  ct.greenMultiplier = colorHex(g);
  ct.blueMultiplier = colorHex(b);
  mc.setColorTransform(ct);
}

// Channel 128 gives 50.196, which floors to 50 after the added half, so 0.5.
double GM::colorHex(int c) {
  // Halves round up, as the nearest-integer rounding of the original arithmetic does.
  return std::floor(c * 100.0 / 255.0 + 0.5) / 100.0;
}
