// The line-art analysis on small pages drawn here: gaps that must not leak, the outside as a
// region, specks, uneven scans, outlines that cover their regions, budgets.
#include "platform/image/line_art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace pf::image;

struct Page {
  GrayImage img;
  Page(int w, int h, uint8_t paper = 255) {
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * size_t(h), paper);
  }
  void set(int x, int y, uint8_t v) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = v;
  }
  void fill(int x0, int y0, int x1, int y1, uint8_t v = 0) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, v);
  }
  // A box outline `t` pixels thick, with a gap of `gap` pixels in the middle of its top side.
  void box(int x0, int y0, int x1, int y1, int t, int gap = 0, uint8_t v = 0) {
    int mid = (x0 + x1) / 2;
    fill(x0, y0, mid - gap / 2, y0 + t, v);
    fill(mid - gap / 2 + gap, y0, x1, y0 + t, v);
    fill(x0, y1 - t, x1, y1, v);
    fill(x0, y0, x0 + t, y1, v);
    fill(x1 - t, y0, x1, y1, v);
  }
  void ring(double cx, double cy, double r, double t, uint8_t v = 0) {
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (std::abs(d - r) <= t / 2) set(x, y, v);
      }
  }
};

RegionResult regionsOf(const GrayImage& img) { return findRegions(findInk(img)); }

// The area a closed outline encloses (cubics flattened), signs of holes subtracted.
double outlineArea(const Outline& o) {
  double area = 0, sx = 0, sy = 0, px = 0, py = 0;
  auto edge = [&](double x, double y) {
    area += px * y - x * py;
    px = x;
    py = y;
  };
  for (const auto& op : o) {
    switch (op.kind) {
      case PathOp::Kind::Move:
        sx = px = op.x1;
        sy = py = op.y1;
        break;
      case PathOp::Kind::Line:
        edge(op.x1, op.y1);
        break;
      case PathOp::Kind::Cubic: {
        double x0 = px, y0 = py;
        for (int i = 1; i <= 16; ++i) {
          double t = i / 16.0, u = 1 - t;
          edge(u * u * u * x0 + 3 * u * u * t * op.x1 + 3 * u * t * t * op.x2 + t * t * t * op.x3,
               u * u * u * y0 + 3 * u * u * t * op.y1 + 3 * u * t * t * op.y2 + t * t * t * op.y3);
        }
        break;
      }
      case PathOp::Kind::Close:
        edge(sx, sy);
        break;
    }
  }
  return std::abs(area / 2);
}

// An A4 page at 150 dpi, a box drawn with 2-px lines and a break in its top side: breaks of
// 1 to 3 px keep the inside apart from the outside; a wide opening joins them.
TEST(LineArt, BreaksInTheLinesAtA4150DpiDoNotLeak) {
  struct Case {
    int gap;
    bool apart;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {40, false}};
  for (const auto& c : cases) {
    Page p(1240, 1754);
    p.box(300, 400, 900, 1000, 2, c.gap);
    RegionResult r = regionsOf(p.img);
    ASSERT_TRUE(r.error.empty());
    int32_t inside = r.labels.at(600, 700), outside = r.labels.at(50, 50);
    EXPECT_NE(inside, 0) << "gap " << c.gap;
    EXPECT_EQ(outside, r.outside) << "gap " << c.gap;
    EXPECT_EQ(inside != outside, c.apart) << "gap " << c.gap;
    EXPECT_EQ(r.labels.count, c.apart ? 2 : 1) << "gap " << c.gap;
    // Right next to the break, on either side, the areas stay their own.
    if (c.apart) {
      EXPECT_EQ(r.labels.at(600, 410), inside) << "gap " << c.gap;
      EXPECT_EQ(r.labels.at(600, 390), outside) << "gap " << c.gap;
    }
  }
}

// A line across the page that stops short of the page's edge (a drawing cut by the page, a
// scan a little askew): up to a break's width off it closes like a break, further it does not.
TEST(LineArt, ALineThatStopsShortOfThePageEdgeClosesLikeABreak) {
  struct Case {
    int shortBy;
    bool apart;
  } cases[] = {{0, true}, {3, true}, {5, true}, {30, false}};
  for (const auto& c : cases) {
    Page p(1240, 1754);
    p.fill(c.shortBy, 900, 1240, 902);
    RegionResult r = regionsOf(p.img);
    EXPECT_EQ(r.labels.at(600, 400) != r.labels.at(600, 1400), c.apart) << "short by " << c.shortBy;
  }
}

