// [SECTION] creation and application signals
// [SECTION] banner slot
// [SECTION] interstitials
// [SECTION] loading message
// [SECTION] events of the network
#include "ads/AdMobManager.h"

#include <cmath>
#include <stdexcept>

#include "ads/Loading.h"
#include "platform/device/screen.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

// The count and its limit are static, so they are shared between managers and outlive them: making
// a new manager does not give back used-up interstitials.
int AdMobManager::interstialShowedUp = 0;
int AdMobManager::interstialShowedUpMax = 5;
bool AdMobManager::_isInit = false;

namespace {
void log(const std::string& line) { pf::devLog("[AdMob] " + line); }
}  // namespace

bool AdMobManager::isInit() { return _isInit; }

void AdMobManager::resetRun() {
  interstialShowedUp = 0;
  interstialShowedUpMax = 5;
  _isInit = false;
}

// Gives 0 without a runtime. With timerLastActivate at its starting 0, mayShowNow then tests 0 - 0
// > 7000 and refuses to show.
double AdMobManager::now() { return pf::Runtime::exists() ? pf::Runtime::instance().now() : 0; }

void AdMobManager::announce(const char* name) { dispatchEvent(pf::Event(name)); }

// Takes null, and leaves an object alone unless it has a parent and is on a stage, so callers can
// pass bands, covers or panels that were never made or are already gone.
void AdMobManager::removeFromStage(pf::DisplayObject* o) {
  if (o && o->parent() && o->stage()) o->parent()->removeChild(o);
}

// ---------------------------------------------------------------- [SECTION] creation and
// application signals

AdMobManager::AdMobManager(pf::Stage& stage, const std::string& androidBannerId,
                           const std::string& androidInterstitialId, const std::string& iosBannerId,
                           const std::string& iosInterstitialId, double /*width*/,
                           double /*height*/, bool isChildDirected, bool testEnabled,
                           bool preloadInterstital) {
  // The stage gives the size; the width and height asked for are not used.
  _stage = std::static_pointer_cast<pf::Stage>(stage.shared_from_this());
  _stageWidth = stage.stageWidth();
  _stageHeight = stage.stageHeight();
  _isInit = true;
  _androidInterstitialId = androidInterstitialId;
  _iosInterstitialId = iosInterstitialId;
  _preloadInterstitial = preloadInterstital;
  // The screen measures must be set up before a banner arrives, since onReceiveAd scales its bands
  // by them.
  pf::DeviceScreen::init(stage);
  adIsVisible = true;

  // The cast gives null for a missing or different extension, and an unsupported one is dropped as
  // well, so a non-null ext_ is the one test for support used in the rest of the class.
  ext_ = std::dynamic_pointer_cast<pf::AdNetwork>(pf::createExtensionContext(pf::AdNetwork::ID));
  if (ext_ && !ext_->isSupported()) ext_.reset();
  if (!ext_) {
    log("AdMob is not supported on this platform.");
    return;
  }
  ext_->init(androidBannerId, iosBannerId);
  // The handlers capture this, so their ids are kept for the destructor to remove.
  auto listen = [this](const char* type, std::function<void(pf::Event&)> fn) {
    extListeners_.push_back(ext_->addEventListener(type, std::move(fn)));
  };
  listen(pf::AdNetwork::FAILED_TO_RECEIVE,
         [this](pf::Event& e) { onFailedReceiveAd(static_cast<pf::AdNetworkEvent&>(e)); });
  listen(pf::AdNetwork::RECEIVED,
         [this](pf::Event& e) { onReceiveAd(static_cast<pf::AdNetworkEvent&>(e)); });
  listen(pf::AdNetwork::SCREEN_PRESENTED, [this](pf::Event&) { onScreenPresented(); });
  listen(pf::AdNetwork::SCREEN_DISMISSED, [this](pf::Event&) { onScreenDismissed(); });
  listen(pf::AdNetwork::LEAVE_APPLICATION, [this](pf::Event&) { onLeaveApplication(); });
  // The child and personalisation settings and the test devices go in before the preload below, so
  // that the first interstitial request is made under them.
  ext_->setChildDirectedTreatment(isChildDirected);
  // The players are children: never a personalised advert.
  ext_->setNonPersonalisedAds(true);
  if (testEnabled) ext_->enableTestDeviceIds(ext_->currentTestDeviceIds());
  if (_preloadInterstitial) loadInterstitialAd(false, 0, true);

  if (pf::Runtime::exists()) {
    app_ = &pf::Runtime::instance().application();
    appListeners_.push_back(
        app_->addEventListener(pf::ev::DEACTIVATE, [this](pf::Event&) { onDeactivate(); }));
    appListeners_.push_back(
        app_->addEventListener(pf::ev::EXITING, [this](pf::Event&) { onExiting(); }));
    appListeners_.push_back(
        app_->addEventListener(pf::ev::ACTIVATE, [this](pf::Event&) { onActivate(); }));
  }
}

