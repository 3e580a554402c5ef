// The palette, the spectrum picker, the hand cursor and the history bar, played through the
// headless driver on the real art: what a child taps, and what the game shows and keeps.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/game_fixture.h"
#include "canvas/ColorBar.h"
#include "canvas/PublicData.h"
#include "canvas/SeBar.h"

using nlohmann::json;

namespace {

// The palette as the game must offer it, page by page, swatch b1 to b24.
constexpr std::array<std::array<uint32_t, 24>, 4> kPalette = {{
    {0xFFFF00, 0xFFFF2E, 0xFFF754, 0xFFDB00, 0xFFDE31, 0xFFD766, 0xFFBF00, 0xFFC638,
     0xFFBD5D, 0xFF9C00, 0xFF9C33, 0xFFA35D, 0xFF7402, 0xFF7235, 0xFF7262, 0xFF4A02,
     0xFF483A, 0xFF515D, 0xFF2504, 0xFF2531, 0xFF2762, 0xFF0000, 0xFF042E, 0xFF025B},
    {0xFFFC9A, 0xFFFCBD, 0xFFFFFF, 0xFFD79C, 0xFFD4C2, 0xFFD4FC, 0xFFB89C, 0xFFBBC9,
     0xFFBBFF, 0xFFA6A1, 0xFFA6C9, 0xFFA6FC, 0xFF70A3, 0xFF70C9, 0xFF72FA, 0xFF5191,
     0xFF51BF, 0xFF51FF, 0xFF259A, 0xFF23C2, 0xFF25FC, 0xFF008C, 0xFF02D2, 0xFF00FC},
    {0x00FF00, 0x00FC3A, 0x00FF62, 0x00D900, 0x00D938, 0x00D95D, 0x00B404, 0x00B63C,
     0x00B45D, 0x009104, 0x009141, 0x00915B, 0x007202, 0x007441, 0x007464, 0x004F02,
     0x004F38, 0x005156, 0x002C02, 0x002E35, 0x002E5D, 0x000000, 0x000238, 0x00025F},
    {0x00FC9C, 0x00FCBF, 0x00FFFF, 0x00D29A, 0x00D4BF, 0x00D4FF, 0x00B19A, 0x00AFC2,
     0x00B4FF, 0x00919F, 0x0091C4, 0x0091FF, 0x00729C, 0x0072C2, 0x0072FC, 0x004D98,
     0x004DC9, 0x004DFC, 0x002C98, 0x002AC6, 0x0027FF, 0x000093, 0x0000CD, 0x0002FF},
}};

// Gives a colour the way the dump spells it, so the two compare as strings: upper-case digits
// padded to six, so 0x238 becomes "0x000238" and black "0x000000".
std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", c);
  return buf;
}

// Script coordinates are written with six decimals, so 30.5 goes in as "30.500000" and a point
// between two pixels is not rounded to a whole unit.
std::string num(double v) { return std::to_string(v); }

class Palette : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Onto the colouring screen with picture 1 open.
    toColouring();
    run("tap selectUI.selectMC.baseMC.btn0\nwait 150\n");
  }
  ColorBar& bar() { return *pf::findAs<ColorBar>(&main(), "controlBar.cBar"); }
  int clicks() { return dump()["sound"]["clicks"].get<int>(); }
  json recent() { return dump()["selectColorArr"]; }
  json history() { return dump()["historyButtons"]; }
  pf::Point centre(const std::string& path) {
    json b = dump({path})["objects"][path]["bounds"];
    return {b["x"].get<double>() + b["w"].get<double>() / 2,
            b["y"].get<double>() + b["h"].get<double>() / 2};
  }
  uint32_t pixelAt(pf::Point p) { return pixelAtStage(p.x, p.y); }
  void tapRegion(int i) {
    json h = dump()["regions"].at(size_t(i))["hit"];
    ASSERT_FALSE(h.is_null()) << "region " << i << " cannot be tapped";
    run("tap " + num(h["x"].get<double>()) + " " + num(h["y"].get<double>()) + "\n");
  }
  std::string regionColor(int i) {
    return dump()["regions"].at(size_t(i))["color"].get<std::string>();
  }
  // The region's colour as the window shows it, at the point where a tap reaches it.
  std::string regionOnScreen(int i) {
    json h = dump()["regions"].at(size_t(i))["hit"];
    return hex(pixelAt({h["x"].get<double>(), h["y"].get<double>()}));
  }
  void choose(int swatch) {  // a swatch of the page showing, 1-based
    run("tap controlBar.cBar.bar" + std::to_string(bar().seri + 1) + ".b" + std::to_string(swatch) +
        "\n");
  }
};

