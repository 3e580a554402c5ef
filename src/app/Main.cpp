#include "app/Main.h"

#include <cmath>

#include "ads/AdMobManager.h"
#include "app/GrownUps.h"
#include "app/KeyFocus.h"
#include "app/LeaveUi.h"
#include "app/LoadingMsg.h"
#include "app/SaveUI.h"
#include "app/SelectUI.h"
#include "app/SoundManager.h"
#include "canvas/BasePen.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PenBar.h"
#include "canvas/PublicData.h"
#include "canvas/SeBar.h"
#include "canvas/TipBar.h"
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "localization/LocLanguage.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/log.h"
#include "platform/media/sound.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/text/font_warmup.h"
#include "platform/text/text_field.h"
#include "privacy/PrivacyPolicy.h"

Ref<pf::Stage> Main::STAGE;

namespace {
constexpr uint32_t kYellow = 0xFFFF00;
constexpr double kPreloaderCheckMs = 1000;  // how often a full preloader checks the minimum time

void hide(pf::DisplayObject* o) {
  if (o) o->setVisible(false);
}
void show(pf::DisplayObject* o) {
  if (o) o->setVisible(true);
}
void refreshRecentColours() {
  if (auto* bar = PublicData::penBar.get()) bar->refreshColor();
}
void updatePreview(DrawUI& holder) {
  if (auto* bar = PublicData::tipBar.get()) bar->updateIco(holder);
}
}  // namespace

Main::Main() {
  setName("Main");
  // The canvas and the privacy screen lie below the shell: the click sound and the hand
  // pointer reach them from here.
  PublicData::clickSound = SoundManager::click;
  PublicData::changeHand = [](int pId) {
    if (auto* m = dynamic_cast<Main*>(PublicData::main.get())) m->changeHandMC(pId);
  };
  PrivacyPolicy::clickSound = SoundManager::click;
  addFrameScript(1, [this] { frame1(); });
  addFrameScript(2, [this] { frame2(); });
  addEventListener(START_END, [this](pf::Event&) { onStartEnd(); });
  addEventListener(pf::ev::ADDED_TO_STAGE, [this](pf::Event& e) {
    if (e.target() == this) onAddedToStage();
  });
}

Main::~Main() {
  if (preloaderTickId_) removeEventListener(preloaderTickId_);
}

namespace {
// The shell's texts are set in the designed family, bold, and fitted to their boxes a whole
// point at a time; these are the sizes the fitting lands on or passes through.
constexpr int kWarmSizeMin = 8, kWarmSizeMax = 42;

std::unique_ptr<pf::text::FontWarmup> newFontWarmup(int frames) {
  std::vector<std::string> languages;
  for (const LanguageRow& row : languageTable()) languages.push_back(textLanguageOf(row.iconLabel));
  std::vector<pf::TextFormat> formats;
  for (int size = kWarmSizeMin; size <= kWarmSizeMax; ++size) {
    pf::TextFormat f;
    f.bold = true;
    f.size = size;
    formats.push_back(f);
  }
  return std::make_unique<pf::text::FontWarmup>(languages, formats, frames);
}
}  // namespace

template <class F>
void Main::later(double ms, F fn) {
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  pf::setTimeout(
      [self, fn] {
        if (self.lock()) fn();
      },
      ms);
}

template <class F>
void Main::laterOnThisScreen(double ms, F fn) {
  int screen = currentFrame();
  later(ms, [this, screen, fn] {
    if (currentFrame() == screen) {
      fn();
    } else if (_loadingMc) {
      _loadingMc->show(false);
    }
  });
}

