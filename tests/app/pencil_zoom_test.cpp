// The pencil layer, the preview bar, pan and zoom, played through the headless driver on the
// real game.
#include <gtest/gtest.h>

#include <zlib.h>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "app/Main.h"
#include "app/SelectUI.h"
#include "app/game_entry.h"
#include "canvas/BasePen.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PenBar.h"
#include "canvas/PublicData.h"
#include "canvas/TipBar.h"
#include "game_fixture.h"

using nlohmann::json;

namespace {

class Canvas : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    run("wait 7000\ntap startUI.playBtn\ntick 1\ntap selectUI.selectMC.baseMC.btn0\nwait 300\n");
  }
  DrawUI& holder() { return *PublicData::drawUI.get(); }
  pf::MovieClip& mc() { return *holder().mc(); }
  QianBi& pen() { return *PublicData::pen.get(); }
  // A stroke in stage units: press, moves with a frame after each, release.
  void stroke(double x1, double y1, double x2, double y2, int steps = 6) {
    run("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
        std::to_string(y2) + " " + std::to_string(steps) + "\n");
  }
  static bool blank(const pf::BitmapData& b) {
    for (int y = 0; y < b.height(); y += 3)
      for (int x = 0; x < b.width(); x += 3)
        if (b.getPixel32(x, y) != 0) return false;
    return true;
  }
};

TEST_F(Canvas, StrokeUndoRedoAndANewStrokeEmptiesRedo) {
  PublicData::penId = 2;
  ASSERT_TRUE(blank(*pen().bmd));
  stroke(150, 200, 450, 300);
  EXPECT_EQ(PublicData::penRecords.size(), 1u);
  EXPECT_FALSE(blank(*pen().bmd));
  auto drawn = pen().bmd->clone();
  pen().readRecored();
  EXPECT_TRUE(blank(*pen().bmd));
  EXPECT_EQ(PublicData::penNextRecords.size(), 1u);
  pen().readNextRecored();
  EXPECT_TRUE(pen().bmd->equals(*drawn));
  pen().readRecored();
  stroke(200, 500, 400, 550);
  EXPECT_TRUE(PublicData::penNextRecords.empty());
  EXPECT_EQ(PublicData::penRecords.size(), 1u);
}

TEST_F(Canvas, ReopeningThePictureLeavesOneWorkingPencilLayer) {
  PublicData::penId = 2;
  stroke(150, 200, 450, 300);
  QianBi* first = &pen();
  run("tap menuBtn\nwait 150\ntap selectUI.selectMC.baseMC.btn0\nwait 300\n");
  EXPECT_NE(&pen(), first);
  EXPECT_TRUE(blank(*pen().bmd));
  EXPECT_TRUE(PublicData::penRecords.empty());
  PublicData::penId = 2;  // opening a picture chose the fill tool again
  stroke(150, 200, 450, 300);
  EXPECT_EQ(PublicData::penRecords.size(), 1u) << "only the new layer hears the press";
}

TEST_F(Canvas, APressWithoutMovementRecordsAStepThatChangesNothing) {
  PublicData::penId = 2;
  run("press 300 300\nrelease 300 300\ntick 1\n");
  EXPECT_EQ(PublicData::penRecords.size(), 1u);
  EXPECT_TRUE(blank(*pen().bmd));
  EXPECT_EQ(holder().regions()[0].color, 0xFFFFFFu) << "the pencil fills nothing";
}

TEST_F(Canvas, FillsAndStrokesUndoIndependently) {
  json r = driver->dump({})["regions"][6];
  std::string tap = "tap " + std::to_string(r["hit"]["x"].get<double>()) + " " +
                    std::to_string(r["hit"]["y"].get<double>()) + "\n";
  run(tap);
  PublicData::penId = 2;
  stroke(100, 650, 600, 650);
  pen().readRecored();  // pencil undo: the fill stays
  EXPECT_EQ(holder().regions()[6].color, 0xFFFF00u);
  EXPECT_EQ(PublicData::records.size(), 1u);
  EXPECT_TRUE(blank(*pen().bmd));
}

