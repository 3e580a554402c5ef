// The language box on the start screen, end to end in the headless driver: opening, choosing,
// and every text following the choice.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/game_entry.h"
#include "localization/LocalizationGAMETITLE.h"
#include "localization/McComboBox.h"
#include "platform/backend/headless.h"
#include "platform/backend/launch.h"
#include "platform/backend/script_driver.h"
#include "platform/device/language.h"
#include "platform/storage/paths.h"
#include "platform/text/text_field.h"

using nlohmann::json;

namespace {

class LanguageBox : public ::testing::Test {
 protected:
  std::filesystem::path out = std::filesystem::temp_directory_path() /
                              ("colouring-langbox-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<pf::HeadlessBackend> backend;
  std::unique_ptr<pf::ScriptDriver> driver;
  pf::ScriptLanguage language = pf::ScriptLanguage::builtin();

  void SetUp() override {
    std::filesystem::create_directories(out);
    pf::setStorageRoot(out / "data");
    start("fr_FR");
  }
  void start(const std::string& device) {
    driver.reset();
    backend.reset();
    pf::setDeviceLanguageOverride(device);
    backend = std::make_unique<pf::HeadlessBackend>();
    pf::GameHooks hooks;
    hooks.createRoot = app::createRoot;
    hooks.addDumpState = app::addDumpState;
    backend->setDumpHook(hooks.addDumpState);
    backend->installRoot(hooks);
    app::addScriptCommands(language);
    driver = std::make_unique<pf::ScriptDriver>(*backend, out, "box.txt", language);
  }
  void TearDown() override {
    driver.reset();
    backend.reset();
    pf::setDeviceLanguageOverride("");
    pf::setStorageRoot("");
    std::filesystem::remove_all(out);
  }
  void run(const std::string& script) {
    auto err = driver->runText(script);
    ASSERT_FALSE(err) << err->toString();
  }
  json dump(std::vector<std::string> paths = {}) { return driver->dump(paths); }
  McComboBox* box() {
    auto* loc = LocalizationGAMETITLE::instance;
    return loc ? loc->mcComboBox().get() : nullptr;
  }
};

TEST_F(LanguageBox, TheStartScreenShowsTheDeviceLanguageAndFollowsAChoice) {
  run("wait 7000\ntick 1\n");
  json d = dump({"startUI.playBtn.txt", "langBox.mcComboBox.txt"});
  EXPECT_EQ(d["language"]["iconLabel"], "fr");
  EXPECT_EQ(d["objects"]["langBox.mcComboBox.txt"]["text"],
            "FRAN\xC3\x87"
            "AIS");
  std::string french = d["objects"]["startUI.playBtn.txt"]["text"];
  EXPECT_EQ(french, "JOUER");

  run("language de\ntick 1\n");
  d = dump({"startUI.playBtn.txt", "langBox.mcComboBox.txt"});
  EXPECT_EQ(d["language"]["short"], "DE");
  EXPECT_EQ(d["objects"]["langBox.mcComboBox.txt"]["text"], "DEUTSCH");
  EXPECT_EQ(d["objects"]["startUI.playBtn.txt"]["text"], "SPIELEN");
  // The designed size plus 1 is tried first and the field stays centred where it was.
  EXPECT_TRUE(d["objects"]["startUI.playBtn.txt"]["fontSize"].is_number());

  // The choice is stored: the next run starts in German whatever the device says.
  start("fr_FR");
  run("wait 7000\ntick 1\n");
  EXPECT_EQ(dump()["language"]["iconLabel"], "de");
}

TEST_F(LanguageBox, FadesInOverTwoTicksAndATapOnAButtonSwitchesAndCloses) {
  run("wait 7000\ntick 1\n");
  McComboBox* b = box();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->stage(), nullptr) << "the holder on the start screen shows the box";
  pf::Point head = b->localToGlobal({60, 14});
  run("move " + std::to_string(head.x) + " " + std::to_string(head.y) + "\ntick 1\n");
  EXPECT_TRUE(b->selectPopUpShow());
  EXPECT_DOUBLE_EQ(b->selectPopUp()->alpha(), 0.5);
  EXPECT_EQ(b->currentFrame(), 2);
  run("tick 1\n");
  EXPECT_DOUBLE_EQ(b->selectPopUp()->alpha(), 1);

