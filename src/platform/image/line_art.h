// Line-art analysis: from a grey picture of a colouring page to the areas a child can fill.
//
// The steps, each usable on its own (tests and benchmarks call them one by one):
//   [SECTION] Ink      - which pixels are lines, with a threshold against the local paper level
//                        (uneven scans, grey lines, JPEG ringing), minus specks of noise
//   [SECTION] Regions  - the enclosed areas, with gaps in the lines up to a given width closed
//                        (the areas are grown back through the gaps, never across them), tiny
//                        areas folded into the ink, every ink pixel given to its nearest area
//   [SECTION] Tracing  - every area's outline and the ink as smooth closed paths (potrace)
//
// Nothing here knows the game: the input is a grey raster, the output pixel-space paths.
// Work stops with a reason once its time or memory budget is spent.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf::image {

// 8-bit grey, 0 black to 255 white, rows without padding.
struct GrayImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// One byte a pixel: 1 ink, 0 paper.
struct Mask {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  bool at(int x, int y) const { return bits[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

// A region label a pixel: 0 for ink, 1..count for the regions.
struct Labels {
  int width = 0, height = 0;
  std::vector<int32_t> ids;
  int count = 0;
  int32_t at(int x, int y) const { return ids[size_t(y) * size_t(width) + size_t(x)]; }
};

// Limits of one analysis. A step that finds the budget spent stops and the analysis fails
// with a reason.
struct Budget {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  size_t maxPixels = size_t(16000) * 16000;
  size_t maxBytes = size_t(1536) << 20;  // working memory of the steps
  // Set by another thread to stop the work early (the program is ending).
  const std::atomic<bool>* stop = nullptr;
  bool spent() const {
    return (stop && stop->load(std::memory_order_relaxed)) ||
           std::chrono::steady_clock::now() > deadline;
  }
};

struct InkOptions {
  // Side of the blocks over which the paper level is estimated, in pixels (0: from the size).
  int block = 0;
  // Ink components of at most this many pixels are noise and become paper (0: from the size).
  int speckArea = -1;
};

// Ink where a pixel is darker than the paper around it by more than the threshold, which is
// chosen from the picture (between clearly dark lines and the paper's own unevenness).
Mask findInk(const GrayImage& img, const InkOptions& opt = {});

struct RegionOptions {
  // Gaps in the lines up to about 2 × gapRadius pixels wide are closed (0: from the size).
  double gapRadius = 0;
  // Regions below this many pixels fold into the ink (0: from the size).
  int minArea = 0;
  // Give every ink pixel to its nearest region, so the regions tile the picture and their
  // outlines meet under the lines.
  bool assignInk = true;
};

struct RegionStats {
  int64_t area = 0;  // pixels of paper (before the ink was shared out)
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  // A point well inside the region (the paper pixel furthest from the ink and from its edge).
  int hitX = 0, hitY = 0;
};

struct RegionResult {
  Labels labels;                   // after the ink was shared out when assignInk
  std::vector<RegionStats> stats;  // index id - 1
  int outside = 0;                 // the region around the drawing (touches the border), 0 if none
  std::string error;               // set when the budget ran out
};

// Default gap radius and minimum area for a picture of this size.
double defaultGapRadius(int width, int height);
int defaultMinArea(int width, int height);

RegionResult findRegions(const Mask& ink, const RegionOptions& opt = {}, const Budget& budget = {});

// The plain peer of the labelling: 4-connected components of paper, no gap closing, no
// folding. Benchmarks and quality figures compare against it.
Labels floodFillLabels(const Mask& ink);

// A closed outline in pixel coordinates (x right, y down). Curves are cubic. A Move with
// `group` set starts a shape of its own; the contours up to the next such Move are its holes
// (fill with the even-odd rule), so a drawer may keep each group a path of its own.
struct PathOp {
  enum class Kind : uint8_t { Move, Line, Cubic, Close } kind;
  uint8_t group = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // the end point is the last pair used
};
using Outline = std::vector<PathOp>;

// The outline of every pixel where `inside(x, y)` holds, within the box, smoothed. Holes are
// contours of the opposite direction (fill with the non-zero rule).
Outline traceMask(const Mask& mask, int minX, int minY, int maxX, int maxY);
// The outline of one region of `labels`.
Outline traceRegion(const Labels& labels, int32_t id, const RegionStats& box);

// Everything a page needs: regions, their outlines and the ink's.
struct Analysis {
  int width = 0, height = 0;
  std::vector<Outline> regions;  // index id - 1
  std::vector<RegionStats> stats;
  int outside = 0;
  Outline ink;
  std::string error;  // set when the analysis failed (budget)
};

struct AnalysisOptions {
  InkOptions ink;
  RegionOptions regions;
  bool traceInk = true;
};
Analysis analyse(const GrayImage& img, const AnalysisOptions& opt = {}, const Budget& budget = {});

// Grey from premultiplied ARGB32 rows, over white.
GrayImage grayFromArgb(const uint8_t* argb, int stride, int width, int height);
// Box-filtered to at most `maxSide` on the longer side (the image itself when it fits).
GrayImage downscale(const GrayImage& img, int maxSide);

}  // namespace pf::image
