// The desktop stand-ins of the advert services, the --ads option that chooses them, and the
// screen metrics the advert manager reads.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/art/symbol_library.h"
#include "platform/backend/headless.h"
#include "platform/backend/launch.h"
#include "platform/device/screen.h"
#include "platform/extensions/ads_desktop.h"
#include "platform/extensions/interstitial_service.h"
#include "platform/storage/paths.h"
#include "platform/text/text_field.h"

namespace {

TEST(AdsOption, ChoosesTheStandInsAndRefusesAnythingElse) {
  EXPECT_EQ(pf::parseCommandLine({}).options.ads, "off");
  for (const char* mode : {"on", "nofill", "off"}) {
    pf::ParsedCommandLine cl = pf::parseCommandLine({"--ads", mode});
    EXPECT_FALSE(cl.error) << mode;
    EXPECT_EQ(cl.options.ads, mode);
  }
  EXPECT_TRUE(pf::parseCommandLine({"--ads", "yes"}).error);
  EXPECT_TRUE(pf::parseCommandLine({"--ads"}).error);
}

class StandIns : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the advert is removed while the backend
  // and its stage still exist. Going back to Off keeps the next test from inheriting these
  // services.
  void TearDown() override {
    pf::TestAdvert::remove();
    pf::registerDesktopAdServices(pf::AdsMode::Off);
  }
  // Gives null both when no service is available for the id and when the one created is not a T,
  // because a failed dynamic cast yields an empty pointer.
  template <class T>
  std::shared_ptr<T> open(const char* id) {
    return std::dynamic_pointer_cast<T>(pf::createExtensionContext(id));
  }
  // All the types go into the one list in order of arrival, so a comparison with seen checks order
  // and repeats as well as presence. The listeners capture the fixture and must not fire after it
  // is gone.
  void record(pf::EventDispatcher& d, const std::vector<const char*>& types) {
    for (const char* t : types)
      d.addEventListener(t, [this](pf::Event& e) { seen.push_back(e.type()); });
  }
  pf::Runtime& rt() { return backend.runtime(); }

  pf::HeadlessBackend backend;
  std::vector<std::string> seen;
};

TEST_F(StandIns, OffMeansNoAdvertSupportAtAll) {
  pf::registerDesktopAdServices(pf::AdsMode::Off);
  EXPECT_EQ(pf::createExtensionContext(pf::AdNetwork::ID), nullptr);
  EXPECT_EQ(pf::createExtensionContext(pf::InterstitialService::ID), nullptr);
}