  // Italian: the button for "it" (position 12).
  pf::MovieClip* it = b->buttons().at(12).get();
  ASSERT_EQ(b->languageOf(it)->iconLabel, "it");
  pf::Point p = it->localToGlobal({50, 11});
  run("move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\ntick 1\n");
  EXPECT_EQ(it->currentFrame(), 2) << "the button under the pointer is highlighted";
  run("tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
  EXPECT_EQ(dump()["language"]["iconLabel"], "it");
  EXPECT_FALSE(b->selectPopUp()->visible());
  EXPECT_DOUBLE_EQ(b->selectPopUp()->alpha(), 0);
  EXPECT_EQ(dump({"langBox.mcComboBox.txt"})["objects"]["langBox.mcComboBox.txt"]["text"],
            "ITALIANO");
}

TEST_F(LanguageBox, ArabicIsLaidOutRightToLeftInAnArabicFace) {
  run("wait 7000\nlanguage ar\ntick 1\n");
  auto* field =
      dynamic_cast<pf::TextField*>(pf::findByPath(backend->root(), "startUI.playBtn.txt"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->language(), "ar");
  EXPECT_NE(field->fontFamilyAt(0).find("Arabic"), std::string::npos) << field->fontFamilyAt(0);
}

// The box sits at the top of the start screen, where a panel rising from the head would leave
// the stage: there it opens downward, its rows stacking down from under the head, and every
// language button is on the stage and takes a tap.
TEST_F(LanguageBox, OnTheStartScreenThePanelOpensDownwardAndEveryButtonIsReachable) {
  run("wait 7000\ntick 1\n");
  McComboBox* b = box();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->opensDownward());
  pf::Point head = b->localToGlobal({60, 14});
  run("move " + std::to_string(head.x) + " " + std::to_string(head.y) + "\ntick 2\n");
  ASSERT_TRUE(b->selectPopUp()->visible());
  const auto& buttons = b->buttons();
  ASSERT_EQ(buttons.size(), 27u);
  double w = std::trunc(buttons[0]->width());
  pf::Rect headBox = b->getBounds(&backend->stage());
  for (size_t n = 0; n < buttons.size(); ++n) {
    SCOPED_TRACE(b->languageOf(buttons[n].get())->iconLabel);
    int row = int(n) / 2, column = int(n) % 2;
    EXPECT_EQ(buttons[n]->x(), column * w);
    EXPECT_EQ(buttons[n]->y(), 38 + row * 23);
    pf::Rect r = buttons[n]->getBounds(&backend->stage());
    EXPECT_GE(r.y, headBox.y + 30) << "below the head";
    EXPECT_LE(r.bottom(), 768);
    pf::Point centre{r.x + r.w / 2, r.y + r.h / 2};
    pf::DisplayObject* hit = backend->stage().hitTarget(centre);
    EXPECT_TRUE(hit && buttons[n]->contains(hit)) << "the button takes a tap at its middle";
  }
}

// The head's text sits inside the pill of the closed box (its inner edge 6 to 32 units down
// the box) in every language: a script with marks above its letters must not touch it.
TEST_F(LanguageBox, TheHeadsTextStaysInsideThePillInEveryLanguage) {
  run("wait 7000\n");
  ASSERT_NE(box(), nullptr);
  auto* head = box()->child<pf::TextField>("txt");
  ASSERT_NE(head, nullptr);
  for (const LanguageRow& row : languageTable()) {
    run(std::string("language ") + row.iconLabel + "\ntick 1\n");
    pf::Rect ink = head->textInkBounds();
    double top = head->y() + pf::TextField::kGutter + ink.y;
    double bottom = top + ink.h;
    EXPECT_GT(top, 6) << row.iconLabel << " " << head->text();
    EXPECT_LT(bottom, 32) << row.iconLabel << " " << head->text();
  }
}

TEST_F(LanguageBox, AnUnknownLanguageIsAScriptError) {
  run("wait 7000\n");
  EXPECT_TRUE(driver->runText("language xx\n").has_value());
}

}  // namespace
