/*
 * Drives the pause-and-exit dialog from outside signals: key presses on the stage and the
 * application's deactivation open a panel, and taps on the panel close it or quit. Opening first
 * puts the dialog on top of the stage, where its own added-to-stage listener centres it, asks for
 * the banner and hides the advert slot; then the wanted panel is shown. Closing just removes it
 * from its parent, and the matching removal listener undoes the advert change. The shell is held
 * weakly and looked up for each use, so its calls are skipped when there is none.
 */
#include "app/LeaveUi.h"

#include "app/GrownUps.h"

#include "ads/Loading.h"
#include "com/lumiroute/LumiRoute.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/display/graphics.h"
#include "platform/runtime.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace {

// The promotion banner's own layout is 780 x 300; it goes into a 386 x 148 box of the dialog.
constexpr double kBannerX = 206, kBannerY = 300, kBannerW = 386, kBannerH = 148;
// Factors from the banner's own layout to its box: about 0.495 across and 0.493 down, so a width
// of 742 becomes about 367 before the dialog's own ratio is applied.
constexpr double kInnerW = 386.0 / 780, kInnerH = 148.0 / 300;

// What the dialog needs from the shell's document clip; null when the clip is not the shell.
LeaveUiShell* shellOf(const std::weak_ptr<pf::DisplayObject>& mc) {
  // The pointer does not keep the clip alive, so callers use it at once and look it up again next
  // time.
  return dynamic_cast<LeaveUiShell*>(mc.lock().get());
}

void writeLabel(pf::MovieClip* panel, const std::string& path, const char* key,
                const char* caseMode) {
  auto* field = panel ? pf::findAs<pf::TextField>(panel, path) : nullptr;
  if (!field) return;
  field->setMouseEnabled(false);  // presses on a label reach its button
  if (auto* loc = LocalizationGAMETITLE::instance) loc->locText(field, key, 1, true, caseMode);
}

}  // namespace

// ---------------------------------------------------------------- the panels' clips

LeaveUiLeavePanel::LeaveUiLeavePanel() {
  addFrameScript(1, [this] {
    stop();
    writeLabel(this, "exit", LocalizationGAMETITLE::IDS_TR_EXIT_THE_GAME, "caseUpFirst");
    writeLabel(this, "leaveui_yes.yes", LocalizationGAMETITLE::IDS_TR_YES, "caseUp");
    writeLabel(this, "leaveui_no.no", LocalizationGAMETITLE::IDS_TR_NO, "caseUp");
  });
}

LeaveUiResumePanel::LeaveUiResumePanel() {
  addFrameScript(1, [this] {
    stop();
    writeLabel(this, "resume", LocalizationGAMETITLE::IDS_TR_RESUME_THE_GAME, "caseUpFirst");
    writeLabel(this, "leaveui_yes.ok", LocalizationGAMETITLE::IDS_TR_OK, "caseUp");
  });
}

void registerLeaveUiClips() {
  auto& lib = pf::SymbolLibrary::instance();
  lib.registerClass("LeaveUiLeave", [] { return std::make_shared<LeaveUiLeavePanel>(); });
  lib.registerClass("LeaveUiResume", [] { return std::make_shared<LeaveUiResumePanel>(); });
  lib.registerClass("Loading", [] { return std::make_shared<Loading>(); });
}

// ---------------------------------------------------------------- creation and sizing

LeaveUi::LeaveUi() { setName("exitDialog"); }

// Set-up is a separate step because shared_from_this() cannot work inside a constructor. While the
// dialog is closed no parent holds it, so the caller must keep the returned pointer.
std::shared_ptr<LeaveUi> LeaveUi::create(pf::Stage& stage, pf::MovieClip* mc, int uiWidth,
                                         int uiHeight) {
  auto d = std::make_shared<LeaveUi>();
  d->setUp(stage, mc, uiWidth, uiHeight);
  return d;
}