void Main::onAddedToStage() {
  PublicData::main = std::static_pointer_cast<Main>(shared_from_this());
  pf::Stage* st = stage();
  STAGE = std::static_pointer_cast<pf::Stage>(st->shared_from_this());
  _loadingMc = LoadingMsg::create(st);
  // Two-finger gestures set the flag that tells a drag of the picture from a stroke; every
  // press and release clears it.
  st->on(pf::ev::GESTURE_ZOOM, "main",
         [this](pf::Event& e) { onZoomGesture(static_cast<pf::GestureEvent&>(e)); });
  st->on(pf::ev::GESTURE_PAN, "main", [](pf::Event&) { zoomingNow = 2; });
  st->on(pf::ev::MOUSE_DOWN, "main", [](pf::Event&) { zoomingNow = 0; });
  st->on(pf::ev::MOUSE_UP, "main", [](pf::Event&) { zoomingNow = 0; });
  keyFocus_ = KeyFocus::attach(*st, *this);
}

// ---------------------------------------------------------------- preloader

void Main::frame1() {
  if (!PublicData::main) PublicData::main = std::static_pointer_cast<Main>(shared_from_this());
  if (!LOC) {
    LOC = std::make_shared<LocalizationGAMETITLE>();
    locTx = [loc = LOC.get()](pf::TextField* field, const std::string& key, int maxLines, bool reg,
                              const std::string& caseMode) {
      loc->locText(field, key, maxLines, reg, caseMode);
    };
  }
  // The promotion client (once per run: it registers and restores its cached list).
  LumiRoute::init(config::gameKey());
  // The advert manager and the shell's promotion hooks.
  startAdverts();
  // The rate prompt, where the advert manager reports support.
  createRatePrompt();
  startInterstitialService();
  if (pf::Stage* st = stage()) {
    st->setAlignTopLeft(true);
    st->setScaleMode(pf::ScaleMode::ExactFit);
    st->setFullScreen(true);
  }
  stop();
  totalFrameToLoad = frameLoaded = percentage = 0;
  delaycount = 5;
  if (auto* t = pf::findAs<pf::TextField>(this, "bar_content.Loader_txt")) t->setText("");
  if (auto* bar = pf::findByPath(this, "bar_content.loadbar.bar")) bar->setScaleX(0);
  interstitialSkip = 0;
  // The first switch to a language must not wait for its fonts: they are found while the bar
  // fills, a share on each of its frames (one frame fewer than it lasts, so that it ends in time).
  if (!fontWarmup_) {
    pf::Stage* st = stage();
    fontWarmup_ = newFontWarmup(int((st ? st->frameRate() : 30) * delaycount) - 1);
  }
  preloaderActive = true;
  preloaderStartMs = pf::getTimer();
  timerPreloader = std::make_unique<pf::Timer>(delaycount * 1000.0, 1);
  timerPreloader->addEventListener(pf::ev::TIMER_COMPLETE, [this](pf::Event&) {
    preloaderActive = false;
    interstitialSkip = 1;
  });
  timerPreloader->start();
  createLeaveUi();
  if (!preloaderTickId_)
    preloaderTickId_ =
        addEventListener(pf::ev::ENTER_FRAME, [this](pf::Event&) { preloaderTick(); });
  LocalizationGAMETITLE::locTx(pf::findAs<pf::TextField>(this, "bar_content.loading"),
                               LocalizationGAMETITLE::IDS_TR_LOADING, 1, "caseUp");
  LocalizationGAMETITLE::locTx(pf::findAs<pf::TextField>(this, "bar_content.wait"),
                               LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1, "caseNo");
}

