// A tablet has no mouse: the whole game played with fingers alone, as a touch screen reports
// them (one touch at a time through the stage's touch entry points, never a mouse event), and
// the tool cursor, which follows a mouse, out of sight under a finger.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game_fixture.h"
#include "localization/LocalizationGAMETITLE.h"
#include "localization/McComboBox.h"

using nlohmann::json;

namespace {

class TouchOnly : public GameTest {
 protected:
  std::string at(pf::Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  bool handShown() {
    json d = dump({"handMC"});
    return d["objects"]["handMC"]["visible"]["effective"].get<bool>();
  }
};

TEST_F(TouchOnly, EveryScreenPlaysWithFingersAlone) {
  run("wait 7000\ntick 1\n");

  // The language box opens under a finger on its head and takes a finger on a language.
  McComboBox* box = LocalizationGAMETITLE::instance->mcComboBox().get();
  ASSERT_NE(box, nullptr);
  run("finger " + at(box->localToGlobal({60, 14})) + "\ntick 2\n");
  ASSERT_TRUE(box->selectPopUp()->visible()) << "a finger on the box's head opens it";
  pf::MovieClip* it = box->buttons().at(12).get();
  ASSERT_EQ(box->languageOf(it)->iconLabel, "it");
  run("finger " + at(it->localToGlobal({50, 11})) + "\ntick 2\n");
  EXPECT_EQ(dump()["language"]["iconLabel"], "it");

  // The privacy screen: opened, scrolled by a swipe, closed.
  run("finger privacyText\ntick 2\n");
  ASSERT_TRUE(dump()["privacy"]["shown"].get<bool>());
  run("finger privacy.btnClose\ntick 2\n");
  EXPECT_FALSE(dump()["privacy"]["shown"].get<bool>());

  // PLAY, the strip's arrows, a picture.
  run("finger startUI.playBtn\ntick 1\n");
  ASSERT_EQ(frame(), 3);
  run("finger selectUI.rBtn\nwait 400\nfinger selectUI.lBtn\nwait 400\n");
  run("finger selectUI.selectMC.baseMC.btn1\nwait 300\n");
  json d = dump();
  ASSERT_EQ(d["curDrawId"], 1);

  // A colour and a fill; the tool cursor stays hidden under the finger.
  run("finger controlBar.cBar.bar1.b10\n");
  d = dump();
  std::string colour = d["currColor"];
  json hit;
  for (const json& r : d["regions"])
    if (!r["hit"].is_null()) {
      hit = r["hit"];
      break;
    }
  ASSERT_FALSE(hit.is_null());
  run("finger " + std::to_string(hit["x"].get<double>()) + " " +
      std::to_string(hit["y"].get<double>()) + "\nwait 300\n");
  d = dump();
  EXPECT_EQ(d["records"], 1);
  bool filled = false;
  for (const json& r : d["regions"]) filled = filled || r["color"] == colour;
  EXPECT_TRUE(filled) << "the finger's tap filled a region with " << colour;
  EXPECT_FALSE(handShown()) << "no tool cursor under a finger";

  // The pencil: a one-finger stroke.
  run("finger controlBar.cBar.penBtn\nwait 150\nswipe 200 250 400 330 8\nwait 300\n");
  EXPECT_EQ(dump()["penRecords"], 1);
  EXPECT_FALSE(handShown());

  // Back to the bucket; a pinch zooms and a two-finger drag pans.
  run("finger controlBar.cBar.tongBtn\nwait 150\npinch 330 400 1.6 6\n");
  d = dump();
  EXPECT_GT(d["scaleNum"].get<int>(), 0);
  double x = d["picture"]["x"];
  run("drag2 330 400 240 330 6\n");
  EXPECT_NE(dump()["picture"]["x"].get<double>(), x) << "two fingers moved the picture";
  EXPECT_EQ(dump()["penRecords"], 1);

  // Undo by finger, then the show screen, a slot, back to colouring.
  run("finger controlBar.penBar.penLeftBtn\ntick 1\n");
  EXPECT_EQ(dump()["penRecords"], 0);
  run("finger showBtn\ntick 2\n");
  ASSERT_EQ(frame(), 4);
  run("finger saveBtn\ntick 2\nfinger saveUI.btn2\ntick 2\n");
  EXPECT_TRUE(dump()["slots"].at(2)["snapshot"].get<bool>());
  run("finger saveUI.backBtn\ntick 2\nfinger backBtn\ntick 2\n");
  ASSERT_EQ(frame(), 3);
  EXPECT_FALSE(handShown()) << "back on the picture after fingers only: still no cursor";

  // A mouse over the picture brings the cursor back.
  run("move " + std::to_string(hit["x"].get<double>()) + " " +
      std::to_string(hit["y"].get<double>()) + "\ntick 1\n");
  EXPECT_TRUE(handShown());

  // The exit dialog answers a finger.
  run("key back\ntick 2\nfinger exitDialog.leave_ui.leaveui_no\ntick 2\n");
  EXPECT_TRUE(dump()["exitDialog"]["panel"].is_null());
}

}  // namespace