TEST_F(Palette, EverySwatchShowsAndGivesItsColour) {
  for (int page = 0; page < 4; ++page) {
    // Stops the test if the last tap on rBtn did not turn the page; otherwise each swatch that
    // follows would be checked against the wrong row.
    ASSERT_EQ(bar().seri, page);
    for (int i = 0; i < 24; ++i) {
      std::string path =
          "controlBar.cBar.bar" + std::to_string(page + 1) + ".b" + std::to_string(i + 1);
      uint32_t want = kPalette[size_t(page)][size_t(i)];
      // Read before the tap, so this is the swatch as it is offered, not as it looks after being
      // taken.
      EXPECT_EQ(pixelAt(centre(path)), want) << path << " is drawn in another colour";
      run("tap " + path + "\n");
      EXPECT_EQ(ColorBar::currColor, want) << path;
      EXPECT_EQ(recent().at(0), hex(want)) << path;
    }
    // On the fourth page this tap has nowhere to go, and the loop ends there.
    run("tap controlBar.cBar.rBtn\n");
  }
}

TEST_F(Palette, PagesStopAtBothEndsAndStillClick) {
  // Lists each page whose own visible flag is set, numbered from 1. Comparing whole lists also
  // catches two pages showing at once, or none.
  auto shown = [this] {
    json d = dump({"controlBar.cBar.bar1", "controlBar.cBar.bar2", "controlBar.cBar.bar3",
                   "controlBar.cBar.bar4"});
    std::vector<int> pages;
    for (int p = 1; p <= 4; ++p)
      if (d["objects"]["controlBar.cBar.bar" + std::to_string(p)]["visible"]["own"].get<bool>())
        pages.push_back(p);
    return pages;
  };
  EXPECT_EQ(shown(), std::vector<int>{1});
  int before = clicks();
  run("tap controlBar.cBar.lBtn\n");
  EXPECT_EQ(dump()["seri"], 0);
  EXPECT_EQ(shown(), std::vector<int>{1});
  EXPECT_EQ(clicks(), before + 1);
  // The expected seri after each tap, starting from 0: three steps right reach 3, the fourth stays
  // at 3 because there is no fifth page, and one step left gives 2.
  struct Step {
    const char* button;
    int seri;
  } steps[] = {{"rBtn", 1}, {"rBtn", 2}, {"rBtn", 3}, {"rBtn", 3}, {"lBtn", 2}};
  for (auto s : steps) {
    before = clicks();
    run(std::string("tap controlBar.cBar.") + s.button + "\n");
    EXPECT_EQ(dump()["seri"], s.seri) << s.button;
    EXPECT_EQ(shown(), std::vector<int>{s.seri + 1}) << s.button;
    EXPECT_EQ(clicks(), before + 1) << s.button;
  }
  // Opening a picture brings the palette back to page 1.
  bar().init();
  // The steps above ended on seri 2, so a 0 here can come only from init().
  EXPECT_EQ(bar().seri, 0);
  EXPECT_EQ(shown(), std::vector<int>{1});
}

TEST_F(Palette, WiringTwiceStillTakesOneColourPerTap) {
  bar().init();
  bar().init();
  int before = clicks();
  choose(22);
  // A listener added once per init() would put red in several times for one tap and play several
  // clicks. The single yellow shows that init() starts the list afresh instead of adding to it.
  EXPECT_EQ(recent(), json({"0xFF0000", "0xFFFF00"}));
  EXPECT_EQ(clicks(), before + 1);
}