// The handlers on the application and the extension point at this object, and both can outlive it.
// The stored application pointer is compared with the present runtime's before use, because the
// runtime may have been replaced; only its address is looked at until then.
AdMobManager::~AdMobManager() {
  if (app_ && pf::Runtime::exists() && &pf::Runtime::instance().application() == app_)
    for (auto id : appListeners_) app_->removeEventListener(id);
  if (timer_) timer_->stop();
  if (ext_)
    for (auto id : extListeners_) ext_->removeEventListener(id);
}

bool AdMobManager::isSupported() const { return ext_ != nullptr; }

// Clearing showAds makes new banner and interstitial requests return early. deactivateMode marks
// the absence as a background one, which holds the loading count still and lengthens a limited
// wait.
void AdMobManager::onDeactivate() {
  showAds = false;
  deactivateMode = true;
}

void AdMobManager::onExiting() { showAds = false; }

void AdMobManager::onActivate() {
  // Starts the quiet period that mayShowNow measures.
  timerLastActivate = now();
  showAds = true;
  deactivateMode = false;
  if (timer_ && timer_->running()) {
    // A wait that ran while the player was away ends without an advert.
    clearTimer();
    announce(FAILED_LOAD);
    announce(TIMER_ENDED);
  }
}

// The slot holds one timer: a new wait or destroy delay stops the one before it.
void AdMobManager::putTimer(std::unique_ptr<pf::Timer> t, Slot kind) {
  clearTimer();
  timer_ = std::move(t);
  slot_ = kind;
}

// Empties the slot without any announcement. The listeners go as well as the clock, so a timer
// cleared from inside its own tick cannot still report that it completed.
void AdMobManager::clearTimer() {
  if (!timer_) return;
  timer_->stop();
  timer_->removeAllListeners(pf::ev::TIMER);
  timer_->removeAllListeners(pf::ev::TIMER_COMPLETE);
  // It may be the timer whose tick runs now: let it go after this turn of the loop.
  if (pf::Runtime::exists())
    pf::Runtime::instance().post([t = std::shared_ptr<pf::Timer>(std::move(timer_))] {});
  // With a runtime, the pointer has already moved into the posted closure; without one, the timer
  // is destroyed here.
  timer_.reset();
  slot_ = Slot::None;
}

// A wait that has run out stays in timer_ until something replaces or clears it, so the running
// test is what makes a finished timer read as empty.
std::string AdMobManager::timerSlot() const {
  if (!timer_ || !timer_->running()) return "";
  return slot_ == Slot::Wait ? "wait" : slot_ == Slot::Destroy ? "destroy" : "";
}

double AdMobManager::getScreenInche() const { return pf::DeviceScreen::screenInches(); }
bool AdMobManager::isTablet() const { return pf::DeviceScreen::isTablet(); }

// ---------------------------------------------------------------- [SECTION] banner slot

void AdMobManager::showAdTopCenter(bool useSmartBannerAd, double destroyAdDelayMilliSecond,
                                   const std::string& bannerType) {
  showBanner(true, useSmartBannerAd, destroyAdDelayMilliSecond, bannerType);
}

void AdMobManager::showAdBottomCenter(bool useSmartBannerAd, double destroyAdDelayMilliSecond,
                                      const std::string& bannerType) {
  showBanner(false, useSmartBannerAd, destroyAdDelayMilliSecond, bannerType);
}

