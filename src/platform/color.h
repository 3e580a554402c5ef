// Colour arithmetic: per-object colour transforms and colour-matrix filters.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pf {

// Straight (not premultiplied) RGBA with channels 0..255.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 255;
  static Rgba fromRgb(uint32_t rgb, double alpha = 1.0) {
    return {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF),
            alpha * 255.0};
  }
  static Rgba fromArgb(uint32_t argb) {
    return {double((argb >> 16) & 0xFF), double((argb >> 8) & 0xFF), double(argb & 0xFF),
            double((argb >> 24) & 0xFF)};
  }
};

// Multipliers and offsets per channel: c' = c * mult + offset (offsets in 0..255 units).
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 &&
           alphaMultiplier == 1 && redOffset == 0 && greenOffset == 0 && blueOffset == 0 &&
           alphaOffset == 0;
  }
  // Only alpha differs from identity: content can be drawn with a plain paint alpha.
  bool isAlphaOnly() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && redOffset == 0 &&
           greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
  }

  // The transform that applies `inner` first and then `outer` (a child's transform inside its
  // parent's): concat(child, parent).
  static ColorTransform concat(const ColorTransform& inner, const ColorTransform& outer) {
    ColorTransform t;
    t.redMultiplier = inner.redMultiplier * outer.redMultiplier;
    t.greenMultiplier = inner.greenMultiplier * outer.greenMultiplier;
    t.blueMultiplier = inner.blueMultiplier * outer.blueMultiplier;
    t.alphaMultiplier = inner.alphaMultiplier * outer.alphaMultiplier;
    t.redOffset = inner.redOffset * outer.redMultiplier + outer.redOffset;
    t.greenOffset = inner.greenOffset * outer.greenMultiplier + outer.greenOffset;
    t.blueOffset = inner.blueOffset * outer.blueMultiplier + outer.blueOffset;
    t.alphaOffset = inner.alphaOffset * outer.alphaMultiplier + outer.alphaOffset;
    return t;
  }

  Rgba apply(Rgba c) const {
    auto cl = [](double v) { return std::clamp(v, 0.0, 255.0); };
    return {cl(c.r * redMultiplier + redOffset), cl(c.g * greenMultiplier + greenOffset),
            cl(c.b * blueMultiplier + blueOffset), cl(c.a * alphaMultiplier + alphaOffset)};
  }
  bool operator==(const ColorTransform&) const = default;
};

// A 4 x 5 colour matrix over straight RGBA in 0..255 (the fifth column is an offset):
// R' = m[0]R + m[1]G + m[2]B + m[3]A + m[4], and so on for G', B', A'.
struct ColorMatrixFilter {
  std::array<double, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

  static ColorMatrixFilter identity() { return {}; }

  // Colourise toward `rgb` at `strength` (1 full, 2 doubled, 0 none): each channel keeps
  // (1 - strength) of itself and takes strength x the target channel x the pixel's luminance.
  static ColorMatrixFilter colorize(uint32_t rgb, double strength) {
    constexpr double LR = 0.212671, LG = 0.715160, LB = 0.072169;
    double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0,
           b = (rgb & 0xFF) / 255.0;
    double inv = 1 - strength;
    ColorMatrixFilter f;
    f.matrix = {inv + strength * r * LR,
                strength * r * LG,
                strength * r * LB,
                0,
                0,
                strength * g * LR,
                inv + strength * g * LG,
                strength * g * LB,
                0,
                0,
                strength * b * LR,
                strength * b * LG,
                inv + strength * b * LB,
                0,
                0,
                0,
                0,
                0,
                1,
                0};
    return f;
  }

  static ColorMatrixFilter lerp(const ColorMatrixFilter& a, const ColorMatrixFilter& b, double t) {
    ColorMatrixFilter f;
    for (size_t i = 0; i < 20; ++i) f.matrix[i] = a.matrix[i] + (b.matrix[i] - a.matrix[i]) * t;
    return f;
  }

  bool isIdentity() const { return *this == ColorMatrixFilter{}; }

  Rgba apply(Rgba c) const {
    const auto& m = matrix;
    auto cl = [](double v) { return std::clamp(v, 0.0, 255.0); };
    return {cl(m[0] * c.r + m[1] * c.g + m[2] * c.b + m[3] * c.a + m[4]),
            cl(m[5] * c.r + m[6] * c.g + m[7] * c.b + m[8] * c.a + m[9]),
            cl(m[10] * c.r + m[11] * c.g + m[12] * c.b + m[13] * c.a + m[14]),
            cl(m[15] * c.r + m[16] * c.g + m[17] * c.b + m[18] * c.a + m[19])};
  }
  bool operator==(const ColorMatrixFilter&) const = default;
};

}  // namespace pf
