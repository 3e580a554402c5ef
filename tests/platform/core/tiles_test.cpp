// A tiled subtree (the picture) is kept as tiles of window pixels: what shows is always what a
// full drawing from vectors shows once the pending tiles are made, and each kind of change
// draws only what it must.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/display/renderer.h"
#include "platform/runtime.h"

using namespace pf;

namespace {

constexpr int kW = 1024, kH = 768;
// Outlines as bold as a colouring page's: 3 pixels still when the picture is shown at half.
constexpr double kLine = 6;

// A picture of 12 x 9 outlined discs over a white board, 720 x 540 at (150, 110).
struct Picture {
  Runtime rt;
  std::shared_ptr<Sprite> pic = std::make_shared<Sprite>();
  std::vector<std::shared_ptr<Sprite>> discs;
  Picture() {
    auto board = std::make_shared<Sprite>();
    board->graphics().beginFill(0xFFFFFF);
    board->graphics().drawRect(0, 0, 720, 540);
    pic->addChild(board);
    for (int j = 0; j < 9; ++j)
      for (int i = 0; i < 12; ++i) {
        auto d = std::make_shared<Sprite>();
        d->graphics().lineStyle(kLine, 0x202020);
        d->graphics().beginFill(0x40A0E0 + uint32_t(i * 9 + j) * 0x010203u);
        d->graphics().drawCircle(30, 30, 24);
        d->setPosition(i * 60, j * 60);
        pic->addChild(d);
        discs.push_back(d);
      }
    pic->setPosition(150, 110);
    pic->setTiled(true);
    rt.stage().addChild(pic);
  }
  Renderer& r() { return rt.renderer(); }
  // Renders until no tile is pending (at most `most` passes); the passes it took.
  int settle(int most = 60) {
    int passes = 0;
    do {
      r().render(rt.stage());
      ++passes;
    } while (r().layersPending() && passes < most);
    return passes;
  }
  std::vector<uint32_t> window() {
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px.push_back(r().pixel(x, y));
    return px;
  }
  // Pixels (of the window) that differ from a drawing from scratch without tiles by more than
  // rounding: a tile left stale or missing differs in thousands.
  int offFromScratch() {
    std::vector<uint32_t> kept = window();
    r().setLayersEnabled(false);
    r().renderFull(rt.stage());
    std::vector<uint32_t> fresh = window();
    r().setLayersEnabled(true);
    int off = 0;
    for (size_t i = 0; i < kept.size(); ++i)
      for (int s = 0; s < 32; s += 8)
        if (std::abs(int((kept[i] >> s) & 0xFF) - int((fresh[i] >> s) & 0xFF)) > 2) {
          ++off;
          break;
        }
    return off;
  }
};

constexpr int kRounding = 200;
constexpr double kTilePx = 128.0 * 128.0;

TEST(Tiles, APanByWholePixelsKeepsItsTilesAndDrawsOnlyWhatItUncovers) {
  Picture p;
  p.pic->setScale(2);  // 1440 x 1080: more than the window shows
  p.settle();
  size_t kept = Renderer::tileCount(*p.pic);
  ASSERT_GT(kept, 20u);
  double before = Renderer::tilePixelsDrawn();
  p.pic->setX(p.pic->x() - 40);  // uncovers a band 40 pixels wide on the right
  p.settle();
  double drawn = Renderer::tilePixelsDrawn() - before;
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, 7 * kTilePx) << "one column of tiles, not the window";
  EXPECT_LT(p.offFromScratch(), kRounding);
}

TEST(Tiles, AZoomShowsTheOldTilesAtOnceAndSharpensOverAFewFrames) {
  Picture p;
  p.settle();
  double before = Renderer::tilePixelsDrawn();
  p.pic->setScale(1.3);
  p.r().render(p.rt.stage());
  double firstPass = Renderer::tilePixelsDrawn() - before;
  EXPECT_GT(Renderer::tilesWanted(*p.pic), 0u) << "the rest waits, the old tiles stand in";
  EXPECT_LE(firstPass, 0.15 * kW * kH + kTilePx) << "a seventh of a window a frame";
  int passes = 1;
  for (; Renderer::tilesWanted(*p.pic) > 0 && passes < 60; ++passes) p.r().render(p.rt.stage());
  EXPECT_LE(passes, 8) << "sharp again within about 100 ms at 60 frames a second";
  p.settle();
  EXPECT_EQ(Renderer::tilesWanted(*p.pic), 0u);
  EXPECT_LT(p.offFromScratch(), kRounding);
}

TEST(Tiles, AChangeInsideDrawsAgainOnlyTheTilesUnderIt) {
  Picture p;
  p.settle();
  double before = Renderer::tilePixelsDrawn();
  p.discs[40]->setColorTransform({0, 0, 0, 1, 255, 64, 0, 0});  // filled orange
  p.settle();
  double drawn = Renderer::tilePixelsDrawn() - before;
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, 4 * 62.0 * 62.0) << "its own box, not its tiles";
  Rect b = p.discs[40]->getBounds(nullptr);
  EXPECT_EQ(p.r().pixel(int(b.x + b.w / 2), int(b.y + b.h / 2)) & 0xFFFFFF, 0xFF4000u);
  EXPECT_LT(p.offFromScratch(), kRounding);
}