TEST_F(Palette, RecentColoursAreNewestFirstAtMostThreeAndKeepTheirOrderWhenTaken) {
  EXPECT_EQ(recent(), json({"0xFFFF00"}));  // opening a picture makes yellow the only one
  // The second swatch is empty: the click plays, nothing else happens.
  int before = clicks();
  // The recent swatches are numbered from 0, so color1 is the second one.
  run("tap controlBar.penBar.color1\n");
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_EQ(ColorBar::currColor, 0xFFFF00u);

  choose(22);  // red
  choose(22);  // red again: added again
  EXPECT_EQ(recent(), json({"0xFF0000", "0xFF0000", "0xFFFF00"}));
  choose(10);  // orange pushes yellow out
  EXPECT_EQ(recent(), json({"0xFF9C00", "0xFF0000", "0xFF0000"}));

  // color2 holds the oldest entry, the first red. Taking a recent colour changes the current
  // colour but leaves the list alone, unlike choosing the same red from the palette below.
  run("tap controlBar.penBar.color2\n");
  EXPECT_EQ(ColorBar::currColor, 0xFF0000u);
  EXPECT_EQ(recent(), json({"0xFF9C00", "0xFF0000", "0xFF0000"}));  // not moved to the front
  choose(22);
  // The palette's red goes in front and the oldest red drops off the end, so orange moves from
  // first to second.
  EXPECT_EQ(recent(), json({"0xFF0000", "0xFF9C00", "0xFF0000"}));

  // The swatches show the recent colours once their tint has run.
  run("tick 6\n");
  const uint32_t want[] = {0xFF0000, 0xFF9C00, 0xFF0000};
  for (int a = 0; a < 3; ++a) {
    std::string path = "controlBar.penBar.color" + std::to_string(a) + ".mc";
    EXPECT_EQ(pixelAt(centre(path)), want[a]) << path;
  }
}

TEST_F(Palette, FillUndoAndRedoWalkBothStacks) {
  const std::string white = "0xFFFFFF", red = "0xFF0000", orange = "0xFF9C00";
  const int A = 0, B = 2;
  ASSERT_EQ(regionOnScreen(A), white);
  ASSERT_EQ(regionOnScreen(B), white);
  choose(22);
  tapRegion(A);
  choose(10);
  tapRegion(B);
  ASSERT_EQ(regionColor(A), red);
  ASSERT_EQ(regionColor(B), orange);
  EXPECT_EQ(history(),
            json({{"leftBtn", 1}, {"rightBtn", 2}, {"penLeftBtn", 2}, {"penRightBtn", 2}}));
  struct Step {
    const char* button;
    std::string a, b;
    size_t records, nextRecords;
  } steps[] = {
      {"leftBtn", red, white, 1, 1},
      {"rightBtn", red, orange, 2, 0},
      {"leftBtn", red, white, 1, 1},
      {"leftBtn", white, white, 0, 2},
  };
  for (const auto& s : steps) {
    run(std::string("tap controlBar.penBar.") + s.button + "\n");
    EXPECT_EQ(regionColor(A), s.a) << s.button;
    EXPECT_EQ(regionColor(B), s.b) << s.button;
    // As drawn, not only as stored.
    EXPECT_EQ(regionOnScreen(A), s.a) << s.button;
    EXPECT_EQ(regionOnScreen(B), s.b) << s.button;
    EXPECT_EQ(PublicData::records.size(), s.records) << s.button;
    EXPECT_EQ(PublicData::nextRecords.size(), s.nextRecords) << s.button;
    json h = history();
    EXPECT_EQ(h["leftBtn"], s.records ? 1 : 2) << s.button;
    EXPECT_EQ(h["rightBtn"], s.nextRecords ? 1 : 2) << s.button;
  }
  // A new fill after an undo ends the redo; the pencil pair does not move.
  tapRegion(B);
  EXPECT_EQ(history(),
            json({{"leftBtn", 1}, {"rightBtn", 2}, {"penLeftBtn", 2}, {"penRightBtn", 2}}));
  EXPECT_EQ(regionOnScreen(B), orange);
  // The reset uncolours the picture on screen too.
  run("tap resetBtn\ntick 1\ntap pointMC.replayBtn\ntick 1\n");
  EXPECT_EQ(regionColor(B), white);
  EXPECT_EQ(regionOnScreen(A), white);
  EXPECT_EQ(regionOnScreen(B), white);
}

