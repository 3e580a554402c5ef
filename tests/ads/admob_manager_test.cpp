// The advert manager against a scripted advert network: the schedule of interstitials (the
// limit per run, the quiet period after a return, the loading message's ticks, waits), the
// cover, the banner band and the failures.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/AdMobManager.h"
#include "ads/Loading.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/headless.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/storage/paths.h"

namespace {

// A network that answers when the test says so.
class ScriptedNetwork : public pf::AdNetwork {
 public:
  // Set by a request or by the test, and cleared when the advert is shown, so each showing needs a
  // new load.
  bool ready = false;
  bool readyOnLoad = true;  // a request makes an advert ready at once
  // The throw comes before any counting, so `loads` holds accepted requests only.
  bool throwOnLoad = false;
  bool bannerLoaded = false;
  // `autoLoads` is the part of `loads` that asked to be shown as soon as it arrives.
  int loads = 0, autoLoads = 0, shows = 0;
  bool childDirected = false, nonPersonalised = false;

  bool isSupported() override { return true; }
  void init(const std::string&, const std::string&) override {}
  void setChildDirectedTreatment(bool on) override { childDirected = on; }
  void setNonPersonalisedAds(bool on) override { nonPersonalised = on; }
  std::vector<std::string> currentTestDeviceIds() override { return {}; }
  void enableTestDeviceIds(const std::vector<std::string>&) override {}
  void loadInterstitial(const std::string&, bool autoShow, const std::string&) override {
    if (throwOnLoad) throw std::runtime_error("refused");
    ++loads;
    if (autoShow) ++autoLoads;
    if (readyOnLoad) ready = true;
  }
  bool isInterstitialReady() override { return ready; }
  // Reports the advert as presented within the call itself; it then stays up until the test calls
  // dismiss().
  void showPendingInterstitial() override {
    ++shows;
    ready = false;
    dispatchEvent(pf::AdNetworkEvent(SCREEN_PRESENTED));
  }
  void showBanner(BannerType, VerticalAlign) override {}
  void refreshBanner() override {}
  void setBannerVisibility(bool) override {
    if (!bannerLoaded) throw std::runtime_error("no banner");
  }
  void destroyBanner() override {}
  pf::AdRequestFlags lastRequestFlags() const override { return {childDirected, nonPersonalised}; }

  void dismiss() { dispatchEvent(pf::AdNetworkEvent(SCREEN_DISMISSED)); }
  void failToReceive(const std::string& reason) {
    pf::AdNetworkEvent e(FAILED_TO_RECEIVE);
    e.reason = reason;
    dispatchEvent(e);
  }
  void receiveBanner(double h) {
    // Set before the event goes out, so a listener that changes the visibility in response is not
    // refused.
    bannerLoaded = true;
    pf::AdNetworkEvent e(RECEIVED);
    e.height = h;
    e.width = 320;
    dispatchEvent(e);
  }
};

// Gives each test a headless 1024 by 768 stage, its own scripted network and a record of the
// manager's events in order. The tests drive time by hand through the runtime, so the schedule is
// checked without real waiting.
class AdMob : public ::testing::Test {
 protected:
  AdMob() : backend(1024, 768) {}

  void SetUp() override {
    auto& lib = pf::SymbolLibrary::instance();
    if (!lib.has("Loading")) lib.loadDirectory(pf::assetsDirectory().string());
    // The count of showings is static and outlives a manager, so without this one test would use
    // up the limit of the next.
    AdMobManager::resetRun();
    // Has to be in place before make(), as the manager looks for its network when it is created.
    // The lambda holds a share of `net`, which TearDown gives up by registering an empty factory.
    pf::registerExtension(pf::AdNetwork::ID, [n = net] { return n; });
    pf::clearLog();
  }
  void TearDown() override { pf::registerExtension(pf::AdNetwork::ID, {}); }

