// The spectrum picker on a small artwork of its own: a red tile, a black line, a clear gap and a
// green tile, placed away from the origin so that every coordinate step shows.
#include <gtest/gtest.h>

#include "canvas/ColorBar.h"
#include "canvas/PublicData.h"
#include "canvas/SeBar.h"
#include "platform/display/graphics.h"
#include "platform/runtime.h"

namespace {

// Stages a picker and a white preview swatch; the tests send mouse events to the picker and read
// the outcome from the swatch's filter, ColorBar::currColor and the taken counter. SetUp resets
// the shared statics and starts from yellow, which no tile has, so an untouched colour can be told
// from a taken one.
struct SpectrumFixture : ::testing::Test {
  pf::Runtime rt;
  std::shared_ptr<SeBar> picker = std::make_shared<SeBar>();
  std::shared_ptr<pf::MovieClip> preview = std::make_shared<pf::MovieClip>();
  int taken = 0;

  // Artwork x: 0..20 red, 20..24 black, 24..30 nothing, 30..50 green; y: 0..20.
  void SetUp() override {
    PublicData::resetAll();
    ColorBar::currColor = 0xFFFF00;
    picker->addTimelineChild({"mc", 1, 1, [] {
                                auto mc = std::make_shared<pf::MovieClip>();
                                auto& g = mc->graphics();
                                g.beginFill(0xFF0000);
                                g.drawRect(0, 0, 20, 20);
                                g.beginFill(0x000000);
                                g.drawRect(20, 0, 4, 20);
                                g.beginFill(0x00FF00);
                                g.drawRect(30, 0, 20, 20);
                                mc->setPosition(10, 5);
                                return mc;
                              }});
    // This offset adds to the clip's own (10, 5), so artwork (0, 0) lies at stage (110, 205), the
    // sum that art() works out.
    picker->setPosition(100, 200);
    rt.stage().addChild(picker);
    picker->startTimeline();
    preview->graphics().beginFill(0xFFFFFF);
    preview->graphics().drawRect(0, 0, 10, 10);
    rt.stage().addChild(preview);
    picker->cMc = preview;
    picker->callFun = [this] { ++taken; };
  }
  // A stage point at artwork coordinates (x, y).
  pf::Point art(double x, double y) { return {100 + 10 + x, 200 + 5 + y}; }
  void send(const char* type, pf::Point p) {
    picker->dispatchEvent(pf::MouseEvent(type, true, p.x, p.y));
  }
  // Moves the clock on, so a tint still running ends before the filter is read; a swatch without a
  // filter counts as the identity matrix.
  pf::ColorMatrixFilter shown() {
    rt.advanceBy(400);  // longer than every tint
    return preview->filter() ? *preview->filter() : pf::ColorMatrixFilter::identity();
  }
};

TEST_F(SpectrumFixture, ReadsTheCopyWhereTheArtworkWas) {
  ASSERT_TRUE(picker->pixels());
  EXPECT_EQ(picker->pixels()->width(), 50);
  EXPECT_EQ(picker->pixels()->height(), 20);
  EXPECT_FALSE(picker->getChildByName("mc")->visible());
  // The half-pixel points fall in the outermost pixels of a tile. Line, gap and outside all read
  // 0, so colorAt alone can't tell them apart.
  struct Case {
    double x, y;
    uint32_t rgb;
  } cases[] = {{0.5, 0.5, 0xFF0000}, {19.5, 19.5, 0xFF0000},
               {21, 10, 0},          {27, 10, 0},
               {30.5, 10, 0x00FF00}, {49.5, 10, 0x00FF00},
               {-1, 10, 0},          {51, 10, 0},
               {10, -1, 0},          {10, 21, 0}};
  for (auto c : cases) {
    pf::Point p = art(c.x, c.y);
    EXPECT_EQ(picker->colorAt(p.x, p.y), c.rgb) << c.x << "," << c.y;
  }
}

TEST_F(SpectrumFixture, TapsTakeBlackOnLinesAndGapsWhileMovesThereKeepThePreview) {
  send(pf::ev::MOUSE_MOVE, art(10, 10));
  EXPECT_EQ(shown(), pf::ColorMatrixFilter::colorize(0xFF0000, 2));
  for (pf::Point p : {art(22, 10), art(27, 10)}) {
    send(pf::ev::MOUSE_MOVE, p);
    EXPECT_EQ(shown(), pf::ColorMatrixFilter::colorize(0xFF0000, 2));
  }
  EXPECT_EQ(ColorBar::currColor, 0xFFFF00u);
  EXPECT_EQ(taken, 0);

  for (pf::Point p : {art(22, 10), art(27, 10)}) {
    // Back to yellow before each tap, or the second could pass on the black left by the first.
    ColorBar::currColor = 0xFFFF00;
    send(pf::ev::CLICK, p);
    EXPECT_EQ(ColorBar::currColor, 0x000000u);
  }
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(shown(), pf::ColorMatrixFilter::colorize(0x000000, 2));
}

TEST_F(SpectrumFixture, RollOutRetintsOnlyAfterATap) {
  send(pf::ev::ROLL_OVER, art(10, 10));
  send(pf::ev::MOUSE_MOVE, art(40, 10));
  send(pf::ev::ROLL_OUT, art(60, 10));
  EXPECT_EQ(shown(), pf::ColorMatrixFilter::colorize(0x00FF00, 2));  // the last preview stays

  send(pf::ev::ROLL_OVER, art(10, 10));
  send(pf::ev::CLICK, art(10, 10));
  EXPECT_TRUE(picker->_isSelect);
  send(pf::ev::MOUSE_MOVE, art(40, 10));
  // No time passes between the move and this roll-out, so the red tint has to win over the move's
  // green one.
  send(pf::ev::ROLL_OUT, art(60, 10));
  EXPECT_EQ(shown(), pf::ColorMatrixFilter::colorize(0xFF0000, 1));  // back to the one taken
  // The flag set by the tap outlasts the roll-out; the next roll-over clears it.
  send(pf::ev::ROLL_OVER, art(10, 10));
  EXPECT_FALSE(picker->_isSelect);
}

TEST_F(SpectrumFixture, WithoutAPreviewSwatchNothingIsTaken) {
  picker->cMc.reset();
  send(pf::ev::CLICK, art(10, 10));
  EXPECT_EQ(ColorBar::currColor, 0xFFFF00u);
  EXPECT_EQ(taken, 0);
  // The tap still sets the flag, so the flag alone doesn't prove that a colour was taken.
  EXPECT_TRUE(picker->_isSelect);
}

}  // namespace