void LeaveUi::setUp(pf::Stage& stage, pf::MovieClip* mc, int uiWidth, int uiHeight) {
  _stage = std::static_pointer_cast<pf::Stage>(stage.shared_from_this());
  if (mc) _mc = mc->weak_from_this();
  pf::SymbolLibrary::instance().build("LeaveUi", *this);
  resume_ui_ = child<pf::MovieClip>("resume_ui");
  leave_ui_ = child<pf::MovieClip>("leave_ui");

  // On a stage 1000 wide, two zeros give 950 x 570; a height of 240 alone gives a width of 400.
  // The integer products are taken before the division, as 480 / 800 by itself would be 0. When
  // both sides are given, the panels may be stretched unevenly.
  if (uiWidth == 0 && uiHeight == 0) {
    uiWidth = int(stage.stageWidth() * 0.95);
    uiHeight = uiWidth * DESIGN_HEIGHT / DESIGN_WIDTH;
  } else if (uiHeight == 0) {
    uiHeight = uiWidth * DESIGN_HEIGHT / DESIGN_WIDTH;
  } else if (uiWidth == 0) {
    uiWidth = DESIGN_WIDTH * uiHeight / DESIGN_HEIGHT;
  }
  _uiWidth = uiWidth;
  _uiHeight = uiHeight;
  _widthRatio = double(_uiWidth) / DESIGN_WIDTH;
  _heightRatio = double(_uiHeight) / DESIGN_HEIGHT;
  _stageWidth = stage.stageWidth();
  _stageHeight = stage.stageHeight();
  // Only the panels are scaled, not the dialog itself, so the backdrop keeps stage units and
  // addStage() has to apply the ratios to the banner's box.
  for (pf::MovieClip* p : {resume_ui_, leave_ui_}) {
    if (!p) continue;
    p->setScaleX(_widthRatio);
    p->setScaleY(_heightRatio);
  }

  // The game under an open dialog is dimmed and takes no taps.
  auto backdrop = std::make_shared<pf::Sprite>();
  backdrop->setName("backdrop");
  backdrop->graphics().beginFill(0x2d2150, 0.45);
  backdrop->graphics().drawRect(0, 0, _stageWidth, _stageHeight);
  backdrop->graphics().endFill();
  addChildAt(backdrop, 0);

  // Listening on the stage lets the keys open the dialog while it is off the display. The handler
  // captures this, so the destructor has to remove it.
  keyListener_ =
      stage.addEventListener(pf::ev::KEY_DOWN, [this](pf::Event& e) { checkKeypress(e); });
  if (pf::Runtime::exists()) {
    app_ = &pf::Runtime::instance().application();
    appListeners_.push_back(
        app_->addEventListener(pf::ev::DEACTIVATE, [this](pf::Event&) { onDeactivate(); }));
    appListeners_.push_back(
        app_->addEventListener(pf::ev::EXITING, [this](pf::Event&) { onExiting(); }));
    appListeners_.push_back(
        app_->addEventListener(pf::ev::ACTIVATE, [this](pf::Event&) { onActivate(); }));
  }
  // The banner's well shows only while a banner is in it: it comes and goes with the banner.
  addEventListener(pf::ev::ADDED, [this](pf::Event& e) {
    if (isBanner(e.target())) showBannerWell(true);
  });
  addEventListener(pf::ev::REMOVED, [this](pf::Event& e) {
    // isBanner() checks the parent, so this relies on the event arriving before the banner is
    // detached.
    if (isBanner(e.target())) showBannerWell(false);
  });
  showBannerWell(false);
  addEventListener(pf::ev::ADDED_TO_STAGE, [this](pf::Event& e) {
    if (e.target() == this) addStage();
  });
  addEventListener(pf::ev::REMOVED_FROM_STAGE, [this](pf::Event& e) {
    if (e.target() == this) removeStage();
  });
  setVisible(false);
}

LeaveUi::~LeaveUi() {
  if (auto st = _stage.lock(); st && keyListener_) st->removeEventListener(keyListener_);
  // The stored address is only compared until it proves to be the present application; a runtime
  // that has ended or been replaced is left alone.
  if (app_ && pf::Runtime::exists() && &pf::Runtime::instance().application() == app_)
    for (auto id : appListeners_) app_->removeEventListener(id);
}

bool LeaveUi::isBanner(pf::EventDispatcher* target) const {
  auto* o = dynamic_cast<pf::DisplayObject*>(target);
  return o && o->parent() == this && o->name() == LumiRoute::BANNER_NAME;
}

void LeaveUi::showBannerWell(bool on) {
  bannerWell_ = on;
  for (pf::MovieClip* p : {resume_ui_, leave_ui_}) {
    if (!p) continue;
    if (auto* tall = p->getChildByName("tallFrame")) tall->setVisible(on);
    // The two frames are alternatives: exactly one of them is visible after this call.
    if (auto* small = p->getChildByName("shortFrame")) small->setVisible(!on);
    // The short panel sits where the tall one's middle was.
    p->setY(on ? 0 : SHORT_DROP * _heightRatio);
  }
}

std::string LeaveUi::panel() const {
  // Closing by NO leaves the leave panel's visible flag set, so being on the stage has to be
  // tested first.
  if (!stage()) return "";
  if (resumeOn_) return "resume";
  return leave_ui_ && leave_ui_->visible() ? "leave" : "";
}

// ---------------------------------------------------------------- on and off the stage

void LeaveUi::putOnTop() {
  auto st = _stage.lock();
  if (!st) return;
  // A dialog already on the stage is only reordered, so it is not added anew and addStage() does
  // not ask for a second banner.
  if (parent() == st.get())
    st->setChildIndex(this, st->numChildren() - 1);
  else
    st->addChild(shared_from_this());
}