void AdMobManager::showBanner(bool top, bool useSmartBannerAd, double d,
                              const std::string& bannerType) {
  if (!showAds || !ext_) return;
  // Small values are seconds.
  if (d < 100) d *= 1000;
  if (d > 0) timerHandlerEndDestroyBannerStart(d);
  // Must follow the delay step: that step can call destroyAd, which empties the position, and
  // onReceiveAd needs it later to place the bands.
  _bannerPosition = top ? "top" : "bottom";
  auto side = top ? pf::AdNetwork::VerticalAlign::Top : pf::AdNetwork::VerticalAlign::Bottom;
  try {
    // The smart banner flag wins over bannerType, which is read only when the flag is false.
    if (useSmartBannerAd)
      ext_->showBanner(pf::AdNetwork::BannerType::SmartBanner, side);
    else if (bannerType == IAB_LEADERBOARD)
      ext_->showBanner(pf::AdNetwork::BannerType::IabLeaderboard, side);
    else if (bannerType == BANNER)
      ext_->showBanner(pf::AdNetwork::BannerType::Banner, side);
  } catch (const std::exception& e) {
    log(std::string("the banner could not be asked for: ") + e.what());
  }
}

// Delays above 999 ms go to a one-tick timer in the shared slot; anything shorter destroys the
// banner at once and does not announce TIMER_ENDED.
void AdMobManager::timerHandlerEndDestroyBannerStart(double d) {
  if (d > 999) {
    auto t = std::make_unique<pf::Timer>(d, 1);
    t->addEventListener(pf::ev::TIMER, [this](pf::Event&) { timerHandlerEndDestroyBanner(); });
    // The raw pointer is taken before the move, because t is empty once putTimer owns the timer.
    // Starting comes last, when the slot already holds it.
    pf::Timer* raw = t.get();
    putTimer(std::move(t), Slot::Destroy);
    raw->start();
  } else {
    destroyAd();
  }
}

// Listeners hear TIMER_ENDED first and DESTROY_BANNER second.
void AdMobManager::timerHandlerEndDestroyBanner() {
  announce(TIMER_ENDED);
  destroyAd();
}

void AdMobManager::refreshAd() {
  if (!ext_) return;
  try {
    ext_->refreshBanner();
  } catch (const std::exception& e) {
    log(std::string("the banner could not be refreshed: ") + e.what());
  }
}

// The bands are removed and DESTROY_BANNER is announced even when there is no extension or its
// call throws, so listeners get the event in each case.
void AdMobManager::destroyAd() {
  if (ext_) {
    try {
      ext_->destroyBanner();
    } catch (const std::exception& e) {
      log(std::string("the banner could not be destroyed: ") + e.what());
    }
  }
  _bannerPosition = "";
  removeBands();
  announce(DESTROY_BANNER);
}

void AdMobManager::removeBands() {
  removeFromStage(_subBanner.get());
  removeFromStage(_secondBanner.get());
}

void AdMobManager::addBands() {
  auto st = _stage.lock();
  if (!st) return;
  if (_subBanner) st->addChild(_subBanner);
  if (_secondBanner) st->addChild(_secondBanner);
}

// The bands change first and the network banner second. The missing extension is thrown as an
// error so that it shares the failure path, which takes the bands off again.
void AdMobManager::setVisibility(bool visibility) {
  if (visibility)
    addBands();
  else
    removeBands();
  try {
    if (!ext_) throw std::runtime_error("no advert network");
    ext_->setBannerVisibility(visibility);
    // Reached only when the network call did not throw, so a failed change leaves the old value in
    // place.
    adIsVisible = visibility;
  } catch (const std::exception&) {
    log("cant change visibility - do you have an ad loaded?");
    removeBands();
  }
}

// Unlike setVisibility, this flips adIsVisible before the call and must flip it back on failure.
void AdMobManager::toggleAdVisibility() {
  adIsVisible = !adIsVisible;
  if (adIsVisible)
    addBands();
  else
    removeBands();
  try {
    if (!ext_) throw std::runtime_error("no advert network");
    ext_->setBannerVisibility(adIsVisible);
  } catch (const std::exception&) {
    log("cant change visibility - do you have an ad loaded?");
    adIsVisible = !adIsVisible;
    removeBands();
  }
}

