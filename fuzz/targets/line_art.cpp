// The line-art analysis on any small grey picture: two bytes give its size (at most 64 x 64),
// the rest its pixels. Every region it reports lies inside the picture and holds its hit point.
#include <cstdlib>

#include "fuzz_util.h"
#include "platform/image/line_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Input in(data, size);
  pf::image::GrayImage g;
  g.width = in.byte() % 65;
  g.height = in.byte() % 65;
  g.pixels.resize(size_t(g.width) * size_t(g.height));
  for (auto& p : g.pixels) p = in.byte();
  pf::image::Mask ink = pf::image::findInk(g);
  pf::image::RegionResult r = pf::image::findRegions(ink);
  if (!r.error.empty()) abort();
  if (int(r.stats.size()) != r.labels.count || r.outside > r.labels.count) abort();
  for (size_t i = 0; i < r.stats.size(); ++i) {
    const auto& s = r.stats[i];
    if (s.area <= 0 || s.minX < 0 || s.maxX >= g.width || s.minY < 0 || s.maxY >= g.height) abort();
    if (r.labels.at(s.hitX, s.hitY) != int32_t(i + 1)) abort();
    pf::image::traceRegion(r.labels, int32_t(i + 1), s);
  }
  pf::image::traceMask(ink, 0, 0, g.width - 1, g.height - 1);
  return 0;
}
