/*
 * Checks what ends up on screen and in bitmaps by reading single pixels back. The render tests
 * paint the stage once, change something, paint again, and look at both the pixels and the list of
 * repainted rectangles, which is empty when nothing changed. Others cover BitmapData by itself,
 * masks, and a half-transparent group. The first render matters in the repaint tests: until it has
 * run, everything still counts as unpainted.
 */
#include <gtest/gtest.h>

#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/display/renderer.h"
#include "platform/runtime.h"

using namespace pf;

namespace {

// The rectangle is drawn at the sprite's own origin and placed by its position, so a later
// setX(300) puts the left edge exactly at 300.
std::shared_ptr<Sprite> square(double x, double y, double size, uint32_t rgb) {
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(rgb);
  s->graphics().drawRect(0, 0, size, size);
  s->setPosition(x, y);
  return s;
}

// An empty list gives a default Rect. The fold relies on unite treating that as empty: if it
// counted as a point at 0, 0, a 50 by 50 box at 100, 100 would grow to 150 by 150 and break the
// area limit in the first test.
Rect unionOf(const std::vector<Rect>& rs) {
  Rect u;
  for (auto& r : rs) u = u.unite(r);
  return u;
}

TEST(Render, IdleFrameDrawsNothingAndAChangeRepaintsItsBox) {
  Runtime rt;
  auto a = square(100, 100, 50, 0xFF0000);
  auto b = square(600, 400, 50, 0x0000FF);
  rt.stage().addChild(a);
  rt.stage().addChild(b);
  Renderer& r = rt.renderer();
  EXPECT_FALSE(r.render(rt.stage()).empty());  // first frame: everything
  EXPECT_TRUE(r.render(rt.stage()).empty());   // idle
  a->setColorTransform({0, 1, 1, 1, 0, 0, 0, 0});
  Rect painted = unionOf(r.render(rt.stage()));
  EXPECT_TRUE(painted.intersects({100, 100, 50, 50}));
  EXPECT_FALSE(painted.intersects({600, 400, 50, 50}));
  // The square covers 2500 units; the limit of 3600 leaves about 5 on each side for a margin.
  EXPECT_LT(painted.area(), 60.0 * 60.0);
  EXPECT_EQ(r.pixel(120, 120) & 0xFFFFFF, 0x000000u);  // red times (0, 1, 1)
  EXPECT_EQ(r.pixel(620, 420) & 0xFFFFFF, 0x0000FFu);
}

TEST(Render, MovingAndRemovingRepaintOldAndNewPlaces) {
  Runtime rt;
  auto a = square(100, 100, 50, 0xFF0000);
  rt.stage().addChild(a);
  Renderer& r = rt.renderer();
  r.render(rt.stage());
  a->setX(300);
  r.render(rt.stage());
  // Painting the new place alone would leave a red copy behind, so the old box has to be repainted
  // too.
  EXPECT_EQ(r.pixel(120, 120) & 0xFFFFFF, 0xFFFFFFu);  // old place cleared
  EXPECT_EQ(r.pixel(320, 120) & 0xFFFFFF, 0xFF0000u);
  rt.stage().removeChild(a.get());
  r.render(rt.stage());
  EXPECT_EQ(r.pixel(320, 120) & 0xFFFFFF, 0xFFFFFFu);
  a->setVisible(false);  // off the stage: nothing to repaint
  EXPECT_TRUE(r.render(rt.stage()).empty());
}

TEST(Render, HiddenSubtreeChangesShowWhenItReturns) {
  Runtime rt;
  auto holder = std::make_shared<Sprite>();
  auto a = square(10, 10, 20, 0xFF0000);
  holder->addChild(a);
  rt.stage().addChild(holder);
  Renderer& r = rt.renderer();
  r.render(rt.stage());
  holder->setVisible(false);
  r.render(rt.stage());
  EXPECT_EQ(r.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);
  // Moved while its parent is hidden, so no render sees this step by itself. When the parent
  // returns, the square must appear at 100 to 120 and leave nothing at 10 to 30.
  a->setX(100);
  holder->setVisible(true);
  r.render(rt.stage());
  EXPECT_EQ(r.pixel(105, 15) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(r.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Render, WindowStretchAndLowQualityDropAntialiasing) {
  RuntimeOptions o;
  o.windowWidth = 512;
  o.windowHeight = 768;
  Runtime rt(o);
  auto c = std::make_shared<Sprite>();
  c->graphics().beginFill(0x000000);
  c->graphics().drawCircle(512, 384, 200);
  rt.stage().addChild(c);
  // The picture holds only black and white, so a blue value strictly between 0 and 255 can come
  // only from a smoothed edge. Every third row is enough to find some.
  auto countGrey = [&] {
    int grey = 0;
    for (int y = 0; y < 768; y += 3)
      for (int x = 0; x < 512; ++x) {
        uint32_t v = rt.renderer().pixel(x, y) & 0xFF;
        grey += v > 0 && v < 255;
      }
    return grey;
  };
  rt.renderer().render(rt.stage());
  EXPECT_EQ(rt.renderer().pixel(256, 384) & 0xFFFFFF, 0u);  // centre, x halved
  EXPECT_GT(countGrey(), 0);
  // Nothing in the tree changes here, so the quality setting itself must cause the repaint that
  // removes the grey edges.
  rt.stage().setQuality(Quality::Low);
  rt.renderer().render(rt.stage());
  EXPECT_EQ(countGrey(), 0);
}

TEST(Bitmaps, PixelsCopiesAndDrawingATree) {
  BitmapData bd(4, 3, true, 0x00000000);
  EXPECT_EQ(bd.getPixel32(0, 0), 0u);
  bd.setPixel32(1, 1, 0x80FF0000);
  EXPECT_EQ(bd.getPixel32(1, 1), 0x80FF0000u);
  EXPECT_EQ(bd.getPixel32(9, 9), 0u);  // outside reads 0
  auto copy = bd.clone();
  EXPECT_TRUE(copy->equals(bd));
  // Filling the copy must not touch bd, so the two differ afterwards.
  copy->fillRect({0, 0, 4, 3}, 0xFF00FF00);
  EXPECT_FALSE(copy->equals(bd));
  // An opaque bitmap ignores the alpha it is given: 00 reads back as FF.
  BitmapData opaque(2, 2, false, 0x00123456);
  EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF123456u);

  Runtime rt;
  auto holder = std::make_shared<Sprite>();
  auto s = square(0, 0, 10, 0x0000FF);
  holder->addChild(s);
  holder->setPosition(500, 500);  // the source's own place is not applied
  BitmapData out(20, 20, true, 0);
  // The matrix puts the square at 5 to 15, so 4, 4 stays clear and 6, 6 is blue.
  out.draw(*holder, Matrix::translate(5, 5));
  EXPECT_EQ(out.getPixel32(4, 4), 0u);
  EXPECT_EQ(out.getPixel32(6, 6), 0xFF0000FFu);
}

TEST(Bitmaps, ShownBitmapRepaintsWhenItsPixelsChange) {
  Runtime rt;
  auto data = std::make_shared<BitmapData>(50, 50, true, 0);
  auto bmp = std::make_shared<Bitmap>(data);
  bmp->setPosition(10, 10);
  rt.stage().addChild(bmp);
  rt.renderer().render(rt.stage());
  EXPECT_EQ(rt.renderer().pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
  // Only the pixel data changes, not the Bitmap that shows it, so the change has to reach the
  // stage through the data.
  data->fillRect({0, 0, 50, 50}, 0xFFFF0000);
  EXPECT_FALSE(rt.renderer().render(rt.stage()).empty());
  EXPECT_EQ(rt.renderer().pixel(20, 20) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace

namespace {

TEST(Masks, ShowAndTakeInputOnlyInsideTheMask) {
  Runtime rt;
  auto holder = std::make_shared<Sprite>();
  auto content = square(0, 0, 200, 0xFF0000);
  auto window = square(50, 50, 100, 0xFFFFFF);
  holder->addChild(window);
  holder->addChild(content);
  content->setMask(window);
  rt.stage().addChild(holder);
  rt.renderer().render(rt.stage());
  EXPECT_EQ(rt.renderer().pixel(100, 100) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(rt.renderer().pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);  // outside the window
  EXPECT_EQ(rt.stage().hitTarget({100, 100}), content.get());
  EXPECT_EQ(rt.stage().hitTarget({20, 20}), nullptr);  // the mask is neither drawn nor hit
  content->setX(-60);                                  // the content moves under the still window
  rt.renderer().render(rt.stage());
  // The content now spans -60 to 140 and the window still 50 to 150: x 135 lies in both, x 145 in
  // the window only.
  EXPECT_EQ(rt.renderer().pixel(145, 100) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(rt.renderer().pixel(135, 100) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace

namespace {

TEST(Render, AFadingContainerIsOneLayer) {
  Runtime rt;
  auto group = std::make_shared<Sprite>();
  group->addChild(square(0, 0, 40, 0xFF0000));
  group->addChild(square(20, 0, 40, 0x0000FF));  // overlaps the red square
  group->setAlpha(0.5);
  rt.stage().addChild(group);
  rt.renderer().render(rt.stage());
  // Where they overlap only the blue one shows, at half strength over white.
  uint32_t p = rt.renderer().pixel(30, 20);
  // Blue at half strength over white gives about 128, 128, 255. Fading each square separately
  // would let the red show through and give about 128, 64, 191.
  EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 128, 2);
  EXPECT_NEAR(int(p & 0xFF), 255, 1);
}

}  // namespace