// Draws the game's own bands around a banner that has just arrived. Interstitials cover the stage
// and have no bands, so their events are ignored.
void AdMobManager::onReceiveAd(const pf::AdNetworkEvent& e) {
  if (e.isInterstitial) return;
  auto st = _stage.lock();
  if (!st) return;
  // The old shapes must leave the stage before the pointers are replaced, or nothing would be left
  // to remove them by.
  removeBands();
  _subBanner = std::make_shared<pf::Shape>();
  _secondBanner = std::make_shared<pf::Shape>();
  int screenHeight = pf::DeviceScreen::screenHeightPixels();
  // Stage units per screen pixel.
  double m = screenHeight > 0 ? double(_stageHeight) / screenHeight : 1;
  // Pixel sizes are turned into stage units. On a stage 500 high and a screen of 1000 pixels, m is
  // 0.5: a banner of 100 pixels takes 50, the space 8 and the strip 4, so total is 58.
  double space = SUB_BANNER_SPACE * m;
  double bannerHeight = e.height * m;
  double total = bannerHeight + space;
  double strip = _additionalHeight * m;
  auto fill = [](pf::Shape& s, uint32_t rgb, double x, double y, double w, double h) {
    s.graphics().beginFill(rgb);
    s.graphics().drawRect(x, y, w, h);
    s.graphics().endFill();
  };
  // The strip lies on the side of the black band facing the game. With the numbers above it starts
  // at 58 for a top banner; for a bottom one the black band starts at 442 and the strip at 438. An
  // empty position counts as bottom.
  if (_bannerPosition == "top") {
    fill(*_subBanner, 0x000000, 0, 0, _stageWidth, total);
    fill(*_secondBanner, 0xF4DE28, 0, total, _stageWidth, strip);
  } else {
    fill(*_subBanner, 0x000000, 0, _stageHeight - total, _stageWidth, total);
    fill(*_secondBanner, 0xF4DE28, 0, _stageHeight - total - strip, _stageWidth, strip);
  }
  st->addChild(_subBanner);
  st->addChild(_secondBanner);
}

// ---------------------------------------------------------------- [SECTION] interstitials

void AdMobManager::loadInterstitialAd(bool autoDisplay, int maxDelaySecond, bool preload) {
  // Three ways follow, tested in this order: autoDisplay leaves the showing to the network,
  // preload only fetches, and otherwise a timer waits for the advert and shows it. autoDisplay
  // wins when both flags are set.
  if (!showAds || !ext_) return;
  // The limit stops preloads and waits as well as auto-showing requests: with a limit of 5, a
  // count of 4 passes and a count of 5 is refused.
  if (interstialShowedUp >= interstialShowedUpMax) {
    log("reached Maximum Interstitial Limit");
    announce(FAILED_LOAD);
    return;
  }
  if (autoDisplay) {
    // An auto-showing request is counted before it is made, so the earlier count is kept and put
    // back if the request throws.
    int before = interstialShowedUp;
    try {
      interstialShowedUp += 1;
      ext_->loadInterstitial(_androidInterstitialId, true, _iosInterstitialId);
    } catch (const std::exception&) {
      interstialShowedUp = before;
      announce(FAILED_LOAD);
    }
    return;
  }
  if (preload) {
    try {
      ext_->loadInterstitial(_androidInterstitialId, false, _iosInterstitialId);
    } catch (const std::exception&) {
      announce(FAILED_LOAD);
    }
    return;
  }
  // Wait for an advert, then show it.
  std::unique_ptr<pf::Timer> t;
  if (!isInterstitialReady()) {
    try {
      ext_->loadInterstitial(_androidInterstitialId, false, _iosInterstitialId);
    } catch (const std::exception&) {
      // Also ends whatever wait or destroy delay was in the slot before this call.
      clearTimer();
      announce(FAILED_LOAD);
      return;
    }
    // One tick a second, so a maxDelaySecond of 8 allows eight checks. Zero or a negative value
    // gives a repeat count of 0, which means a wait without a limit.
    t = std::make_unique<pf::Timer>(1000, std::max(0, maxDelaySecond));
  } else {
    // An advert that is already loaded is shown after a single tick three seconds from now.
    t = std::make_unique<pf::Timer>(3000, 1);
  }
  t->addEventListener(pf::ev::TIMER, [this](pf::Event&) { timerHandlerEndShowInterstitial(); });
  t->addEventListener(pf::ev::TIMER_COMPLETE,
                      [this](pf::Event&) { timerHandlerEndShowInterstitialStopped(); });
  pf::Timer* raw = t.get();
  putTimer(std::move(t), Slot::Wait);
  raw->start();
}

