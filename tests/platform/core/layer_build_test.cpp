// When the renderer makes the layers of unchanged subtrees: only once the player has left the
// window alone for a while, a band at a time, and never into a layer that misses a change made
// while it was being drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/display/graphics.h"
#include "platform/display/renderer.h"
#include "platform/runtime.h"

using namespace pf;

namespace {

std::shared_ptr<Sprite> square(double x, double y, double size, uint32_t rgb) {
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(rgb);
  s->graphics().drawRect(0, 0, size, size);
  s->setPosition(x, y);
  return s;
}

// A window with a large still backdrop (a grid of squares, a curve across it) and a small
// hand that moves over it, so that repaints keep reaching the backdrop.
struct Scene {
  Runtime rt;
  std::shared_ptr<Sprite> backdrop = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> hand = square(0, 0, 30, 0x202020);
  std::vector<std::shared_ptr<Sprite>> cells;
  Renderer& r = rt.renderer();

  Scene() {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        auto c = square(40 + x * 110, 40 + y * 110, 100, 0x3050A0 + 0x101000 * ((x + y) % 4));
        cells.push_back(c);
        backdrop->addChild(c);
      }
    auto curve = std::make_shared<Sprite>();
    curve->graphics().lineStyle(7, 0xE04020);
    curve->graphics().moveTo(20, 700);
    curve->graphics().curveTo(500, -200, 1000, 700);
    backdrop->addChild(curve);
    rt.stage().addChild(backdrop);
    rt.stage().addChild(hand);
    r.render(rt.stage());
  }
  // The player's hand moves: an input, and the hand drawn at its new place.
  void handTo(double x, double y) {
    rt.stage().pointerMoveStage(x, y);
    hand->setPosition(x, y);
    r.render(rt.stage());
  }
  std::vector<uint8_t> window() const {
    return {r.pixels(), r.pixels() + size_t(r.stride()) * size_t(r.height())};
  }
  // Pixels (of channels off by more than 2) between the window as it is and a full repaint
  // without layers.
  int offFromScratch() {
    std::vector<uint8_t> kept = window();
    r.setLayersEnabled(false);
    r.renderFull(rt.stage());
    std::vector<uint8_t> fresh = window();
    r.setLayersEnabled(true);
    int off = 0;
    for (size_t i = 0; i < kept.size(); i += 4)
      for (size_t c = 0; c < 4; ++c)
        if (std::abs(kept[i + c] - fresh[i + c]) > 2) {
          ++off;
          break;
        }
    return off;
  }
};

TEST(LayerBuild, NoneWhileInputArrivesThenBandByBandOnceTheWindowRests) {
  Scene s;
  // The hand keeps moving, with a pass that paints nothing after each move: no pass near an
  // input makes a layer (a screen about to be left pays for none).
  for (int i = 0; i < 60; ++i) {
    s.handTo(60 + (i * 53) % 800, 60 + (i * 37) % 600);
    EXPECT_TRUE(s.r.render(s.rt.stage()).empty());
    ASSERT_FALSE(Renderer::hasLayer(*s.backdrop)) << "a layer made " << i << " moves in";
  }
  ASSERT_TRUE(s.r.layersPending()) << "the backdrop the hand kept passing over is queued";
  // The hand rests: the layer comes after a while, over more than one pass.
  int passes = 0;
  while (!Renderer::hasLayer(*s.backdrop) && passes < 200) {
    EXPECT_TRUE(s.r.render(s.rt.stage()).empty());
    ++passes;
  }
  ASSERT_TRUE(Renderer::hasLayer(*s.backdrop));
  EXPECT_GT(passes, 20) << "made only after the window rested";
  EXPECT_LT(passes, 200);
  EXPECT_FALSE(s.r.layersPending());
  // Drawn from the layer, the backdrop shows what a full repaint shows.
  s.handTo(400, 300);
  s.handTo(700, 500);
  EXPECT_TRUE(Renderer::hasLayer(*s.backdrop));
  EXPECT_LT(s.offFromScratch(), 40);
}

TEST(LayerBuild, AChangeWhileTheLayerIsBeingMadeNeverShowsStale) {
  // Which cell changes, and how far into the making of the layer (passes after the rest).
  struct Case {
    int cell;
    int passesIn;
  };
  for (Case c : {Case{0, 21}, Case{20, 22}, Case{47, 23}, Case{47, 21}}) {
    SCOPED_TRACE("cell " + std::to_string(c.cell) + ", pass " + std::to_string(c.passesIn));
    Scene s;
    for (int i = 0; i < 10; ++i) s.handTo(60 + i * 70, 80 + i * 50);
    for (int i = 0; i < c.passesIn; ++i) s.r.render(s.rt.stage());
    ASSERT_FALSE(Renderer::hasLayer(*s.backdrop)) << "the layer is still being made";
    // A change inside the backdrop that comes without input (a timer's doing).
    s.cells[size_t(c.cell)]->setColorTransform({0, 0, 0, 1, 255, 220, 0, 0});
    s.r.render(s.rt.stage());
    for (int i = 0; i < 200; ++i) s.r.render(s.rt.stage());
    // The hand passes over the changed cell and the rest.
    Rect cell = s.cells[size_t(c.cell)]->getBounds(nullptr);
    s.handTo(cell.x + 5, cell.y + 5);
    s.handTo(cell.x + 60, cell.y + 60);
    s.handTo(500, 400);
    EXPECT_EQ(s.r.pixel(int(cell.x + 20), int(cell.y + 50)) & 0xFFFFFF, 0xFFDC00u);
    EXPECT_LT(s.offFromScratch(), 40);
  }
}