TEST_F(Canvas, TwoHundredStrokesUndoneAndRedoneGiveBackTheSamePixels) {
  PublicData::penId = 2;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> xs(40, 580), ys(80, 560);  // clear of the zoom buttons
  const int sizes[] = {9, 6, 3};
  const uint32_t colours[] = {0xFF0000, 0x00AA00, 0x2244FF, 0xFFAA00};
  // The layer after each stroke, as a checksum of all its bytes (200 copies would not fit).
  auto sum = [this] {
    const pf::BitmapData& b = *pen().bmd;
    return crc32(0, b.data(), uInt(b.stride() * b.height()));
  };
  std::vector<uLong> after{sum()};
  for (int i = 0; i < 200; ++i) {
    PublicData::curSize = sizes[i % 3];
    ColorBar::currColor = colours[i % 4];
    stroke(xs(rng), ys(rng), xs(rng), ys(rng), 3);
    after.push_back(sum());
  }
  ASSERT_EQ(PublicData::penRecords.size(), 200u);
  for (int i = 199; i >= 0; --i) {
    pen().readRecored();
    ASSERT_EQ(sum(), after[size_t(i)]) << "undo back to " << i;
  }
  EXPECT_TRUE(PublicData::penRecords.empty());
  for (int i = 1; i <= 200; ++i) {
    pen().readNextRecored();
    ASSERT_EQ(sum(), after[size_t(i)]) << "redo to " << i;
  }
  // Each step keeps only the rectangle it changed, compressed.
  size_t held = 0;
  for (auto& s : PublicData::penRecords) held += s->bytes();
  EXPECT_LT(held, size_t(200) * 850 * 850 * 4 / 50);
}

TEST_F(Canvas, ZoomButtonsStepByTenUpToTwoHundredAndBackHome) {
  pf::Point home = holder().home();
  for (int i = 0; i < 20; ++i) run("tap largeBtn\n");
  EXPECT_EQ(PublicData::scaleNum, 200);
  EXPECT_DOUBLE_EQ(mc().scaleX(), 5.0);
  run("tap largeBtn\n");  // the 21st changes nothing
  EXPECT_EQ(PublicData::scaleNum, 200);
  run("drag 200 300 600 500 10\n");  // move the enlarged picture
  for (int i = 0; i < 20; ++i) run("tap smallBtn\n");
  EXPECT_EQ(PublicData::scaleNum, 0);
  EXPECT_EQ(mc().x(), home.x);
  EXPECT_EQ(mc().y(), home.y);
}

TEST_F(Canvas, PinchStepsGrowFiveTenFifteen) {
  struct Case {
    double factor;
    int expectedStep;
  } cases[] = {{1.5, 5}, {1.5, 15}, {1.5, 30}, {1.5, 45}, {0.5, 30}, {1.0005, 30}};
  for (auto c : cases) {
    pf::GestureEvent e(pf::ev::GESTURE_ZOOM, 300, 300);
    e.scaleX = c.factor;
    e.scaleY = 1;
    backend.stage().dispatchEvent(e);
    EXPECT_EQ(PublicData::scaleNum, c.expectedStep) << c.factor;
    EXPECT_EQ(Main::zoomingNow, 2);
  }
  EXPECT_DOUBLE_EQ(mc().scaleX(), 1 + 30 * 0.02);
}

// Pinches past both ends stop where the buttons stop: at step 200 (five times) and at step 0,
// where the picture is back home.
TEST_F(Canvas, PinchesBeyondBothEndsStopAtTheLimits) {
  pf::Point home = holder().home();
  auto pinch = [&](double factor) {
    pf::GestureEvent e(pf::ev::GESTURE_ZOOM, 300, 300);
    e.scaleX = factor;
    e.scaleY = 1;
    backend.stage().dispatchEvent(e);
  };
  for (int i = 0; i < 30; ++i) {
    pinch(1.5);
    EXPECT_LE(PublicData::scaleNum, 200) << "pinch " << i;
  }
  EXPECT_EQ(PublicData::scaleNum, 200);
  EXPECT_DOUBLE_EQ(mc().scaleX(), 5.0);
  EXPECT_DOUBLE_EQ(mc().scaleY(), 5.0);
  // The driver's two fingers, spreading further: nothing past the top either.
  run("pinch 500 400 3 12\n");
  EXPECT_EQ(PublicData::scaleNum, 200);
  EXPECT_DOUBLE_EQ(mc().scaleX(), 5.0);
  for (int i = 0; i < 30; ++i) {
    pinch(0.5);
    EXPECT_GE(PublicData::scaleNum, 0) << "pinch " << i;
  }
  EXPECT_EQ(PublicData::scaleNum, 0);
  EXPECT_DOUBLE_EQ(mc().scaleX(), 1.0);
  run("pinch 500 400 0.3 12\n");
  EXPECT_EQ(PublicData::scaleNum, 0);
  EXPECT_DOUBLE_EQ(mc().scaleX(), 1.0);
  EXPECT_EQ(mc().x(), home.x);
  EXPECT_EQ(mc().y(), home.y);
}

