/*
 * Checks how regions of a picture are coloured, from the rounding of a colour into multipliers to
 * filling by tap, recording for undo, saving to a slot, reopening and resetting. The fixture
 * stages a DrawUI holder with a small mixed picture, and taps are clicks dispatched on a region
 * itself. Results are read back from the holder and from PublicData. PublicData and
 * ColorBar::currColor are static state shared between tests, so they are set afresh before
 * initDraw runs.
 */
#include <gtest/gtest.h>

#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/GM.h"
#include "canvas/PublicData.h"
#include "platform/display/graphics.h"
#include "platform/runtime.h"

namespace {

// The multiplier is the channel over 255, rounded: 0x80 gives 128 / 255 = 0.502, so 0.5, and 0x01
// gives 0.0039, so 0. 0x7F also ends at 0.5, so the exact colour can't be read back from a
// multiplier.
TEST(GM, ColorHexRoundsToTwoDecimals) {
  struct Case {
    int channel;
    double multiplier;
  } cases[] = {{0x80, 0.5}, {0x7F, 0.5},  {0x02, 0.01}, {0x03, 0.01},
               {0x01, 0.0}, {0x2E, 0.18}, {0xFF, 1.0},  {0x00, 0.0}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(GM::colorHex(c.channel), c.multiplier) << c.channel;
}

TEST(GM, SetColorHexKeepsOffsetsAndAlpha) {
  pf::Sprite s;
  // Alpha and offsets start away from their defaults, so a call that replaced the whole transform
  // would show.
  s.setColorTransform({1, 1, 1, 0.5, 10, 20, 30, 0});
  GM::setColorHex(s, 0x80FF02);
  const auto& ct = s.colorTransform();
  EXPECT_DOUBLE_EQ(ct.redMultiplier, 0.5);
  EXPECT_DOUBLE_EQ(ct.greenMultiplier, 1.0);
  EXPECT_DOUBLE_EQ(ct.blueMultiplier, 0.01);
  EXPECT_DOUBLE_EQ(ct.alphaMultiplier, 0.5);
  EXPECT_DOUBLE_EQ(ct.redOffset, 10);
}

// A holder whose one frame holds a picture container: region, line work (a shape), region,
// a plain group (not a clip), region, and the layer clip.
std::shared_ptr<DrawUI> holderWithMixedArtwork() {
  auto holder = std::make_shared<DrawUI>();
  holder->addTimelineChild({"mc", 1, 1, [] {
                              auto mc = std::make_shared<pf::MovieClip>();
                              auto region = [](double x) {
                                auto r = std::make_shared<pf::MovieClip>();
                                // The fill is white because multipliers scale it: white times a
                                // colour's multipliers shows that colour.
                                r->graphics().beginFill(0xFFFFFF);
                                r->graphics().drawRect(x, 0, 100, 100);
                                return r;
                              };
                              auto a = region(0), b = region(100), c = region(200);
                              a->setName("a"), b->setName("b"), c->setName("c");
                              auto lines = std::make_shared<pf::Shape>();
                              lines->graphics().lineStyle(4, 0);
                              lines->graphics().moveTo(100, 0);
                              lines->graphics().lineTo(100, 100);
                              auto group = std::make_shared<pf::Sprite>();
                              auto base = std::make_shared<pf::MovieClip>();
                              base->setName("baseMC");
                              mc->addChild(a);
                              mc->addChild(lines);
                              mc->addChild(b);
                              mc->addChild(group);
                              mc->addChild(c);
                              mc->addChild(base);
                              return mc;
                            }});
  holder->startTimeline();
  return holder;
}

struct FillsFixture : ::testing::Test {
  pf::Runtime rt;
  std::shared_ptr<DrawUI> holder = holderWithMixedArtwork();
  void SetUp() override {
    PublicData::resetAll();
    ColorBar::currColor = 0xFFFF00;
    rt.stage().addChild(holder);
    holder->initDraw();
  }
  pf::MovieClip* region(const char* n) { return holder->mc()->child<pf::MovieClip>(n); }
  void tap(pf::MovieClip* r) { r->dispatchEvent(pf::MouseEvent(pf::ev::CLICK, true, 0, 0)); }
};

TEST_F(FillsFixture, RegionsAreTheChildClipsOtherThanTheLayer) {
  ASSERT_EQ(holder->regions().size(), 3u);
  // The index is the position among all children of the picture, not among the regions, hence 0,
  // 2, 4.
  EXPECT_EQ(holder->regions()[0].index, 0);
  EXPECT_EQ(holder->regions()[1].index, 2);
  EXPECT_EQ(holder->regions()[2].index, 4);
}

TEST_F(FillsFixture, TapFillsAndRecordsTheOldColour) {
  tap(region("a"));
  ColorBar::currColor = 0x0000FF;
  tap(region("a"));
  ASSERT_EQ(PublicData::records.size(), 2u);
  // A record keeps the colour the region had before the fill: white for the first tap, yellow for
  // the second.
  EXPECT_EQ(PublicData::records[0].color, 0xFFFFFFu);
  EXPECT_EQ(PublicData::records[1].color, 0xFFFF00u);
  EXPECT_EQ(holder->colorOf(region("a")), 0x0000FFu);
  EXPECT_DOUBLE_EQ(region("a")->colorTransform().redMultiplier, 0);
  // With the pencil tool a tap draws instead of filling.
  PublicData::penId = 2;
  tap(region("b"));
  EXPECT_EQ(holder->colorOf(region("b")), 0xFFFFFFu);
  EXPECT_EQ(PublicData::records.size(), 2u);
}

TEST_F(FillsFixture, SlotColourListFollowsChildPositionsAndReopens) {
  ColorBar::currColor = 0xFF0000;
  tap(region("a"));
  ColorBar::currColor = 0x00FF00;
  tap(region("c"));
  // goRecord writes into the current record and copies the current drawing id, so both are set
  // before the call.
  PublicData::curRecordObj = std::make_shared<SlotRecord>();
  PublicData::curDrawId = 7;
  holder->goRecord();
  auto rec = PublicData::curRecordObj;
  ASSERT_TRUE(rec->colorArr);
  const auto& list = *rec->colorArr;
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], 0xFF0000u);
  EXPECT_FALSE(list[1]);  // line work
  EXPECT_EQ(list[2], 0xFFFFFFu);
  EXPECT_FALSE(list[3]);  // a plain group is not a region
  EXPECT_EQ(list[4], 0x00FF00u);
  EXPECT_FALSE(list[5]);  // the layer clip
  EXPECT_EQ(rec->curDrawId, 7);
  ASSERT_TRUE(rec->btData);
  EXPECT_EQ(rec->btData->width(), 655);
  // The point (50, 50) lies inside region a, while (600, 600) lies beyond the artwork and comes
  // out opaque white.
  EXPECT_EQ(rec->btData->getPixel32(50, 50), 0xFFFF0000u);  // opaque, fills included
  EXPECT_EQ(rec->btData->getPixel32(600, 600), 0xFFFFFFFFu);