TEST_F(Palette, ADisabledHistoryButtonIsSilentAndChangesNothing) {
  EXPECT_EQ(history(),
            json({{"leftBtn", 2}, {"rightBtn", 2}, {"penLeftBtn", 2}, {"penRightBtn", 2}}));
  int before = clicks();
  for (const char* b : {"leftBtn", "rightBtn", "penLeftBtn", "penRightBtn"})
    run(std::string("tap controlBar.penBar.") + b + "\n");
  EXPECT_EQ(clicks(), before);
  EXPECT_EQ(PublicData::records.size(), 0u);
  EXPECT_EQ(PublicData::nextRecords.size(), 0u);
  // Enabled, the same button plays its click.
  tapRegion(0);
  // Counted again after the fill, so that a click from tapping the region cannot be taken for the
  // button's.
  before = clicks();
  run("tap controlBar.penBar.leftBtn\n");
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_EQ(regionColor(0), "0xFFFFFF");
}

TEST_F(Palette, SpectrumTapOnALineTakesBlackWhileAMoveKeepsThePreview) {
  EXPECT_EQ(dump()["spectrumVisible"], false);
  run("tap seBtn\n");
  EXPECT_EQ(dump()["spectrumVisible"], true);
  auto* picker = pf::findAs<SeBar>(&main(), "seBar.colorBar.seBan");
  auto* preview = pf::findByPath(&main(), "seBar.cMc.mc");
  ASSERT_TRUE(picker && preview);
  // A point inside the first tile, and one on the black line that ends it.
  pf::Point colour = picker->localToGlobal({30, 120});
  pf::Point line = picker->localToGlobal({59, 120});
  uint32_t seen = picker->colorAt(colour.x, colour.y);
  // The two points must differ in this way: colorAt gives 0 on a line, so a tile that also gave 0
  // would make the checks below prove nothing.
  ASSERT_NE(seen, 0u);
  ASSERT_EQ(picker->colorAt(line.x, line.y), 0u);
  auto at = [](pf::Point p) { return num(p.x) + " " + num(p.y); };

  // The filter is compared exactly, so the ticks let the preview's tint reach its end first.
  run("move " + at(colour) + "\ntick 12\n");
  auto previewed = pf::ColorMatrixFilter::colorize(seen, SeBar::TAKE_STRENGTH);
  ASSERT_TRUE(preview->filter());
  EXPECT_EQ(*preview->filter(), previewed);
  EXPECT_EQ(ColorBar::currColor, 0xFFFF00u);  // a move only previews

  // A move onto the line leaves the last preview standing, whereas the tap that follows takes the
  // same 0 as black.
  run("move " + at(line) + "\ntick 12\n");
  EXPECT_EQ(*preview->filter(), previewed);

  run("tap " + at(line) + "\ntick 12\n");
  EXPECT_EQ(ColorBar::currColor, 0x000000u);
  EXPECT_EQ(recent().at(0), "0x000000");
  EXPECT_EQ(*preview->filter(), pf::ColorMatrixFilter::colorize(0, SeBar::TAKE_STRENGTH));

  run("tap " + at(colour) + "\ntick 12\n");
  EXPECT_EQ(ColorBar::currColor, seen);
  // Leaving the picker after a tap shows the current colour at full strength.
  run("move 300 650\ntick 12\n");
  EXPECT_EQ(*preview->filter(), pf::ColorMatrixFilter::colorize(seen, SeBar::BACK_STRENGTH));

  run("tap seBar.closeBtn\n");
  EXPECT_EQ(dump()["spectrumVisible"], false);
}

