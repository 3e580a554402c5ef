// The consent bar: when the consent-zone answer shows it, what the agreement file says, the
// late answer after Play, the server's texts kept as text, and the bar's layout rules.
#include <gtest/gtest.h>

#include "config/BuildSettings.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/temp_dir.h"
#include "platform/device/language.h"
#include "platform/display/clip.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/files.h"
#include "platform/storage/paths.h"
#include "privacy/PrivacyBottomBar.h"
#include "privacy/PrivacyPolicy.h"
#include "support/publisher_server.h"

namespace {

class Consent : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  pf::testing::PublisherServer server;
  std::unique_ptr<pf::Runtime> rt = std::make_unique<pf::Runtime>();
  std::shared_ptr<pf::MovieClip> root = std::make_shared<pf::MovieClip>();

  void SetUp() override {
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(config::setServicesBase(server.base()));
    pf::setStorageRoot(dir / "data");
    auto& lib = pf::SymbolLibrary::instance();
    if (!lib.has("McPrivacyBottomBar")) lib.loadDirectory(pf::assetsDirectory().string());
    rt->stage().addChild(root);
    pf::setLogEcho(false);
    pf::clearLog();
  }
  void TearDown() override {
    PrivacyPolicy::release();
    config::resetServicesBase();
    pf::setStorageRoot({});
    pf::setLogEcho(true);
  }
  void settle() {
    ASSERT_TRUE(pf::net::settle());
    rt->runFrames(1);
  }
  PrivacyBottomBar* bar() { return PrivacyPolicy::INS()->bottomBar(); }
  bool barShown() { return bar()->parent() != nullptr; }
  // The consent-zone check, answered.
  void check() {
    PrivacyPolicy::INS()->EUzone(root.get());
    settle();
  }
};

TEST_F(Consent, TheAgreementFileDecides) {
  struct Case {
    const char* name;
    std::optional<std::string> agree;  // none: no file
    bool shown;
  } cases[] = {{"agreed", "1", false},
               {"empty file", "", true},
               {"zero", "0", true},
               {"no file", std::nullopt, true}};
  for (const Case& c : cases) {
    std::string file = PrivacyPolicy::getStoragePlace(PrivacyPolicy::AGREE_FILE);
    std::filesystem::remove(file);
    if (c.agree) {
      ASSERT_TRUE(pf::writeStringFile(file, *c.agree));
    }
    check();
    EXPECT_EQ(barShown(), c.shown) << c.name;
    PrivacyPolicy::release();
  }
}