void Main::preloaderTick() {
  try {
    pf::Stage* st = stage();
    const double rate = st ? st->frameRate() : 30;
    totalFrameToLoad = rate * delaycount;
    frameLoaded += 1;
    if (fontWarmup_) fontWarmup_->step();
    // The bar runs to the end of the wait, the minimum time and the check that follows it, so
    // that it is full as the start screen comes: never ahead of the frames nor of the clock.
    const double waitMs = (delaycount + kPreloaderCheckMs / 1000.0) * 1000.0;
    percentage =
        std::min({1.0, frameLoaded / (totalFrameToLoad + rate * kPreloaderCheckMs / 1000.0),
                  (pf::getTimer() - preloaderStartMs) / waitMs});
    int whole = int(std::floor(percentage * 100 + 1e-9));
    if (auto* t = pf::findAs<pf::TextField>(this, "bar_content.Loader_txt"))
      t->setText(std::to_string(whole) + "%");
    if (auto* bar = pf::findByPath(this, "bar_content.loadbar.bar")) bar->setScaleX(percentage);
    if (whole >= 100) {
      removeEventListener(preloaderTickId_);
      preloaderTickId_ = 0;
    }
    // The loading itself is done after the minimum number of frames: the checks begin.
    if (frameLoaded >= totalFrameToLoad && !intervalWaitLoadGame) {
      intervalWaitLoadGame = std::make_unique<pf::Timer>(kPreloaderCheckMs, 0);
      intervalWaitLoadGame->addEventListener(pf::ev::TIMER, [this](pf::Event&) {
        if (interstitialSkip != 1) return;
        preloaderActive = false;
        intervalWaitLoadGame->stop();
        if (preloaderTickId_) {
          removeEventListener(preloaderTickId_);
          preloaderTickId_ = 0;
        }
        init();
      });
      intervalWaitLoadGame->start();
    }
  } catch (const std::exception& e) {
    pf::devLog(std::string("[Main] preloader tick: ") + e.what());  // the next tick goes on
  }
}

// ---------------------------------------------------------------- start screen

void Main::init() {
  stop();
  gotoAndStop(2);
  if (PublicData::drawRecordArr.empty()) {
    for (int i = 0; i < 10; ++i)
      PublicData::drawRecordArr.push_back(std::make_shared<SlotRecord>());
    // The slots a grown-up chose to keep come back from the last run.
    grownups::restoreSlots();
  }
  SoundManager::GetInstance().initBtn(child<pf::MovieClip>("soundBtn"));
  wireButton("moreBtn", [this] { btnLinkHandler(); });
  refreshMoreButtons();
  grownups::wireStartScreen(*this);
  wireCornerPages();
}

void Main::frame2() { askRatePrompt(); }

void Main::onStartEnd() {
  auto* playBtn = pf::findByPath(this, "startUI.playBtn");
  if (!playBtn) return;
  playBtn->on(pf::ev::CLICK, "play", [this](pf::Event&) {
    PrivacyPolicy::INS()->hideBar();
    advertBeforePlay([this] {
      SoundManager::click();
      initGame();
    });
  });
}

// ---------------------------------------------------------------- colouring screen

void Main::initGame() {
  gotoAndStop(3);
  hide(getChildByName("saveUI"));
  hide(getChildByName("seBar"));
  hide(getChildByName("handMC"));
  if (auto* save = child<pf::MovieClip>("saveUI")) {
    if (auto* more = save->getChildByName("moreBtn"))
      more->on(pf::ev::CLICK, "shell", [this](pf::Event&) { btnLinkHandler(); });
    if (auto* back = save->getChildByName("backBtn"))
      back->on(pf::ev::CLICK, "shell", [this](pf::Event&) { hide(getChildByName("saveUI")); });
  }
  if (auto* slots = child<SaveUI>("saveUI")) slots->showGame = [this] { showGame(); };
  if (auto* sel = child<SelectUI>("selectUI")) {
    sel->selectDrawBack = [this](int id) { preSelectDrawBack(id); };
    sel->selectPageBack = [this](const std::string& key) { selectPage(key); };
    sel->addPagesBack = [this] { addPages(); };
    if (auto* more = sel->getChildByName("moreBtn"))
      more->on(pf::ev::CLICK, "shell", [this](pf::Event&) { btnLinkHandler(); });
    sel->setVisible(true);
  }
  enterStrip();
  refreshMoreButtons();
  if (_loadingMc) _loadingMc->show(false);
}

