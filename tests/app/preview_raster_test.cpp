// The preview's snapshot is made from the picture's own pixels on screen, not drawn a second
// time: on a window at the stage's size it is a copy, on a larger one a downsample, and either
// looks like the picture drawn from its vectors at the snapshot's size.
#include <gtest/gtest.h>

#include <cmath>

#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "canvas/TipBar.h"
#include "game_fixture.h"
#include "platform/display/renderer.h"
#include "platform/runtime.h"

namespace {

double psnr(const pf::BitmapData& a, const pf::BitmapData& b) {
  double se = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      uint32_t p = a.getPixel(x, y), q = b.getPixel(x, y);
      for (int s = 0; s < 24; s += 8) {
        double d = double((p >> s) & 0xFF) - double((q >> s) & 0xFF);
        se += d * d;
      }
    }
  double mse = se / (double(a.width()) * a.height() * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct WindowSize {
  int w, h;
  double leastPsnr;
};

class Snapshot : public GameTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  Snapshot() : GameTest(GetParam().w, GetParam().h) {}
};

TEST_P(Snapshot, TheSnapshotFromThePicturesPixelsLooksLikeItsVectors) {
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn1\nwait 400\n");
  backend.render();
  auto& holder = *PublicData::drawUI.get();
  auto* bar = PublicData::tipBar.get();
  ASSERT_TRUE(bar && bar->bmp && bar->bmp->bitmapData());
  // A fill, so the snapshot has colour in it, then the snapshot made again from the screen.
  run("tap " + std::to_string(dump()["regions"][4]["hit"]["x"].get<double>()) + " " +
      std::to_string(dump()["regions"][4]["hit"]["y"].get<double>()) + "\nwait 300\n");
  backend.render();
  for (int i = 0; i < 100 && backend.runtime().renderer().layersPending(); ++i) backend.render();
  double before = pf::Renderer::tilePixelsDrawn();
  bar->updateIco(holder);
  EXPECT_EQ(pf::Renderer::tilePixelsDrawn(), before) << "the tiles on screen serve as they are";
  const pf::BitmapData& fromScreen = *bar->bmp->bitmapData();
  pf::BitmapData fromVectors(TipBar::SNAPSHOT, TipBar::SNAPSHOT, false, 0xFFFFFFFF);
  holder.mc()->withMatrix({1, 0, 0, 1, holder.home().x, holder.home().y},
                          [&] { fromVectors.draw(holder); });
  EXPECT_GE(psnr(fromScreen, fromVectors), GetParam().leastPsnr);
}

// At the stage's own size the screen's pixels are the snapshot's; at 2560 x 1600 they are
// 2.5 x 2.08 times as many, halved then taken down bilinearly (a windowed filter would give
// 35 dB at ten times the cost).
INSTANTIATE_TEST_SUITE_P(PreviewRaster, Snapshot,
                         ::testing::Values(WindowSize{1024, 768, 50}, WindowSize{2560, 1600, 32}));

}  // namespace
