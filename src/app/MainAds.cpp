// The shell's advert and promotion hooks: when adverts and promotion pages interrupt the game,
// muting the sound while they are up, and telling the exit dialog when the next trip to the
// background is theirs, so that it does not greet the returning player with its resume panel.
#include <memory>

#include "ads/AdMobManager.h"
#include "app/LeaveUi.h"
#include "app/Main.h"
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "platform/extensions/ads_desktop.h"
#include "platform/extensions/interstitial_service.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace {

#if defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
constexpr bool kIos = true;
#else
constexpr bool kIos = false;  // Android, and the desktop whose stand-ins take the Android ids
#endif

constexpr const char* kBeforePlay = "advertBeforePlay";
constexpr int kPromotionPriority = 10;

}  // namespace

// ---------------------------------------------------------------- start-up

void Main::startAdverts() {
  pf::Stage* st = stage();
  if (!adMob && st) {
    // A new root clip is a new run of the game: its advert count starts again.
    AdMobManager::resetRun();
    pf::TestAdvert::remove();
    using config::setting;
    // The players are children: every request is marked as directed at them.
    adMob = std::make_shared<AdMobManager>(
        *st, setting("admobAndroidBannerId"), setting("admobAndroidInterstitialId"),
        setting("admobIosBannerId"), setting("admobIosInterstitialId"), st->stageWidth(),
        st->stageHeight(), true, false, true);
  }
  // The promotion client outlives a root clip: an earlier run's listeners go first.
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  auto listen = [&](const char* type, void (Main::*fn)()) {
    LumiRoute::DISPACHER.removeEventListener(type, "shell");
    LumiRoute::DISPACHER.on(
        type, "shell",
        [self, fn](pf::Event&) {
          if (auto m = self.lock()) (static_cast<Main*>(m.get())->*fn)();
        },
        kPromotionPriority);
  };
  listen(LumiRoute::MOREAPPS_CLICKED, &Main::onPromotionClick);
  listen(LumiRoute::BANNER_CLICKED, &Main::onPromotionClick);
  listen(LumiRoute::MOREAPPS_DISMISSED, &Main::onPromotionDismissed);
  listen(LumiRoute::MORE_GAMES_CHANGED, &Main::refreshMoreButtons);
  LumiRouteOutClick = false;
}

void Main::startInterstitialService() {
  chartboostMuteSound = false;
  chartBoostInterstitial = false;
  if (interstitialService_ || chartBoost) return;
  interstitialService_ = std::dynamic_pointer_cast<pf::InterstitialService>(
      pf::createExtensionContext(pf::InterstitialService::ID));
  if (!interstitialService_) return;  // no such service on this system
  auto* svc = interstitialService_.get();
  svc->setRequestFlags({true, true});
  svc->addEventListener(pf::InterstitialService::INITIALISED, [this](pf::Event&) {
    if (chartBoost || !interstitialService_) return;
    chartBoost = interstitialService_;
    chartBoost->cacheInterstitial(pf::InterstitialService::DEFAULT_LOCATION);
    chartBoost->setAutoCacheAds(true);
    chartBoost->addEventListener(pf::InterstitialService::DISMISSED,
                                 [this](pf::Event&) { chartBoostInterstitial = false; });
    chartBoost->addEventListener(pf::InterstitialService::CLOSED, [this](pf::Event&) {
      chartBoostInterstitial = false;
      if (chartboostMuteSound) {
        activateSound(true);
        chartboostMuteSound = false;
      }
    });
    chartBoost->addEventListener(pf::InterstitialService::CLICKED, [this](pf::Event&) {
      activateSound(false);
      chartboostMuteSound = true;
      onceAtNextActivation("chartboostReturn", [this] {
        if (chartboostMuteSound) {
          activateSound(true);
          chartboostMuteSound = false;
        }
      });
    });
    chartBoost->addEventListener(pf::InterstitialService::FAILED_TO_LOAD, [this](pf::Event& e) {
      chartBoostInterstitial = false;
      pf::devLog("[Chartboost] no interstitial: " + static_cast<pf::InterstitialEvent&>(e).error);
    });
  });
  const char* id = kIos ? "chartboostIosAppId" : "chartboostAndroidAppId";
  const char* signature = kIos ? "chartboostIosAppSignature" : "chartboostAndroidAppSignature";
  svc->startWithAppId(config::setting(id), config::setting(signature));
}

void Main::createLeaveUi() {
  if (leaveui || !stage()) return;
  leaveui = LeaveUi::create(*stage(), this);
}

void Main::showAdvertBanner(bool visible) {
  if (adMob && adMob->isSupported()) adMob->setVisibility(visible);
}

bool Main::pausesWhenDeactivated() const { return !preloaderActive && !chartBoostInterstitial; }

// Only the first trip out after an advert or a promotion link is excused.
void Main::endExcusedTrip() { chartBoostInterstitial = false; }

// One listener for exactly one activation, however often it is asked for meanwhile.
void Main::onceAtNextActivation(const std::string& key, std::function<void()> fn) {
  if (!pf::Runtime::exists()) return;
  pf::Application& app = pf::Runtime::instance().application();
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  app.removeEventListener(pf::ev::ACTIVATE, key);
  app.on(pf::ev::ACTIVATE, key, [&app, key, self, fn = std::move(fn)](pf::Event&) {
    app.removeEventListener(pf::ev::ACTIVATE, key);
    if (self.lock()) fn();
  });
}

// ---------------------------------------------------------------- adverts

void Main::advertBeforePlay(std::function<void()> then) {
  auto goOn = [this, then] {
    if (adMob && adMob->hasListenerKey(AdMobManager::SCREEN_DISMISSED, kBeforePlay)) {
      preloaderActive = false;
      adMob->removeEventListener(AdMobManager::SCREEN_DISMISSED, kBeforePlay);
      adMob->removeEventListener(AdMobManager::FAILED_LOAD, kBeforePlay);
      activateSound(true);
    }
    then();
  };
  if (!adMob || !adMob->isSupported()) return goOn();
  activateSound(false);
  preloaderActive = true;
  adMob->on(AdMobManager::SCREEN_DISMISSED, kBeforePlay, [goOn](pf::Event&) { goOn(); });
  adMob->on(AdMobManager::FAILED_LOAD, kBeforePlay, [goOn](pf::Event&) { goOn(); });
  adMob->showInterstitialAd(true);
}

void Main::interstitialAtShow() {
  if (!adMob || !adMob->isSupported()) return;
  chartBoostInterstitial = true;
  adMob->setVisibility(false);
  if (chartBoost) chartBoost->showInterstitial(pf::InterstitialService::DEFAULT_LOCATION);
}

// ---------------------------------------------------------------- promotion

void Main::onPromotionClick() {
  LumiRouteOutClick = true;
  activateSound(false);
  chartBoostInterstitial = true;
  onceAtNextActivation("promotionReturn", [this] {
    if (!LumiRouteOutClick) return;
    // Under an open resume panel the sound waits for the panel's tap.
    if (!(leaveui && leaveui->resumeOn())) activateSound(true);
    LumiRouteOutClick = false;
  });
}

void Main::onPromotionDismissed() {
  if (LumiRouteOutClick) {
    activateSound(true);
    LumiRouteOutClick = false;
  }
  if (adMob) adMob->setVisibility(true);
}