TEST_F(Canvas, OneFingerDragMovesOnlyWhenATickCoversMoreThanFifteenUnits) {
  run("tap largeBtn\ntap largeBtn\ntap largeBtn\n");
  double x0 = mc().x();
  // 20 units a tick over 10 ticks would be 200; 14 units a tick never starts moving.
  run("drag 350 350 490 350 10\n");
  EXPECT_EQ(mc().x(), x0);
  run("drag 350 350 550 350 10\n");
  EXPECT_GT(mc().x(), x0 + 100);
  // A fast drag does not fill what it started on.
  EXPECT_EQ(PublicData::records.size(), 0u);
}

TEST_F(Canvas, TwoFingerDragWithThePencilMovesAndCancelsTheStroke) {
  run("tap largeBtn\ntap largeBtn\n");
  PublicData::penId = 2;
  double x0 = mc().x();
  run("drag2 350 300 390 300 5\n");
  EXPECT_EQ(PublicData::scaleNum, 20) << "a drag is no pinch";
  EXPECT_GT(mc().x(), x0);
  EXPECT_EQ(PublicData::penRecords.size(), 0u) << "a cancelled stroke leaves no step";
  EXPECT_TRUE(blank(*pen().bmd));
}

// Fingers are reported one at a time, so halfway through each step of a two-finger drag their
// spacing has changed; that is no pinch.
TEST_F(Canvas, ATwoFingerDragOfTheEnlargedPictureNeverZooms) {
  for (int i = 0; i < 10; ++i) run("tap largeBtn\n");
  ASSERT_EQ(PublicData::scaleNum, 100);
  for (const char* drag : {"drag2 300 400 300 300 5", "drag2 300 300 500 300 4",
                           "drag2 250 250 450 450 2", "drag2 450 450 250 250 1"}) {
    double x0 = mc().x(), y0 = mc().y();
    run(std::string(drag) + "\n");
    EXPECT_EQ(PublicData::scaleNum, 100) << drag;
    EXPECT_TRUE(mc().x() != x0 || mc().y() != y0) << drag << " moves the picture";
  }
}

// At step 0 a press does not hold the picture, yet the second finger still makes the first
// one's stroke no line.
TEST_F(Canvas, APinchStartedAtStepZeroWithThePencilLeavesNoLine) {
  PublicData::penId = 2;
  run("pinch 330 390 1.5 5\n");
  EXPECT_GT(PublicData::scaleNum, 0);
  EXPECT_TRUE(blank(*pen().bmd));
  EXPECT_EQ(PublicData::penRecords.size(), 0u) << "no step that changes nothing";
  // The undo button stays dark; what could be redone before the pinch still can be.
  auto* undoBtn = pf::findAs<pf::MovieClip>(PublicData::penBar.get(), "penLeftBtn");
  ASSERT_NE(undoBtn, nullptr);
  EXPECT_EQ(undoBtn->currentFrame(), 2);
}

TEST_F(Canvas, AStrokeCancelledBySecondFingerKeepsTheRedoAndEarlierSteps) {
  PublicData::penId = 2;
  stroke(150, 200, 450, 300);
  stroke(150, 400, 450, 500);
  pen().readRecored();
  ASSERT_EQ(PublicData::penRecords.size(), 1u);
  ASSERT_EQ(PublicData::penNextRecords.size(), 1u);
  run("pinch 330 390 1.5 5\n");
  EXPECT_EQ(PublicData::penRecords.size(), 1u);
  EXPECT_EQ(PublicData::penNextRecords.size(), 1u);
  auto* undoBtn = pf::findAs<pf::MovieClip>(PublicData::penBar.get(), "penLeftBtn");
  ASSERT_NE(undoBtn, nullptr);
  EXPECT_EQ(undoBtn->currentFrame(), 1);
}

