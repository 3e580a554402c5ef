// The whole game without a pointer: with the keys only, and with one-switch scanning and one
// key. Every step goes through the same focus a child moves, so a button that cannot be
// reached or pressed this way fails here.
#include <set>

#include "app/KeyFocus.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "game_fixture.h"

namespace {

class Keyboard : public GameTest {
 protected:
  void TearDown() override {
    KeyFocus::setScanSeconds(std::nullopt);
    GameTest::TearDown();
  }
  // What the focus stands on, as the dump's "focus" tells it (read without the whole dump,
  // whose region hit points cost a search each).
  std::string focus() {
    auto* f = KeyFocus::current();
    return f ? f->focusName() : "";
  }
  // Tab until the focus stands on `name` (at most `most` presses).
  void tabTo(const std::string& name, int most = 90) {
    for (int i = 0; i < most && focus() != name; ++i) run("key tab\n");
    ASSERT_EQ(focus(), name);
  }
  // Tab until the focus stands on one of the open picture's regions.
  void tabToPicture() {
    for (int i = 0; i < 90; ++i) {
      std::string f = focus();
      if (auto* holder = PublicData::drawUI.get())
        for (const auto& r : holder->regions())
          if (auto mc = r.mc.lock(); mc && mc->name() == f) return;
      run("key tab\n");
    }
    FAIL() << "no region took the focus";
  }
  // Scanning: wait until the focus steps onto `name` by itself (at most `ms`).
  void waitFor(const std::string& name, int ms = 120000) {
    for (int t = 0; t < ms && focus() != name; t += 100) run("wait 100\n");
    ASSERT_EQ(focus(), name);
  }
  nlohmann::json regionNamed(const std::string& name) {
    nlohmann::json d = dump();
    for (auto& r : d["regions"])
      if (r["name"] == name) return r;
    return nullptr;
  }
  std::set<std::string> regionColours() {
    std::set<std::string> c;
    nlohmann::json d = dump();
    for (auto& r : d["regions"])
      if (r["color"] != "0xFFFFFF") c.insert(r["color"].dump());
    return c;
  }
};

TEST_F(Keyboard, TheWholeGameWithTheKeysOnly) {
  run("wait 7000\n");
  EXPECT_FALSE(dump()["focusRing"]);
  // The first key only shows the ring.
  run("key tab\n");
  EXPECT_TRUE(dump()["focusRing"]);
  EXPECT_EQ(focus(), "langBox.mcComboBox");
  EXPECT_EQ(dump()["focus"], "langBox.mcComboBox");

  // A language from the list.
  std::string was = dump()["language"]["iconLabel"];
  run("key enter\ntick 3\n");
  EXPECT_EQ(focus(), "langBox.mcComboBox.selectPopUp.btn_" + was);
  tabTo("langBox.mcComboBox.selectPopUp.btn_fr");
  run("key enter\ntick 2\n");
  EXPECT_EQ(dump()["language"]["iconLabel"], "fr");

  // PLAY, then the third picture (the strip slides once).
  tabTo("startUI.playBtn");
  run("key enter\ntick 3\n");
  EXPECT_EQ(frame(), 3);
  tabTo("selectUI.rBtn");
  run("key enter\ntick 1\n");
  tabTo("selectUI.selectMC.baseMC.btn2");
  run("key enter\nwait 500\n");
  EXPECT_EQ(dump()["curDrawId"], 2);

  // Two colours, five regions.
  tabTo("controlBar.cBar.bar1.b22");
  int clicks = dump()["sound"]["clicks"];
  run("key space\n");
  EXPECT_EQ(dump()["currColor"], "0xFF0000");
  EXPECT_EQ(dump()["sound"]["clicks"].get<int>(), clicks + 1);  // the tap's own click
  tabToPicture();
  std::string first = focus();
  run("key enter\nkey right\nkey enter\n");
  EXPECT_NE(focus(), first);
  tabTo("controlBar.cBar.bar1.b13");
  run("key enter\n");
  EXPECT_EQ(dump()["currColor"], "0xFF7402");
  tabToPicture();
  run("key down\nkey space\nkey left\nkey enter\nkey up\nkey enter\nwait 300\n");
  EXPECT_EQ(dump()["records"], 5);
  EXPECT_EQ(regionColours().size(), 2u);

  // A pencil line: Space held while an arrow is held.
  tabTo("controlBar.cBar.penBtn");
  run("key enter\nwait 200\n");
  EXPECT_EQ(dump()["penId"], 2);
  tabToPicture();
  run("key-down space\nkey-down right\ntick 12\nkey-up right\nkey down\nkey-up space\ntick 1\n");
  EXPECT_EQ(dump()["penRecords"], 1);

  // Undo and redo, of the fills and with Shift of the pencil.
  run("key ctrl-z\n");
  EXPECT_EQ(dump()["records"], 4);
  EXPECT_EQ(dump()["nextRecords"], 1);
  run("key ctrl-y\nkey shift-ctrl-z\n");
  EXPECT_EQ(dump()["records"], 5);
  EXPECT_EQ(dump()["penRecords"], 0);
  EXPECT_EQ(dump()["penNextRecords"], 1);
  run("key shift-ctrl-y\n");
  EXPECT_EQ(dump()["penRecords"], 1);

  // Zoom in and step along until the view has to follow the focused region.
  tabTo("controlBar.cBar.tongBtn");
  run("key enter\n");
  tabToPicture();
  run("key plus\nkey plus\nkey plus\nkey plus\nkey plus\n");
  EXPECT_EQ(dump()["scaleNum"], 50);
  double x0 = dump()["picture"]["x"], y0 = dump()["picture"]["y"];
  bool followed = false;
  for (int i = 0; i < 20 && !followed; ++i) {
    run("key right\n");
    followed = dump()["picture"]["x"].get<double>() != x0;
  }
  if (!followed)
    for (int i = 0; i < 20 && !followed; ++i) {
      run("key down\n");
      followed = dump()["picture"]["y"].get<double>() != y0;
    }
  ASSERT_TRUE(followed);
  auto r = regionNamed(focus());
  ASSERT_FALSE(r.is_null());
  auto window = main().getChildByName("drawMC");
  auto* mask = window ? pf::findByPath(window, "maskMC") : nullptr;
  ASSERT_TRUE(mask);
  pf::Rect w = mask->getBounds(nullptr);
  pf::Rect rb{r["bounds"]["x"], r["bounds"]["y"], r["bounds"]["w"], r["bounds"]["h"]};
  EXPECT_TRUE(w.intersects(rb));
  run("key minus\n");
  EXPECT_EQ(dump()["scaleNum"], 40);

  // SHOW, a slot, back, and the exit dialog's NO.
  tabTo("showBtn");
  run("key enter\nwait 500\n");
  EXPECT_EQ(frame(), 4);
  tabTo("saveBtn");
  run("key enter\ntick 2\n");
  tabTo("saveUI.btn2");
  run("key enter\ntick 2\n");
  EXPECT_TRUE(dump()["slots"][2]["snapshot"]);
  tabTo("saveUI.backBtn");
  run("key enter\ntick 2\n");
  tabTo("backBtn");
  run("key enter\ntick 2\n");
  EXPECT_EQ(frame(), 3);
  run("key back\ntick 2\n");
  EXPECT_EQ(dump()["exitDialog"]["panel"], "leave");
  tabTo("exitDialog.leave_ui.leaveui_no");
  run("key enter\ntick 2\n");
  EXPECT_TRUE(dump()["exitDialog"]["panel"].is_null());

  // A pointer hides the ring; the next key shows it where it was.
  run("move 10 10\n");
  EXPECT_FALSE(dump()["focusRing"]);
  run("key tab\n");
  EXPECT_TRUE(dump()["focusRing"]);
}

TEST_F(Keyboard, TheWholeGameWithScanningAndOneSwitch) {
  run("scan 1\n");
  EXPECT_EQ(dump()["scan"], (nlohmann::json{{"on", true}, {"seconds", 1.0}}));
  run("wait 7000\n");
  waitFor("startUI.playBtn");
  run("key space\ntick 3\n");
  EXPECT_EQ(frame(), 3);
  waitFor("selectUI.rBtn");
  run("key space\ntick 1\n");
  waitFor("selectUI.selectMC.baseMC.btn2");
  run("key space\nwait 300\n");
  EXPECT_EQ(dump()["curDrawId"], 2);

  // Groups first, then within the chosen group: a colour, then region after region.
  waitFor("palette");
  run("key space\n");
  waitFor("controlBar.cBar.bar1.b22");
  run("key enter\n");
  EXPECT_EQ(dump()["currColor"], "0xFF0000");
  waitFor("picture");
  run("key space\n");
  std::string region = focus();
  EXPECT_FALSE(regionNamed(region).is_null());
  run("key space\n");
  for (int t = 0; t < 3000 && focus() == region; t += 100) run("wait 100\n");
  EXPECT_NE(focus(), region);
  run("key space\nwait 300\n");
  EXPECT_EQ(dump()["records"], 2);

  // Out of the picture after its last region; then SHOW among the tools.
  waitFor("tools");
  run("key space\n");
  waitFor("showBtn");
  run("key space\nwait 500\n");
  EXPECT_EQ(frame(), 4);
  waitFor("saveBtn");
  run("key space\ntick 2\n");
  waitFor("saveUI.btn0");
  run("key space\ntick 2\n");
  EXPECT_TRUE(dump()["slots"][0]["snapshot"]);
  waitFor("saveUI.backBtn");
  run("key space\ntick 2\n");
  waitFor("backBtn");
  run("key space\ntick 2\n");
  EXPECT_EQ(frame(), 3);
  run("key back\ntick 2\n");
  waitFor("exitDialog.leave_ui.leaveui_no");
  run("key space\ntick 2\n");
  EXPECT_TRUE(dump()["exitDialog"]["panel"].is_null());
  // The setting switches off at once.
  run("scan off\n");
  EXPECT_FALSE(dump()["scan"]["on"]);
}

TEST_F(Keyboard, RightToLeftLanguagesMirrorTheReadingOrder) {
  run("wait 7000\nkey tab\n");
  EXPECT_EQ(focus(), "langBox.mcComboBox");
  run("key tab\n");
  EXPECT_EQ(focus(), "soundBtn");
  // In Arabic every row reads from the right: after the sound button the language box. The
  // grown-ups' quiet button beside the link is a stop of its own wherever its row puts it; it is
  // not what this order is about.
  auto tab = [&] {
    run("key tab\n");
    if (focus() == "cornerBtn") run("key tab\n");
  };
  run("language ar\n");
  tab();
  EXPECT_EQ(focus(), "langBox.mcComboBox");
  tab();
  EXPECT_EQ(focus(), "startUI.playBtn");
  // (MORE GAMES hides in a run without services, as this one is.)
  tab();
  EXPECT_EQ(focus(), "privacyText");
  tab();
  EXPECT_EQ(focus(), "soundBtn") << "round again from the top right";
}

TEST_F(Keyboard, ADialogOverTheFocusTakesTheFocus) {
  run("wait 7000\ntap startUI.playBtn\ntick 3\nkey tab\n");
  EXPECT_EQ(focus().rfind("selectUI.", 0), 0u) << focus();
  run("key back\ntick 2\n");
  EXPECT_EQ(focus().rfind("exitDialog.", 0), 0u) << focus();
}

TEST_F(Keyboard, PointerPlayNeverShowsTheRing) {
  run("wait 7000\ntap startUI.playBtn\ntick 3\n");
  EXPECT_FALSE(dump()["focusRing"]);
  EXPECT_EQ(main().stage()->getChildByName("focusLayer")->visible(), false);
}

}  // namespace