TEST(LayerBuild, ASubtreeTakenAwayBeforeItsLayerIsDoneLeavesNothingBehind) {
  Scene s;
  for (int i = 0; i < 10; ++i) s.handTo(60 + i * 70, 80 + i * 50);
  for (int i = 0; i < 21; ++i) s.r.render(s.rt.stage());  // the first band is drawn
  EXPECT_TRUE(s.r.layersPending());
  s.rt.stage().removeChild(s.backdrop.get());
  s.backdrop.reset();
  for (int i = 0; i < 5; ++i) s.r.render(s.rt.stage());
  EXPECT_FALSE(s.r.layersPending());
  EXPECT_EQ(Renderer::layerCount(), 0u);
  EXPECT_EQ(s.r.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu);
}

// Two screens: one shows while the other is hidden, as the game's screens take turns.
struct Screens : Scene {
  std::shared_ptr<Sprite> other = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> label = square(300, 300, 80, 0x10A040);
  Screens() {
    for (int i = 0; i < 5; ++i) other->addChild(square(60 + i * 180, 100, 150, 0xA03080));
    other->addChild(label);
    other->setVisible(false);
    rt.stage().addChildAt(other, 1);
    r.render(rt.stage());
  }
  void rest(int passes = 100) {
    for (int i = 0; i < passes; ++i) r.render(rt.stage());
  }
  // The player taps through to the other screen (the backdrop is hidden), or back.
  void switchTo(bool toOther) {
    rt.stage().pointerDownStage(500, 740);
    rt.stage().pointerUpStage(500, 740);
    backdrop->setVisible(!toOther);
    other->setVisible(toOther);
    r.render(rt.stage());
  }
};

TEST(LayerBuild, AScreenThatShowsBecomesABackdropKeptWhileItIsAway) {
  Screens s;
  s.switchTo(true);
  EXPECT_TRUE(s.r.layersPending()) << "a screen painted whole is queued at once";
  s.rest();
  ASSERT_TRUE(Renderer::hasLayer(*s.other)) << "made with no repaint passing over it";
  s.switchTo(false);
  s.rest(400);  // longer than unused layers of shown subtrees are kept
  EXPECT_TRUE(Renderer::hasLayer(*s.other)) << "kept while its screen is away";
  s.switchTo(true);
  EXPECT_TRUE(Renderer::hasLayer(*s.other)) << "shown again from its layer";
  EXPECT_LT(s.offFromScratch(), 40);
}

TEST(LayerBuild, ABackdropNeverShowsWhatChangedWhileItWasAwayOrAtAnotherSize) {
  // What happens to the screen while it is away.
  enum Change { Recolour, Move, Hide, Resize };
  for (Change c : {Recolour, Move, Hide, Resize}) {
    SCOPED_TRACE(int(c));
    Screens s;
    s.switchTo(true);
    s.rest();
    ASSERT_TRUE(Renderer::hasLayer(*s.other));
    s.switchTo(false);
    s.rest(5);
    if (c == Recolour) s.label->setColorTransform({0, 0, 0, 1, 250, 200, 0, 0});
    if (c == Move) s.label->setPosition(620, 480);
    if (c == Hide) s.label->setVisible(false);
    if (c == Resize) s.rt.stage().setWindowSize(1280, 960);
    s.rest(5);
    s.switchTo(true);
    int x = c == Resize ? 425 : 340;
    uint32_t want = c == Recolour ? 0xFAC800u : c == Resize ? 0x10A040u : 0xFFFFFFu;
    EXPECT_EQ(s.r.pixel(x, x) & 0xFFFFFF, want);
    if (c == Move) {
      EXPECT_EQ(s.r.pixel(660, 520) & 0xFFFFFF, 0x10A040u);
    }
    EXPECT_LT(s.offFromScratch(), 40);
  }
}

TEST(LayerBuild, AnOpaqueBackdropCoversTheScreenUnderItUntilItGoes) {
  // Opaque all over (the window and beyond) or with a see-through hole in the middle.
  for (bool hole : {false, true}) {
    SCOPED_TRACE(hole ? "with a hole" : "opaque");
    Screens s;
    auto ground = std::make_shared<Sprite>();
    ground->graphics().beginFill(0xF0E0C0);
    if (hole) {  // four bands round a hole at (400, 300, 200, 150)
      ground->graphics().drawRect(-10, -10, 1100, 310);
      ground->graphics().drawRect(-10, 450, 1100, 340);
      ground->graphics().drawRect(-10, 300, 410, 150);
      ground->graphics().drawRect(600, 300, 490, 150);
    } else {
      ground->graphics().drawRect(-10, -10, 1100, 800);
    }
    s.other->addChildAt(ground, 0);
    // The other screen shows over the backdrop, which stays shown beneath it.
    s.other->setVisible(true);
    s.r.render(s.rt.stage());
    s.rest();
    ASSERT_TRUE(Renderer::hasLayer(*s.other));
    // Something changes beneath: it is covered, or seen through the hole.
    auto& under = *s.cells[size_t(3 * 8 + 3)];  // a cell behind the hole
    under.setColorTransform({0, 0, 0, 1, 0, 200, 250, 0});
    s.r.render(s.rt.stage());
    EXPECT_EQ(s.r.pixel(410, 385) & 0xFFFFFF, hole ? 0x00C8FAu : 0xF0E0C0u);
    EXPECT_LT(s.offFromScratch(), 40);
    s.other->setVisible(false);
    s.r.render(s.rt.stage());
    EXPECT_EQ(s.r.pixel(410, 385) & 0xFFFFFF, 0x00C8FAu);
    EXPECT_LT(s.offFromScratch(), 40);
  }
}

}  // namespace