TEST_F(Palette, SizeChooserClosesOnTheFirstReleaseFrom100MsOn) {
  pf::Point pen = centre("controlBar.cBar.penBtn");
  auto at = [](pf::Point p) { return num(p.x) + " " + num(p.y); };
  const std::string aside = "694 400";  // the gap between the picture and the panel
  // The waits below count from this release: 99 ms falls just short of the limit, and 1 ms more
  // meets it. The early release in between must not start the count again, or the second would
  // come too soon.
  run("press " + at(pen) + "\nrelease " + at(pen) + "\n");
  EXPECT_EQ(dump()["penId"], 2);
  EXPECT_EQ(dump()["sizeChooserVisible"], true);
  run("wait 99\npress " + aside + "\nrelease " + aside + "\n");
  EXPECT_EQ(dump()["sizeChooserVisible"], true);  // too early: still open
  run("wait 1\npress " + aside + "\nrelease " + aside + "\n");
  EXPECT_EQ(dump()["sizeChooserVisible"], false);
  // With the chooser already closed, a further release must not open it again.
  run("press " + aside + "\nrelease " + aside + "\n");
  EXPECT_EQ(dump()["sizeChooserVisible"], false);

  // The release that closes the chooser may be the tap on a size button: it still counts.
  struct Case {
    int button, size;
  } cases[] = {{0, 9}, {1, 6}, {2, 3}};
  for (auto c : cases) {
    // Each size tap closes the chooser, so it is opened anew for each case, and 150 ms takes the
    // next release past the limit.
    run("press " + at(pen) + "\nrelease " + at(pen) + "\nwait 150\n");
    ASSERT_EQ(dump()["sizeChooserVisible"], true);
    run("tap controlBar.cBar.writtenMC.btn" + std::to_string(c.button) + "\n");
    EXPECT_EQ(dump()["curSize"], c.size);
    EXPECT_EQ(dump()["sizeChooserVisible"], false);
  }
}

TEST_F(Palette, HandCursorShowsTheToolAndColourAndFollowsWithoutTakingInput) {
  auto* hand = pf::findAs<pf::MovieClip>(&main(), "handMC");
  ASSERT_NE(hand, nullptr);
  run("move 300 400\ntick 1\n");
  EXPECT_TRUE(hand->visible());
  EXPECT_DOUBLE_EQ(hand->x(), 300);
  EXPECT_DOUBLE_EQ(hand->y(), 400);
  EXPECT_FALSE(backend.stage().systemPointerVisible());
  pf::DisplayObject* hit = backend.stage().hitTarget({300, 400});
  EXPECT_FALSE(hit && (hit == hand || hand->contains(hit)));
  // Off the picture (over the top bar, the palette) the cursor goes and the system pointer
  // comes back; over the picture again, the cursor returns.
  for (const char* off : {"300 30", "850 400"}) {
    run("move 300 400\ntick 1\nmove " + std::string(off) + "\ntick 1\n");
    EXPECT_FALSE(hand->visible()) << off;
    EXPECT_TRUE(backend.stage().systemPointerVisible()) << off;
  }
  run("move 320 420\ntick 1\n");
  EXPECT_TRUE(hand->visible());
  EXPECT_FALSE(backend.stage().systemPointerVisible());

  run("tap controlBar.cBar.penBtn\nwait 150\n");
  EXPECT_EQ(hand->currentFrame(), 2);
  EXPECT_EQ(dump()["penId"], 2);
  choose(22);
  run("tick 6\n");
  auto* part = pf::findByPath(hand, "colorMC");
  ASSERT_TRUE(part && part->filter());
  EXPECT_EQ(*part->filter(), pf::ColorMatrixFilter::colorize(0xFF0000, 1));
  run("tap controlBar.cBar.tongBtn\ntick 6\n");
  EXPECT_EQ(hand->currentFrame(), 1);
  EXPECT_EQ(dump()["penId"], 1);
  part = pf::findByPath(hand, "colorMC");
  ASSERT_TRUE(part && part->filter());
  EXPECT_EQ(*part->filter(), pf::ColorMatrixFilter::colorize(0xFF0000, 1));
}

}  // namespace
