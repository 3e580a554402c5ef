/*
 * Picks the desktop's scale, then sizes the first window by it within the usable screen.
 */
#include "platform/backend/window_size.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pf {
namespace {
constexpr int kFirstWidth = 1024;                           // at scale 1 (4:3)
constexpr int kFrameAllowanceW = 8, kFrameAllowanceH = 48;  // a typical frame, at scale 1
constexpr int kMinWidth = 480;                              // the smallest window (4:3)
}  // namespace

double desktopScale(const std::string& gdkScale, double dotsPerInch, bool compositorScales) {
  if (compositorScales) return 1;
  double s = 1;
  char* end = nullptr;
  long given = gdkScale.empty() ? 0 : std::strtol(gdkScale.c_str(), &end, 10);
  // The whole string must be a number: "2" gives 2, but "1.5" stops at the point and falls to the
  // dots per inch.
  if (given >= 1 && end && *end == '\0')
    s = double(given);
  else if (std::isfinite(dotsPerInch) && dotsPerInch > 0)
    s = dotsPerInch / 96.0;
  s = std::round(s * 4) / 4;
  return std::clamp(s, 1.0, 4.0);
}

std::pair<int, int> firstWindowSize(int usableW, int usableH, double scale) {
  const int w = usableW - int(std::lround(kFrameAllowanceW * scale));
  const int h = usableH - int(std::lround(kFrameAllowanceH * scale));
  // Height limits width too: 1366 x 700 at scale 1 leaves h = 652, so 869 x 651.
  int width = std::min({int(std::lround(kFirstWidth * scale)), w, h * 4 / 3});
  // The minimum wins over the fit, so on a tiny screen the window can exceed the usable area.
  width = std::max(width, kMinWidth);
  return {width, width * 3 / 4};
}

}  // namespace pf
