// End-to-end runs of the game in the headless driver: start-up, the four screens, picture
// selection and fills, checked through the state dump and the pixels on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "app/LoadingMsg.h"
#include "app/Main.h"
#include "app/SelectUI.h"
#include "app/game_entry.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/GM.h"
#include "canvas/PublicData.h"
#include "game_fixture.h"
#include "platform/text/text_field.h"

using nlohmann::json;

namespace {

class Spine : public GameTest {
 protected:
  // Picture `n` (1-based) from the overlay, sliding the strip to it first.
  void choose(int n) {
    std::string s;
    auto* sel = dynamic_cast<SelectUI*>(main().getChildByName("selectUI"));
    ASSERT_NE(sel, nullptr);
    int want = std::clamp(n - 1, 0, SelectUI::LAST_POSITION);
    for (int at = sel->curId(); at < want; ++at) s += "tap selectUI.rBtn\n";
    for (int at = sel->curId(); at > want; --at) s += "tap selectUI.lBtn\n";
    s += "tap selectUI.selectMC.baseMC.btn" + std::to_string(n - 1) + "\nwait 150\n";
    run(s);
  }
  json region(int i) { return dump()["regions"].at(size_t(i)); }
  void tapRegion(int i) {
    json h = region(i)["hit"];
    ASSERT_FALSE(h.is_null()) << "region " << i << " cannot be tapped";
    run("tap " + std::to_string(h["x"].get<double>()) + " " + std::to_string(h["y"].get<double>()) +
        "\n");
  }
};

TEST_F(Spine, PreloaderLastsFiveSecondsAndEndsOnTheNextCheck) {
  run("wait 3000\n");
  EXPECT_EQ(frame(), 1);
  EXPECT_TRUE(main().preloaderActive);
  // The bar runs over the whole wait: the five seconds and the check that follows them.
  EXPECT_NEAR(main().percentage, 0.5, 0.01);
  auto* bar = pf::findByPath(&main(), "bar_content.loadbar.bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_NEAR(bar->scaleX(), 0.5, 0.01);
  EXPECT_EQ(dump({"bar_content.Loader_txt"})["objects"]["bar_content.Loader_txt"]["text"], "50%");
  // The loading is done at 5 s (150 frames at 30 per second); the next 1000 ms check leaves,
  // and the bar is all but full by then, never full before.
  run("wait 2000\n");
  EXPECT_LT(main().percentage, 0.9);
  run("wait 900\n");
  EXPECT_EQ(frame(), 1);
  EXPECT_FALSE(main().preloaderActive);
  EXPECT_GT(main().percentage, 0.98);
  EXPECT_LT(main().percentage, 1.0);
  run("wait 99\n");  // 5999 ms
  EXPECT_EQ(frame(), 1);
  run("wait 1\n");
  EXPECT_EQ(frame(), 2);
  EXPECT_EQ(PublicData::drawRecordArr.size(), 10u);
}

TEST_F(Spine, PlayWorksOnlyAfterTheIntroEnds) {
  run("wait 6100\ntap startUI.playBtn\ntick 1\n");  // the intro is still running
  EXPECT_EQ(frame(), 2);
  auto* intro = dynamic_cast<pf::MovieClip*>(pf::findByPath(&main(), "startUI"));
  ASSERT_NE(intro, nullptr);
  EXPECT_LT(intro->currentFrame(), 25);
  run("wait 900\n");
  EXPECT_EQ(intro->currentFrame(), 25);
  EXPECT_FALSE(intro->isPlaying());
  run("tap startUI.playBtn\ntick 1\n");
  EXPECT_EQ(frame(), 3);
  json d = dump({"selectUI", "selectUI.lBtn", "selectUI.rBtn"});
  EXPECT_TRUE(d["objects"]["selectUI"]["visible"]["effective"]);
  EXPECT_FALSE(d["objects"]["selectUI.lBtn"]["visible"]["own"]);
  EXPECT_TRUE(d["objects"]["selectUI.rBtn"]["visible"]["own"]);
}

TEST_F(Spine, StripSlidesByWholeThumbnailsAndHidesItsArrowsAtTheEnds) {
  toColouring();
  auto* sel = dynamic_cast<SelectUI*>(main().getChildByName("selectUI"));
  ASSERT_NE(sel, nullptr);
  double x0 = sel->strip()->x();
  // The ten and the add tile (no pages of the family's own): the last two cards show at 9.
  ASSERT_EQ(sel->lastPosition(), 9);
  for (int i = 0; i < 8; ++i) run("tap selectUI.rBtn\n");
  EXPECT_EQ(sel->curId(), 8);
  EXPECT_TRUE(sel->getChildByName("rBtn")->visible());
  run("tap selectUI.rBtn\n");
  EXPECT_EQ(sel->curId(), 9);
  EXPECT_DOUBLE_EQ(sel->strip()->x(), x0 - 9 * 490);
  EXPECT_FALSE(sel->getChildByName("rBtn")->visible());
  EXPECT_TRUE(sel->getChildByName("lBtn")->visible());
  run("tap selectUI.lBtn\n");
  EXPECT_EQ(sel->curId(), 8);
  EXPECT_TRUE(sel->getChildByName("rBtn")->visible());
}

TEST_F(Spine, ChoosingTheFifthThumbnailOpensPictureFourFresh) {
  toColouring();
  choose(5);
  json d = dump({"selectUI", "drawMC"});
  EXPECT_EQ(d["currentFrame"], 3);
  EXPECT_EQ(d["curDrawId"], 4);
  EXPECT_EQ(d["objects"]["drawMC"]["frame"], 5);
  EXPECT_FALSE(d["objects"]["selectUI"]["visible"]["own"]);
  ASSERT_GE(d["regions"].size(), 25u);
  for (auto& r : d["regions"]) EXPECT_EQ(r["color"], "0xFFFFFF");
  EXPECT_EQ(d["currColor"], "0xFFFF00");
  EXPECT_EQ(d["selectColorArr"], json::array({"0xFFFF00"}));
  EXPECT_EQ(d["penId"], 1);
  EXPECT_EQ(d["records"], 0);
}

TEST_F(Spine, AFillShowsTheMultipliedColourAndLineWorkFillsNothing) {
  toColouring();
  choose(1);
  json r = region(5);
  double hx = r["hit"]["x"], hy = r["hit"]["y"];
  EXPECT_EQ(pixelAtStage(hx, hy), 0xFFFFFFu);
  ColorBar::currColor = 0x80402E;  // multipliers 0.5, 0.25, 0.18
  tapRegion(5);
  EXPECT_EQ(region(5)["color"], "0x80402E");
  EXPECT_EQ(dump()["records"], 1);
  uint32_t p = pixelAtStage(hx, hy);
  EXPECT_NEAR(int((p >> 16) & 0xFF), 255 * GM::colorHex(0x80), 1);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 255 * GM::colorHex(0x40), 1);
  EXPECT_NEAR(int(p & 0xFF), 255 * GM::colorHex(0x2E), 1);

  // A point on the line work: the tap reaches the lines, not a region under them.
  DrawUI* holder = PublicData::drawUI.get();
  ASSERT_NE(holder, nullptr);
  auto* lines = holder->mc()->getChildByName("lines");
  ASSERT_NE(lines, nullptr);
  pf::Rect b = holder->mc()->getBounds(nullptr);
  std::optional<pf::Point> onLine;
  for (double y = b.y + 5; y < b.bottom() && !onLine; y += 1.5)
    for (double x = b.x + 5; x < b.right() && !onLine; x += 1.5)
      if (backend.stage().hitTarget({x, y}) == lines) onLine = pf::Point{x, y};
  ASSERT_TRUE(onLine);
  json before = dump()["regions"];
  run("tap " + std::to_string(onLine->x) + " " + std::to_string(onLine->y) + "\n");
  EXPECT_EQ(dump()["regions"], before);
  EXPECT_EQ(dump()["records"], 1);
}

TEST_F(Spine, ResetShowAndBackReplayAndMenu) {
  toColouring();
  choose(2);
  tapRegion(3);
  tapRegion(7);
  // Show and back keep the fills.
  run("tap showBtn\ntick 1\n");
  EXPECT_EQ(frame(), 4);
  EXPECT_EQ(region(3)["color"], "0xFFFF00");
  // On the show screen the picture ignores taps: no point of a region can be hit.
  EXPECT_TRUE(region(8)["hit"].is_null());
  pf::Rect r8 = PublicData::drawUI->regions()[8].mc.lock()->getBounds(nullptr);
  run("tap " + std::to_string(r8.x + r8.w / 2) + " " + std::to_string(r8.y + r8.h / 2) + "\n");
  EXPECT_EQ(region(8)["color"], "0xFFFFFF");
  run("tap backBtn\ntick 1\n");
  EXPECT_EQ(frame(), 3);
  EXPECT_EQ(region(3)["color"], "0xFFFF00");
  EXPECT_EQ(region(7)["color"], "0xFFFF00");

  // The reset prompt: cancel leaves the picture, confirm uncolours it.
  run("tap resetBtn\ntick 1\n");
  EXPECT_TRUE(dump({"pointMC"})["objects"]["pointMC"]["visible"]["own"]);
  run("tap pointMC.noBtn\ntick 1\n");
  EXPECT_FALSE(dump({"pointMC"})["objects"]["pointMC"]["visible"]["own"]);
  EXPECT_EQ(region(3)["color"], "0xFFFF00");
  run("tap resetBtn\ntick 1\ntap pointMC.replayBtn\ntick 1\n");
  json d = dump();
  for (auto& r : d["regions"]) EXPECT_EQ(r["color"], "0xFFFFFF");
  EXPECT_EQ(d["records"], 0);
  EXPECT_EQ(d["nextRecords"], 0);
  EXPECT_EQ(d["selectColorArr"], json::array({"0xFFFF00"}));

  // The menu shows the overlay over the picture, with a wait message first.
  tapRegion(4);
  run("tap menuBtn\n");
  EXPECT_TRUE(main().loadingMsg()->shown());
  run("wait 150\n");
  EXPECT_FALSE(main().loadingMsg()->shown());
  EXPECT_TRUE(dump({"selectUI"})["objects"]["selectUI"]["visible"]["own"]);
  EXPECT_EQ(region(4)["color"], "0xFFFF00");
  // Reopening the open picture gives it fresh.
  choose(2);
  EXPECT_EQ(region(4)["color"], "0xFFFFFF");
  EXPECT_EQ(dump()["records"], 0);

  // Replay returns to the start screen; the slots stay; play builds the screens anew.
  auto* oldHolder = PublicData::drawUI.get();
  run("tap showBtn\ntick 1\ntap replayBtn\ntick 1\n");
  EXPECT_EQ(frame(), 2);
  EXPECT_EQ(PublicData::drawRecordArr.size(), 10u);
  run("wait 1000\ntap startUI.playBtn\ntick 1\n");
  EXPECT_EQ(frame(), 3);
  EXPECT_TRUE(dump({"selectUI"})["objects"]["selectUI"]["visible"]["own"]);
  choose(1);
  EXPECT_NE(PublicData::drawUI.get(), oldHolder);
}

// The wait message sits in the middle of its pill in every script: the Arabic face's taller
// line box does not push it down. (The middle of the letters' body, from the top of their ink
// to the baseline, is no measure for Devanagari, whose vowel signs rise above its headline.)
TEST_F(Spine, TheWaitMessageIsCentredInItsPillInEveryScript) {
  toColouring();
  choose(1);
  std::map<std::string, double> middle;
  for (const char* lang : {"en_uk", "ar", "es_ar", "th", "zh"}) {
    run(std::string("language ") + lang + "\ntap menuBtn\n");
    LoadingMsg* msg = main().loadingMsg();
    ASSERT_TRUE(msg->shown()) << lang;
    auto* txt = msg->child<pf::TextField>("txt");
    ASSERT_NE(txt, nullptr);
    pf::Rect ink = txt->textInkBounds();
    // The middle of the letters' body: from the top of the ink to the baseline.
    const double baseline = txt->baselineOffset();
    const double top = pf::TextField::kGutter + ink.y;
    middle[lang] = txt->localToGlobal({0, (top + baseline) / 2}).y;
    run("wait 150\n");
    choose(1);
  }
  for (auto [lang, y] : middle) EXPECT_NEAR(y, middle["en_uk"], 3) << lang;
}

// Menu, then Replay before the menu's delayed step: the step is of a screen that is gone and
// must not bring the colouring screen back without setting it up.
TEST_F(Spine, MenuThenReplayAtOnceStaysOnTheStartScreenAndPlayWorksAgain) {
  toColouring();
  choose(1);
  run("tap showBtn\ntick 1\ntap menuBtn\ntap replayBtn\nwait 300\n");
  EXPECT_EQ(frame(), 2);
  EXPECT_FALSE(main().loadingMsg()->shown());
  run("wait 1000\ntap startUI.playBtn\ntick 1\n");
  ASSERT_EQ(frame(), 3);
  choose(3);
  EXPECT_EQ(PublicData::curDrawId, 2) << "the thumbnails open their pictures";
  EXPECT_EQ(frame(), 3);
}

// Nothing of the screen lies over the picture window at the default view: every region of
// every picture can be tapped, and a tap there fills it.
TEST_F(Spine, EveryRegionOfEveryPictureCanBeTappedAtStepZero) {
  toColouring();
  for (int n = 1; n <= 10; ++n) {
    if (n > 1) run("tap menuBtn\nwait 150\n");
    choose(n);
    ASSERT_EQ(PublicData::curDrawId, n - 1);
    ASSERT_EQ(PublicData::scaleNum, 0);
    json regions = dump()["regions"];
    ASSERT_FALSE(regions.empty());
    for (size_t i = 0; i < regions.size(); ++i)
      EXPECT_FALSE(regions[i]["hit"].is_null())
          << "picture " << n << ": " << regions[i]["name"].get<std::string>()
          << " has no tappable point";
  }
  // And a tap there fills.
  tapRegion(int(dump()["regions"].size()) - 1);
  EXPECT_EQ(PublicData::records.size(), 1u);
}

TEST_F(Spine, ScreensLookAsDrawn) {
  // Screenshots of the four screens, for the eye (docs/img is made from the same script).
  toColouring();
  run("screenshot selection\n");
  choose(1);
  tapRegion(2);
  run("screenshot colouring\ntap showBtn\ntick 1\nscreenshot show\n");
  for (const char* n : {"selection.png", "colouring.png", "show.png"})
    EXPECT_TRUE(std::filesystem::exists(out / n)) << n;
  // The show screen frames the picture: its window is on screen and not blank.
  EXPECT_NE(pixelAtStage(24 + 327, 64 + 327), 0u);
}

}  // namespace
