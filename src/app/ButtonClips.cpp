/*
 * Each clip here puts its setup in a script on frame 1 and finds its parts by child name there.
 * Labels get their words from the localization by key, and the buttons move between looks as the
 * pointer does. The privacy link also redraws its background whenever its text changes width.
 * registerButtonClips ties the classes to art names, so the symbol library can make them without a
 * screen naming a class.
 */
#include "app/ButtonClips.h"

#include <cmath>

#include "app/Main.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/display/graphics.h"
#include "platform/text/text_field.h"
#include "privacy/PrivacyPolicy.h"

// The constructor only keeps the key; `txt` and `bgMC` are not there yet, so everything that needs
// them waits for frame 1.
LabelButton::LabelButton(std::string key) : key_(std::move(key)) {
  addFrameScript(1, [this] { firstFrame(); });
}

// Only the background changes frame, the button itself stays on its first. Art without `bgMC`
// simply keeps one look.
void LabelButton::look(int frame) {
  if (auto* bg = child<pf::MovieClip>("bgMC")) bg->gotoAndStop(frame);
}

void LabelButton::firstFrame() {
  stop();
  auto* txt = child<pf::TextField>("txt");
  LocalizationGAMETITLE::locTx(txt, key_, 2, "caseUp");
  look(1);
  setButtonMode(true);
  if (txt) txt->setMouseEnabled(false);  // presses on the label reach the button
  on(pf::ev::ROLL_OVER, "look", [this](pf::Event&) { look(2); });
  on(pf::ev::ROLL_OUT, "look", [this](pf::Event&) { look(1); });
  on(pf::ev::MOUSE_DOWN, "look", [this](pf::Event&) {
    look(3);
    // The next release anywhere restores the normal look, also one off the button.
    pf::Stage* st = stage();
    // Off the stage there is no release to wait for, so the pressed look stays until the pointer
    // next rolls over or out.
    if (!st) return;
    // The stage can outlive the button, so its listener holds a weak pointer: if the button has
    // gone by the release, only the listener is removed.
    std::weak_ptr<pf::DisplayObject> self = weak_from_this();
    // The stage is shared by all buttons, so the listener's name carries this button's address; a
    // release then removes this button's listener and no other.
    st->on(pf::ev::MOUSE_UP, "labelButtonRelease" + std::to_string(uintptr_t(this)),
           [self, st, key = "labelButtonRelease" + std::to_string(uintptr_t(this))](pf::Event&) {
             st->removeEventListener(pf::ev::MOUSE_UP, key);
             if (auto s = self.lock()) static_cast<LabelButton*>(s.get())->look(1);
           });
  });
}

ResetPrompt::ResetPrompt() {
  addFrameScript(1, [this] {
    stop();
    auto* txt = child<pf::TextField>("txt");
    LocalizationGAMETITLE::locTx(txt, LocalizationGAMETITLE::IDS_TR_RESET, 2, "caseUp");
    setButtonMode(true);
    if (txt) txt->setMouseEnabled(false);
  });
}

// Unlike the reset prompt, this clip does not turn itself into a button; it only sets its text.
OverwritePrompt::OverwritePrompt() {
  addFrameScript(1, [this] {
    stop();
    LocalizationGAMETITLE::locTx(child<pf::TextField>("txt"),
                                 LocalizationGAMETITLE::IDS_TR_OVERWRITE, 2, "caseUp");
  });
}

Intro::Intro() {
  addFrameScript(1, [this] { play(); });
  addFrameScript(LAST_FRAME, [this] {
    // Stopping comes first, so the clip rests on its last frame while listeners further up react
    // to the event.
    stop();
    dispatchEvent(pf::Event(Main::START_END, true));
  });
}