// The pencil's sizes are widths in picture units as they show on screen, at any zoom.
TEST_F(Canvas, PencilSizesAreTheirWidthsInPictureUnitsOnScreen) {
  // A white place of the picture as shown, 100 x 60 units, with the picture covering it.
  auto whiteSpot = [this]() -> std::optional<pf::Point> {
    for (double y = 120; y < 660; y += 20)
      for (double x = 60; x < 560; x += 20) {
        bool white = true;
        for (double dy = -30; dy <= 30 && white; dy += 3)
          for (double dx = 0; dx <= 100 && white; dx += 5)
            white = pixelAtStage(x + dx, y + dy) == 0xFFFFFF;
        if (white) return pf::Point{x, y};
      }
    return std::nullopt;
  };
  struct Case {
    int step, size;
  } cases[] = {{0, 9}, {0, 6}, {0, 3}, {100, 9}, {40, 6}};
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << ", size " << c.size);
    run("tap resetBtn\ntap pointMC.replayBtn\n");
    for (int i = 0; i < c.step / 10; ++i) run("tap largeBtn\n");
    ASSERT_EQ(PublicData::scaleNum, c.step);
    auto spot = whiteSpot();
    ASSERT_TRUE(spot);
    PublicData::penId = 2;
    PublicData::curSize = c.size;
    ColorBar::currColor = 0xFF0000;  // the reset chose yellow
    stroke(spot->x, spot->y, spot->x + 100, spot->y, 4);
    // Across the line, well away from its ends and the hand cursor: each pixel's share of red.
    double width = 0;
    for (double y = spot->y - 30; y <= spot->y + 30; y += 1)
      width += (255 - ((pixelAtStage(spot->x + 25, y) >> 8) & 0xFF)) / 255.0;
    EXPECT_NEAR(width, c.size * (1 + c.step * 0.02), 1.0);
  }
}

// The preview's refresh 200 ms after a fill may fall while the picture moves, its regions
// hidden for the stand-in: it must still show the fill, and so must the stand-in later.
TEST_F(Canvas, AFillJustBeforeAPanReachesThePreview) {
  auto* bar = PublicData::tipBar.get();
  json r0 = driver->dump({})["regions"][2];
  pf::Point inHolder = holder().globalToLocal({r0["hit"]["x"], r0["hit"]["y"]});
  run("tap largeBtn\n");
  json r = driver->dump({})["regions"][2];
  double hx = r["hit"]["x"], hy = r["hit"]["y"];
  run("tap " + std::to_string(hx) + " " + std::to_string(hy) + "\nwait 50\n");
  run("press 300 300\nmove 340 300\ntick 1\n");
  ASSERT_TRUE(holder().moving());
  run("wait 300\n");
  EXPECT_EQ(bar->bmp->bitmapData()->getPixel(int(inHolder.x), int(inHolder.y)), 0xFFFF00u);
  run("release 340 300\ntick 1\n");
  EXPECT_EQ(holder().regions()[2].mc.lock()->visible(), true);
}

// While the picture is dragged its regions are hidden behind the stand-in, so the moves
// reach what lies below the picture; the hand goes on following the pointer.
TEST_F(Canvas, TheHandFollowsThePointerWhileThePictureIsDragged) {
  run("tap largeBtn\ntap largeBtn\npress 120 200\n");
  auto* hand = main().getChildByName("handMC");
  ASSERT_NE(hand, nullptr);
  for (int i = 1; i <= 12; ++i) {
    double x = 120 + 25 * i, y = 200 + 20 * i;
    run("move " + std::to_string(x) + " " + std::to_string(y) + "\ntick 1\n");
    EXPECT_TRUE(holder().moving());
    EXPECT_NEAR(hand->x(), x, 1e-6) << "move " << i;
    EXPECT_NEAR(hand->y(), y, 1e-6) << "move " << i;
    EXPECT_FALSE(backend.stage().systemPointerVisible()) << "move " << i;
  }
  run("release 420 440\ntick 1\n");
  EXPECT_FALSE(backend.stage().systemPointerVisible()) << "released over the picture";
  run("press 300 300\nmove 600 300\ntick 1\nmove 850 300\ntick 1\nrelease 850 300\ntick 1\n");
  EXPECT_TRUE(backend.stage().systemPointerVisible()) << "released off the picture";
}