// Runs on each tick of the wait. For a limited wait, a background tick raises the limit by one: 10
// checks become 14 after four ticks spent away.
void AdMobManager::timerHandlerEndShowInterstitial() {
  if (!timer_) return;
  if (ext_ && ext_->isInterstitialReady() && showAds) {
    // Cleared before showing, so that the completion handler does not also report a failed load.
    // The show can still announce FAILED_LOAD itself if the quiet period is not over.
    clearTimer();
    showInterstitialAd();
  } else if (!showAds && deactivateMode) {
    // Time in the background does not use up the wait. A wait without a limit stays one.
    if (timer_->repeatCount() > 0) timer_->setRepeatCount(timer_->repeatCount() + 1);
  }
}

// Called when the last tick of a limited wait has passed; a wait that found its advert has lost
// this listener in clearTimer.
void AdMobManager::timerHandlerEndShowInterstitialStopped() {
  announce(FAILED_LOAD);
  announce(TIMER_ENDED);
}

bool AdMobManager::isInterstitialReady() {
  if (!showAds || !ext_) return false;
  return ext_->isInterstitialReady();
}

// The comparison is strict: after a return to the foreground at 20000, a call at 27000 is refused
// and one at 27001 may show.
bool AdMobManager::mayShowNow() {
  return ext_ && ext_->isInterstitialReady() && showAds &&
         now() - timerLastActivate > ACTIVATE_TIME_DELAY;
}

// With displayLoadMc only showAds is checked here; readiness and the quiet period are judged by
// showLoadingCallBack when the panel's count is full.
void AdMobManager::showInterstitialAd(bool displayLoadMc) {
  if (!showAds) return;
  if (displayLoadMc) {
    showLoadingMessage();
  } else if (mayShowNow()) {
    interstialShowedUp += 1;
    ext_->showPendingInterstitial();
  } else {
    announce(FAILED_LOAD);
  }
}

// ---------------------------------------------------------------- [SECTION] loading message

void AdMobManager::showLoadingMessage() {
  auto st = _stage.lock();
  if (!st) return;
  loadingMc_ = Loading::create();
  loadingMc_->setPosition(0, 0);
  loadingMc_->setWidth(_stageWidth);
  loadingMc_->setHeight(_stageHeight);
  loadingMc_->setName("loadingMessageAd");
  st->addChild(loadingMc_);
  _frameLoaded = 0;
  _percentage = 0;
  // Counted in frame ticks, so that time in the background does not count.
  Loading* clip = loadingMc_.get();
  clip->on(pf::ev::ENTER_FRAME, "adLoading", [this, clip](pf::Event&) {
    // A panel that has been replaced, dropped or taken off the stage removes its own listener
    // here, so it cannot advance the count of a newer one.
    if (loadingMc_.get() != clip || !clip->stage()) {
      clip->removeEventListener(pf::ev::ENTER_FRAME, "adLoading");
      return;
    }
    showLoadingCallBack();
  });
}