void Main::preSelectDrawBack(int pId) {
  if (_loadingMc) _loadingMc->show(true);
  laterOnThisScreen(100, [this, pId] {
    hide(getChildByName("selectUI"));
    PublicData::curDrawId = pId - 1;
    PublicData::curPage.clear();
    PublicData::curRecordObj = std::make_shared<SlotRecord>();
    showGame();
  });
}

void Main::selectPage(const std::string& key) {
  if (_loadingMc) _loadingMc->show(true);
  laterOnThisScreen(100, [this, key] {
    hide(getChildByName("selectUI"));
    PublicData::curDrawId = SelectUI::PICTURES;
    PublicData::curPage = key;
    PublicData::curRecordObj = std::make_shared<SlotRecord>();
    showGame();
  });
}

void Main::showGame() {
  gotoAndStop(3);
  hide(getChildByName("saveUI"));
  if (auto* pen = PublicData::pen.get()) pen->changeBi();  // the old layer ignores presses
  auto* drawMC = child<DrawUI>("drawMC");
  if (drawMC) {
    showPicture(*drawMC);
    drawMC->initDraw();
  }
  if (auto* bar = pf::findAs<ColorBar>(this, "controlBar.cBar")) bar->init();
  hide(getChildByName("seBar"));
  hide(getChildByName("handMC"));
  ColorBar::currColor = kYellow;
  changeHandMC(1);
  PublicData::selectColorArr.clear();
  selectColorBack();
  if (auto* base = drawMC ? pf::findAs<pf::MovieClip>(drawMC, "mc.baseMC") : nullptr)
    _pen = QianBi::create(std::static_pointer_cast<pf::MovieClip>(base->shared_from_this()));
  // A stored picture comes back with its pencil lines (its undo history starts empty).
  if (auto rec = PublicData::curRecordObj; _pen && rec && rec->penData)
    _pen->restoreLayer(*rec->penData);
  goGame();
  if (_loadingMc) _loadingMc->show(false);
}

void Main::goGame() {
  gotoAndStop(3);
  hide(getChildByName("pointMC"));
  wireColouringButtons();
  connectPalette();
  hide(getChildByName("seBar"));
  zoomHome();
  setDrawInput(true);
  if (auto* hand = child<pf::MovieClip>("handMC")) {
    hand->setMouseEnabled(false);
    hand->setMouseChildren(false);
    hand->setVisible(!handHiddenByTouch_);
    hand->gotoAndStop(PublicData::penId);
  }
  followPointer();
  goColorBack();
  refreshRecentColours();
  if (auto* drawMC = child<DrawUI>("drawMC")) updatePreview(*drawMC);
}

// The spectrum picker, the history bar and the palette report to the root clip.
void Main::connectPalette() {
  if (auto* picker = pf::findAs<SeBar>(this, "seBar.colorBar.seBan")) {
    auto* swatch = pf::findByPath(this, "seBar.cMc.mc");
    picker->cMc = swatch ? swatch->weak_from_this() : std::weak_ptr<pf::DisplayObject>();
    auto* hand = getChildByName("handMC");
    picker->handMc = hand ? hand->weak_from_this() : std::weak_ptr<pf::DisplayObject>();
    picker->callFun = [this] { selectColorBack(); };
  }
  if (auto* bar = pf::findAs<PenBar>(this, "controlBar.penBar"))
    bar->goColorBack = [this] { goColorBack(); };
  if (auto* bar = pf::findAs<ColorBar>(this, "controlBar.cBar"))
    bar->callFun = [this] { selectColorBack(); };
}

// A shell button of the present screen: the hand pointer and one tap handler, however often
// the screen is entered.
void Main::wireButton(const char* name, std::function<void()> fn) {
  if (auto* b = getChildByName(name)) {
    b->setButtonMode(true);
    b->on(pf::ev::CLICK, "shell", [fn = std::move(fn)](pf::Event&) { fn(); });
  }
}