void LeaveUi::addStage() {
  setVisible(true);
  setPosition((_stageWidth - _uiWidth) / 2.0, (_stageHeight - _uiHeight) / 2.0);
  // The backdrop is a child and moves with the dialog; the opposite offset brings it back to the
  // stage's corner. With the dialog at 25, 10 it goes to -25, -10.
  if (auto* backdrop = getChildByName("backdrop")) backdrop->setPosition(-x(), -y());
  const double w = _widthRatio, h = _heightRatio;
  // At ratios of 0.5 the box lies at 103, 150 and measures 193 x 74.
  LumiRoute::show("horizontal", kBannerX * w, kBannerY * h, kBannerW * w, kBannerH * h, this,
                  20 * kInnerW * w, 20 * kInnerH * h, 742 * kInnerW * w, 264 * kInnerH * h,
                  242 * kInnerW * w);
  if (LeaveUiShell* m = shellOf(_mc)) m->showAdvertBanner(false);
}

void LeaveUi::removeStage() {
  setVisible(false);
  if (LeaveUiShell* m = shellOf(_mc)) m->showAdvertBanner(true);
}

void LeaveUi::close() {
  if (parent()) parent()->removeChild(this);
}

// ---------------------------------------------------------------- panels

void LeaveUi::displayLeaveUi() {
  dispatchEvent(pf::Event(EVENT_LEAVE_OPEN));
  if (leave_ui_) {
    auto* yes = leave_ui_->getChildByName("leaveui_yes");
    auto* no = leave_ui_->getChildByName("leaveui_no");
    // The home position is taken once, before NO is ever moved; reading it again later could take
    // the middle for its home. With YES at 100 and NO at 300, NO alone stands at 200.
    if (yes && no && !noHomeX_) {
      noHomeX_ = no->x();
      noAloneX_ = (yes->x() + no->x()) / 2;
    }
    // A grown-up may keep the child in the game: no YES (the window's close still works), and
    // NO alone in the middle.
    if (no && noHomeX_) no->setX(grownups::noQuit() ? noAloneX_ : *noHomeX_);
    if (yes) {
      // The setting is read at each opening, so a change shows the next time the panel opens.
      yes->setVisible(!grownups::noQuit());
      yes->setButtonMode(true);
      yes->on(pf::ev::MOUSE_DOWN, "leaveUi", [this](pf::Event&) { leave(); });
    }
    if (no) {
      no->setButtonMode(true);
      no->on(pf::ev::MOUSE_DOWN, "leaveUi", [this](pf::Event&) { closewin(); });
    }
    leave_ui_->setVisible(true);
  }
  if (resume_ui_) resume_ui_->setVisible(false);
  resumeOn_ = false;
}

void LeaveUi::displayResumeUi() {
  dispatchEvent(pf::Event(EVENT_RESUME_OPEN));
  if (leave_ui_) leave_ui_->setVisible(false);
  if (resume_ui_) {
    resume_ui_->setVisible(true);
    resume_ui_->setButtonMode(true);
    resume_ui_->on(pf::ev::CLICK, "leaveUi", [this](pf::Event&) { resumeCallBack(); });
  }
  resumeOn_ = true;
}

void LeaveUi::resumeCallBack() {
  // A tap that comes after the leave panel has taken over, or after closing, must not close the
  // dialog or bring back the sound.
  if (!resumeOn_) return;
  dispatchEvent(pf::Event(EVENT_RESUME_CLOSE));
  if (resume_ui_) resume_ui_->setVisible(false);
  resumeOn_ = false;
  // The removal runs removeStage(), and _mc is still read afterwards, so the dialog must have an
  // owner besides its parent.
  close();
  if (LeaveUiShell* m = shellOf(_mc)) m->activateSound(true);
}

void LeaveUi::leave() {
  if (pf::Runtime::exists()) pf::Runtime::instance().application().exit(0);
}

void LeaveUi::closewin() {
  dispatchEvent(pf::Event(EVENT_LEAVE_CLOSE));
  close();
  // The leave panel may have replaced a resume panel that silenced the game: staying in the
  // game brings back the sound that the switch shows.
  if (LeaveUiShell* m = shellOf(_mc)) m->activateSound(true);
}

// ---------------------------------------------------------------- signals of the application

void LeaveUi::checkKeypress(pf::Event& e) {
  auto& k = static_cast<pf::KeyboardEvent&>(e);
  switch (k.key) {
    case pf::AppKey::Back:
      // The back key alone never closes the game.
      e.preventDefault();
      putOnTop();
      displayLeaveUi();
      break;
    case pf::AppKey::Menu:
      putOnTop();
      displayLeaveUi();
      break;
    case pf::AppKey::Search:
      break;
    case pf::AppKey::Other:
      if (LeaveUiShell* m = shellOf(_mc)) m->activateSound(false);
      break;
  }
}

void LeaveUi::onDeactivate() {
  LeaveUiShell* m = shellOf(_mc);
  if (!m) return;
  // Asked before endExcusedTrip() below, which would otherwise end the excuse before it had
  // covered this trip.
  if (m->pausesWhenDeactivated()) {
    m->activateSound(false);
    putOnTop();
    displayResumeUi();
  }
  // Runs whether or not the panel opened, so an excuse covers one trip only.
  m->endExcusedTrip();
}

void LeaveUi::onExiting() {
  if (LeaveUiShell* m = shellOf(_mc)) m->activateSound(false);
}