TEST_F(StandIns, TheNetworkAnswersLaterAndShowsALabelledAdvertOnTop) {
  pf::registerDesktopAdServices(pf::AdsMode::On);
  auto net = open<pf::AdNetwork>(pf::AdNetwork::ID);
  ASSERT_NE(net, nullptr);
  record(*net, {pf::AdNetwork::RECEIVED, pf::AdNetwork::SCREEN_PRESENTED,
                pf::AdNetwork::SCREEN_DISMISSED, pf::AdNetwork::LEAVE_APPLICATION});
  EXPECT_THROW(net->loadInterstitial("a", false, "i"), std::runtime_error);  // not initialised
  net->init("ab", "ib");
  // Both flags are set ahead of the load, because they are checked below as the flags of the last
  // request.
  net->setChildDirectedTreatment(true);
  net->setNonPersonalisedAds(true);
  net->loadInterstitial("a", false, "i");
  EXPECT_TRUE(net->lastRequestFlags().childDirected);
  EXPECT_TRUE(net->lastRequestFlags().nonPersonalised);
  // One millisecond short of the delay the advert must still be pending, and the single step after
  // it must make it ready, which pins the answer to exactly kStandInAnswerMs.
  rt().advanceBy(pf::kStandInAnswerMs - 1);
  EXPECT_FALSE(net->isInterstitialReady());
  rt().advanceBy(1);
  EXPECT_TRUE(net->isInterstitialReady());
  net->showPendingInterstitial();
  ASSERT_TRUE(pf::TestAdvert::showing());
  pf::Stage& st = backend.stage();
  // What the game adds meanwhile goes under the advert; keys stay with the advert.
  st.addChild(std::make_shared<pf::Sprite>());
  EXPECT_EQ(st.getChildAt(st.numChildren() - 1)->name(), "testAdvert");
  EXPECT_FALSE(st.appKey(pf::AppKey::Menu));
  EXPECT_TRUE(pf::TestAdvert::showing());
  // With this service a click reports LEAVE_APPLICATION and leaves the advert up. The interstitial
  // service, tested further down, takes its advert away on a click.
  EXPECT_TRUE(pf::TestAdvert::click());
  EXPECT_TRUE(pf::TestAdvert::showing());  // the player closes it on coming back
  EXPECT_TRUE(rt().application().active());
  EXPECT_FALSE(st.appKey(pf::AppKey::Back));  // the back key closes it, as on a phone
  EXPECT_FALSE(pf::TestAdvert::showing());
  // Nothing is showing any more, so close returns false, and the list below holds a single
  // SCREEN_DISMISSED.
  EXPECT_FALSE(pf::TestAdvert::close());
  EXPECT_EQ(seen, (std::vector<std::string>{
                      pf::AdNetwork::RECEIVED, pf::AdNetwork::SCREEN_PRESENTED,
                      pf::AdNetwork::LEAVE_APPLICATION, pf::AdNetwork::SCREEN_DISMISSED}));
  EXPECT_THROW(net->setBannerVisibility(true), std::runtime_error);  // no banner loaded
}

TEST_F(StandIns, NoFillAnswersEveryRequestWithNoFill) {
  pf::registerDesktopAdServices(pf::AdsMode::NoFill);
  auto net = open<pf::AdNetwork>(pf::AdNetwork::ID);
  ASSERT_NE(net, nullptr);
  std::string reason;
  net->addEventListener(pf::AdNetwork::FAILED_TO_RECEIVE, [&reason](pf::Event& e) {
    // The unchecked cast relies on FAILED_TO_RECEIVE being sent as an AdNetworkEvent, the type
    // that carries the reason.
    reason = static_cast<pf::AdNetworkEvent&>(e).reason;
  });
  net->init("", "");
  net->loadInterstitial("a", true, "i");
  rt().advanceBy(pf::kStandInAnswerMs);
  EXPECT_EQ(reason, "No fill");
  EXPECT_FALSE(net->isInterstitialReady());
  EXPECT_FALSE(pf::TestAdvert::showing());
}

TEST_F(StandIns, TheInterstitialServiceInitialisesCachesShowsAndFollowsAClickOut) {
  pf::registerDesktopAdServices(pf::AdsMode::On);
  auto svc = open<pf::InterstitialService>(pf::InterstitialService::ID);
  ASSERT_NE(svc, nullptr);
  using S = pf::InterstitialService;
  record(*svc, {S::INITIALISED, S::CACHED, S::CLOSED, S::CLICKED, S::DISMISSED});
  int trips = 0;
  // Counts the times the application is deactivated: the click-out must cause exactly one, and
  // active() afterwards shows that it came back.
  rt().application().addEventListener(pf::ev::DEACTIVATE, [&trips](pf::Event&) { ++trips; });
  svc->setRequestFlags({true, true});
  svc->startWithAppId("id", "sig");
  rt().advanceBy(pf::kStandInAnswerMs);
  svc->setAutoCacheAds(true);
  svc->showInterstitial(S::DEFAULT_LOCATION);  // nothing cached: loads, then shows
  rt().advanceBy(pf::kStandInAnswerMs);
  ASSERT_TRUE(pf::TestAdvert::showing());
  EXPECT_TRUE(pf::TestAdvert::click());
  EXPECT_FALSE(pf::TestAdvert::showing());
  EXPECT_EQ(trips, 1);
  EXPECT_TRUE(rt().application().active());
  rt().advanceBy(pf::kStandInAnswerMs);  // cached again by itself
  EXPECT_TRUE(svc->hasInterstitial(S::DEFAULT_LOCATION));
  // The advert is already cached, so it shows at once, with no advanceBy needed before close.
  svc->showInterstitial(S::DEFAULT_LOCATION);
  EXPECT_TRUE(pf::TestAdvert::close());
  // A click gives CLICKED then DISMISSED, a close gives CLOSED then DISMISSED. The second CACHED,
  // between the two, comes from auto caching.
  EXPECT_EQ(seen, (std::vector<std::string>{S::INITIALISED, S::CACHED, S::CLICKED, S::DISMISSED,
                                            S::CACHED, S::CLOSED, S::DISMISSED}));
  EXPECT_TRUE(svc->lastRequestFlags().childDirected);
}

