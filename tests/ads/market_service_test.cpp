// The store word of a build, and the dormant gameplay service once a caller starts it: the
// request it sends and what it takes from the XML answer.
#include <gtest/gtest.h>

#include <regex>

#include "ads/Market.h"
#include "ads/Service.h"
#include "config/BuildSettings.h"
#include "platform/data/xml.h"
#include "platform/device/app_descriptor.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "support/publisher_server.h"

namespace {

// The children carry no prefix and so take the root's default namespace, which the lookup of the
// content needs.
std::string descriptor(const std::string& window) {
  return "<?xml version='1.0'?><application xmlns='urn:colouring:descriptor:1'><id>x</id>" +
         window + "</application>";
}

TEST(Market, StoreWords) {
  struct Case {
    const char* name;
    std::string xml;
    const char* manufacturer;
    const char* store;
  } cases[] = {
      {"plain build", descriptor("<initialWindow><content>colouring</content></initialWindow>"),
       "Linux 6.1", "playstore"},
      {"samsung", descriptor("<initialWindow><content>c-samsung</content></initialWindow>"),
       "Linux", "samsung"},
      {"capitals", descriptor("<initialWindow><content>c-AmAzOn</content></initialWindow>"),
       "Linux", "amazon"},
      {"both words give amazon",
       descriptor("<initialWindow><content>amazon-samsung</content></initialWindow>"), "Linux",
       "amazon"},
      {"iOS whatever the name",
       descriptor("<initialWindow><content>colouring-amazon</content></initialWindow>"),
       "iOS 17.2 iPad", "appstore"},
      // The content must be in the window's namespace.
      {"other namespace",
       "<application xmlns='urn:a' xmlns:o='urn:o'><initialWindow><o:content>amazon</o:content>"
       "</initialWindow></application>",
       "Linux", "playstore"},
      {"prefixed names",
       "<d:application xmlns:d='urn:d' xmlns='urn:d'><initialWindow><d:content>amazon"
       "</d:content></initialWindow></d:application>",
       "Linux", "amazon"},
      {"no initialWindow", descriptor("<content>amazon</content>"), "Linux", "playstore"},
      {"no content", descriptor("<initialWindow><title>amazon</title></initialWindow>"), "Linux",
       "playstore"},
      {"not XML", "<application><initialWindow>", "Linux", "playstore"},
  };
  // The echo is a process-wide switch, so it is turned on again after the loop for the tests that
  // follow.
  pf::setLogEcho(false);
  for (const Case& c : cases) EXPECT_EQ(Market::storeFor(c.xml, c.manufacturer), c.store) << c.name;
  pf::setLogEcho(true);
}

TEST(Market, TheShippedDescriptorNamesItsContentFile) {
  // The shared Market is dropped first, so that nothing left from an earlier test decides the
  // answer.
  Market::reset();
  EXPECT_FALSE(Market::contentFileName(pf::applicationDescriptorXml()).empty());
  EXPECT_EQ(Market::getInstance().getCurrentMarket(), "playstore");
}

TEST(Xml, DocumentsWithoutExternalEntities) {
  std::string why;
  EXPECT_FALSE(pf::xml::Document::parse("<a><b></a>", &why));
  EXPECT_FALSE(why.empty());
  auto doc = pf::xml::Document::parse(
      "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a><b> &e; x </b></a>");
  // Refusing the document and accepting it are both fine. What must not happen is that the entity
  // brings in the file's content, and "root" is a word that file normally holds.
  if (doc) {
    EXPECT_EQ(doc->root().child("b").text().find("root"), std::string::npos);
  }
}

// With the limit at 256, 256 nested elements parse. The loop's first refused case has 257 plus the
// inner <b/>; the case of 100000 shows that a depth far beyond the limit ends in the same plain
// error.
TEST(Xml, DocumentsNestedPastTheLimitAreRefused) {
  auto nest = [](int n, const std::string& core) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<a x='1'>";
    s += core;
    for (int i = 0; i < n; ++i) s += "</a>";
    return s;
  };
  std::string why;
  auto atLimit = pf::xml::Document::parse(nest(pf::xml::kMaxDepth, ""), &why);
  ASSERT_TRUE(atLimit) << why;
  EXPECT_EQ(atLimit->root().children().size(), 1u);
  // Siblings and text on the way back up are walked too.
  ASSERT_TRUE(pf::xml::Document::parse("<r><a><b/><c>t</c></a><d/></r>", &why));
  for (int n : {pf::xml::kMaxDepth + 1, 100000}) {
    // Cleared on each pass, so the message compared below must come from this parse.
    why.clear();
    EXPECT_FALSE(pf::xml::Document::parse(nest(n, "<b/>"), &why)) << n;
    EXPECT_EQ(why, "nested more than 256 levels deep") << n;
  }
  // Deep inside a normal gameplay answer, past its last child.
  EXPECT_FALSE(pf::xml::Document::parse(
      "<gameplay><response>success</response>" + nest(300000, "") + "</gameplay>", &why));
  EXPECT_EQ(why, "nested more than 256 levels deep");
}

// Runs the service against a local publisher server and records the event names in order. The base
// address has to be set before a test calls init, which builds the request from it.
class Gameplay : public ::testing::Test {
 protected:
  pf::testing::PublisherServer server;
  std::unique_ptr<pf::Runtime> rt = std::make_unique<pf::Runtime>();
  std::vector<std::string> events;

