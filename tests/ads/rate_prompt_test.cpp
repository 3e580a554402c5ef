// The rate prompt: the desktop stand-in's counting conditions and remembered answers, and the
// game's manager around a scripted extension (texts, the order of its set-up, the store).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "ads/Market.h"
#include "ads/RatePrompt.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/temp_dir.h"
#include "platform/device/app_descriptor.h"
#include "platform/display/display_object.h"
#include "platform/extensions/rate_prompt_desktop.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"
#include "platform/text/text_field.h"
#include "platform/time/calendar.h"

namespace {

// Checks the rate prompt at two levels over one fixture that gives each test its own runtime and
// storage folder and resets the process-wide settings around it. Tests on RateTest create the
// desktop extension themselves, drive its counters and the calendar, and answer its dialog by
// tapping the stage. Tests on RateManager register FakeRate instead and construct RatePrompt,
// which picks the extension up from the registry. What FakeRate receives lands in static fields,
// where the tests read the order and content of the calls. Storage root, calendar and registry
// must be set before an extension or manager is made.
class RateTest : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  // Declared after dir, so it is destroyed first and the storage folder outlives the runtime.
  std::unique_ptr<pf::Runtime> rt = std::make_unique<pf::Runtime>();

  void SetUp() override {
    pf::setStorageRoot(dir / "data");
    pf::resetCalendar();
    pf::net::clearOpenedAddresses();
    auto& lib = pf::SymbolLibrary::instance();
    // The symbol library is shared by the whole process, so only the first test that finds the
    // dialog missing pays for the loading.
    if (!lib.has("RatePromptDialog")) lib.loadDirectory(pf::assetsDirectory().string());
    pf::setLogEcho(false);
    pf::clearLog();
  }
  // Undoes what outlives the fixture object. Registering an empty factory takes out the FakeRate
  // of a RateManager test, and the descriptor override is dropped before Market is reset, so the
  // next test starts from neither.
  void TearDown() override {
    pf::resetCalendar();
    pf::setStorageRoot({});
    pf::setApplicationDescriptorOverride(std::nullopt);
    Market::reset();
    pf::registerExtension(pf::RatePromptExtension::ID, {});
    pf::setLogEcho(true);
  }

  // Taps a button of the showing prompt; the answer lands on the next frame.
  void tapPrompt(const std::string& button) {
    auto* b = pf::findByPath(&rt->stage(), "ratePrompt.dialog." + button);
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on with the
    // prompt unanswered.
    ASSERT_NE(b, nullptr) << button;
    pf::Rect r = b->getBounds(nullptr);
    rt->stage().pointerDownStage(r.x + r.w / 2, r.y + r.h / 2);
    rt->stage().pointerUpStage(r.x + r.w / 2, r.y + r.h / 2);
    rt->runFrames(1);
  }
};

struct ConditionCase {
  const char* name;
  int launches, events;
  long days;            // calendar days after the first launch
  // 0 means no waiting time: the conditions can be met on the day of the first launch.
  int numberDayBefore;  // numberDayBeforeRating
  bool expected;
};

TEST_F(RateTest, ConditionsFollowTheFourCountingValues) {
  // Each of the first two rows lacks one thing: a second launch, or an event. The last two have
  // launches and events to spare, so only the days decide: 2 of 3 fails and 3 of 3 passes, the
  // limit itself being enough.
  const ConditionCase cases[] = {
      {"one launch is not enough", 1, 3, 0, 0, false},
      {"no event yet", 2, 0, 0, 0, false},
      {"two launches and an event", 2, 1, 0, 0, true},
      {"days not yet passed", 4, 2, 2, 3, false},
      {"days passed", 4, 2, 3, 3, true},
  };
  for (const ConditionCase& c : cases) {
    // The counters are kept in storage, so each row gets a folder of its own; with a shared one,
    // the launches of earlier rows would add to this row's. The calendar reset likewise undoes the
    // previous row's move.
    pf::setStorageRoot(dir / c.name);
    pf::resetCalendar();
    auto ext = pf::makeDesktopRatePrompt();
    pf::RatePromptSetup setup;
    setup.numberDayBeforeRating = c.numberDayBefore;
    ext->create(setup);
    for (int i = 0; i < c.launches; ++i) ext->incrementLaunchCounter();
    for (int i = 0; i < c.events; ++i) ext->incrementEventCounter();
    // Moved only after the launches are counted, so the first launch falls on day 0 and
    // state().days equals the shift.
    pf::moveCalendar(c.days);
    EXPECT_EQ(ext->areRatingConditionsMet(), c.expected) << c.name;
    EXPECT_EQ(ext->state().days, c.days) << c.name;
  }
}