TEST_F(StandIns, TheScreenIsTheWindowAtTheDisplaysDensity) {
  backend.setWindowSize(1280, 800);
  pf::DeviceScreen::init(backend.stage());
  pf::DeviceScreen::setDotsPerInch(100);
  EXPECT_EQ(pf::DeviceScreen::screenHeightPixels(), 800);
  // The size is the diagonal in pixels divided by the density: the root of 1280 squared plus 800
  // squared is about 1509.4, which at 100 dots per inch makes 15.09.
  EXPECT_NEAR(pf::DeviceScreen::screenInches(), 15.09, 0.01);
  EXPECT_TRUE(pf::DeviceScreen::isTablet());
  backend.setWindowSize(480, 320);
  pf::DeviceScreen::setDotsPerInch(160);  // a phone: 3.6 inches
  EXPECT_FALSE(pf::DeviceScreen::isTablet());
  // The density is static and outlasts the fixture, and TearDown does not touch it, so it is set
  // to 96 here for the tests that follow.
  pf::DeviceScreen::setDotsPerInch(96);
}

// The advert names the service that showed it, in the art's own field.
TEST_F(StandIns, TheAdvertNamesTheServiceThatShowedIt) {
  auto& lib = pf::SymbolLibrary::instance();
  // The library is a single shared instance that an earlier test may have filled, so the art is
  // loaded only when the symbol is absent.
  if (!lib.has("TestAdvert")) lib.loadDirectory(pf::assetsDirectory().string());
  ASSERT_TRUE(lib.has("TestAdvert"));
  pf::registerDesktopAdServices(pf::AdsMode::On);
  // Looks the advert up anew on each call, as two adverts are shown in turn. A missing advert or
  // field gives a readable text, so the check fails with a message instead of following a null
  // pointer.
  auto serviceText = [&] {
    auto* ad = backend.stage().getChildByName("testAdvert");
    auto* t = ad ? pf::findAs<pf::TextField>(ad, "adBody.service") : nullptr;
    return t ? t->text() : std::string("(no field)");
  };
  auto svc = open<pf::InterstitialService>(pf::InterstitialService::ID);
  svc->startWithAppId("id", "sig");
  rt().advanceBy(pf::kStandInAnswerMs);
  svc->showInterstitial(pf::InterstitialService::DEFAULT_LOCATION);
  rt().advanceBy(pf::kStandInAnswerMs);
  ASSERT_TRUE(pf::TestAdvert::showing());
  // Searching backwards from position 0 can match only at the very start, so this tests the prefix
  // and leaves the rest of the text free.
  EXPECT_EQ(serviceText().rfind("Interstitial service", 0), 0u) << serviceText();
  // The first advert must be gone before the network shows its own, or the next lookup by name
  // could find the wrong one.
  pf::TestAdvert::close();
  auto net = open<pf::AdNetwork>(pf::AdNetwork::ID);
  net->init("ab", "ib");
  net->loadInterstitial("a", false, "i");
  rt().advanceBy(pf::kStandInAnswerMs);
  net->showPendingInterstitial();
  ASSERT_TRUE(pf::TestAdvert::showing());
  EXPECT_EQ(serviceText().rfind("Advert network", 0), 0u) << serviceText();
}

}  // namespace
