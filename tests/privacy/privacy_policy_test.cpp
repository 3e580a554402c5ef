// The privacy screen: cleaning of the page, the cache at creation, the network's answer, the
// offline retries on the virtual clock and the drag with its knob.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/services_driver.h"
#include "config/BuildSettings.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/temp_dir.h"
#include "platform/display/clip.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/files.h"
#include "platform/storage/paths.h"
#include "privacy/PrivacyPolicy.h"
#include "support/publisher_server.h"

namespace {

// A policy page of `n` paragraphs (each about 110 characters) inside a whole document.
std::string page(int n, const std::string& marker = "fresh") {
  std::string body;
  for (int i = 0; i < n; ++i)
    body += "<p>Paragraph " + std::to_string(i) + " of the " + marker +
            " policy says what the game keeps and what it sends, in plain words.</p>\n";
  return "<html><head><title>t</title></head><body>" + body + "</body></html>";
}

// PrivacyPolicy is a singleton whose creation reads the cache file and starts the fetch. A test
// therefore arranges the server's answer, the cache file and the online state first, and calls
// INS() only then.
class Policy : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  // The server outlives the runtime, whose connections to it close first.
  pf::testing::PublisherServer server;
  std::unique_ptr<pf::Runtime> rt = std::make_unique<pf::Runtime>();
  std::shared_ptr<pf::MovieClip> parent = std::make_shared<pf::MovieClip>();

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // local server.
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(config::setServicesBase(server.base()));
    // The storage lies in this test's own temporary directory, so no cache file is there until a
    // test writes one or a fetch leaves one.
    pf::setStorageRoot(dir / "data");
    auto& lib = pf::SymbolLibrary::instance();
    // The symbol library is one instance for the whole process, so the assets are loaded by the
    // first test that misses them and reused by later ones.
    if (!lib.has("McPolicy")) lib.loadDirectory(pf::assetsDirectory().string());
    rt->stage().addChild(parent);
    pf::setLogEcho(false);
    pf::clearLog();
  }
  void TearDown() override {
    // The singleton goes while the runtime still lives, as the fixture's members are destroyed
    // only after TearDown. The calls after it put back process-wide settings that would otherwise
    // leak into the next test.
    PrivacyPolicy::release();
    pf::net::setOnline(true);
    config::resetServicesBase();
    pf::setStorageRoot({});
    pf::setLogEcho(true);
  }
  std::string cacheFile() { return PrivacyPolicy::getStoragePlace(PrivacyPolicy::POLICY_FILE); }
  std::string cached() { return pf::readStringFile(cacheFile()).bytes; }
  // Waits for the network, then runs one frame. That frame counts on the virtual clock, which
  // matters to tests that count ticks. A failed ASSERT here leaves only this helper, not the test
  // that called it.
  void settle() {
    ASSERT_TRUE(pf::net::settle());
    rt->runFrames(1);
  }
};

TEST(PolicyCleaning, FiveHundredPassesAndTheBody) {
  std::string many;
  // 600 of each kind is more than the 500 passes can remove, so the rest shows that the cleaning
  // stops at its limit: 600 - 500 = 100.
  for (int i = 0; i < 600; ++i) many += "a  b\t";
  std::string out = PrivacyPolicy::cleanHtml(many);
  // Each pass removes one double space and one tab: 100 of each are left.
  size_t doubles = 0, tabs = 0;
  // Stepping by two counts each pair of spaces once.
  for (size_t i = out.find("  "); i != std::string::npos; i = out.find("  ", i + 2)) ++doubles;
  for (char c : out) tabs += c == '\t';
  EXPECT_EQ(doubles, 100u);
  EXPECT_EQ(tabs, 100u);

  // Each pass merges one pair of breaks and removes one break.
  EXPECT_EQ(PrivacyPolicy::cleanHtml("x<br /><br /><br />y"), "xy");

  // Each end of the cut stands on its own: without an opening body tag the text is kept from its
  // start, without a closing one up to its end. In the last row the closing tag comes before the
  // opening one and does not end the body.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<html><head>h</head><body>text</body></html>", "<body>text</body>"},
      {"no tags at all", "no tags at all"},
      {"<head>h</head><p>text</p></body> tail", "<head>h</head><p>text</p></body>"},
      {"before <body><p>text</p>", "<body><p>text</p>"},
      {"</body> early <body>late", "<body>late"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrivacyPolicy::cleanHtml(c.in), c.out) << c.in;
}

