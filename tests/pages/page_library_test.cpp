// The parts of the family's pages that need no game: the cache file, compressed SVG, and
// how a page of any shape is fitted into the picture square.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "pages/PageLibrary.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/temp_dir.h"
#include "platform/display/bitmap.h"
#include "platform/storage/files.h"

namespace {

using pf::image::Analysis;

// A page of `w` x `h` pixels with a frame and one box inside.
Analysis framedPage(int w, int h) {
  pf::image::GrayImage g;
  g.width = w;
  g.height = h;
  g.pixels.assign(size_t(w) * size_t(h), 255);
  auto ink = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) g.pixels[size_t(y) * size_t(w) + size_t(x)] = 0;
  };
  int t = 4;
  ink(w / 4, h / 4, w * 3 / 4, h / 4 + t);
  ink(w / 4, h * 3 / 4 - t, w * 3 / 4, h * 3 / 4);
  ink(w / 4, h / 4, w / 4 + t, h * 3 / 4);
  ink(w * 3 / 4 - t, h / 4, w * 3 / 4, h * 3 / 4);
  return pf::image::analyse(g);
}

std::string gzip(const std::string& bytes) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(PageCache, AnAnalysisComesBackWholeAndADamagedFileIsNoAnalysis) {
  Analysis a = framedPage(300, 200);
  ASSERT_EQ(a.regions.size(), 2u);
  std::string bytes = pages::serialise(a);
  auto back = pages::deserialise(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 300);
  EXPECT_EQ(back->outside, a.outside);
  ASSERT_EQ(back->regions.size(), a.regions.size());
  EXPECT_EQ(back->regions[1].size(), a.regions[1].size());
  EXPECT_EQ(back->stats[1].hitX, a.stats[1].hitX);
  EXPECT_EQ(back->ink.size(), a.ink.size());
  EXPECT_EQ(pages::serialise(*back), bytes);
  // Cut short, grown, or of another analysis version: read again from the page.
  EXPECT_FALSE(pages::deserialise(bytes.substr(0, bytes.size() - 3)));
  EXPECT_FALSE(pages::deserialise(bytes + "x"));
  std::string other = bytes;
  other[4] = char(other[4] + 1);
  EXPECT_FALSE(pages::deserialise(other));
  std::string huge = bytes;
  huge[20] = '\xff';  // the region count
  huge[21] = '\xff';
  EXPECT_FALSE(pages::deserialise(huge));
  EXPECT_FALSE(pages::deserialise(""));
}

TEST(PagePicture, AnyPageIsFittedIntoTheSquareCentredWithItsAspect) {
  struct Case {
    int w, h;
  } cases[] = {{600, 300}, {300, 600}, {400, 400}, {1240, 1754}};
  for (const auto& c : cases) {
    Analysis a = framedPage(c.w, c.h);
    auto mc = pages::PageLibrary::buildPicture(a);
    // The outside (r1) is the whole page, centred in the square, aspect kept; the box inside
    // keeps its place on the page.
    auto* outside = mc->getChildByName("r1");
    auto* box = mc->getChildByName("r2");
    ASSERT_TRUE(outside && box) << c.w << "x" << c.h;
    double s = std::min(655.0 / c.w, 655.0 / c.h);
    pf::Rect o = outside->getBounds(mc.get());
    EXPECT_NEAR(o.w, c.w * s, 1) << c.w << "x" << c.h;
    EXPECT_NEAR(o.h, c.h * s, 1) << c.w << "x" << c.h;
    EXPECT_NEAR(o.x + o.w / 2, 0, 0.5) << c.w << "x" << c.h;
    EXPECT_NEAR(o.y + o.h / 2, 0, 0.5) << c.w << "x" << c.h;
    pf::Rect b = box->getBounds(mc.get());
    // Centred: the box (the middle half of the page) sits about the square's centre.
    EXPECT_NEAR(b.x + b.w / 2, 0, 2) << c.w << "x" << c.h;
    EXPECT_NEAR(b.y + b.h / 2, 0, 2) << c.w << "x" << c.h;
    // The region reaches the middle of its 4-pixel lines.
    EXPECT_NEAR(b.w, (c.w / 2.0 - 4) * s, 2 * s) << c.w << "x" << c.h;
    EXPECT_NEAR(b.h, (c.h / 2.0 - 4) * s, 2 * s) << c.w << "x" << c.h;
    // Lines over the regions, then the pencil layer's clip.
    EXPECT_EQ(mc->getChildAt(mc->numChildren() - 1)->name(), "baseMC");
    EXPECT_EQ(mc->getChildAt(mc->numChildren() - 2)->name(), "lines");
  }
}

TEST(PageSvg, MillimetresViewBoxAndCompressionDrawTheSamePage) {
  pf::testing::TempDir dir;
  // 100 mm x 50 mm, drawn in a viewBox of 200 x 100: a wide page, a box on its left half.
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' viewBox='0 0 200 "
      "100'><rect x='10' y='10' width='80' height='80' fill='none' stroke='#000' "
      "stroke-width='3'/></svg>";
  auto g = pages::rasteriseSvg(svg, (dir / "a.svg").string(), 400);
  ASSERT_EQ(g.width, 400);
  ASSERT_EQ(g.height, 200);
  EXPECT_LT(g.at(20, 100), 128);   // the box's left side, at x = 10 of 200
  EXPECT_GT(g.at(100, 100), 200);  // inside it
  EXPECT_GT(g.at(300, 100), 200);  // the right half is empty
  // The same file compressed, through the art loader.
  std::ofstream(dir / "b.svgz", std::ios::binary) << gzip(svg);
  pf::SymbolLibrary lib;
  ASSERT_TRUE(lib.loadFile((dir / "b.svgz").string()));
  auto size = lib.documentSize((dir / "b.svgz").string());
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->width, 100 * 96 / 25.4, 0.01);
  bool ok = true;
  EXPECT_EQ(pf::gunzip(gzip(svg), 1 << 20, &ok), svg);
  EXPECT_TRUE(ok);
  pf::gunzip(gzip(svg).substr(0, 20), 1 << 20, &ok);
  EXPECT_FALSE(ok);
  pf::gunzip(gzip(std::string(5000, 'a')), 100, &ok);
  EXPECT_FALSE(ok);
}

}  // namespace