  // Replaces any earlier manager but leaves `events` as they are, so a test that calls this
  // repeatedly clears them itself. The listeners are added after construction, so events sent from
  // the constructor are not recorded.
  AdMobManager& make(bool preload = true) {
    manager = std::make_unique<AdMobManager>(backend.stage(), "ab", "ai", "ib", "ii", 1024, 768,
                                             true, false, preload);
    for (const char* e : {AdMobManager::DESTROY_BANNER, AdMobManager::FAILED_LOAD,
                          AdMobManager::SCREEN_DISMISSED, AdMobManager::LEAVE_APPLICATION,
                          AdMobManager::TIMER_ENDED, AdMobManager::SCREEN_PRESENTED})
      manager->addEventListener(e, [this](pf::Event& ev) { events.push_back(ev.type()); });
    return *manager;
  }
  pf::Runtime& rt() { return backend.runtime(); }
  // Past the quiet period that follows the start.
  void settle() { rt().advanceBy(7100); }
  // Play tapped: the loading message, then its ticks.
  void playAndTick(int ticks) {
    manager->showInterstitialAd(true);
    rt().runFrames(ticks);
  }

  pf::HeadlessBackend backend;
  std::shared_ptr<ScriptedNetwork> net = std::make_shared<ScriptedNetwork>();
  // Declared after the backend and so destroyed before it, while the stage it was given still
  // exists.
  std::unique_ptr<AdMobManager> manager;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(AdMob, CreationPreloadsAndMarksRequestsForChildren) {
  make();
  EXPECT_TRUE(manager->isSupported());
  EXPECT_TRUE(AdMobManager::isInit());
  EXPECT_EQ(net->loads, 1);
  EXPECT_EQ(net->autoLoads, 0);
  EXPECT_TRUE(net->childDirected);
  EXPECT_TRUE(net->nonPersonalised);
  EXPECT_EQ(AdMobManager::interstialShowedUp, 0);  // a preload is not a showing
}

TEST_F(AdMob, WithoutTheNetworkNothingHappensOfItsOwnAccord) {
  // Takes back the factory SetUp registered, so the manager made next finds no network.
  pf::registerExtension(pf::AdNetwork::ID, {});
  make();
  EXPECT_FALSE(manager->isSupported());
  EXPECT_TRUE(pf::logContains("[AdMob] AdMob is not supported on this platform."));
  EXPECT_EQ(net->loads, 0);
  rt().application().signalDeactivate();
  EXPECT_TRUE(manager->showAds);  // not listening to the application either
  rt().advanceBy(20000);
  EXPECT_EQ(events, (Events{}));
}

TEST_F(AdMob, FiveInterstitialsARunThenEveryRequestIsRefused) {
  make();
  settle();
  for (int i = 1; i <= 5; ++i) {
    // 90 ticks are the three seconds of the loading message at 30 frames a second.
    playAndTick(90);
    ASSERT_EQ(net->shows, i);
    net->dismiss();  // the next one is preloaded
    // Leaves time for the cover to go: half a second black and one and a half of fading, 2000 ms
    // in all.
    rt().advanceBy(2500);
  }
  EXPECT_EQ(AdMobManager::interstialShowedUp, 5);
  // One load from make() and one after each of the first four dismissals.
  EXPECT_EQ(net->loads, 5);  // the preload after the fifth was refused
  EXPECT_TRUE(pf::logContains("[AdMob] reached Maximum Interstitial Limit"));
  events.clear();
  playAndTick(90);
  EXPECT_EQ(net->shows, 5);
  // A refused Play still ends with TIMER_ENDED, after its loading ticks; the direct requests below
  // report FAILED_LOAD alone.
  EXPECT_EQ(events, (Events{"FAILED_LOAD", "TIMER_ENDED"}));
  events.clear();
  manager->loadInterstitialAd(false, 0, true);
  manager->loadInterstitialAd(true);
  EXPECT_EQ(events, (Events{"FAILED_LOAD", "FAILED_LOAD"}));
  EXPECT_EQ(net->loads, 5);
}

TEST_F(AdMob, NoAdvertWithinTheQuietPeriodAfterAReturn) {
  make();
  settle();
  rt().application().signalDeactivate();
  // A minute away does not count towards the quiet period, which starts again at the return.
  rt().advanceBy(60000);
  rt().application().signalActivate();
  rt().advanceBy(1000);  // play less than four seconds after coming back
  playAndTick(90);
  EXPECT_EQ(net->shows, 0);
  EXPECT_EQ(events, (Events{"FAILED_LOAD", "TIMER_ENDED"}));
  // The loading panel fades out after half a second, over two.
  ASSERT_NE(manager->loadingMc(), nullptr);
  // 500 ms of waiting and 2000 of fading end within these 2600.
  rt().advanceBy(2600);
  EXPECT_EQ(manager->loadingMc(), nullptr);
  rt().advanceBy(4000);  // now past the quiet period
  events.clear();
  playAndTick(90);
  EXPECT_EQ(net->shows, 1);
  EXPECT_EQ(events, (Events{"SCREEN_PRESENTED"}));
}

// Three seconds' worth of ticks at the stage's frame rate, however long a tick takes.
TEST_F(AdMob, TheLoadingMessageCountsThreeSecondsOfTicks) {
  for (double fps : {30.0, 60.0}) {
    backend.stage().setFrameRate(fps);
    // The network outlives the manager that make() replaces, so its count is put back for the
    // second rate.
    net->shows = 0;
    make();
    settle();
    // 90 ticks at 30 frames a second, 180 at 60.
    int ticks = int(fps * 3);
    manager->showInterstitialAd(true);
    rt().runFrames(ticks - 1);
    EXPECT_EQ(net->shows, 0) << fps;
    auto* bar = pf::findByPath(manager->loadingMc(), "progress_bar.bar");
    ASSERT_NE(bar, nullptr);
    // One tick before the end the bar stands at 89/90 or 179/180 of its width.
    EXPECT_NEAR(bar->scaleX(), double(ticks - 1) / ticks, 1e-9);
    rt().runFrames(1);
    EXPECT_EQ(net->shows, 1) << fps;
    EXPECT_EQ(manager->loadingFrames(), ticks);
    net->dismiss();
    rt().advanceBy(3000);
  }
}

TEST_F(AdMob, TicksInTheBackgroundDoNotCount) {
  make();
  settle();
  manager->showInterstitialAd(true);
  rt().runFrames(30);
  rt().application().signalDeactivate();
  rt().runFrames(300);
  EXPECT_EQ(manager->loadingFrames(), 30);
  rt().application().signalActivate();
  rt().runFrames(60);
  // 30 ticks before leaving and 60 after the return; the 300 between them add nothing.
  EXPECT_EQ(manager->loadingFrames(), 90);
  EXPECT_EQ(events, (Events{"FAILED_LOAD", "TIMER_ENDED"}));  // just back: the quiet period
}

TEST_F(AdMob, TheCoverGoesOverThePanelAndFadesAfterTheAdvert) {
  make();
  settle();
  playAndTick(90);
  pf::Shape* cover = manager->transitionRec();
  ASSERT_NE(cover, nullptr);
  pf::Stage& st = backend.stage();
  // The last child is drawn on top, so the cover hides the loading panel as well as the game.
  EXPECT_EQ(st.getChildAt(st.numChildren() - 1), cover);
  EXPECT_FALSE(manager->loadingMc()->getChildByName("loading")->visible());
  EXPECT_FALSE(manager->loadingMc()->getChildByName("progress_bar")->visible());
  net->dismiss();
  EXPECT_EQ(events, (Events{"SCREEN_PRESENTED", "SCREEN_DISMISSED"}));
  rt().advanceBy(500);  // black for half a second...
  EXPECT_EQ(manager->loadingMc(), nullptr);
  // The tolerance allows for a fade that has just begun: one tick of 33 ms in 1500 takes off about
  // 0.02.
  EXPECT_NEAR(cover->alpha(), 1, 0.05);
  rt().advanceBy(1600);  // ...then the game shows through over one and a half
  EXPECT_EQ(cover->stage(), nullptr);
}

TEST_F(AdMob, AFailedAdvertTakesTheLoadingPanelAwayAtOnce) {
  make();
  settle();
  manager->showInterstitialAd(true);
  rt().runFrames(10);
  net->failToReceive("No fill");
  EXPECT_TRUE(pf::logContains("[AdMob] ERROR receiving ad, reason: 'No fill'"));
  EXPECT_EQ(manager->loadingMc(), nullptr);
  // Together with the first ten these ticks pass the 90 of a full count, so a count still running
  // would have added another event.
  rt().runFrames(100);
  EXPECT_EQ(events, (Events{"FAILED_LOAD"}));
}

TEST_F(AdMob, AThrowingRequestLeavesTheCountAsItWas) {
  // No preload, so the requests below are the first to reach the network.
  make(false);
  net->throwOnLoad = true;
  manager->loadInterstitialAd(true);
  // A request that shows by itself would count as a showing, but not when the network throws.
  EXPECT_EQ(AdMobManager::interstialShowedUp, 0);
  manager->loadInterstitialAd(false, 5, false);
  // The failed request leaves no five-second wait behind to report a second time.
  EXPECT_EQ(manager->timerSlot(), "");
  EXPECT_EQ(events, (Events{"FAILED_LOAD", "FAILED_LOAD"}));
}

TEST_F(AdMob, AWaitWithoutLimitEndsWhenTheGameComesBack) {
  make(false);
  // With no advert ready after the request, the manager has to wait; the 0 below sets no limit on
  // that wait.
  net->readyOnLoad = false;
  manager->loadInterstitialAd(false, 0, false);
  EXPECT_EQ(manager->timerSlot(), "wait");
  rt().application().signalDeactivate();
  rt().advanceBy(30000);
  EXPECT_EQ(events, (Events{}));
  rt().application().signalActivate();
  EXPECT_EQ(events, (Events{"FAILED_LOAD", "TIMER_ENDED"}));
  EXPECT_EQ(manager->timerSlot(), "");
  // The wait ended once, at the return; more time must not report it again.
  rt().advanceBy(5000);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(AdMob, TimeInTheBackgroundDoesNotUseUpAWait) {
  make(false);
  net->readyOnLoad = false;
  manager->loadInterstitialAd(false, 3, false);
  rt().application().signalDeactivate();
  // 20 seconds away is far more than the wait's 3, yet it is still pending and nothing was
  // reported.
  rt().advanceBy(20000);
  EXPECT_EQ(events, (Events{}));
  EXPECT_EQ(manager->timerSlot(), "wait");
}

TEST_F(AdMob, AWaitShowsTheAdvertOnceItIsReadyOrGivesUp) {
  make(false);
  // Without this the advert would fall into the quiet period after the start and be refused.
  settle();
  net->readyOnLoad = false;
  manager->loadInterstitialAd(false, 3, false);
  rt().advanceBy(1000);
  // Ready one second into a wait of three, so the manager has to notice it by itself before the
  // limit.
  net->ready = true;
  rt().advanceBy(1000);
  EXPECT_EQ(net->shows, 1);
  EXPECT_EQ(manager->timerSlot(), "");
  net->dismiss();
  events.clear();
  net->ready = false;
  manager->loadInterstitialAd(false, 3, false);
  // This time nothing becomes ready, and the wait gives up when its 3 seconds are over.
  rt().advanceBy(3000);
  EXPECT_EQ(events, (Events{"FAILED_LOAD", "TIMER_ENDED"}));
}

TEST_F(AdMob, TheDestroyDelayReadsSmallNumbersAsSeconds) {
  struct Case {
    double delay;
    double destroyedAfterMs;  // < 0: nothing is destroyed
  };
  // 5 is read as seconds and becomes 5000 ms, 1500 is taken as milliseconds, 500 destroys at once,
  // and zero or less sets no timer.
  for (Case c : {Case{5, 5000}, Case{500, 0}, Case{1500, 1500}, Case{0, -1}, Case{-3, -1}}) {
    make();
    // Drops what the earlier cases recorded, as make() keeps the list.
    events.clear();
    manager->showAdTopCenter(true, c.delay);
    if (c.destroyedAfterMs < 0) {
      rt().advanceBy(10000);
      EXPECT_EQ(events, (Events{})) << c.delay;
      EXPECT_EQ(manager->bannerPosition(), "top");
      continue;
    }
    if (c.destroyedAfterMs > 0) {
      // Stops one millisecond short to show that the banner does not go early; the next
      // millisecond destroys it.
      rt().advanceBy(c.destroyedAfterMs - 1);
      EXPECT_EQ(events, (Events{})) << c.delay;
      rt().advanceBy(1);
      EXPECT_EQ(events, (Events{"TIMER_ENDED", "DESTROY_BANNER"})) << c.delay;
      EXPECT_EQ(manager->bannerPosition(), "");
    } else {
      // The previous banner goes at once; the one just asked for stays.
      EXPECT_EQ(events, (Events{"DESTROY_BANNER"})) << c.delay;
      EXPECT_EQ(manager->bannerPosition(), "top");
    }
  }
}

// A banner 100 pixels high on a screen twice as high as the stage: half a unit per pixel.
TEST_F(AdMob, TheBandAndStripFollowTheBannerInScreenPixels) {
  // The stage stays 768 high, so one screen pixel is 768 / 1536 = 0.5 stage units.
  backend.setWindowSize(1024, 1536);
  make();
  manager->showAdTopCenter();
  net->receiveBanner(100);
  ASSERT_NE(manager->subBanner(), nullptr);
  pf::Rect band = manager->subBanner()->getBounds(nullptr);
  pf::Rect strip = manager->secondBanner()->getBounds(nullptr);
  EXPECT_DOUBLE_EQ(band.y, 0);
  EXPECT_DOUBLE_EQ(band.h, 58);  // (100 + 16) / 2
  // The strip starts where the band ends and reaches down to 62.
  EXPECT_DOUBLE_EQ(strip.y, 58);
  EXPECT_DOUBLE_EQ(strip.h, 4);  // 8 / 2
  // The band spans the whole stage, not just the 320 of the banner.
  EXPECT_DOUBLE_EQ(band.w, 1024);
}

TEST_F(AdMob, VisibilityWithoutABannerIsRefusedAndKeepsItsValue) {
  make();
  // No banner has arrived, so the scripted network throws and the flag must stay true.
  manager->setVisibility(false);
  EXPECT_TRUE(manager->adIsVisible);
  EXPECT_TRUE(pf::logContains("[AdMob] cant change visibility - do you have an ad loaded?"));
  manager->showAdBottomCenter();
  net->receiveBanner(50);
  manager->setVisibility(false);
  EXPECT_FALSE(manager->adIsVisible);
  EXPECT_EQ(manager->subBanner()->stage(), nullptr);
  manager->setVisibility(true);
  EXPECT_NE(manager->subBanner()->stage(), nullptr);
  // Makes the network refuse again while the manager still has its band, to test the toggle's way
  // back.
  net->bannerLoaded = false;
  manager->toggleAdVisibility();
  EXPECT_TRUE(manager->adIsVisible);  // flipped back
  EXPECT_EQ(manager->subBanner()->stage(), nullptr);
}

}  // namespace