void AdMobManager::showLoadingCallBack() {
  auto st = _stage.lock();
  Loading* clip = loadingMc_.get();
  if (!st || !clip) return;
  // Three seconds' worth of frames: at 30 frames a second total is 90, and 45 counted frames give
  // 0.5. A frame rate of zero counts as finished at once.
  double total = st->frameRate() * 3;
  if (!deactivateMode) _frameLoaded += 1;
  _percentage = total > 0 ? _frameLoaded / total : 1;
  if (auto* bar = pf::findByPath(clip, "progress_bar.bar"))
    bar->setScaleX(std::min(1.0, _percentage));
  // Rounded down to whole percent, so frame 89 of 90 gives 98 and goes on, and frame 90 gives 100
  // and ends the count.
  if (std::floor(_percentage * 100) < 100) return;
  // Removed before the outcome is decided, so that the advert is shown or the failure announced
  // once per panel.
  clip->removeEventListener(pf::ev::ENTER_FRAME, "adLoading");
  if (mayShowNow()) {
    // The loading panel stays under the advert.
    interstialShowedUp += 1;
    ext_->showPendingInterstitial();
    return;
  }
  announce(FAILED_LOAD);
  announce(TIMER_ENDED);
  if (loadingMc_ && loadingMc_->stage()) {
    pf::TweenVars v;
    v.alpha = 0;
    v.delaySec = 0.5;
    // The tween may finish after the manager is gone. alive_ dies with the manager, so a failed
    // lock means that this must not be touched.
    std::weak_ptr<bool> alive = alive_;
    v.onComplete = [this, alive] {
      if (alive.lock()) closeMcLoading();
    };
    pf::Tween::to(loadingMc_.get(), 2, v);
  }
}

// Takes the panel away at once but fades a cover that is still on the stage over 1.5 seconds.
void AdMobManager::closeMcLoading() {
  if (_transitionRec && _transitionRec->stage()) {
    // The closure holds its own reference, so this cover is the one removed even if _transitionRec
    // points to a newer one by then.
    auto cover = _transitionRec;
    pf::TweenVars v;
    v.alpha = 0;
    v.onComplete = [cover] { removeFromStage(cover.get()); };
    pf::Tween::to(cover.get(), 1.5, v);
  }
  removeFromStage(loadingMc_.get());
  loadingMc_.reset();
}

// ---------------------------------------------------------------- [SECTION] events of the network

void AdMobManager::onScreenPresented() {
  announce(SCREEN_PRESENTED);
  auto st = _stage.lock();
  if (!st) return;
  _transitionRec = std::make_shared<pf::Shape>();
  _transitionRec->setName("adCover");
  _transitionRec->graphics().beginFill(0x000000);
  _transitionRec->graphics().drawRect(0, 0, st->stageWidth(), st->stageHeight());
  _transitionRec->graphics().endFill();
  st->addChild(_transitionRec);
  if (loadingMc_ && loadingMc_->stage()) {
    // Only the panel's plain drawing stays behind the cover.
    for (auto& c : loadingMc_->children())
      if (dynamic_cast<pf::TextField*>(c.get()) || dynamic_cast<pf::MovieClip*>(c.get()))
        c->setVisible(false);
  }
}

void AdMobManager::onScreenDismissed() {
  announce(SCREEN_DISMISSED);
  if (_preloadInterstitial) {
    // Going to the background or exiting may have cleared showAds, and loadInterstitialAd would
    // then return without fetching the next advert.
    showAds = true;
    loadInterstitialAd(false, 0, true);
  }
  std::weak_ptr<bool> alive = alive_;
  // With a panel on the stage, closeMcLoading runs after the fade and deals with the cover too;
  // without one, the cover is faded directly.
  if (loadingMc_ && loadingMc_->stage()) {
    pf::TweenVars v;
    v.alpha = 0;
    v.onComplete = [this, alive] {
      if (alive.lock()) closeMcLoading();
    };
    pf::Tween::to(loadingMc_.get(), 0.5, v);
  } else if (_transitionRec) {
    auto cover = _transitionRec;
    pf::TweenVars v;
    v.alpha = 0;
    v.delaySec = 0.5;
    v.onComplete = [cover] { removeFromStage(cover.get()); };
    pf::Tween::to(cover.get(), 1.5, v);
  }
}

void AdMobManager::onLeaveApplication() {
  announce(LEAVE_APPLICATION);
  // showAds is not raised here, so the preload is skipped if the game has already been
  // deactivated.
  if (_preloadInterstitial) loadInterstitialAd(false, 0, true);
}

void AdMobManager::onFailedReceiveAd(const pf::AdNetworkEvent& e) {
  log("ERROR receiving ad, reason: '" + e.reason + "'");
  announce(FAILED_LOAD);
  // The panel goes without a fade, and dropping the pointer ends its frame count, since the
  // adLoading listener no longer finds its clip.
  if (loadingMc_ && loadingMc_->stage()) {
    removeFromStage(loadingMc_.get());
    loadingMc_.reset();
  }
}
