// The exit dialog in the running game: the back and menu keys, going to the background and
// coming back, the excuses of the preloader and of outside visits, and its size on the stage.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/LeaveUi.h"
#include "app/Main.h"
#include "game_fixture.h"
#include "platform/art/symbol_library.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"

using nlohmann::json;

namespace {

class ExitDialog : public GameTest {
 protected:
  json dialog() { return dump()["exitDialog"]; }
  json panel() { return dialog()["panel"]; }
  double volume() { return dump()["sound"]["volume"].get<double>(); }
  LeaveUi& leaveUi() { return *main().leaveui; }
  void toStartScreen() { run("wait 7000\n"); }
};

TEST_F(ExitDialog, BackTwiceKeepsTheLeavePanelAndNeverClosesTheGame) {
  toStartScreen();
  int opened = 0;
  leaveUi().addEventListener(LeaveUi::EVENT_LEAVE_OPEN, [&opened](pf::Event&) { ++opened; });
  run("key back\ntick 1\nkey back\ntick 1\n");
  EXPECT_FALSE(driver->programEnded());
  EXPECT_EQ(panel(), "leave");
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(volume(), 1.0);
  // On top of everything on the stage.
  pf::Stage& st = backend.stage();
  EXPECT_EQ(st.getChildAt(st.numChildren() - 1), &leaveUi());
}

TEST_F(ExitDialog, NoClosesTheDialogAndYesLeavesTheGame) {
  toStartScreen();
  int closed = 0;
  leaveUi().addEventListener(LeaveUi::EVENT_LEAVE_CLOSE, [&closed](pf::Event&) { ++closed; });
  run("key menu\ntick 1\ntap exitDialog.leave_ui.leaveui_no\n");
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(leaveUi().stage(), nullptr);
  run("key back\ntick 1\ntap exitDialog.leave_ui.leaveui_yes\n");
  EXPECT_TRUE(backend.runtime().application().exitRequested());
}

TEST_F(ExitDialog, BackOverTheResumePanelThenNoBringsBackTheSoundTheSwitchShows) {
  toStartScreen();
  run("deactivate\nactivate\ntick 1\n");
  EXPECT_EQ(panel(), "resume");
  EXPECT_EQ(dialog()["resumeOn"], true);
  EXPECT_EQ(volume(), 0.0);
  run("key back\ntick 1\n");
  EXPECT_EQ(panel(), "leave");
  EXPECT_EQ(dialog()["resumeOn"], false);
  run("tap exitDialog.leave_ui.leaveui_no\n");
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(volume(), 1.0);
  EXPECT_EQ(dump()["sound"]["musicPlaying"], true);
  // With the switch off, No keeps the game silent.
  run("tap soundBtn\ndeactivate\nactivate\ntick 1\nkey back\ntick 1\n");
  run("tap exitDialog.leave_ui.leaveui_no\n");
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(volume(), 0.0);
}

TEST_F(ExitDialog, ATapOnTheResumePanelBringsTheSoundBack) {
  toStartScreen();
  int closed = 0;
  run("deactivate\nactivate\ntick 1\n");
  leaveUi().addEventListener(LeaveUi::EVENT_RESUME_CLOSE, [&closed](pf::Event&) { ++closed; });
  run("tap exitDialog.resume_ui\n");
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(volume(), 1.0);
  // With the sound switch off, the resume keeps it silent.
  run("tap soundBtn\ndeactivate\nactivate\ntick 1\ntap exitDialog.resume_ui.leaveui_yes\n");
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(volume(), 0.0);
}

TEST_F(ExitDialog, DeactivationIsExcusedByThePreloaderAndOnceByAnOutsideVisit) {
  run("wait 2000\ndeactivate\nactivate\ntick 1\n");
  EXPECT_EQ(panel(), nullptr);  // the preloader runs
  toStartScreen();
  main().chartBoostInterstitial = true;
  run("deactivate\nactivate\ntick 1\n");
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(volume(), 1.0);
  EXPECT_FALSE(main().chartBoostInterstitial);  // only the first trip out is excused
  run("deactivate\nactivate\ntick 1\n");
  EXPECT_EQ(panel(), "resume");
}

TEST_F(ExitDialog, AnotherHardwareKeySilencesWithoutShowingAnything) {
  toStartScreen();
  run("key search\ntick 1\n");
  EXPECT_EQ(volume(), 1.0);
  EXPECT_EQ(panel(), nullptr);
  run("key other\ntick 1\n");
  EXPECT_EQ(volume(), 0.0);
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(ExitDialog, FitsTheStageAndLeavesTheGameBelowUntouchable) {
  toStartScreen();
  run("key back\ntick 1\n");
  // 95 % of the 1024 stage, in the dialog's 800 x 480 proportions, in the middle.
  EXPECT_EQ(dialog()["bounds"], json({{"x", 26.0}, {"y", 92.5}, {"w", 972}, {"h", 583}}));
  // A tap beside the dialog reaches the dim backdrop, not the sound switch under it.
  json b = dump({"soundBtn"})["objects"]["soundBtn"]["bounds"];
  double x = b["x"].get<double>() + b["w"].get<double>() / 2;
  double y = b["y"].get<double>() + b["h"].get<double>() / 2;
  ASSERT_TRUE(x > 998 || y < 92) << "the switch lies beside the dialog";
  run("tap " + std::to_string(x) + " " + std::to_string(y) + "\n");
  EXPECT_EQ(volume(), 1.0);
  EXPECT_EQ(panel(), "leave");
}

// The dialog on its own, on stages of other sizes.
TEST(ExitDialogSize, DefaultsFollowTheStageWidthAndTheDesignProportions) {
  auto& lib = pf::SymbolLibrary::instance();
  if (!lib.has("LeaveUi")) lib.loadDirectory(pf::assetsDirectory().string());
  pf::RuntimeOptions o;
  o.stageWidth = 800;
  o.stageHeight = 480;
  pf::Runtime rt(o);
  struct Case {
    int w, h, wantW, wantH;
  };
  for (Case c : {Case{0, 0, 760, 456}, Case{400, 0, 400, 240}, Case{0, 240, 400, 240},
                 Case{300, 300, 300, 300}}) {
    auto d = LeaveUi::create(rt.stage(), nullptr, c.w, c.h);
    EXPECT_EQ(d->uiWidth(), c.wantW);
    EXPECT_EQ(d->uiHeight(), c.wantH);
    EXPECT_DOUBLE_EQ(d->widthRatio(), c.wantW / 800.0);
    EXPECT_DOUBLE_EQ(d->heightRatio(), c.wantH / 480.0);
  }
  auto d = LeaveUi::create(rt.stage(), nullptr);
  EXPECT_FALSE(rt.stage().appKey(pf::AppKey::Back));  // the default (closing) is prevented
  EXPECT_EQ(d->panel(), "leave");
  EXPECT_DOUBLE_EQ(d->x(), 20);
  EXPECT_DOUBLE_EQ(d->y(), 12);
  ASSERT_NE(d->leave_ui(), nullptr);
  EXPECT_DOUBLE_EQ(d->leave_ui()->scaleX(), 0.95);
  EXPECT_TRUE(rt.stage().appKey(pf::AppKey::Menu));  // the menu key's default stays
}

}  // namespace