void Main::wireColouringButtons() {
  wireButton("menuBtn", [this] { menu(); });
  wireButton("showBtn", [this] { showScreen(); });
  wireButton("resetBtn", [this] {
    SoundManager::click();
    if (auto* p = getChildByName("pointMC")) p->setVisible(!p->visible());
  });
  wireButton("moreBtn", [this] { btnLinkHandler(); });
  refreshMoreButtons();
  wireButton("largeBtn", [this] { largeClick(true, 10); });
  wireButton("smallBtn", [this] { smallClick(true, 10); });
  wireButton("seBtn", [this] { show(getChildByName("seBar")); });
  if (auto* prompt = child<pf::MovieClip>("pointMC")) {
    if (auto* yes = prompt->getChildByName("replayBtn")) {
      yes->setButtonMode(true);
      yes->on(pf::ev::CLICK, "shell", [this](pf::Event&) { resetPicture(); });
    }
    if (auto* no = prompt->getChildByName("noBtn")) {
      no->setButtonMode(true);
      no->on(pf::ev::CLICK, "shell", [this](pf::Event&) {
        SoundManager::click();
        hide(getChildByName("pointMC"));
      });
    }
  }
  if (auto* close = pf::findByPath(this, "seBar.closeBtn"))
    close->on(pf::ev::CLICK, "shell", [this](pf::Event&) { hide(getChildByName("seBar")); });
}

void Main::resetPicture() {
  hide(getChildByName("pointMC"));
  if (_pen) _pen->clearWrite();
  zoomHome();
  auto* drawMC = child<DrawUI>("drawMC");
  if (drawMC) {
    drawMC->resetColor();
    updatePreview(*drawMC);
  }
  ColorBar::currColor = kYellow;
  selectColorBack();
}

void Main::largeClick(bool sfx, int dd) {
  if (PublicData::scaleNum >= 200) return;
  if (sfx) SoundManager::click();
  PublicData::scaleNum = std::min(200, PublicData::scaleNum + dd);
  applyZoom();
}

void Main::smallClick(bool sfx, int dd) {
  if (PublicData::scaleNum <= 0) return;
  if (sfx) SoundManager::click();
  PublicData::scaleNum = std::max(0, PublicData::scaleNum - dd);
  applyZoom();
}

void Main::applyZoom() {
  auto* drawMC = child<DrawUI>("drawMC");
  if (!drawMC || !drawMC->mc()) return;
  drawMC->mc()->setScale(1 + PublicData::scaleNum * 0.02);
  drawMC->changeSite();
}

void Main::onZoomGesture(const pf::GestureEvent& e) {
  auto* drawMC = child<DrawUI>("drawMC");
  pf::MovieClip* c = drawMC ? drawMC->mc() : nullptr;
  if (!c || !c->visible() || !c->stage()) return;
  // Only the direction of the gesture counts; the steps per event grow 5, 10, then 15.
  double d = std::abs(e.scaleX - 1) > std::abs(e.scaleY - 1) ? e.scaleX : e.scaleY;
  _zoomStrength = std::min(_zoomStrength + 5, _zoomStrengthMax);
  // The picture zooms about the gesture's point (the pointer, the pinch's centre) when that
  // lies in its window: what is under it stays there, as far as the bounds allow.
  pf::Point at{e.stageX, e.stageY};
  auto* window = drawMC->maskMC();
  bool anchored = window && window->getBounds(stage()).contains(at.x, at.y);
  pf::Point under = c->globalToLocal(at);
  if (d > 1.001)
    largeClick(false, int(_zoomStrength));
  else if (d < 0.999)
    smallClick(false, int(_zoomStrength));
  if (anchored && c->scaleX() != 1) {
    pf::Point now = drawMC->globalToLocal(c->localToGlobal(under));
    pf::Point want = drawMC->globalToLocal(at);
    c->setPosition(c->x() + want.x - now.x, c->y() + want.y - now.y);
    drawMC->changeSite();
  }
  zoomingNow = 2;
}

