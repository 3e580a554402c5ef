/*
 * Checks colour arithmetic (transforms and the tint matrix) and work driven by the runtime's
 * clock: timers, delayed calls and tweens. The colour tests either apply a transform to one colour
 * directly or draw a small sprite tree into a BitmapData and read pixels back. The time tests
 * create a Runtime first, then move its clock by hand with advanceBy or advanceTo; getTimer reads
 * that clock, so the expected times are fixed numbers.
 */
#include <gtest/gtest.h>

#include "platform/color.h"
#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/runtime.h"
#include "platform/time/time.h"

using namespace pf;

namespace {

TEST(ColorTransform, ConcatAppliesInnerThenOuter) {
  struct Case {
    ColorTransform inner, outer;
    Rgba in;
    Rgba expected;
  };
  // The first four numbers multiply red, green, blue and alpha; the last four are added to them.
  ColorTransform half{0.5, 0.5, 0.5, 1, 0, 0, 0, 0};
  ColorTransform offset{1, 1, 1, 1, 20, -10, 0, 0};
  ColorTransform fade{1, 1, 1, 0.5, 0, 0, 0, 0};
  // Rows two and three use the same pair in both orders, so swapped arguments in concat would
  // show: red 200 gives 200 * 0.5 + 20 = 120 one way and (200 + 20) * 0.5 = 110 the other. The
  // fade row gives 255 * 0.5 * 0.5 = 63.75, so apply must not round.
  Case cases[] = {
      {half, ColorTransform{}, {200, 100, 50, 255}, {100, 50, 25, 255}},
      {half, offset, {200, 100, 50, 255}, {120, 40, 25, 255}},  // (c * .5) + off
      {offset, half, {200, 100, 50, 255}, {110, 45, 25, 255}},  // (c + off) * .5
      {fade, fade, {10, 10, 10, 255}, {10, 10, 10, 63.75}},
      {offset, ColorTransform{}, {250, 5, 0, 255}, {255, 0, 0, 255}},  // clamped
  };
  for (const Case& c : cases) {
    Rgba got = ColorTransform::concat(c.inner, c.outer).apply(c.in);
    EXPECT_DOUBLE_EQ(got.r, c.expected.r);
    EXPECT_DOUBLE_EQ(got.g, c.expected.g);
    EXPECT_DOUBLE_EQ(got.b, c.expected.b);
    EXPECT_DOUBLE_EQ(got.a, c.expected.a);
  }
}

TEST(ColorTransform, SolidFillIsDrawnWithTheTransformedColourDownTheTree) {
  Runtime rt;
  auto parent = std::make_shared<Sprite>();
  auto region = std::make_shared<Sprite>();
  region->graphics().beginFill(0xFFFFFF);
  region->graphics().drawRect(0, 0, 20, 20);
  region->graphics().beginFill(0x000000);
  region->graphics().drawRect(20, 0, 20, 20);
  parent->addChild(region);
  region->setColorTransform({0.5, 0.18, 1, 1, 0, 0, 0, 0});
  parent->setColorTransform({1, 1, 0.5, 1, 0, 0, 0, 0});
  BitmapData out(40, 20, false, 0xFFFFFFFF);
  // The extra holder makes parent a descendant of what is drawn, so its transform counts whatever
  // draw does with that of its root.
  auto holder = std::make_shared<Sprite>();
  holder->addChild(parent);
  out.draw(*holder);
  // The background is white, so a black pixel also proves that the second square was drawn.
  uint32_t white = out.getPixel(10, 10), black = out.getPixel(30, 10);
  EXPECT_NEAR(int((white >> 16) & 0xFF), 128, 1);  // 255 * 0.5
  EXPECT_NEAR(int((white >> 8) & 0xFF), 46, 1);    // 255 * 0.18
  EXPECT_NEAR(int(white & 0xFF), 128, 1);          // 255 * 1 * 0.5
  EXPECT_EQ(black, 0u);                            // line work stays black
}

TEST(ColorMatrix, ColorizeStrengths) {
  // Strength 0 is the identity; strength 1 turns white into the colour itself.
  EXPECT_TRUE(ColorMatrixFilter::colorize(0x3366CC, 0).isIdentity());
  Rgba w = ColorMatrixFilter::colorize(0x3366CC, 1).apply({255, 255, 255, 255});
  EXPECT_NEAR(w.r, 0x33, 0.01);
  EXPECT_NEAR(w.g, 0x66, 0.01);
  EXPECT_NEAR(w.b, 0xCC, 0.01);
  // Doubled strength goes past the colour: white stays the colour doubled minus white.
  Rgba d = ColorMatrixFilter::colorize(0xFF8000, 2).apply({255, 255, 255, 255});
  // Red gives 2 * 255 - 255 = 255 and green 2 * 128 - 255 = 1.
  EXPECT_NEAR(d.r, 255, 0.01);
  EXPECT_NEAR(d.g, 2 * 128.0 - 255, 0.6);
}

TEST(ColorMatrix, FilterAppliesToTheRenderedSubtree) {
  Runtime rt;
  auto holder = std::make_shared<Sprite>();
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(0xFFFFFF);
  s->graphics().drawRect(0, 0, 10, 10);
  s->setFilter(ColorMatrixFilter::colorize(0x00FF00, 1));
  holder->addChild(s);
  // Black behind a white square: the pixel would read 0 if nothing were drawn and 0xFFFFFF if the
  // filter were skipped.
  BitmapData out(10, 10, false, 0xFF000000);
  out.draw(*holder);
  EXPECT_EQ(out.getPixel(5, 5), 0x00FF00u);
}

TEST(Time, TimersFireAtTheirExactTimesBetweenFrames) {
  Runtime rt;  // 30 frames per second: frames at 33.3 ms steps
  Timer t(100, 3);
  std::vector<double> at;
  bool complete = false;
  t.addEventListener(ev::TIMER, [&](Event&) { at.push_back(getTimer()); });
  t.addEventListener(ev::TIMER_COMPLETE, [&](Event&) { complete = true; });
  t.start();
  rt.advanceBy(250);
  // The listener notes the clock at each call. At 250 ms the third call, due at 300, is still to
  // come, so the timer runs on.
  EXPECT_EQ(at, (std::vector<double>{100, 200}));
  EXPECT_TRUE(t.running());
  // The clock jumps to 1250, yet the third call must see 300, its due time, and the repeat count
  // of 3 rules out a fourth.
  rt.advanceBy(1000);
  EXPECT_EQ(at, (std::vector<double>{100, 200, 300}));
  EXPECT_TRUE(complete);
  EXPECT_FALSE(t.running());
  t.reset();
  EXPECT_EQ(t.currentCount(), 0);
}

TEST(Time, DelayedCallsAndFrames) {
  Runtime rt;
  std::vector<std::string> order;
  // Added in the opposite order to their due times, so the result shows that the time decides.
  setTimeout([&] { order.push_back("b@" + std::to_string(int(getTimer()))); }, 100);
  setTimeout([&] { order.push_back("a@" + std::to_string(int(getTimer()))); }, 50);
  TimeoutId gone = setTimeout([&] { order.push_back("never"); }, 60);
  clearTimeout(gone);
  int frames = rt.advanceBy(1000);
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(order, (std::vector<std::string>{"a@50", "b@100"}));
  EXPECT_DOUBLE_EQ(getTimer(), 1000);
}

TEST(Time, TweensReachTheirTargetOnTimeAndComplete) {
  Runtime rt;
  auto s = std::make_shared<Sprite>();
  rt.stage().addChild(s);
  int done = 0;
  TweenVars v;
  v.x = 300;
  v.alpha = 0;
  // Delay and duration add up: the tween moves from 100 ms to 400 ms.
  v.delaySec = 0.1;
  v.onComplete = [&] { ++done; };
  Tween::to(s.get(), 0.3, v);
  rt.advanceTo(100);
  EXPECT_DOUBLE_EQ(s->x(), 0);  // still in its delay
  rt.advanceTo(250);            // half way: the frame at 233.3 ms
  // Values change only on frames, so x is 300 * 133.333 / 300 = 133.3 here, not the 150 that 250
  // ms would give.
  EXPECT_NEAR(s->x(), 300 * (233.333 - 100) / 300, 0.1);
  EXPECT_EQ(done, 0);
  rt.advanceTo(400);
  EXPECT_DOUBLE_EQ(s->x(), 300);
  EXPECT_DOUBLE_EQ(s->alpha(), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tween::activeCount(), 0u);
}

TEST(Time, TintTweenEndsOnTheColorizeMatrixAndNewerTweensWin) {
  Runtime rt;
  auto s = std::make_shared<Sprite>();
  TweenVars first;
  first.tintColor = 0xFF0000;
  Tween::to(s.get(), 0.3, first);
  TweenVars second;
  second.tintColor = 0x0000FF;
  second.tintStrength = 2;
  // The first tween would run until 300 ms, the second ends at 100 ms. If the older one were not
  // displaced, it would finish last and leave the red matrix.
  Tween::to(s.get(), 0.1, second);
  rt.advanceBy(500);
  ASSERT_TRUE(s->filter().has_value());
  EXPECT_EQ(*s->filter(), ColorMatrixFilter::colorize(0x0000FF, 2));
}

}  // namespace