TEST_F(RateTest, AnswersAreRememberedAcrossRuns) {
  // Stands for one run of the game: a new extension on the same storage, with one launch and one
  // event counted.
  auto start = [&] {
    auto ext = pf::makeDesktopRatePrompt();
    ext->create({});
    ext->incrementLaunchCounter();
    ext->incrementEventCounter();
    return ext;
  };
  auto first = start();
  // start() counted one launch, and two are needed before the prompt may show.
  first->incrementLaunchCounter();
  ASSERT_TRUE(first->areRatingConditionsMet());
  first->showRatingDialog({"RATE US", "m", "Rate Now", "Not Now", "Don't ask again"});
  EXPECT_TRUE(first->state().showing);
  tapPrompt("laterBtn");
  EXPECT_FALSE(first->state().showing);
  EXPECT_EQ(pf::findByPath(&rt->stage(), "ratePrompt"), nullptr);
  // Dropping the object means the next run can know the answer only from storage.
  first.reset();

  // "Not now" waits a day, also in the next run.
  auto second = start();
  // With the stored counts this is the third launch, so the counting conditions are met and only
  // the wait after "Not Now" holds the prompt back.
  EXPECT_FALSE(second->areRatingConditionsMet());
  pf::moveCalendar(1);
  EXPECT_TRUE(second->areRatingConditionsMet());
  second->showRatingDialog({"RATE US", "m", "Rate Now", "Not Now", "Don't ask again"});
  tapPrompt("neverBtn");
  second.reset();

  auto third = start();
  // Far beyond the one-day wait, so a refusal now can only come from the "never" answer.
  pf::moveCalendar(30);
  EXPECT_TRUE(third->state().never);
  EXPECT_FALSE(third->areRatingConditionsMet());
  EXPECT_FALSE(third->didRateCurrentVersion());
  EXPECT_TRUE(pf::net::openedAddresses().empty()) << "only rating visits the store";
}

TEST_F(RateTest, RatingOpensTheStoreOfTheBuildOutside) {
  struct StoreCase {
    bool amazon;
    const char* address;
  } cases[] = {{false, "market://details?id=com.lumiroute.colouring"},
               {true, "amzn://apps/android?p=com.lumiroute.colouring"}};
  for (const StoreCase& c : cases) {
    pf::net::clearOpenedAddresses();
    // Separate storage keeps the rating given in the first case from being known already in the
    // second.
    pf::setStorageRoot(dir / (c.amazon ? "amazon" : "play"));
    auto ext = pf::makeDesktopRatePrompt();
    ext->create({});
    if (c.amazon) ext->useAmazonStore();
    // No launch or event was counted: showing the dialog does not itself ask whether the
    // conditions are met.
    ext->showRatingDialog({"RATE US", "m", "Rate Now", "Not Now", "Don't ask again"});
    tapPrompt("rateBtn");
    EXPECT_TRUE(ext->didRateCurrentVersion());
    ASSERT_EQ(pf::net::openedAddresses().size(), 1u);
    EXPECT_EQ(pf::net::openedAddresses()[0], c.address);
    // A new run knows the version was rated.
    auto again = pf::makeDesktopRatePrompt();
    // The first extension is still alive here, so the rating must have been stored at the tap and
    // not when the object is destroyed.
    again->create({});
    EXPECT_TRUE(again->didRateCurrentVersion());
  }
}

// A scripted extension: records every operation in order.
class FakeRate : public pf::RatePromptExtension {
 public:
  // Static because RatePrompt gets its instance through the registered factory and the tests never
  // hold it.
  static inline std::vector<std::string> calls;
  static inline pf::RatePromptSetup setup;
  static inline pf::RatePromptTexts shown;
  static inline bool met = false, rated = false;
  bool isSupported() override { return true; }
  void create(const pf::RatePromptSetup& s) override {
    setup = s;
    calls.push_back("create");
  }
  void setAutoPrompt(bool on) override { calls.push_back(on ? "auto on" : "auto off"); }
  void incrementLaunchCounter() override { calls.push_back("launch"); }
  void useAmazonStore() override { calls.push_back("amazon"); }
  void setInlineStoreView(bool on) override { calls.push_back(on ? "inline on" : "inline off"); }
  // Answers without recording, so a question from the manager does not disturb the order compared
  // in calls.
  bool areRatingConditionsMet() override { return met; }
  void incrementEventCounter() override { calls.push_back("event"); }
  void showRatingDialog(const pf::RatePromptTexts& t) override {
    shown = t;
    calls.push_back("show");
  }
  bool didRateCurrentVersion() override { return rated; }
  void goToRatingPage() override {}
  void resetConditions() override {}
  pf::RatePromptState state() override { return {}; }
};