void Main::zoomHome() {
  PublicData::scaleNum = 0;
  auto* drawMC = child<DrawUI>("drawMC");
  if (!drawMC) return;
  if (auto* c = drawMC->mc()) c->setScale(1);
  drawMC->changeSite();
}

void Main::setDrawInput(bool on) {
  if (auto* drawMC = getChildByName("drawMC")) {
    drawMC->setMouseEnabled(on);
    if (auto* c = dynamic_cast<pf::DisplayObjectContainer*>(drawMC)) c->setMouseChildren(on);
  }
}

void Main::followPointer() {
  auto* drawMC = getChildByName("drawMC");
  if (!drawMC) return;
  // The stage outlives the screens' clips: its listeners look the holder up each time.
  auto follow = [this](const pf::MouseEvent& m) {
    auto* holder = getChildByName("drawMC");
    if (auto* hand = getChildByName("handMC")) {
      if (m.touchId != 0) {
        // A finger needs no cursor under it: the tool cursor is the mouse's.
        if (hand->visible()) {
          hand->setVisible(false);
          handHiddenByTouch_ = true;
        }
      } else {
        handHiddenByTouch_ = false;
        if (STAGE) STAGE->hideSystemPointer();
        pf::Point p = globalToLocal({m.stageX, m.stageY});
        hand->setPosition(p.x, p.y);
        hand->setVisible(true);  // over the picture again
      }
    }
    if (!holder) return;
    pf::Point local = holder->globalToLocal({m.stageX, m.stageY});
    if (auto* bar = PublicData::tipBar.get())
      bar->setIcoPos(std::trunc(local.x), std::trunc(local.y));
  };
  auto held = [this] {
    auto* holder = child<DrawUI>("drawMC");
    return holder && holder->pressHeld();
  };
  drawMC->on(pf::ev::ROLL_OVER, "cursor", [this](pf::Event&) {
    if (getChildByName("handMC") && STAGE) STAGE->hideSystemPointer();
  });
  // Off the picture the tool cursor goes (it would lie over the bars); the system pointer
  // takes over.
  auto leave = [this] {
    if (auto* hand = getChildByName("handMC")) hand->setVisible(false);
    if (STAGE) STAGE->showSystemPointer();
  };
  drawMC->on(pf::ev::ROLL_OUT, "cursor", [held, leave](pf::Event&) {
    if (!held()) leave();
  });
  drawMC->on(pf::ev::MOUSE_MOVE, "cursor",
             [follow](pf::Event& e) { follow(static_cast<pf::MouseEvent&>(e)); });
  // While a press holds the picture its regions may be hidden for the stand-in, and moves
  // over them reach what lies below: the hand follows the pointer all the same, and the
  // system pointer comes back only when the press ends off the picture.
  if (!STAGE) return;
  STAGE->on(pf::ev::MOUSE_DOWN, "cursor", [follow](pf::Event& e) {
    auto& m = static_cast<pf::MouseEvent&>(e);
    if (m.touchId != 0) follow(m);
  });
  STAGE->on(pf::ev::MOUSE_MOVE, "cursor", [this, held, follow](pf::Event& e) {
    auto* holder = child<DrawUI>("drawMC");
    auto* t = dynamic_cast<pf::DisplayObject*>(e.target());
    if (held() && holder && !(t && holder->contains(t))) follow(static_cast<pf::MouseEvent&>(e));
  });
  STAGE->on(pf::ev::MOUSE_UP, "cursor", [this, leave](pf::Event& e) {
    auto* holder = child<DrawUI>("drawMC");
    auto* window = holder ? holder->maskMC() : nullptr;
    auto& m = static_cast<pf::MouseEvent&>(e);
    bool overPicture = window && window->getBounds(STAGE.get()).contains(m.stageX, m.stageY);
    if (STAGE && !overPicture) leave();
  });
}