TEST_F(Policy, TheCacheShowsAtOnceAndIsWrittenBackUnchanged) {
  // One unbroken run of letters holds no double space, tab or break, so cleaning has nothing to
  // change and the file can be compared byte for byte.
  const std::string kept = "<body>" + std::string(3100, 'x') + "</body>";
  ASSERT_TRUE(pf::writeStringFile(cacheFile(), kept));
  pf::net::setOnline(false);
  PrivacyPolicy* p = PrivacyPolicy::INS();
  // Checked before settle(): the cached text is on screen as soon as the object exists, with no
  // frame run.
  EXPECT_EQ(p->source(), "cache");
  EXPECT_EQ(p->field()->text(), std::string(3100, 'x'));
  settle();
  EXPECT_EQ(p->source(), "cache") << "an offline fetch leaves the cached text";
  EXPECT_EQ(cached(), kept);
}

TEST_F(Policy, AFreshPageReplacesTheCacheOnScreenAndInTheFile) {
  // No page built by page() contains a capital Z, so a single Z left in the field would betray the
  // old text.
  ASSERT_TRUE(pf::writeStringFile(cacheFile(), "<body>" + std::string(3100, 'Z') + "</body>"));
  ASSERT_TRUE(server.control({{"route", "privacy"}, {"body", page(40)}}));
  PrivacyPolicy* p = PrivacyPolicy::INS();
  EXPECT_EQ(p->source(), "cache");
  settle();
  EXPECT_EQ(p->source(), "network");
  EXPECT_EQ(p->field()->text().find('Z'), std::string::npos);
  EXPECT_TRUE(cached().starts_with("<body><p>Paragraph 0 of the fresh policy"));
  EXPECT_TRUE(cached().ends_with("</body>"));
  EXPECT_EQ(p->field()->y(), -340);
  // At the lower limit the bottom edge of the text rests at 400. A text 1500 high, for example,
  // may move up to y = -1100.
  EXPECT_EQ(p->txtYm(), int(400 - p->field()->height()));
}

TEST_F(Policy, OnlyARealPageReachesTheText) {
  const std::string kept = "<body>" + std::string(3100, 'k') + "</body>";
  struct Case {
    const char* name;
    nlohmann::json scenario;
    const char* source;  // what the screen shows afterwards
  } cases[] = {
      // An error page is a failure like no answer: cache and screen stay.
      {"server error",
       {{"route", "privacy"}, {"status", 500}, {"body", page(40, "error")}},
       "cache"},
      {"not found", {{"route", "privacy"}, {"status", 404}}, "cache"},
      // A page too short to be a policy shows the offline message; the cache stays.
      {"short page", {{"route", "privacy"}, {"body", "<body>sorry</body>"}}, "offline"},
  };
  // Every round needs a new object, because the fetch under test is the one begun at creation. The
  // release at the end of the round makes the next INS() start over from the cache file.
  for (const Case& c : cases) {
    ASSERT_TRUE(pf::writeStringFile(cacheFile(), kept));
    ASSERT_TRUE(server.control(c.scenario));
    // Empties the log so that the error line found below belongs to this case and not to the one
    // before.
    pf::clearLog();
    PrivacyPolicy* p = PrivacyPolicy::INS();
    settle();
    EXPECT_EQ(p->source(), c.source) << c.name;
    EXPECT_EQ(cached(), kept) << c.name;
    if (std::string(c.source) == "cache") {
      EXPECT_TRUE(pf::logContains("[errorPrivacyLoad]:GET " + config::privacyPolicyUrl()))
          << c.name;
    }
    PrivacyPolicy::release();
    // An empty scenario puts the server back to its normal answers.
    server.control(nlohmann::json::object());
  }
}