class RateManager : public RateTest {
 protected:
  // The factory must be in place before a test constructs RatePrompt, because the constructor
  // already creates the extension and counts a launch. The base class's TearDown removes it again.
  void SetUp() override {
    RateTest::SetUp();
    FakeRate::calls.clear();
    pf::registerExtension(pf::RatePromptExtension::ID, [] { return std::make_shared<FakeRate>(); });
  }
};

TEST_F(RateManager, CreatesWithTheDefaultsAndShowsTheCatalogueTexts) {
  pf::setApplicationDescriptorOverride(
      "<application xmlns='urn:a'><initialWindow><content>colouring</content></initialWindow>"
      "</application>");
  // Comes after the override, so the market is worked out from this descriptor. Its content name
  // lacks "Amazon", hence no "amazon" call below.
  Market::reset();
  auto loc = std::make_shared<LocalizationGAMETITLE>();
  // The language has to be chosen before RatePrompt is constructed, since the manager reads its
  // texts then.
  ASSERT_TRUE(loc->changeLangByIconLabel("de"));
  const std::string germanLater = loc->getTxt("IDS_TR_NOT_NOW").value_or("");
  RatePrompt prompt;
  EXPECT_EQ(RatePrompt::ins, &prompt);
  EXPECT_EQ(FakeRate::calls, (std::vector<std::string>{"create", "auto off", "launch"}));
  // The prompt is made with the English defaults and the four counting values.
  EXPECT_EQ(FakeRate::setup.texts.title, "RATE US");
  EXPECT_EQ(FakeRate::setup.texts.never, "Don't ask again");
  EXPECT_EQ(FakeRate::setup.appId, "");
  EXPECT_EQ(FakeRate::setup.numberBeforeRating, 2);
  EXPECT_EQ(FakeRate::setup.numberTimeAfterTriggerEvent, 1);
  EXPECT_EQ(FakeRate::setup.numberDayBeforeRating, 0);
  EXPECT_EQ(FakeRate::setup.numberDayBeforeRatingAskAgain, 1);

  // The texts were fixed at creation: a later language change leaves them.
  ASSERT_TRUE(loc->changeLangByIconLabel("fr"));
  prompt.showRatingDialog();
  EXPECT_EQ(FakeRate::shown.title, prompt.Title);
  EXPECT_EQ(FakeRate::shown.rateNow, prompt.LabelRate);
  EXPECT_EQ(FakeRate::shown.later, germanLater);
  // Makes the check above meaningful: were the German text equal to the English default, a manager
  // that ignored the catalogue would pass too.
  EXPECT_NE(germanLater, "Not Now");

  // Every activation of the application counts a launch.
  rt->application().signalDeactivate();
  rt->application().signalActivate();
  // The last entry before the activation was "show", so this launch is a new one and not the one
  // from construction.
  EXPECT_EQ(FakeRate::calls.back(), "launch");
}

TEST_F(RateManager, WithoutCatalogueTheEnglishDefaultsShow) {
  // A catalogue left alive by another test would supply the texts and hide the built-in defaults.
  ASSERT_EQ(LocalizationGAMETITLE::instance, nullptr);
  RatePrompt prompt;
  prompt.showRatingDialog();
  EXPECT_EQ(FakeRate::shown.title, "RATE US");
  EXPECT_EQ(FakeRate::shown.message, "Rate and/or Comment this game if you like it!");
  EXPECT_EQ(FakeRate::shown.rateNow, "Rate Now");
  EXPECT_EQ(FakeRate::shown.later, "Not Now");
  EXPECT_EQ(FakeRate::shown.never, "Don't ask again");
}

