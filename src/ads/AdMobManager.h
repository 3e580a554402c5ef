// The game's advert manager around the advert network extension: one banner slot (with a black
// backing band and a coloured edge strip drawn by the game), interstitials with preloading, an
// optional wait, a limit per run and a quiet period after the game comes back to the
// foreground, a three-second loading message before an interstitial when asked, and a black
// cover over the stage while an interstitial is up. It reports outcomes through six events.
//
// The manager is never on the display list; it only serves as an event source.
#pragma once

#include <memory>
#include <string>

#include "platform/events/event.h"
#include "platform/extensions/ad_network.h"
#include "platform/time/time.h"

namespace pf {
class Stage;
class Shape;
class Application;
}  // namespace pf
class Loading;

class AdMobManager : public pf::EventDispatcher {
 public:
  static constexpr const char* DESTROY_BANNER = "DESTROY_BANNER";
  static constexpr const char* FAILED_LOAD = "FAILED_LOAD";
  static constexpr const char* SCREEN_DISMISSED = "SCREEN_DISMISSED";
  static constexpr const char* LEAVE_APPLICATION = "LEAVE_APPLICATION";
  static constexpr const char* TIMER_ENDED = "TIMER_ENDED";
  static constexpr const char* SCREEN_PRESENTED = "SCREEN_PRESENTED";

  static constexpr const char* SMART_BANNER = "SMART_BANNER";
  static constexpr const char* IAB_LEADERBOARD = "IAB_LEADERBOARD";
  static constexpr const char* BANNER = "BANNER";

  // Interstitials shown in this run (auto-showing requests count when made), and the limit.
  static int interstialShowedUp;
  static int interstialShowedUpMax;
  static bool isInit();
  // A new run of the application (tests; the count is never reset within a run).
  static void resetRun();

  AdMobManager(pf::Stage& stage, const std::string& androidBannerId,
               const std::string& androidInterstitialId, const std::string& iosBannerId,
               const std::string& iosInterstitialId, double width = 700, double height = 500,
               bool isChildDirected = false, bool testEnabled = false,
               bool preloadInterstital = true);
  ~AdMobManager() override;
  AdMobManager(const AdMobManager&) = delete;
  AdMobManager& operator=(const AdMobManager&) = delete;

  bool isSupported() const;

  void showAdTopCenter(bool useSmartBannerAd = true, double destroyAdDelayMilliSecond = 0,
                       const std::string& bannerType = SMART_BANNER);
  void showAdBottomCenter(bool useSmartBannerAd = true, double destroyAdDelayMilliSecond = 0,
                          const std::string& bannerType = SMART_BANNER);
  void refreshAd();
  void destroyAd();
  void setVisibility(bool visibility);
  void toggleAdVisibility();

  void loadInterstitialAd(bool autoDisplay = true, int maxDelaySecond = 0, bool preload = false);
  bool isInterstitialReady();
  void showInterstitialAd(bool displayLoadMc = false);

  double getScreenInche() const;
  bool isTablet() const;
  void setPreloadInterstitial(bool value) { _preloadInterstitial = value; }

  // The timer steps; only the manager uses them.
  void timerHandlerEndShowInterstitial();
  void timerHandlerEndShowInterstitialStopped();
  void timerHandlerEndDestroyBannerStart(double destroyAdDelayMilliSecond);
  void timerHandlerEndDestroyBanner();

  // --- state others read and write
  bool adIsVisible = true;
  bool showAds = true;
  bool deactivateMode = false;
  double timerLastActivate = 0;
  int ACTIVATE_TIME_DELAY = 7000;
  static constexpr double SUB_BANNER_SPACE = 16;

  // --- for the driver's dump and tests
  // What occupies the timer slot: "wait", "destroy", or "" when it is empty or stopped.
  std::string timerSlot() const;
  pf::Timer* timer() const { return timer_.get(); }
  Loading* loadingMc() const { return loadingMc_.get(); }
  const std::string& bannerPosition() const { return _bannerPosition; }
  pf::Shape* subBanner() const { return _subBanner.get(); }
  pf::Shape* secondBanner() const { return _secondBanner.get(); }
  pf::Shape* transitionRec() const { return _transitionRec.get(); }
  double loadingFraction() const { return _percentage; }
  double loadingFrames() const { return _frameLoaded; }
  pf::AdNetwork* extension() const { return ext_.get(); }

 private:
  enum class Slot { None, Wait, Destroy };
  void showBanner(bool top, bool useSmartBannerAd, double destroyAdDelayMilliSecond,
                  const std::string& bannerType);
  void putTimer(std::unique_ptr<pf::Timer> t, Slot kind);
  void clearTimer();
  void showLoadingMessage();
  void showLoadingCallBack();
  void closeMcLoading();
  bool mayShowNow();
  void removeBands();
  void addBands();
  void onReceiveAd(const pf::AdNetworkEvent& e);
  void onFailedReceiveAd(const pf::AdNetworkEvent& e);
  void onScreenPresented();
  void onScreenDismissed();
  void onLeaveApplication();
  void onActivate();
  void onDeactivate();
  void onExiting();
  void announce(const char* name);
  static void removeFromStage(pf::DisplayObject* o);
  static double now();

  static bool _isInit;

  std::shared_ptr<pf::AdNetwork> ext_;
  std::weak_ptr<pf::Stage> _stage;
  int _stageWidth = 0, _stageHeight = 0;
  std::string _androidInterstitialId, _iosInterstitialId;
  bool _preloadInterstitial = true;
  std::unique_ptr<pf::Timer> timer_;
  Slot slot_ = Slot::None;
  std::shared_ptr<Loading> loadingMc_;
  double _frameLoaded = 0, _percentage = 0;
  std::string _bannerPosition;
  std::shared_ptr<pf::Shape> _subBanner, _secondBanner, _transitionRec;
  double _additionalHeight = 8;
  pf::Application* app_ = nullptr;
  std::vector<pf::ListenerId> appListeners_;
  std::vector<pf::ListenerId> extListeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