// A wheel notch (or a pinch) zooms about its point when that lies over the picture: the
// picture point under it stays under it. Elsewhere the picture zooms about its middle.
TEST_F(Canvas, TheWheelZoomsAboutThePointer) {
  for (int i = 0; i < 5; ++i) run("tap largeBtn\n");
  struct Case {
    double x, y, factor;
    bool anchored;
  } cases[] = {{200, 250, 1.1, true},
               {450, 520, 1 / 1.1, true},
               {300, 600, 1.1, true},
               {850, 300, 1.1, false}};
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " by " << c.factor);
    int step = PublicData::scaleNum;
    // Anchored, the point under the pointer stays; else the container's origin does.
    pf::Point under = c.anchored ? mc().globalToLocal({c.x, c.y}) : pf::Point{0, 0};
    pf::Point want = mc().localToGlobal(under);
    backend.stage().zoomGesture(c.factor, c.factor, c.x, c.y);  // window pixels = stage units
    EXPECT_NE(PublicData::scaleNum, step);
    pf::Point kept = mc().localToGlobal(under);
    EXPECT_NEAR(kept.x, want.x, 1);
    EXPECT_NEAR(kept.y, want.y, 1);
  }
}

TEST_F(Canvas, ChangeSiteKeepsTheWindowCovered) {
  // The picture is centred on its origin; the window is 0..655 in the holder. Wherever the
  // container is put, at step s its edges end up at least s / 2 + 5 (less the truncation)
  // beyond the window's; at scale 1 it goes home.
  struct Case {
    int step;
    double x, y;
  } cases[] = {{100, 5000, 5000}, {100, -5000, -5000}, {200, 3000, -3000}, {10, -900, 900}};
  for (auto c : cases) {
    PublicData::scaleNum = c.step;
    mc().setScale(1 + c.step * 0.02);
    mc().setPosition(c.x, c.y);
    holder().changeSite();
    pf::Rect b = mc().getBounds(&holder());
    double margin = c.step * 5 / 10.0 + 5;
    SCOPED_TRACE(testing::Message() << "step " << c.step << " at " << c.x << ", " << c.y);
    EXPECT_LE(b.x, -margin + 1);
    EXPECT_GE(b.right(), 655 + margin - 1);
    EXPECT_LE(b.y, -margin + 1);
    EXPECT_GE(b.bottom(), 655 + margin - 1);
    // Pushed against one side: that side sits at the bound, not further in.
    if (c.x > 0) {
      EXPECT_NEAR(b.x, -margin, 1);
    } else {
      EXPECT_NEAR(b.right(), 655 + margin, 1);
    }
  }
  PublicData::scaleNum = 0;
  mc().setScale(1);
  mc().setPosition(50, 60);
  holder().changeSite();
  EXPECT_EQ(mc().x(), holder().home().x);
  EXPECT_EQ(mc().y(), holder().home().y);
}

TEST_F(Canvas, ThePreviewShowsAFillAfter200MsAndAStrokeAtRelease) {
  auto* bar = PublicData::tipBar.get();
  ASSERT_NE(bar, nullptr);
  json r = driver->dump({})["regions"][2];
  double hx = r["hit"]["x"], hy = r["hit"]["y"];
  pf::Point inHolder = holder().globalToLocal({hx, hy});
  auto preview = [&] { return bar->bmp->bitmapData()->getPixel(int(inHolder.x), int(inHolder.y)); };
  EXPECT_EQ(preview(), 0xFFFFFFu);
  run("tap " + std::to_string(hx) + " " + std::to_string(hy) + "\nwait 150\n");
  EXPECT_EQ(preview(), 0xFFFFFFu);
  run("wait 100\n");
  EXPECT_EQ(preview(), 0xFFFF00u);
  // A stroke shows in the preview as soon as the finger lifts, also while zoomed in.
  PublicData::penId = 2;
  ColorBar::currColor = 0x0000FF;
  run("tap largeBtn\n");
  pf::Point a = mc().localToGlobal({-200, 200}), b = mc().localToGlobal({200, 200});
  stroke(a.x, a.y, b.x, b.y);
  // The preview shows the picture at zoom step 0: picture point (0, 200) is holder (327, 527).
  EXPECT_EQ(bar->bmp->bitmapData()->getPixel(327, 527), 0x0000FFu);
}

