// The root clip of the game. Its timeline has four frames, one screen each, entered by
// number: 1 preloader, 2 start screen, 3 colouring screen, 4 show screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/LeaveUi.h"
#include "canvas/PublicData.h"
#include "canvas/Ref.h"
#include "platform/display/clip.h"
#include "platform/stage/stage.h"
#include "platform/time/time.h"

namespace pf::text {
class FontWarmup;
}
class AdMobManager;
class RatePrompt;
class LoadingMsg;
class LocalizationGAMETITLE;
namespace pf {
class TextField;
class InterstitialService;
}  // namespace pf
class QianBi;
class DrawUI;
class KeyFocus;

class Main : public pf::MovieClip, public LeaveUiShell {
 public:
  static constexpr const char* START_END = "start_end";

  Main();
  ~Main() override;

  static Ref<pf::Stage> STAGE;
  // 2 once a zoom or pan gesture arrived since the last press / release (the canvas reads it).
  static inline int& zoomingNow = PublicData::zoomingNow;

  // --- operations other parts call
  void activateSound(bool activate) override;
  void changeHandMC(int pId);
  void showGame();
  void preSelectDrawBack(int pId);
  // Opens the family's page with this content key fresh (the strip's page tiles).
  void selectPage(const std::string& key);
  // A page's state changed, or a page was added: the strip follows; a canvas waiting for
  // that page opens it.
  void pagesChanged();
  // The strip is entered: the page folders are read again.
  void enterStrip();
  // The add tile was held, or the corner's add button tapped: the desktop's file chooser,
  // then the chosen pictures are copied into the family's pages folder.
  void addPages();
  // The grown-ups' corner lists the family's pages: its row counts them and opens their page.
  void wireCornerPages();
  void selectColorBack();
  void goColorBack();
  void btnLinkHandler();
  void refreshMoreButtons();
  void init();
  // Zoom in / out by `dd` steps (with the click when `sfx`).
  void largeClick(bool sfx = true, int dd = 10);
  void smallClick(bool sfx = true, int dd = 10);

  // --- state the exit dialog and the advert hooks read
  bool preloaderActive = false;
  int interstitialSkip = 0;
  double totalFrameToLoad = 0, frameLoaded = 0, percentage = 0;
  int delaycount = 5;
  double preloaderStartMs = 0;
  double _zoomStrength = 0, _zoomStrengthMax = 15;

  LoadingMsg* loadingMsg() const { return _loadingMc.get(); }

  // --- adverts, the exit dialog and the promotion hooks (MainAds.cpp)
  void showAdvertBanner(bool visible) override;
  bool pausesWhenDeactivated() const override;
  void endExcusedTrip() override;
  std::shared_ptr<AdMobManager> adMob;
  std::shared_ptr<LeaveUi> leaveui;
  // The interstitial service once it reported that it is initialised (null before).
  std::shared_ptr<pf::InterstitialService> chartBoost;
  bool chartBoostInterstitial = false;
  bool chartboostMuteSound = false;
  bool LumiRouteOutClick = false;
  // The rate prompt, made at start where adverts are supported (MainRating.cpp).
  std::shared_ptr<RatePrompt> ratePrompt;

  // The game's string catalogue, made on the first frame, and its locText: every screen writes
  // its texts through it (field, key, maximum lines, register, case mode).
  std::shared_ptr<LocalizationGAMETITLE> LOC;
  std::function<void(pf::TextField*, const std::string&, int, bool, const std::string&)> locTx;
  // The fonts of every language, found during the preloader (kept for the run).
  const pf::text::FontWarmup* fontWarmup() const { return fontWarmup_.get(); }

 private:
  void onAddedToStage();
  void frame1();
  void frame2();
  void preloaderTick();
  void initGame();
  void goGame();
  void wireColouringButtons();
  void wireButton(const char* name, std::function<void()> fn);
  void connectPalette();
  void resetPicture();
  // Puts the open picture on the holder: one of the ten by its frame, or a family's page as
  // the container of frame 11 (a spinner over the canvas while it is still being read).
  void showPicture(DrawUI& holder);
  // The library tells this root when a page's state changes.
  void watchPages();
  // The page to open is gone or cannot be coloured: the strip again, with the message.
  void pageCannotOpen();

  void showScreen();
  void menu();
  void zoomHome();
  void applyZoom();
  void onZoomGesture(const pf::GestureEvent& e);
  void setDrawInput(bool on);
  void followPointer();
  void onStartEnd();
  void startAdverts();
  void startInterstitialService();
  void createLeaveUi();
  void advertBeforePlay(std::function<void()> then);
  void interstitialAtShow();
  void onPromotionClick();
  void onPromotionDismissed();
  void onceAtNextActivation(const std::string& key, std::function<void()> fn);
  void createRatePrompt();
  void askRatePrompt();
  template <class F>
  void later(double ms, F fn);
  // A delayed step of the screen showing now: dropped (and the wait message hidden) when
  // another screen stands by the time it is due.
  template <class F>
  void laterOnThisScreen(double ms, F fn);

  std::shared_ptr<LoadingMsg> _loadingMc;
  std::weak_ptr<pf::DisplayObject> _pagePicture;  // the page container put on the holder
  std::weak_ptr<pf::DisplayObject> _pageSpinner;  // over the canvas while the page is read
  std::string _waitingPage;                       // the page that spinner waits for
  std::shared_ptr<QianBi> _pen;                   // the pencil layer of the open picture
  std::shared_ptr<KeyFocus> keyFocus_;            // playing with the keys, a game pad or one switch
  std::unique_ptr<pf::Timer> timerPreloader;
  std::unique_ptr<pf::Timer> intervalWaitLoadGame;
  pf::ListenerId preloaderTickId_ = 0;
  std::unique_ptr<pf::text::FontWarmup> fontWarmup_;
  // The interstitial service until it reports that it is initialised.
  std::shared_ptr<pf::InterstitialService> interstitialService_;
  // The tool cursor was hidden because the last input was a finger (a touch screen has no
  // pointer to follow); the next mouse move brings it back.
  bool handHiddenByTouch_ = false;
};