TEST_F(Policy, OfflineRetriesEvery240TicksFiveTimesAtMost) {
  // Nothing to show at all: no cache, no network and no shipped policy either.
  std::filesystem::create_directories(dir / "no-assets");
  ::setenv("COLOURING_ASSETS", (dir / "no-assets").c_str(), 1);
  struct Unset {
    ~Unset() { ::unsetenv("COLOURING_ASSETS"); }
  } unset;
  pf::net::setOnline(false);
  PrivacyPolicy* p = PrivacyPolicy::INS();
  EXPECT_EQ(p->source(), "offline");
  EXPECT_EQ(p->field()->text(), PrivacyPolicy::TXT_PLEASE_CONNECT);
  EXPECT_EQ(p->field()->defaultTextFormat().size, 35);
  rt->runFrames(239);
  EXPECT_EQ(p->retries(), 0);
  rt->runFrames(1);
  EXPECT_EQ(p->retries(), 1);
  rt->runFrames(240 * 4);
  EXPECT_EQ(p->retries(), 5);
  rt->runFrames(240 * 3);
  EXPECT_EQ(p->retries(), 5) << "the message stays for the rest of the run";

  // Back online, a retry within the five brings the policy.
  PrivacyPolicy::release();
  p = PrivacyPolicy::INS();
  settle();
  ASSERT_EQ(p->source(), "offline");
  pf::net::setOnline(true);
  rt->runFrames(240);
  settle();
  EXPECT_EQ(p->retries(), 1);
  EXPECT_EQ(p->source(), "network");
  EXPECT_NE(p->field()->defaultTextFormat().size, 35) << "the policy is read at its own size";
  rt->runFrames(240 * 2);
  EXPECT_EQ(p->retries(), 1) << "no retry while a policy shows";
}