TEST_F(Consent, TheServiceDecidesAndOkayAgreesForGood) {
  ASSERT_TRUE(server.control({{"consent", {{"ans", false}}}}));
  check();
  EXPECT_FALSE(barShown());
  PrivacyPolicy::release();
  ASSERT_TRUE(server.control({{"route", "consent"}, {"body", "not json"}}));
  check();
  EXPECT_FALSE(barShown());
  PrivacyPolicy::release();
  ASSERT_TRUE(server.control(nlohmann::json::object()));

  check();
  ASSERT_TRUE(barShown());
  EXPECT_FALSE(PrivacyPolicy::agreed());
  auto* ok = bar()->getChildByName("btnOk");
  pf::Rect r = ok->getBounds(nullptr);
  rt->stage().pointerDownStage(r.x + r.w / 2, r.y + r.h / 2);
  rt->stage().pointerUpStage(r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_FALSE(barShown());
  EXPECT_TRUE(PrivacyPolicy::agreed());
  // A later run: the agreement holds.
  PrivacyPolicy::release();
  check();
  EXPECT_FALSE(barShown());
}

TEST_F(Consent, ALateAnswerAfterPlayShowsNothing) {
  PrivacyPolicy::INS()->EUzone(root.get());
  PrivacyPolicy::INS()->hideBar();  // the player tapped Play before the answer came
  settle();
  EXPECT_FALSE(barShown());
}

TEST_F(Consent, ServerTextsStayText) {
  ASSERT_TRUE(server.control(
      {{"consent",
        {{"text_msg", "Cookies <b>&amp;</b> <a href='https://tracker.example/'>you</a>"},
         {"learn_more_msg", "<i>More</i>"},
         {"learn_more_link", "http://tracker.example/"}}}}));
  check();
  ASSERT_TRUE(barShown());
  auto* tf = bar()->child<pf::TextField>("txt");
  // Shown as written (the fitting may break lines at its spaces).
  EXPECT_NE(tf->text().find("<b>&amp;</b>"), std::string::npos);
  EXPECT_NE(tf->text().find("href='https://tracker.example/'>you</a>"), std::string::npos);
  EXPECT_TRUE(tf->text().ends_with("<i>More</i>"));
  EXPECT_EQ(tf->linkAt({0, 0}), std::nullopt);
  // The label is still the one link, and its address is only fetched over https.
  server.clearReports();
  bar()->hndShowPrivacy();
  EXPECT_TRUE(PrivacyPolicy::INS()->shown());
  EXPECT_TRUE(pf::logContains("[errorLEAR_MORE_CLICK]:GET http://tracker.example/ (refused"));
}

TEST_F(Consent, LearnMoreOpensThePolicyAndRequestsTheLink) {
  check();
  ASSERT_TRUE(barShown());
  server.clearReports();
  auto* link = bar()->getChildByName("link");
  pf::Rect r = link->getBounds(nullptr);
  rt->stage().pointerDownStage(r.x + 2, r.y + r.h / 2);
  rt->stage().pointerUpStage(r.x + 2, r.y + r.h / 2);
  EXPECT_TRUE(PrivacyPolicy::INS()->shown());
  settle();
  bool asked = false;
  for (auto& q : server.requests()) asked = asked || q.value("path", "") == "/privacy.mobile.html";
  EXPECT_TRUE(asked) << "the learn-more address of the local services was requested";
}

size_t chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Fitting a text lays it out again for every character it holds: a server's text thousands of
// characters long held the game for minutes. The bar takes a bounded prefix (on a character).
TEST_F(Consent, OverlongServerTextsAreCut) {
  std::string words;
  for (int i = 0; i < 1000; ++i) words += "w\u00f6rd ";
  std::string label;
  for (int i = 0; i < 100; ++i) label += "\u00e9t\u00e9";
  ASSERT_TRUE(server.control(
      {{"consent", {{"text_msg", words}, {"learn_more_msg", label}, {"okay_button_msg", label}}}}));
  check();
  ASSERT_TRUE(barShown());
  PrivacyBottomBar* b = bar();
  EXPECT_EQ(chars(b->message()), PrivacyBottomBar::MAX_MESSAGE_CHARS);
  EXPECT_TRUE(words.starts_with(b->message()));
  EXPECT_EQ(chars(b->learnMore()), PrivacyBottomBar::MAX_LABEL_CHARS);
  EXPECT_TRUE(label.starts_with(b->learnMore()));
  EXPECT_TRUE(b->child<pf::TextField>("txt")->text().ends_with(b->learnMore()));
  auto* ok = pf::findAs<pf::TextField>(b, "btnOk.txt.txt");
  std::string okText = ok->text();
  std::erase(okText, '\n');
  // Too long for the button even at the smallest size: its beginning and an ellipsis.
  const std::string ellipsis = "\xE2\x80\xA6";
  ASSERT_TRUE(okText.ends_with(ellipsis)) << okText;
  EXPECT_TRUE(label.starts_with(okText.substr(0, okText.size() - ellipsis.size()))) << okText;
  EXPECT_GE(ok->getTextFormat().size, PrivacyBottomBar::MIN_TEXT_SIZE);
  // The message too: readable, shortened, and the label still whole at its end.
  auto* tf = b->child<pf::TextField>("txt");
  EXPECT_GE(tf->getTextFormat().size, PrivacyBottomBar::MIN_TEXT_SIZE);
  EXPECT_LE(tf->numLines(), 3);
  const std::string shown = tf->text();
  const size_t at = shown.size() - b->learnMore().size() - 1 - ellipsis.size();
  EXPECT_EQ(shown.substr(at, ellipsis.size()), ellipsis) << shown;
  EXPECT_EQ(tf->getTextFormat(int(shown.size()) - 1, int(shown.size())).color,
            PrivacyBottomBar::LINK_COLOR);
  for (const char* what : {"message", "learn-more label", "button label"})
    EXPECT_TRUE(pf::logContains(std::string("[PrivacyPolicy] the consent bar's ") + what +
                                " is longer than"))
        << what;
}

std::string longMessage() {
  std::string m;
  for (int i = 0; i < 9; ++i) m += "cookies help us show friendly adverts ";
  return m + "end.";
}

// Where the service gives no texts, the bar speaks the player's language; the service's texts
// win where it gives them, each on its own.
TEST_F(Consent, TheBarsOwnTextsAreInThePlayersLanguageAndTheServicesWin) {
  pf::setDeviceLanguageOverride("fr_FR");
  LocalizationGAMETITLE loc;
  ASSERT_EQ(loc.langNow()->iconLabel, "fr");
  const std::string frMessage = loc.getTxt(LocalizationGAMETITLE::IDS_TR_COOKIES).value_or("");
  ASSERT_TRUE(frMessage.starts_with("En continuant")) << frMessage;
  struct Case {
    nlohmann::json answer;
    std::string message, label, button;
  } cases[] = {
      {{{"ans", true}}, frMessage, "En savoir plus", "D'accord"},
      {{{"ans", true}, {"text_msg", ""}, {"learn_more_msg", ""}},
       frMessage,
       "En savoir plus",
       "D'accord"},
      {{{"ans", true}, {"text_msg", "Cookies here."}, {"okay_button_msg", "Fine"}},
       "Cookies here.",
       "En savoir plus",
       "Fine"},
      {{{"ans", true}, {"learn_more_msg", "Why?"}}, frMessage, "Why?", "D'accord"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server.control({{"route", "consent"}, {"body", c.answer.dump()}}));
    check();
    ASSERT_TRUE(barShown()) << c.answer;
    EXPECT_EQ(bar()->message(), c.message) << c.answer;
    EXPECT_EQ(bar()->learnMore(), c.label) << c.answer;
    auto* tf = bar()->child<pf::TextField>("txt");
    EXPECT_TRUE(tf->text().ends_with(c.label)) << c.answer;
    const int at = int(tf->text().size() - c.label.size());
    EXPECT_EQ(tf->getTextFormat(at, at + 1).color, PrivacyBottomBar::LINK_COLOR) << c.answer;
    EXPECT_EQ(pf::findAs<pf::TextField>(bar(), "btnOk.txt.txt")->text(), c.button) << c.answer;
    PrivacyPolicy::release();
  }
  pf::setDeviceLanguageOverride("");
}

// The bar's own fitting: a box wide enough but too low for the line at the starting size is
// fitted by the height rule alone, to the largest size whose line (with 5 to spare) fits.
TEST_F(Consent, ABoxTooLowForTheLineShrinksTheTextUntilTheLineFits) {
  auto lineAt = [](double size) {
    pf::TextField tf;
    tf.setBoxSize(3000, 3000);
    pf::TextFormat f;
    f.size = size;
    f.bold = true;
    tf.setTextFormat(f);
    tf.setText("Okay");
    return tf.textHeight();
  };
  for (int h : {30, 45}) {
    int want = 40;  // the starting size
    while (lineAt(want) + 5 > h) --want;
    ASSERT_LT(want, 40);
    auto tf = std::make_shared<pf::TextField>();
    tf->setBoxSize(3000, h);
    bar()->writeInArea(tf.get(), "Okay", 1, 40);
    EXPECT_EQ(tf->getTextFormat().size, want) << h;
    EXPECT_EQ(tf->text(), "Okay");
  }
}

// The bar's own texts in the languages whose messages run longest or stand tallest, and in
// English: at most three lines, the label at the end, and a
// size near the largest at which the message takes three lines (a line broken to the whole
// width failed the fitting's margin and sent long messages down to 8).
TEST_F(Consent, TheBarsOwnMessageFitsThreeLinesAtAGoodSize) {
  LocalizationGAMETITLE loc;
  for (const char* lang : {"en_uk", "ru", "de", "hu", "ar", "hi", "th", "ja", "zh"}) {
    ASSERT_TRUE(loc.changeLangByIconLabel(lang));
    PrivacyBottomBar* b = bar();
    b->show(root.get(), 150);
    auto* tf = b->child<pf::TextField>("txt");
    const std::string label = loc.getTxt(LocalizationGAMETITLE::IDS_TR_LEARN_MORE).value_or("");
    EXPECT_TRUE(tf->text().ends_with(label)) << lang;
    EXPECT_LE(tf->numLines(), 3) << lang;
    EXPECT_LE(tf->textWidth() + 5, tf->boxWidth()) << lang;
    EXPECT_GE(tf->getTextFormat().size, 11) << lang;
    PrivacyPolicy::release();
  }
}

TEST_F(Consent, LayoutRules) {
  PrivacyBottomBar* b = bar();
  struct Case {
    std::string message;
    int height;
  } cases[] = {{"", 150}, {"Short message.", 200}, {longMessage(), 150}};
  for (const Case& c : cases) {
    b->show(root.get(), c.height, c.message, "", "", std::nullopt);
    auto* tf = b->child<pf::TextField>("txt");
    const std::string& text = tf->text();
    ASSERT_TRUE(text.ends_with("Learn More")) << c.message;
    const int label = int(text.size() - std::string("Learn More").size());
    // The label is orange and bold; the touch area lies over its first character.
    pf::TextFormat f = tf->getTextFormat(label, label + 1);
    EXPECT_EQ(f.color, PrivacyBottomBar::LINK_COLOR);
    EXPECT_TRUE(f.bold);
    auto box = tf->getCharBoundaries(label);
    ASSERT_TRUE(box);
    EXPECT_EQ(tf->linkAt({box->x + box->w / 2, box->y + box->h / 2}),
              std::optional<std::string>(PrivacyBottomBar::LINK_EVENT))
        << c.message;
    // The touch area lies over the label: its first and last characters, and only its line.
    auto* link = b->getChildByName("link");
    pf::Rect area = link->getBounds(nullptr);
    auto onStage = [&](const pf::Rect& r) {
      return tf->localToGlobal({r.x + r.w / 2, r.y + r.h / 2});
    };
    auto last = tf->getCharBoundaries(int(text.size()) - 1);
    ASSERT_TRUE(last);
    for (pf::Point p : {onStage(*box), onStage(*last)}) {
      EXPECT_TRUE(area.contains(p.x, p.y)) << c.message << " at " << p.x << "," << p.y;
    }
    pf::Point above = onStage({box->x, box->y - box->h, box->w, box->h});
    EXPECT_FALSE(area.contains(above.x, above.y)) << "the line above stays ordinary text";
    EXPECT_LE(tf->numLines(), 3);
    if (c.message.size() > 300) {
      EXPECT_LT(tf->getTextFormat().size, 20) << "shrunk to fit";
    }
    // Bottom-aligned on the stage.
    EXPECT_DOUBLE_EQ(b->y(), rt->stage().stageHeight() - c.height * b->scaleY());
  }
  // An empty button text leaves the button without a label; none given at all is "Okay".
  auto* label = pf::findAs<pf::TextField>(b, "btnOk.txt.txt");
  EXPECT_EQ(label->text(), "Okay");
  b->show(root.get(), 150, "", "", "", std::string());
  EXPECT_EQ(label->text(), "");

  // A bar lower than its button at 1.5 gets a button h + 10 high, in proportion.
  b->show(root.get(), 40);
  auto* btn = b->getChildByName("btnOk");
  EXPECT_NEAR(btn->height(), 50, 1e-6);
  EXPECT_DOUBLE_EQ(btn->scaleX(), btn->scaleY());
  // It never reaches past the bottom of the stage.
  double bottom = b->y() + b->scaleY() * (btn->y() + btn->height() / 2);
  EXPECT_LE(bottom, rt->stage().stageHeight() + 1e-6);
}

}  // namespace