void Main::menu() {
  if (_loadingMc) _loadingMc->show(true);
  SoundManager::click();
  laterOnThisScreen(100, [this] {
    SoundManager::click();
    gotoAndStop(3);
    show(getChildByName("selectUI"));
    enterStrip();
    hide(getChildByName("seBar"));
    hide(getChildByName("handMC"));
    if (_loadingMc) _loadingMc->show(false);
  });
}

// ---------------------------------------------------------------- show screen

void Main::showScreen() {
  SoundManager::click();
  interstitialAtShow();
  gotoAndStop(4);
  zoomHome();
  setDrawInput(false);
  wireButton("backBtn", [this] { goGame(); });
  wireButton("replayBtn", [this] { init(); });
  wireButton("menuBtn", [this] { menu(); });
  wireButton("moreBtn", [this] { btnLinkHandler(); });
  refreshMoreButtons();
  wireButton("saveBtn", [this] {
    if (auto* save = child<SaveUI>("saveUI")) {
      save->setVisible(true);
      save->initShow();
    }
  });
  wireButton("printBtn", [this] {
    if (grownups::printAllowed()) return printShowScreen(*this);
    SoundManager::click();
    grownups::showNote(*this, LocalizationGAMETITLE::IDS_TR_PRINT_OFF, "Printing is switched off");
  });
  wireButton("cameraBtn", [this] {
    if (grownups::cameraAllowed()) return saveShowScreen(*this);
    SoundManager::click();
    grownups::showNote(*this, LocalizationGAMETITLE::IDS_TR_CAMERA_OFF,
                       "Saving pictures is switched off");
  });
}

// ---------------------------------------------------------------- tools and colours

void Main::changeHandMC(int pId) {
  PublicData::penId = pId;
  if (auto* hand = child<pf::MovieClip>("handMC")) hand->gotoAndStop(pId);
  goColorBack();
}

void Main::goColorBack() {
  auto* part = pf::findByPath(this, "handMC.colorMC");
  if (!part) return;
  pf::TweenVars v;
  v.tintColor = ColorBar::currColor;
  v.tintStrength = 1;
  pf::Tween::to(part, 0.1, v);
}

void Main::selectColorBack() {
  auto& recent = PublicData::selectColorArr;
  if (recent.size() >= 3) recent.pop_back();
  recent.insert(recent.begin(), ColorBar::currColor);
  goColorBack();
  refreshRecentColours();
}

// A more-games button: the banner slot stays hidden while the list is up (until it is
// dismissed); without a list to show nothing opens.
// More-games buttons show only while there is a list to show (none without services); they
// follow the promotion client's "moreGamesChanged".
void Main::refreshMoreButtons() {
  // They lead only out of the game (to store pages): hidden too while links out are off.
  const bool on = LumiRoute::hasMoreGames() && pf::net::outsideLinks();
  for (const char* path : {"moreBtn", "selectUI.moreBtn", "saveUI.moreBtn"})
    if (auto* b = pf::findByPath(this, path)) b->setVisible(on);
}

void Main::btnLinkHandler() {
  SoundManager::click();
  if (adMob) adMob->setVisibility(false);
  LumiRoute::showMoreGamesApp(PublicData::main.get());
}

void Main::activateSound(bool activate) {
  // The preloader has no sound to mute or restore.
  if (currentFrame() == 1) return;
  if (!activate) {
    pf::SoundMixer::setSoundTransform({0, 0});
    return;
  }
  // Full volume comes back only while the switch shows sound on; the switch stays as it is.
  auto* btn = child<pf::MovieClip>("soundBtn");
  if (btn && btn->currentFrame() == 1) pf::SoundMixer::setSoundTransform({1, 0});
}