TEST_F(Policy, TheShippedPolicyShowsUntilTheNetworkBringsOneAndIsNeverCached) {
  pf::net::setOnline(false);
  PrivacyPolicy* p = PrivacyPolicy::INS();
  settle();
  EXPECT_EQ(p->source(), "shipped");
  EXPECT_NE(p->field()->text().find("Hello, grown-ups!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(cacheFile())) << "only a fetched policy is kept";
  pf::net::setOnline(true);
  rt->runFrames(240);
  settle();
  EXPECT_EQ(p->retries(), 1);
  EXPECT_EQ(p->source(), "network");
  EXPECT_TRUE(std::filesystem::exists(cacheFile()));

  // Without services the shipped policy is all there is: no fetch and no retry.
  PrivacyPolicy::release();
  std::filesystem::remove(cacheFile());
  config::resetServicesBase();
  if (config::servicesOn()) return;  // a build with a base of its own
  p = PrivacyPolicy::INS();
  rt->runFrames(240 * 3);
  EXPECT_EQ(pf::net::inFlight(), 0u);
  EXPECT_EQ(p->source(), "shipped");
  EXPECT_EQ(p->retries(), 0);
}

TEST_F(Policy, DragStopsAtBothLimitsAndTheKnobFollows) {
  ASSERT_TRUE(server.control({{"route", "privacy"}, {"body", page(80)}}));
  PrivacyPolicy* p = PrivacyPolicy::INS();
  settle();
  ASSERT_EQ(p->source(), "network");
  p->show(parent.get());
  ASSERT_TRUE(p->shown());
  pf::Stage& st = rt->stage();
  auto* knob = p->getChildByName("btnScroll");
  // Without a real range the text could not move, and the checks at both limits would prove
  // nothing.
  ASSERT_LT(p->txtYm(), p->txtYs());
  EXPECT_EQ(knob->y(), -260);

  // Dragging up far past the end stops at the lower limit.
  st.pointerDownStage(500, 500);
  ASSERT_TRUE(p->dragging());
  for (int y = 500; y >= -20000; y -= 2000) {
    st.pointerMoveStage(500, y);
    rt->runFrames(1);
  }
  EXPECT_EQ(p->field()->y(), p->txtYm());
  // The knob's travel is 555, from -260 at the top to -260 + 555 = 295 at the bottom.
  EXPECT_DOUBLE_EQ(knob->y(), 295);
  // Dragging down past the top stops at the upper limit.
  for (int y = -20000; y <= 20000; y += 4000) {
    // The pointer is still down from the first press, so this is the same drag turning round.
    st.pointerMoveStage(500, y);
    rt->runFrames(1);
  }
  EXPECT_EQ(p->field()->y(), p->txtYs());
  EXPECT_DOUBLE_EQ(knob->y(), -260);
  st.pointerUpStage(500, 20000);
  EXPECT_FALSE(p->dragging());

  // In between, the knob is linear in the text's place.
  st.pointerDownStage(500, 500);
  st.pointerMoveStage(500, 400);
  rt->runFrames(1);
  st.pointerUpStage(500, 400);
  // The share of the range already scrolled: 0 at the upper limit, 1 at the lower. A share of 0.2
  // would put the knob at -260 + 111 = -149.
  double f = (p->field()->y() - p->txtYs()) / double(p->txtYm() - p->txtYs());
  EXPECT_DOUBLE_EQ(p->field()->y(), p->txtYs() - 100);
  EXPECT_NEAR(knob->y(), -260 + 555 * f, 1e-9);

  // A press on the close button closes without a drag.
  pf::Rect close = p->getChildByName("btnClose")->getBounds(nullptr);
  // The screen closes on the press itself, as both checks come before the pointer is lifted.
  st.pointerDownStage(close.x + close.w / 2, close.y + close.h / 2);
  EXPECT_FALSE(p->dragging());
  EXPECT_FALSE(p->shown());
  st.pointerUpStage(close.x + close.w / 2, close.y + close.h / 2);
}

TEST_F(Policy, AnEmptyScrollRangePutsTheKnobAtTheTop) {
  pf::net::setOnline(false);
  PrivacyPolicy* p = PrivacyPolicy::INS();
  // A text whose laid-out height makes both limits meet: found by bisecting one line's size.
  double lo = 10, hi = 1500;
  // txtYm is cut to a whole number, so a span of heights shares one limit and the halving can land
  // on equality. The first size tried is (10 + 1500) / 2 = 755.
  for (int i = 0; i < 60 && p->txtYm() != p->txtYs(); ++i) {
    double size = (lo + hi) / 2;
    // The 3000 letters at 1px give the text the length of a policy while adding little height; the
    // size of "Hi" does the rest.
    p->updText("<body><span style=\"font-size: " + std::to_string(size) + "px\">Hi</span><br>" +
                   "<span style=\"font-size: 1px\">" + std::string(3000, 'x') + "</span></body>",
               false);
    if (p->txtYm() > p->txtYs())
      lo = size;  // text too short
    else
      hi = size;
  }
  ASSERT_EQ(p->txtYm(), p->txtYs());
  // Both limits are equal, so the share of the range would be 0 / 0; it has to come out as 0.
  EXPECT_EQ(p->scrollFraction(), 0);
  EXPECT_EQ(p->getChildByName("btnScroll")->y(), -260);
}

TEST_F(Policy, LinksLeaveOnlyThroughTheSafeOpenerAndNothingRuns) {
  services::resetRun();  // the game's opener of outside links
  std::string html =
      "<body><p><a href=\"javascript:x()\">bad</a> and <a href=\"https://site.example/p\">"
      "good</a></p><script>alert(1)</script><p>" +
      std::string(3000, 'w') + "</p></body>";
  ASSERT_TRUE(server.control({{"route", "privacy"}, {"body", html}}));
  PrivacyPolicy* p = PrivacyPolicy::INS();
  settle();
  p->show(parent.get());
  pf::TextField* tf = p->field();
  EXPECT_EQ(tf->text().find("alert"), std::string::npos) << "scripts never show, never run";
  pf::net::clearOpenedAddresses();
  for (const char* word : {"bad", "good"}) {
    size_t at = tf->text().find(word);
    ASSERT_NE(at, std::string::npos);
    pf::TextFormat f = tf->getTextFormat(int(at), int(at) + 1);
    EXPECT_TRUE(f.bold) << word;
    EXPECT_EQ(f.color, 0xFF9715u) << word;
    // Taps the middle of the word's second letter, well inside the link. The box is in the field's
    // own coordinates and must be turned into stage coordinates for the pointer.
    auto box = tf->getCharBoundaries(int(at) + 1);
    ASSERT_TRUE(box);
    pf::Point s = tf->localToGlobal({box->x + box->w / 2, box->y + box->h / 2});
    rt->stage().pointerDownStage(s.x, s.y);
    rt->stage().pointerUpStage(s.x, s.y);
    rt->runFrames(1);
  }
  // Comparing the whole list shows both that the javascript address was not opened and that the
  // https one was opened exactly once.
  EXPECT_EQ(pf::net::openedAddresses(), (std::vector<std::string>{"https://site.example/p"}));
  EXPECT_TRUE(p->shown()) << "a tap on a link is no drag and no close";
}

}  // namespace