  void SetUp() override {
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(config::setServicesBase(server.base()));
    // Listeners belong to the current instance, so the old one is released before they are added;
    // a release later in a test loses them.
    Service::release();
    pf::setLogEcho(false);
    for (const char* e : {Service::SERVICE_READY, Service::SERVICE_ERROR, Service::NETWORK_ERROR})
      Service::getInstance().addEventListener(
          e, [this](pf::Event& ev) { events.push_back(ev.type()); });
  }
  // The service, its random source and the base address are shared by the whole process, and would
  // otherwise leak into the next test.
  void TearDown() override {
    Service::release();
    Service::setUniformSource({});
    config::resetServicesBase();
    pf::setLogEcho(true);
  }
  // init sends the request, settle waits for the network, and one frame then lets the answer reach
  // the listeners; events are checked only after all three. A failed assertion here leaves this
  // helper but not the test that called it.
  void start(const std::string& test = "") {
    Service::getInstance().init(nullptr, "k3y", "42", "Colour & Draw", test);
    ASSERT_TRUE(pf::net::settle());
    rt->runFrames(1);
  }
};

// A fixed 0.5 makes the number predictable: rand is 5000000, the middle of the range 1 to 9999999.
TEST_F(Gameplay, RequestCarriesKeyIdAndRandInThatOrder) {
  Service::setUniformSource([] { return 0.5; });
  start();
  ASSERT_EQ(events, (std::vector<std::string>{"service ready"}));
  const std::string& url = Service::getInstance().lastRequest();
  EXPECT_EQ(url, server.base() + "/gameplay/api/gameplay.php?key=k3y&id=42&rand=5000000");
  nlohmann::json reqs = server.requests();
  ASSERT_FALSE(reqs.empty());
  // Compares the query as the server received it, so the order is checked on the wire and not only
  // in the service's own record.
  EXPECT_EQ(reqs.back()["raw"], "key=k3y&id=42&rand=5000000");

  // The address is read straight after init, before any answer, since it is complete once the
  // request is made. The optional test word comes last; the run above, with an empty one, has no
  // such parameter. The settle at the end keeps the request from running on into TearDown.
  Service::release();
  Service::getInstance().init(nullptr, "k", "1", "t", "yes");
  EXPECT_TRUE(Service::getInstance().lastRequest().ends_with("&test=yes"));
  pf::net::settle();
}

// The two ends of the uniform source: 0 must not give 0, and a value just under 1 must reach
// 9999999 without passing it.
TEST(GameplayRandom, RunsFromOneToTheTopOfItsRange) {
  EXPECT_EQ(Service::randomFor(0), 1);
  EXPECT_EQ(Service::randomFor(0.99999999999), 9999999);
}

TEST_F(Gameplay, AnswerChildrenReplaceTheLinks) {
  // Read before the answer arrives, so the last check can show that the built-in link was
  // replaced.
  std::string portal = Service::getInstance().getBtnLink();
  start();
  Service& s = Service::getInstance();
  EXPECT_TRUE(s.isServiceAvaiable());
  // The answer's portal link replaces the built-in one, without the campaign parameters.
  EXPECT_EQ(s.getBtnLink(), server.base() + "/store/");
  EXPECT_EQ(s.getFaceBookLink(), server.base() + "/store/social");
  EXPECT_EQ(s.getTextLink(), server.base() + "/store/");
  EXPECT_EQ(s.hide_more(), 0);
  // The title is percent-encoded: the "&" of "Colour & Draw" becomes %26, as a bare one would
  // begin a new parameter.
  EXPECT_EQ(s.trackURL(),
            "?utm_source=com.lumiroute.colouring&utm_medium=game&utm_campaign=Colour%20%26%20Draw");
  EXPECT_EQ(s.getBtnLink("https://portal.example/x"), "https://portal.example/x" + s.trackURL());
  EXPECT_NE(portal, s.getBtnLink());
}

// The answer here has no portal link, so the built-in address remains and now carries the tracking
// parameters. "service ready" is still announced: it tells that an answer was read, not that the
// service is available.
TEST_F(Gameplay, WithoutPortalLinkTheTrackedHomeAddressStays) {
  ASSERT_TRUE(server.control({{"route", "gameplay"},
                              {"body",
                               "<?xml version='1.0'?><gameplay><hide_more>3</hide_more>"
                               "<response>busy</response></gameplay>"}}));
  std::string home = Service::getInstance().getBtnLink();
  start();
  Service& s = Service::getInstance();
  EXPECT_EQ(s.getBtnLink(), home + s.trackURL());
  EXPECT_EQ(s.hide_more(), 3);
  EXPECT_FALSE(s.isServiceAvaiable()) << "only \"success\" counts";
  EXPECT_EQ(events, (std::vector<std::string>{"service ready"}));
}

// One case is XML cut off in the middle, the other a server error; both must give exactly one
// "service error" and no "service ready".
TEST_F(Gameplay, BrokenOrRefusedAnswersAnnounceServiceError) {
  struct Case {
    nlohmann::json scenario;
  } cases[] = {{{{"route", "gameplay"}, {"body", "<gameplay><response>success"}}},
               {{{"route", "gameplay"}, {"status", 500}}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(server.control(c.scenario));
    // Each case needs a fresh service, and the release also drops the fixture's listeners, so the
    // two that matter are added again below.
    Service::release();
    events.clear();
    Service::getInstance().addEventListener(Service::SERVICE_ERROR,
                                            [this](pf::Event& e) { events.push_back(e.type()); });
    Service::getInstance().addEventListener(Service::SERVICE_READY,
                                            [this](pf::Event& e) { events.push_back(e.type()); });
    std::string before = Service::getInstance().getFaceBookLink();
    start();
    EXPECT_EQ(events, (std::vector<std::string>{"service error"})) << c.scenario.dump();
    EXPECT_EQ(Service::getInstance().getFaceBookLink(), before);
    // A failed answer does not make the service unavailable, whereas a readable answer other than
    // "success" does.
    EXPECT_TRUE(Service::getInstance().isServiceAvaiable());
    server.control(nlohmann::json::object());
  }
}

}  // namespace