// The preview follows the changes: what it shows after a fill, a stroke and their undoing is
// what a redraw of the whole thumbnail shows.
TEST_F(Canvas, ThePreviewAfterEachChangeEqualsAFullRedraw) {
  auto* bar = PublicData::tipBar.get();
  ASSERT_NE(bar, nullptr);
  auto& snapshot = *bar->bmp->bitmapData();
  // Drawing a box and drawing everything may round a few edge pixels differently; a part
  // of the picture left stale differs in hundreds.
  auto sameAsFull = [&] {
    auto kept = snapshot.clone();
    bar->updateIco(holder());
    int off = 0;
    for (int y = 0; y < snapshot.height(); ++y)
      for (int x = 0; x < snapshot.width(); ++x) {
        uint32_t a = kept->getPixel32(x, y), b = snapshot.getPixel32(x, y);
        int d = 0;
        for (int c = 0; c < 32; c += 8)
          d = std::max(d, std::abs(int((a >> c) & 255) - int((b >> c) & 255)));
        if (d > 2) ++off;
      }
    return off < 16;
  };
  json regions = driver->dump({})["regions"];
  for (int i : {2, 9, 17}) {
    ColorBar::currColor = 0x22AA44u + 0x300000u * uint32_t(i);
    run("tap " + std::to_string(regions[size_t(i)]["hit"]["x"].get<double>()) + " " +
        std::to_string(regions[size_t(i)]["hit"]["y"].get<double>()) + "\nwait 250\n");
    EXPECT_TRUE(sameAsFull()) << "after filling region " << i;
  }
  PublicData::penId = 2;
  run("tap largeBtn\n");  // the preview shows the whole picture also while zoomed in
  stroke(150, 200, 450, 330);
  EXPECT_TRUE(sameAsFull()) << "after a stroke";
  pen().readRecored();
  EXPECT_TRUE(sameAsFull()) << "after its undo";
  pen().readNextRecored();
  EXPECT_TRUE(sameAsFull()) << "after its redo";
  run("tap controlBar.penBar.leftBtn\nwait 250\n");
  EXPECT_TRUE(sameAsFull()) << "after a fill's undo";
}

// A press keeps no copy of the layer, and a stroke's step holds its own box only.
TEST_F(Canvas, AStrokesStepHoldsOnlyItsBox) {
  PublicData::penId = 2;
  run("press 200 300\ntick 1\n");
  ASSERT_EQ(PublicData::penRecords.size(), 1u);
  EXPECT_LE(PublicData::penRecords.back()->bytes(), sizeof(PenStep)) << "nothing at the press";
  run("move 260 320\ntick 1\nmove 320 300\ntick 1\nrelease 320 300\ntick 1\n");
  const PenStep& s = *PublicData::penRecords.back();
  // 120 x 20 stage units at 850 / 655 layer pixels each, with the line's width around it.
  EXPECT_GT(s.w, 150);
  EXPECT_LT(s.w, 190);
  EXPECT_LT(s.h, 60);
}

// While a long stroke goes on, each frame repaints the new segment, not the whole line.
TEST_F(Canvas, AStrokeFrameRepaintsItsNewSegment) {
  PublicData::penId = 2;
  run("press 100 150\ntick 1\n");
  backend.render();
  double longest = 0;
  for (int s = 1; s <= 300; ++s) {
    // Back and forth over the picture, 9 units a segment, going down a little each turn.
    int row = s / 50, col = row % 2 ? 49 - s % 50 : s % 50;
    double x = 100 + col * 9, y = 150 + row * 70 + (s % 50) * 1.4;
    run("move " + std::to_string(x) + " " + std::to_string(y) + "\ntick 1\n");
    backend.render();
    if (s > 5) longest = std::max(longest, backend.runtime().renderer().lastPaintedArea());
  }
  run("release 100 150\ntick 1\n");
  // A 9-unit segment with the line's width and the edge is a few hundred pixels; the hand
  // pointer that follows the finger repaints its own box too. The stroke's box is 200,000.
  EXPECT_LT(longest, 20000.0);
}

TEST_F(Canvas, WhileThePictureMovesOnlyTheStandInIsDrawn) {
  run("tap largeBtn\ntap largeBtn\n");
  run("press 300 300\nmove 340 300\ntick 1\n");
  EXPECT_TRUE(holder().moving());
  EXPECT_FALSE(holder().partsVisible());
  EXPECT_EQ(backend.stage().quality(), pf::Quality::Low);
  EXPECT_FALSE(holder().regions()[0].mc.lock()->visible());
  EXPECT_NE(holder().bmp->bitmapData(), nullptr);
  run("release 340 300\ntick 1\n");
  EXPECT_TRUE(holder().partsVisible());
  EXPECT_EQ(backend.stage().quality(), pf::Quality::Medium);
  EXPECT_TRUE(holder().regions()[0].mc.lock()->visible());
}

}  // namespace