PrivacyText::PrivacyText() {
  addFrameScript(1, [this] {
    on(pf::ev::MOUSE_DOWN, "privacy", [this](pf::Event&) { PrivacyPolicy::INS()->show(parent()); });
    // The link reads in the player's language; its pill follows the text's width.
    auto* txt = child<pf::TextField>("txt");
    LocalizationGAMETITLE::locTx(txt, LocalizationGAMETITLE::IDS_TR_PRIVACY_POLICY, 1, "caseNo");
    if (txt) txt->setMouseEnabled(false);
    setButtonMode(true);
    fitPill();
    // The text can change width after the first frame, for instance with the language, so the fit
    // is checked every frame; an unchanged width returns early.
    on(pf::ev::ENTER_FRAME, "pill", [this](pf::Event&) { fitPill(); });
  });
}

void PrivacyText::fitPill() {
  auto* txt = child<pf::TextField>("txt");
  if (!txt) return;
  // Rounding up gives whole numbers, which makes the exact comparison below dependable. The
  // starting value of -1 matches no width, so the first call draws.
  const double w = std::ceil(txt->textWidth());
  if (w == pillTextWidth_) return;
  pillTextWidth_ = w;
  if (auto* art = getChildByName("bg")) art->setVisible(false);
  if (auto* art = getChildByName("line")) art->setVisible(false);
  // Both shapes are made once and only redrawn later. The pill goes in at index 0 to lie behind
  // the words.
  if (!pill_) {
    pill_ = std::make_shared<pf::Shape>();
    addChildAt(pill_, 0);
    // The label's box is wider than the words: only the pill takes the taps.
    pillMask_ = std::make_shared<pf::Shape>();
    addChild(pillMask_);
    txt->setMask(pillMask_);
  }
  const double left = txt->x() + pf::TextField::kGutter;
  // The pill starts at the clip's own left edge and leaves 12 units after the words: with left at
  // 12 and w at 80 it is 104 wide.
  const double width = left + w + 12;
  pf::Graphics& g = pill_->graphics();
  g.clear();
  g.beginFill(0xffffff, 0.8);
  g.drawRoundRect(0, 0, width, 28, 28);
  g.endFill();
  g.beginFill(0x3b2a5a);
  g.drawRoundRect(left, 21.25, w, 1.5, 1.5);
  g.endFill();
  // The mask repeats the pill's outline, so the two sizes must change together.
  pf::Graphics& m = pillMask_->graphics();
  m.clear();
  m.beginFill(0xffffff);
  m.drawRoundRect(0, 0, width, 28, 28);
  m.endFill();
  // The grown-ups' quiet button sits just beside the link, whatever the language's width.
  if (auto* p = parent())
    if (auto* corner = p->getChildByName("cornerBtn")) corner->setPosition(x() + width + 8, y());
}

void registerButtonClips() {
  auto& lib = pf::SymbolLibrary::instance();
  struct Labelled {
    const char* symbol;
    const char* key;
  };
  static const Labelled labelled[] = {
      {"PlayButton", LocalizationGAMETITLE::IDS_TR_PLAY},
      {"MoreGamesButton", LocalizationGAMETITLE::IDS_TR_MORE_GAMES},
      {"ShowButton", LocalizationGAMETITLE::IDS_TR_SHOW},
      {"ResetButton", LocalizationGAMETITLE::IDS_TR_RESET},
      {"MenuButton", LocalizationGAMETITLE::IDS_TR_MENU},
      {"ReplayButton", LocalizationGAMETITLE::IDS_TR_REPLAY},
      {"SaveButton", LocalizationGAMETITLE::IDS_TR_SAVE},
      {"BackButton", LocalizationGAMETITLE::IDS_TR_BACK},
      {"YesButton", LocalizationGAMETITLE::IDS_TR_YES},
      {"NoButton", LocalizationGAMETITLE::IDS_TR_NO},
  };
  for (const Labelled& l : labelled) {
    // Each factory owns a copy of its key, as it runs long after this loop has ended.
    std::string key = l.key;
    lib.registerClass(l.symbol, [key] { return std::make_shared<LabelButton>(key); });
  }
  lib.registerClass("ResetPrompt", [] { return std::make_shared<ResetPrompt>(); });
  lib.registerClass("OverwritePrompt", [] { return std::make_shared<OverwritePrompt>(); });
  lib.registerClass("Intro", [] { return std::make_shared<Intro>(); });
  lib.registerClass("PrivacyText", [] { return std::make_shared<PrivacyText>(); });
}