TEST_F(RateManager, AnAmazonBuildRatesInTheAmazonStore) {
  pf::setApplicationDescriptorOverride(
      "<application xmlns='urn:a'><initialWindow><content>colouring-Amazon</content>"
      "</initialWindow></application>");
  Market::reset();
  RatePrompt prompt;
  // The store is switched last, once the extension has been created; a plain build's list ends at
  // "launch".
  EXPECT_EQ(FakeRate::calls, (std::vector<std::string>{"create", "auto off", "launch", "amazon"}));
}

TEST_F(RateManager, WithoutTheExtensionTheManagerStaysEmpty) {
  // Replaces the factory that SetUp has just registered, leaving the manager no extension to find.
  pf::registerExtension(pf::RatePromptExtension::ID, {});
  RatePrompt prompt;
  EXPECT_FALSE(prompt.supported());
  EXPECT_FALSE(prompt.areRatingConditionsMet());
  prompt.showRatingDialog();
  prompt.incrementEventCounter();
  EXPECT_TRUE(pf::logContains("[RatePrompt] the rate prompt is not supported"));
  // Stays null although prompt is alive, so code going through ins must check it first.
  EXPECT_EQ(RatePrompt::ins, nullptr);
}

// The prompt's labels in every language: each one's letters inside its box, the title's below
// the panel's inner border (whose inside edge is 184 units above the panel's middle), and a
// label that fits is not shrunk for its script: the short Arabic title and rate button get the
// sizes of the English ones.
TEST_F(RateTest, EveryLanguagesLabelsStayInsideTheirBoxesAtTheirSizes) {
  LocalizationGAMETITLE loc;
  // Language label, then field path, to the font size in use once the dialog is showing; compared
  // after the loop, when all languages are in.
  std::map<std::string, std::map<std::string, double>> sizes;
  for (const LanguageRow& row : languageTable()) {
    ASSERT_TRUE(loc.changeLangByIconLabel(row.iconLabel));
    auto text = [&](const char* key) { return loc.getTxt(key).value_or(""); };
    auto ext = pf::makeDesktopRatePrompt();
    ext->create({});
    ext->showRatingDialog({text(LocalizationGAMETITLE::IDS_TR_RATE_US),
                           text(LocalizationGAMETITLE::IDS_TR_RATE_AND_COMMENT),
                           text(LocalizationGAMETITLE::IDS_TR_RATE_NOW),
                           text(LocalizationGAMETITLE::IDS_TR_NOT_NOW),
                           text(LocalizationGAMETITLE::IDS_TR_DO_NOT_ASK_AGAIN)});
    auto* dialog = pf::findByPath(&rt->stage(), "ratePrompt.dialog");
    ASSERT_NE(dialog, nullptr);
    for (const char* path : {"title", "message", "rateBtn.txt", "laterBtn.txt", "neverBtn.txt"}) {
      // The cast also gives null when the path leads to something other than a text field, so the
      // next check covers both cases.
      auto* tf = dynamic_cast<pf::TextField*>(pf::findByPath(dialog, path));
      ASSERT_NE(tf, nullptr) << path;
      // The field was moved down and cut at the top by the centring: its box ends where the
      // art's box ends.
      pf::Rect ink = tf->textInkBounds();
      // The ink is measured from inside the field's gutter; adding the gutter makes it comparable
      // with the box, whose top is 0.
      const double inkTop = pf::TextField::kGutter + ink.y;
      EXPECT_GE(inkTop, 0) << row.iconLabel << " " << path;
      EXPECT_LE(inkTop + ink.h, tf->boxHeight()) << row.iconLabel << " " << path;
      if (std::string(path) == "title") {
        // Heights count from the panel's middle, upwards negative. A title at y -190 with its ink
        // 10 down starts at -180 and passes; at y -200 it would start at -190 and fail.
        EXPECT_GE(tf->y() + inkTop, -184) << row.iconLabel << ": over the inner border";
      }
      sizes[row.iconLabel][path] = tf->getTextFormat().size;
    }
    // This prompt was never answered, so its extension is dropped before the next language's is
    // made; the lookup goes by path and has to find the new dialog.
    ext.reset();
  }
  EXPECT_EQ(sizes["ar"]["title"], sizes["en_uk"]["title"]);
  EXPECT_EQ(sizes["ar"]["rateBtn.txt"], sizes["en_uk"]["rateBtn.txt"]);
  // A label missing from the map reads as size 0, and two missing ones would compare equal. This
  // floor shows that the English title size, and with it the equal Arabic one, was really
  // measured.
  EXPECT_GE(sizes["en_uk"]["title"], 42);
}

}  // namespace