  // Reopened from the record, the same regions show the same colours.
  holder->resetColor();
  // The reset clears the regions but not the slot record, which initDraw then reads to bring the
  // colours back.
  EXPECT_EQ(holder->colorOf(region("a")), 0xFFFFFFu);
  holder->initDraw();
  EXPECT_EQ(holder->colorOf(region("a")), 0xFF0000u);
  EXPECT_EQ(holder->colorOf(region("b")), 0xFFFFFFu);
  EXPECT_EQ(holder->colorOf(region("c")), 0x00FF00u);
  // Colours restored from a slot are not undo steps.
  EXPECT_TRUE(PublicData::records.empty());
}

TEST_F(FillsFixture, ResetUncoloursEverythingAndEmptiesHistories) {
  tap(region("b"));
  // Both lists are filled by hand so that the checks for emptiness below have something to prove.
  PublicData::nextRecords.push_back({});
  PublicData::selectColorArr = {1, 2};
  holder->resetColor();
  EXPECT_TRUE(region("b")->colorTransform().isIdentity());
  EXPECT_TRUE(PublicData::records.empty());
  EXPECT_TRUE(PublicData::nextRecords.empty());
  EXPECT_TRUE(PublicData::selectColorArr.empty());
  tap(region("b"));  // the first fill after a reset restores white on undo
  EXPECT_EQ(PublicData::records.back().color, 0xFFFFFFu);
}

}  // namespace
