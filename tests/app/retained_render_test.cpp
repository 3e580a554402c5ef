// Retained drawing on the real game: what the window shows after each step, painted from the
// kept layers and only where something changed, is what a full repaint from scratch shows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas/BasePen.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "canvas/TipBar.h"
#include "game_fixture.h"
#include "platform/display/renderer.h"
#include "platform/runtime.h"

namespace {

class Retained : public GameTest {
 protected:
  pf::Renderer& renderer() { return backend.runtime().renderer(); }
  std::vector<uint8_t> window() {
    const pf::Renderer& r = renderer();
    return {r.pixels(), r.pixels() + size_t(r.stride()) * size_t(r.height())};
  }
  // How many pixels of the window, as painted step by step, differ from the same window
  // painted from scratch without layers. Painting a box and painting everything round the
  // edges of curved lines a little differently, a scaled bitmap may sample a neighbouring
  // pixel at a box's edge, and the picture's tiles round its edge pixels once more as they are
  // copied (and a little differently under the rounded corners of its window); a part left
  // stale or missing differs in thousands of pixels.
  int pixelsOffFromScratch() {
    backend.render();
    std::vector<uint8_t> kept = window();
    renderer().setLayersEnabled(false);
    renderer().renderFull(backend.stage());
    std::vector<uint8_t> fresh = window();
    renderer().setLayersEnabled(true);
    renderer().renderFull(backend.stage());
    int off = 0;
    for (size_t i = 0; i + 3 < kept.size(); i += 4) {
      int d = 0;
      for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(kept[i + c] - fresh[i + c]));
      if (d > 2) ++off;
    }
    return off;
  }
  static constexpr int kEdgePixels = 600;  // 0.08 % of the window
  // Moves the pointer over the screen with a repaint after each frame, as a player's hand
  // does, so that the parts it passes over are kept as layers.
  void wander() {
    for (int i = 0; i < 40; ++i) {
      backend.stage().pointerMoveStage(40 + (i * 97) % 940, 60 + (i * 61) % 680);
      run("tick 1\n");
      backend.render();
    }
    // Passes with nothing to paint make the queued layers, a band at a time, once the hand
    // has rested for a while.
    for (int i = 0; i < 600 && renderer().layersPending(); ++i) {
      run("tick 1\n");
      backend.render();
    }
  }
  static pf::Point hit(const nlohmann::json& region) {
    return {region["hit"]["x"].get<double>(), region["hit"]["y"].get<double>()};
  }
};

TEST_F(Retained, EveryStepShowsWhatAFullRepaintShows) {
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn0\nwait 400\n");
  backend.render();
  wander();
  ASSERT_GT(pf::Renderer::layerCount(), 0u) << "unchanged parts are kept as layers";
  EXPECT_LT(pixelsOffFromScratch(), kEdgePixels);

  // A fill inside the kept picture: its layer gives way and the region shows its colour.
  wander();
  auto regions = dump()["regions"];
  pf::Point p = hit(regions[3]);
  ColorBar::currColor = 0x3366FF;
  run("tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 300\n");
  EXPECT_EQ(pixelAtStage(p.x, p.y), 0x3366FFu);
  EXPECT_LT(pixelsOffFromScratch(), kEdgePixels);

  // A pencil line, then zoomed in, panned, undone and redone.
  PublicData::penId = 2;
  run("drag 150 200 450 300 12\ntick 1\n");
  EXPECT_LT(pixelsOffFromScratch(), kEdgePixels);
  wander();
  PublicData::penId = 1;
  run("tap largeBtn\ntick 1\ntap largeBtn\ntick 1\n");
  wander();
  EXPECT_LT(pixelsOffFromScratch(), kEdgePixels);
  run("press 300 300\nmove 340 300\ntick 1\nmove 380 320\ntick 1\nrelease 380 320\ntick 1\n");
  EXPECT_LT(pixelsOffFromScratch(), kEdgePixels);
  PublicData::pen.get()->readRecored();
  run("tick 1\n");
  EXPECT_LT(pixelsOffFromScratch(), kEdgePixels);
  run("tap controlBar.penBar.leftBtn\ntick 1\n");  // the fill's undo
  wander();
  EXPECT_LT(pixelsOffFromScratch(), kEdgePixels);
}

TEST_F(Retained, AKeptLayerGivesWayToAChangeInsideIt) {
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn0\nwait 400\n");
  auto* holder = PublicData::drawUI.get();
  ASSERT_NE(holder, nullptr);
  // The pointer wanders over the picture, which stays unchanged: parts of it are kept, each
  // region in a layer of its own or of the picture holder.
  pf::DisplayObject* kept = nullptr;
  pf::Point p;
  for (int i = 0; i < 4 && !kept; ++i) {
    wander();
    auto regions = dump()["regions"];  // in the order of the holder's list
    for (size_t k = 0; k < holder->regions().size() && !kept; ++k) {
      auto mc = holder->regions()[k].mc.lock();
      if (!mc || regions[k]["hit"].is_null()) continue;
      for (pf::DisplayObject* o = mc.get(); o && !kept; o = o->parent()) {
        if (pf::Renderer::hasLayer(*o)) kept = o;
        if (o == holder) break;
      }
      if (kept) p = hit(regions[k]);
    }
  }
  ASSERT_NE(kept, nullptr) << "some region of the picture is kept in a layer";
  // A fill of that region: its layer gives way and the colour shows.
  ColorBar::currColor = 0xFF3300;
  run("tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
  EXPECT_EQ(pixelAtStage(p.x, p.y), 0xFF3300u);
  EXPECT_FALSE(pf::Renderer::hasLayer(*kept));
}

TEST_F(Retained, AnIdleFrameVisitsNothingAndPaintsNothing) {
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn0\nwait 400\n");
  wander();
  backend.render();
  // Nothing moves: the tick reaches only what listens for it, and nothing is painted.
  int clips = 0;
  for (auto* c : pf::MovieClip::playingClips())
    if (c->stage() && c->totalFrames() > 1) ++clips;
  EXPECT_EQ(clips, 0) << "no clip plays on the colouring screen";
  run("tick 1\n");
  EXPECT_TRUE(backend.render().empty());
  EXPECT_EQ(renderer().lastPaintedArea(), 0);
}

}  // namespace
