// The grown-ups' corner in the real game: the gate (a held press, then a sum), the switches of
// the corner and what each setting does on the screens it touches.
#include <gtest/gtest.h>

#include <fstream>

#include "app/GrownUps.h"
#include "app/KeyFocus.h"
#include "app/SlotStore.h"
#include "app/SoundManager.h"
#include "app/game_fixture.h"
#include "canvas/PublicData.h"
#include "com/lumiroute/GameInfo.h"
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "platform/backend/launch.h"
#include "platform/device/print.h"
#include "platform/device/save_file.h"
#include "platform/device/screen.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/storage/local_store.h"
#include "settings/Settings.h"

using nlohmann::json;
using settings::GameSettings;
using settings::Key;

namespace {

// Seven seconds of game time, enough for the start screen with its corner button to be up; the
// tests put it before their first tap there.
constexpr const char* kStart = "wait 7000\n";

// Tests drive the game through run() and read it back through dump(). Settings, launch options and
// the switches of the platform outlive a single test, so TearDown() has to undo whatever any test
// here may have changed.
class Corner : public GameTest {
 protected:
  void TearDown() override {
    // The switches of the platform are process-wide: the next test starts as a fresh run.
    config::setServicesSwitchedOff(false);
    pf::net::setOnline(true);
    pf::net::setOutsideLinks(true);
    pf::net::clearOpenedAddresses();
    pf::DeviceScreen::requestFullScreen(false);
    // No value means scanning is off.
    KeyFocus::setScanSeconds(std::nullopt);
    // The listener goes first, so the reset below has none left to call. The base class comes
    // last, after the switches are back.
    GameSettings::instance().setListener({});
    GameSettings::instance().reset();
    pf::setLaunchOptions({});
    GameTest::TearDown();
  }
  // The run as if started with these switches.
  void startWith(std::vector<std::string> flags) {
    // Starts from a copy of the current options and replaces just the flags, so a value such as
    // scanSeconds is kept. An empty list stands for a run without switches. startRun() then
    // applies the result, which also works in a game already running.
    pf::LaunchOptions o = pf::launchOptions();
    o.gameFlags = std::move(flags);
    pf::setLaunchOptions(o);
    grownups::startRun();
  }
  json gate() { return dump()["gate"]; }
  json settingsNow() { return dump()["settings"]; }
  // Needs a screen that shows the corner button. A failed assertion ends this helper, not the
  // calling test.
  void openCorner() {
    run("hold cornerBtn 2000\ngate-answer right\n");
    ASSERT_TRUE(dump()["corner"]["open"]);
  }
  // A missing object counts as hidden.
  bool visible(const std::string& path) {
    json o = dump({path})["objects"][path];
    return !o.is_null() && o["visible"]["effective"].get<bool>();
  }
  // A running total, so tests compare it with the value taken just before a tap.
  int clicks() { return dump()["sound"]["clicks"].get<int>(); }
};

TEST_F(Corner, TheGateOpensAfterATwoSecondHoldAndASumRightlyAnswered) {
  run(kStart);
  ASSERT_TRUE(visible("cornerBtn"));
  // Ten milliseconds short of the two seconds that open the gate, which pins the limit from below.
  run("hold cornerBtn 1990\n");
  EXPECT_FALSE(gate()["open"]) << "a shorter press is nothing";
  run("hold cornerBtn 2000\n");
  json g = gate();
  ASSERT_TRUE(g["open"]);
  // The question has one digit at index 0 and one at index 4: "3 x 4" gives a = 3 and b = 4, and
  // the answer must be 12.
  int a = std::stoi(g["question"].get<std::string>().substr(0, 1));
  int b = std::stoi(g["question"].get<std::string>().substr(4, 1));
  EXPECT_GE(a, 2);
  EXPECT_LE(b, 9);
  EXPECT_EQ(g["answer"], a * b);
  // The three buttons must differ, and a set drops repeats; the right product has to be among
  // them.
  std::set<int> choices(g["choices"].begin(), g["choices"].end());
  EXPECT_EQ(choices.size(), 3u) << "three different answers";
  EXPECT_TRUE(choices.count(a * b));
  std::string right = g["button"];
  int before = clicks();
  // One wrong answer closes the gate without a second try and leaves the corner shut.
  run("gate-answer wrong\n");
  EXPECT_EQ(clicks(), before + 1) << "the answer clicks";
  EXPECT_FALSE(gate()["open"]) << "a wrong answer closes the gate";
  EXPECT_FALSE(dump()["corner"]["open"]);

  openCorner();
  EXPECT_FALSE(gate()["open"]);
  EXPECT_TRUE(visible("grownUpsCorner.print.switch"));
  run("tap grownUpsCorner.okBtn\n");
  EXPECT_FALSE(dump()["corner"]["open"]);
}

// Opens the gate again and again until the right answer has been on all three buttons, 40 times at
// most. If the places are equally likely, a sound gate would miss one of them about three times in
// ten million runs.
TEST_F(Corner, TheAnswerIsInARandomPlace) {
  run(kStart);
  std::set<std::string> places;
  for (int i = 0; i < 40 && places.size() < 3; ++i) {
    run("hold cornerBtn 2000\n");
    places.insert(gate()["button"].get<std::string>());
    // Closes the gate unanswered, so the next hold begins a new question.
    run("tap grownUpsGate.closeBtn\n");
    ASSERT_FALSE(gate()["open"]);
  }
  EXPECT_EQ(places.size(), 3u);
}

TEST_F(Corner, EverySwitchChangesItsSettingAtOnceAndStoresIt) {
  run(kStart);
  openCorner();
  for (const char* name :
       {"print", "camera", "links", "services", "keepSlots", "fullscreen", "scan"}) {
    SCOPED_TRACE(name);
    // Each switch is tested against its own starting value, since some settings start on and
    // others off.
    bool was = settingsNow()[name];
    run(std::string("tap grownUpsCorner.") + name + ".switch\n");
    EXPECT_EQ(settingsNow()[name], !was);
    // Frame 1 shows a switch as on and frame 2 as off, so one that was on must now stand on 2.
    EXPECT_EQ(
        dump({std::string("grownUpsCorner.") + name +
              ".switch"})["objects"][std::string("grownUpsCorner.") + name + ".switch"]["frame"],
        was ? 2 : 1);
    // The stored record must change with the tap itself, without the corner being closed first.
    EXPECT_EQ(pf::LocalRecord::getLocal("settings")->data()[name], !was);
  }
  // The loop tapped each switch once. Services and links started on and are now off; full screen
  // and scanning started off and are now on.
  EXPECT_FALSE(pf::net::online()) << "services off: the network is off";
  EXPECT_FALSE(pf::net::outsideLinks());
  EXPECT_TRUE(pf::DeviceScreen::fullScreenRequested());
  EXPECT_EQ(KeyFocus::scanSeconds(), KeyFocus::SCAN_DEFAULT) << "scanning steps at once";
  EXPECT_TRUE(dump()["scan"]["on"]);
  // The sound row mirrors the start screen's switch.
  run("tap grownUpsCorner.sound.switch\n");
  EXPECT_FALSE(SoundManager::GetInstance().isSound());
  EXPECT_EQ(dump({"soundBtn"})["objects"]["soundBtn"]["frame"], 2);
}

TEST_F(Corner, ALockedKeyShowsAPadlockAndItsSwitchDoesNotMove) {
  std::ofstream(out / "system.conf") << "lock print = off\n";
  ::setenv("COLOURING_SYSTEM_SETTINGS", (out / "system.conf").c_str(), 1);
  // The file is read during this call, so the variable is needed just for that long and is removed
  // before anything else can see it.
  GameSettings::instance().loadForRun({});
  ::unsetenv("COLOURING_SYSTEM_SETTINGS");
  run(kStart);
  openCorner();
  EXPECT_EQ(settingsNow()["locked"], json::array({"print"}));
  EXPECT_TRUE(visible("grownUpsCorner.print.lock"));
  EXPECT_FALSE(visible("grownUpsCorner.camera.lock"));
  EXPECT_TRUE(visible("grownUpsCorner.lockNote"));
  run("tap grownUpsCorner.print.switch\n");
  EXPECT_EQ(settingsNow()["print"], false);
  // The tap on the locked switch was the only change tried, so the record must still be empty.
  EXPECT_TRUE(pf::LocalRecord::getLocal("settings")->data().empty()) << "nothing stored";
}

TEST_F(Corner, WithoutTheCornerThereIsNoButton) {
  // The flags are set before the start screen is reached, so the button is never shown.
  startWith({"--no-corner"});
  run(kStart);
  EXPECT_FALSE(visible("cornerBtn"));
}

TEST_F(Corner, PrintingAndTheCameraSwitchedOffDoNothingButSaySo) {
  startWith({"--no-print", "--no-camera"});
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn0\nwait 150\ntap showBtn\ntick 1\n");
  // Emptied just before the tap, so a "[Print]" line found below could only come from this tap.
  pf::clearLog();
  run("tap printBtn\n");
  EXPECT_EQ(pf::printJobsInFlight(), 0u);
  EXPECT_FALSE(pf::logContains("[Print]"));
  EXPECT_EQ(dump()["note"], "Printing is switched off");
  run("tap cameraBtn\n");
  EXPECT_TRUE(dump()["lastSavedFile"].is_null());
  // The second note takes the place of the first without waiting for it to fade.
  EXPECT_EQ(dump()["note"], "Saving pictures is switched off");
  run("wait 3000\n");
  EXPECT_TRUE(dump()["note"].is_null()) << "the note fades away";
}

TEST_F(Corner, LinksOffHideTheButtonsThatLeadOutAndOpenNothing) {
  startWith({"--no-links"});
  // Each screen has to be visited, because the button that leads out appears on the start screen,
  // the strip and the colouring screen.
  run(kStart);
  EXPECT_FALSE(visible("moreBtn"));
  run("tap startUI.playBtn\ntick 1\n");
  EXPECT_FALSE(visible("selectUI.moreBtn"));
  run("tap selectUI.selectMC.baseMC.btn0\nwait 150\n");
  EXPECT_FALSE(visible("moreBtn"));
  run("tap showBtn\ntick 1\n");
  EXPECT_FALSE(visible("moreBtn"));
  // With the buttons hidden, the calls behind them are made directly: they must open nothing on
  // their own account too.
  EXPECT_FALSE(pf::net::openOutside("https://example.com/store"));
  GameInfo entry;
  entry.market_url = "market://details?id=bubble.farm";
  LumiRoute::moreAppSendClick(entry);
  EXPECT_TRUE(dump()["opened"].empty());
  EXPECT_EQ(pf::net::inFlight(), 0u) << "no click report either";
}

TEST_F(Corner, NoQuitHidesTheExitDialogsYesAndCentresNo) {
  const std::string yes = "exitDialog.leave_ui.leaveui_yes", no = "exitDialog.leave_ui.leaveui_no";
  // The middle of an object on the stage: with x = 100 and a width of 60 it is 130.
  auto centre = [&](const std::string& path) {
    json b = dump({path})["objects"][path]["bounds"];
    return b["x"].get<double>() + b["w"].get<double>() / 2;
  };
  run(kStart + std::string("key back\ntick 1\n"));
  EXPECT_TRUE(visible(yes));
  // Measured while both buttons show. With centres at 300 and 500, NO must later stand at 400 when
  // it is alone, and return to 500 when YES comes back.
  double middle = (centre(yes) + centre(no)) / 2, beside = centre(no);
  run("tap " + no + "\ntick 1\n");
  startWith({"--no-quit"});
  run("key back\ntick 1\n");
  EXPECT_FALSE(visible(yes));
  EXPECT_TRUE(visible(no));
  // Half a unit is allowed for rounding.
  EXPECT_NEAR(centre(no), middle, 0.5);
  run("tap " + no + "\ntick 1\n");
  startWith({});
  run("key back\ntick 1\n");
  EXPECT_TRUE(visible(yes));
  // Catches a place that was moved for good, or worked out anew from the moved one.
  EXPECT_NEAR(centre(no), beside, 0.5);
}

// The row shows scanning as it runs: started by --scan for the run, the switch is on and
// switching it off stops it; the stored setting brings it back at the next start.
TEST_F(Corner, TheScanningRowFollowsWhatRunsAndTheNextRunStartsWithTheSetting) {
  pf::LaunchOptions o = pf::launchOptions();
  o.scanSeconds = 3;
  pf::setLaunchOptions(o);
  grownups::startScan();
  run(kStart);
  openCorner();
  EXPECT_EQ(dump({"grownUpsCorner.scan.switch"})["objects"]["grownUpsCorner.scan.switch"]["frame"],
            1);
  // The switch shows what runs, the setting what is stored, so the two may differ: on the screen
  // it is on, in the settings still off.
  EXPECT_FALSE(settingsNow()["scan"]) << "a flag is never stored";
  run("tap grownUpsCorner.scan.switch\n");
  EXPECT_FALSE(KeyFocus::scanSeconds());
  run("tap grownUpsCorner.scan.switch\n");
  // Switching on again keeps the three seconds of the launch options instead of falling back to
  // SCAN_DEFAULT.
  EXPECT_EQ(KeyFocus::scanSeconds(), 3.0) << "at the pace the command line asked for";
  EXPECT_EQ(pf::LocalRecord::getLocal("settings")->data()["scan"], true);

  // The next start without --scan: the stored setting, at the focus's own pace.
  pf::setLaunchOptions({});
  // Stops the scanning that still runs from above; otherwise the check below could pass without
  // startScan() having done anything.
  KeyFocus::setScanSeconds(std::nullopt);
  grownups::startRun();
  grownups::startScan();
  EXPECT_EQ(KeyFocus::scanSeconds(), KeyFocus::SCAN_DEFAULT);
  startWith({"--no-scan"});
  grownups::startScan();
  // The stored setting is still true here, so the flag must win over it.
  EXPECT_FALSE(KeyFocus::scanSeconds()) << "--no-scan holds for its run";
}

TEST_F(Corner, KeptSlotsComeBackInTheNextRunAndGoWhenTheSettingIsOff) {
  startWith({"--keep-slots"});
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn1\nwait 150\n");
  json h = dump()["regions"].at(1)["hit"];
  // Colours one region, so the saved picture differs from an untouched page, and saves it in slot
  // 4.
  run("tap " + std::to_string(h["x"].get<double>()) + " " + std::to_string(h["y"].get<double>()) +
      "\ntap showBtn\ntick 1\ntap saveBtn\ntick 1\ntap saveUI.btn4\ntick 1\n");
  ASSERT_TRUE(std::filesystem::exists(slotstore::slotFile(4)));
  // Kept aside because the next root fills the array anew; the restored slot is compared with this
  // one.
  auto stored = PublicData::drawRecordArr.at(4);

  // The next run, with the setting stored by the corner this time.
  ASSERT_TRUE(GameSettings::instance().change(Key::KeepSlots, true));
  // A second backend in the same process plays the next run: a new root is built, and the slots
  // have to come from the disk.
  pf::HeadlessBackend next;
  pf::GameHooks hooks;
  hooks.createRoot = app::createRoot;
  hooks.addDumpState = app::addDumpState;
  next.installRoot(hooks);
  next.wait(7000);
  ASSERT_EQ(PublicData::drawRecordArr.size(), 10u);
  const auto& back = PublicData::drawRecordArr.at(4);
  ASSERT_TRUE(back && back->btData);
  EXPECT_EQ(back->curDrawId, 1);
  // The pointers are followed, so the colours themselves are compared and not where they lie.
  EXPECT_EQ(*back->colorArr, *stored->colorArr);
  EXPECT_EQ(back->btData->getPixel32(300, 300), stored->btData->getPixel32(300, 300));
  // The other places checked here exist but hold no picture, so the slot came back to its own
  // number and nowhere else among them.
  for (int i : {0, 1, 2, 3, 5, 6, 7}) EXPECT_FALSE(PublicData::drawRecordArr.at(size_t(i))->btData);

  // Switching the setting off deletes the file at once, not at the next start.
  ASSERT_TRUE(GameSettings::instance().change(Key::KeepSlots, false));
  EXPECT_FALSE(std::filesystem::exists(slotstore::slotFile(4))) << "not kept: not on the disk";
}

}  // namespace