// While the tiles are held, the parts may hide behind a stand-in bitmap; once they show again
// as they were, the tiles serve without drawing anything. Parts left changed let them go.
TEST(Tiles, HeldTilesComeBackWhenThePartsShowAsTheyWere) {
  struct Case {
    const char* name;
    bool restore;
    bool keepsTiles;
  };
  for (const Case& c : {Case{"restored", true, true}, Case{"one part left hidden", false, false}}) {
    SCOPED_TRACE(c.name);
    Picture p;
    auto standIn =
        std::make_shared<Bitmap>(std::make_shared<BitmapData>(720, 540, false, 0xFF00FF));
    standIn->setTileStandIn(true);
    standIn->setVisible(false);
    p.pic->addChild(standIn);
    p.settle();
    Renderer::holdTiles(*p.pic);
    for (auto& d : p.discs) d->setVisible(false);
    standIn->setVisible(true);
    p.pic->setX(p.pic->x() + 30);
    p.settle();
    EXPECT_EQ(p.r().pixel(400, 300) & 0xFFFFFF, 0xFF00FFu) << "the stand-in shows while held";
    p.pic->setX(p.pic->x() - 30);
    standIn->setVisible(false);
    for (size_t i = 0; i < p.discs.size(); ++i) p.discs[i]->setVisible(c.restore || i != 7);
    Renderer::releaseTiles(*p.pic);
    double before = Renderer::tilePixelsDrawn();
    p.settle();
    EXPECT_EQ(Renderer::tilePixelsDrawn() == before, c.keepsTiles);
    EXPECT_LT(p.offFromScratch(), kRounding);
  }
}

TEST(Tiles, APictureFromTheTilesIsACopyOrAGoodDownsample) {
  Picture p;
  p.settle();
  // The picture at its own size (a copy), then at half its size (a downsample), against the
  // same drawn from vectors.
  for (double k : {1.0, 0.5}) {
    SCOPED_TRACE(k);
    int w = int(720 * k), h = int(540 * k);
    auto fromTiles = std::make_shared<BitmapData>(w, h, false, 0xFFFFFFFF);
    Matrix toWindow = Matrix{1, 0, 0, 1, 150, 110} * Matrix{1 / k, 0, 0, 1 / k, 0, 0};
    ASSERT_TRUE(Renderer::drawFromTiles(*p.pic, fromTiles->surface(), toWindow, nullptr));
    fromTiles->changed();
    auto fromVectors = std::make_shared<BitmapData>(w, h, false, 0xFFFFFFFF);
    fromVectors->draw(*p.pic, Matrix{k, 0, 0, k, 0, 0});
    double se = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t a = fromTiles->getPixel(x, y), b = fromVectors->getPixel(x, y);
        for (int s = 0; s < 24; s += 8) {
          double d = double((a >> s) & 0xFF) - double((b >> s) & 0xFF);
          se += d * d;
        }
      }
    double mse = se / (double(w) * h * 3);
    double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GE(psnr, k == 1.0 ? 50.0 : 35.0);
  }
  // A change not yet shown in the window is in the picture all the same.
  p.discs[0]->setColorTransform({0, 0, 0, 1, 255, 0, 0, 0});
  auto changed = std::make_shared<BitmapData>(720, 540, false, 0xFFFFFFFF);
  ASSERT_TRUE(Renderer::drawFromTiles(*p.pic, changed->surface(), {1, 0, 0, 1, 150, 110}, nullptr));
  changed->changed();
  EXPECT_EQ(changed->getPixel(30, 30), 0xFF0000u);
  // Tiles are never enlarged: a larger picture is drawn from vectors.
  auto big = std::make_shared<BitmapData>(1440, 1080, false, 0xFFFFFFFF);
  EXPECT_FALSE(
      Renderer::drawFromTiles(*p.pic, big->surface(), Matrix{0.5, 0, 0, 0.5, 150, 110}, nullptr));
}

}  // namespace

namespace {

// A smoothed bitmap shown at a quarter of its size is drawn from its pixels halved twice: it
// looks as it does, and a change of its pixels shows at the next repaint.
TEST(Tiles, ABitmapShownSmallIsDrawnFromItsHalvesAndFollowsItsChanges) {
  Runtime rt;
  auto data = std::make_shared<BitmapData>(400, 400, false, 0xFFFF0000);
  data->fillRect({200, 0, 200, 400}, 0xFF0000FF);
  auto b = std::make_shared<Bitmap>(data, true);
  b->setScale(0.25);
  b->setPosition(100, 100);
  rt.stage().addChild(b);
  Renderer& r = rt.renderer();
  r.render(rt.stage());
  EXPECT_EQ(r.pixel(120, 150) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(r.pixel(180, 150) & 0xFFFFFF, 0x0000FFu);
  data->fillRect({0, 0, 200, 400}, 0xFF00FF00);
  data->changed();
  r.render(rt.stage());
  EXPECT_EQ(r.pixel(120, 150) & 0xFFFFFF, 0x00FF00u);
}

}  // namespace