TEST(LineArt, TheOutsideIsARegionAndTheInkIsShared) {
  Page p(400, 300);
  p.ring(200, 150, 100, 4);
  RegionResult r = regionsOf(p.img);
  ASSERT_EQ(r.labels.count, 2);
  EXPECT_EQ(r.labels.at(0, 0), r.outside);
  EXPECT_NE(r.labels.at(200, 150), r.outside);
  // Every pixel, the lines included, belongs to one of the two.
  for (int32_t id : r.labels.ids) EXPECT_NE(id, 0);
  // The hit point of each region is inside it.
  for (size_t i = 0; i < r.stats.size(); ++i)
    EXPECT_EQ(r.labels.at(r.stats[i].hitX, r.stats[i].hitY), int32_t(i + 1));
}

TEST(LineArt, SpecksFoldIntoTheInk) {
  Page p(600, 600);
  p.box(100, 100, 500, 500, 3);
  // A tiny enclosed hole (2 x 2 px of paper inside a blob) is no region.
  p.fill(200, 200, 210, 210);
  p.fill(204, 204, 206, 206, 255);
  // Single-pixel noise in the paper makes no hole in a region.
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) p.set(120 + int(rng() % 360), 250 + int(rng() % 230), 0);
  RegionResult r = regionsOf(p.img);
  EXPECT_EQ(r.labels.count, 2);
  Mask ink = findInk(p.img);
  int noisy = 0;
  for (int y = 250; y < 480; ++y)
    for (int x = 120; x < 480; ++x) noisy += ink.at(x, y);
  EXPECT_EQ(noisy, 0);
}

// A scanned look: paper from white to grey across the page, grey lines, noise and JPEG-like
// ringing. It has the same regions as the clean drawing.
TEST(LineArt, AnUnevenScanHasTheRegionsOfTheCleanPage) {
  auto draw = [](Page& p, uint8_t line) {
    p.box(40, 40, 560, 420, 3, 0, line);
    p.box(80, 80, 280, 380, 3, 2, line);
    p.ring(420, 230, 90, 3, line);
    p.fill(300, 60, 303, 400, line);
  };
  Page clean(600, 460);
  draw(clean, 0);
  Page scan(600, 460);
  std::mt19937 rng(3);
  for (int y = 0; y < 460; ++y)
    for (int x = 0; x < 600; ++x) scan.set(x, y, uint8_t(250 - x * 70 / 600 - y * 20 / 460));
  draw(scan, 120);
  for (auto& v : scan.img.pixels) v = uint8_t(std::clamp(int(v) + int(rng() % 17) - 8, 0, 255));
  int clean_count = regionsOf(clean.img).labels.count;
  EXPECT_EQ(clean_count, 4);  // outside, the big box, the small box, the ring
  EXPECT_EQ(regionsOf(scan.img).labels.count, clean_count);
}

TEST(LineArt, OutlinesCoverTheirRegions) {
  Page p(300, 300);
  p.box(50, 50, 250, 250, 4);
  RegionResult r = regionsOf(p.img);
  ASSERT_EQ(r.labels.count, 2);
  int32_t inside = r.labels.at(150, 150);
  int64_t pixels = 0;
  for (int32_t id : r.labels.ids) pixels += id == inside;
  Outline o = traceRegion(r.labels, inside, r.stats[size_t(inside - 1)]);
  ASSERT_FALSE(o.empty());
  EXPECT_NEAR(outlineArea(o), double(pixels), pixels * 0.02);
  // The outside goes round the inside: its outline has a hole.
  int32_t out = r.outside;
  Outline ring = traceRegion(r.labels, out, r.stats[size_t(out - 1)]);
  int moves = 0;
  for (const auto& op : ring) moves += op.kind == PathOp::Kind::Move;
  EXPECT_EQ(moves, 2);
}

TEST(LineArt, BudgetsStopTheAnalysisWithAReason) {
  Page p(200, 200);
  p.ring(100, 100, 60, 3);
  Budget late;
  late.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_FALSE(analyse(p.img, {}, late).error.empty());
  Budget small;
  small.maxPixels = 100 * 100;
  EXPECT_FALSE(analyse(p.img, {}, small).error.empty());
  Analysis ok = analyse(p.img);
  EXPECT_TRUE(ok.error.empty());
  EXPECT_EQ(ok.regions.size(), 2u);
  EXPECT_FALSE(ok.ink.empty());
}

TEST(LineArt, AnEmptyOrBlankPicture) {
  GrayImage none;
  EXPECT_EQ(analyse(none).regions.size(), 0u);
  Page blank(100, 80);
  Analysis a = analyse(blank.img);
  ASSERT_EQ(a.regions.size(), 1u);
  EXPECT_EQ(a.outside, 1);
}

}  // namespace
