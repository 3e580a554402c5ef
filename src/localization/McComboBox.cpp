/*
 * Builds and runs the language box: a head with flag and name, and a panel of one button for each
 * added language. create() makes the object, fills it with artwork and then calls wire(), which
 * adds the panel and the listeners. The pointer listeners and setListOpen() set _selectPopUpShow,
 * and tick() turns that flag into a fade on later frames. A click ends in choose(), which calls
 * the owner's callback and shuts the panel at once. LangBoxHolder places the engine's box on the
 * start screen.
 */
#include "localization/McComboBox.h"

#include <cmath>

#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/log.h"
#include "platform/text/text_field.h"

namespace {
constexpr double kRowStep = 23;
constexpr double kFirstRowUp = -26;   // first row above the head
constexpr double kFirstRowDown = 38;  // first row below the head (a box near the top)
constexpr double kCenterWidth = 150;  // width the centred rows share
constexpr double kFadeStep = 0.5;

pf::MovieClip* flagOf(pf::DisplayObjectContainer* c) { return c->child<pf::MovieClip>("flag"); }

// A language's own name, in capitals by its own casing rules.
std::string upper(const std::string& s, const std::string& language) {
  return LocalizationBase::applyCase(s, LocalizationBase::CASE_UP, language);
}
}  // namespace

std::shared_ptr<McComboBox> McComboBox::create(LocalizationBase* loc, ChangeLang eventChangeLang,
                                               int flagColumnNum, const std::string& alignment) {
  auto box =
      std::make_shared<McComboBox>(loc, std::move(eventChangeLang), flagColumnNum, alignment);
  // The artwork and wire() come after construction. addLang(), tick() and choose() use
  // _selectPopUp unchecked, and wire() is what creates it, so a box made by the constructor alone
  // is not ready for them.
  pf::SymbolLibrary::instance().build("LocComboBoxMc", *box);
  box->wire();
  return box;
}

// A column count of zero or less becomes 3, because wire() and placeButton() divide by it.
McComboBox::McComboBox(LocalizationBase* loc, ChangeLang eventChangeLang, int flagColumnNum,
                       std::string alignment)
    : _loc(loc),
      _eventChangeLang(std::move(eventChangeLang)),
      _flagColumnNum(flagColumnNum > 0 ? flagColumnNum : 3),
      _alignment(std::move(alignment)) {
  setName("mcComboBox");
}

McComboBox::~McComboBox() = default;

void McComboBox::wire() {
  stop();
  _selectPopUp = std::make_shared<pf::DisplayObjectContainer>();
  _selectPopUp->setName("selectPopUp");
  _selectPopUp->setAlpha(0);
  _selectPopUp->setVisible(false);
  addChild(_selectPopUp);
  addEventListener(pf::ev::ROLL_OVER, [this](pf::Event&) { _selectPopUpShow = true; });
  addEventListener(pf::ev::ROLL_OUT, [this](pf::Event&) { _selectPopUpShow = false; });
  addEventListener(pf::ev::ENTER_FRAME, [this](pf::Event&) { tick(); });
  addEventListener(pf::ev::ADDED_TO_STAGE, [this](pf::Event& e) {
    // Ignores the event when it reports some other object being added, such as a button inside the
    // panel.
    if (e.target() != this) return;
    // Rows rise from the head unless that would take them off the top of the screen.
    size_t rows = (_arrBtn.size() + size_t(_flagColumnNum) - 1) / size_t(_flagColumnNum);
    // With 7 buttons in 3 columns there are (7 + 3 - 1) / 3 = 3 rows, so the top row sits at -26 -
    // 2 * 23 = -72 from the head. A head at y 60 gives -12, and the panel opens downward.
    double top = localToGlobal({0, 0}).y + kFirstRowUp - double(rows ? rows - 1 : 0) * kRowStep;
    setOpensDownward(top < 0);
    if (_loc) _loc->redrawAreas();
  });
}

void McComboBox::addLang(const std::shared_ptr<LocLanguage>& lang) {
  auto btn = pf::SymbolLibrary::instance().createClip("LocBtnMc");
  btn->stop();
  btn->setName("btn_" + lang->iconLabel);
  if (auto* txt = btn->child<pf::TextField>("txt")) {
    txt->setMouseEnabled(false);
    if (_loc) {
      // A language's own name is written in its own script, whatever language is current.
      txt->setLanguage(textLanguageOf(lang->iconLabel));
      _loc->keepOwnLanguage(txt);
      _loc->writeInArea(txt, lang->long_, 1, 12);
    }
  }
  // The button stores these listeners, so capturing a shared pointer to itself would keep it alive
  // for good.
  std::weak_ptr<pf::MovieClip> weak = btn;
  btn->setButtonMode(true);
  btn->addEventListener(pf::ev::CLICK, [this, lang](pf::Event&) { choose(lang); });
  btn->addEventListener(pf::ev::ROLL_OVER, [weak](pf::Event&) {
    if (auto b = weak.lock(); b && b->currentFrame() != 2) b->gotoAndStop(2);
  });
  btn->addEventListener(pf::ev::ROLL_OUT, [weak](pf::Event&) {
    if (auto b = weak.lock(); b && b->currentFrame() != 1) b->gotoAndStop(1);
  });
  if (auto* flag = flagOf(btn.get())) {
    if (flag->frameOfLabel(lang->iconLabel)) {
      flag->gotoAndStop(lang->iconLabel);
    } else {
      flag->gotoAndStop("gg");
      pf::devLog("[Localization] no flag picture for '" + lang->iconLabel + "'; showing 'gg'");
    }
  }
  // _arrBtn and _btnLang run in parallel: languageOf() pairs them by index, so both must grow
  // together. placeButton() reads the button from _arrBtn, hence the push before it.
  _arrBtn.push_back(btn);
  _btnLang.push_back(lang);
  placeButton(_arrBtn.size() - 1);
  _selectPopUp->addChildAt(btn, 0);
}

// Buttons fill row by row. With 3 columns, button 4 lands in row 1, column 1; at a width of 40.7,
// cut to 40, its x is 40, or (150 - 120) / 2 + 40 = 55 when centred. Its y is -26 - 23 = -49 going
// up, or 38 + 23 = 61 going down.
void McComboBox::placeButton(size_t n) {
  auto& btn = _arrBtn[n];
  int row = int(n) / _flagColumnNum;
  int column = int(n) - row * _flagColumnNum;
  double w = std::trunc(btn->width());
  double x = _alignment == LocalizationBase::MENU_ALIGNMENT_CENTER
                 ? (kCenterWidth - _flagColumnNum * w) / 2 + column * w
                 : column * w;
  double y = _opensDownward ? kFirstRowDown + row * kRowStep : kFirstRowUp - row * kRowStep;
  btn->setPosition(x, y);
}

void McComboBox::setOpensDownward(bool down) {
  if (_opensDownward == down) return;
  _opensDownward = down;
  for (size_t i = 0; i < _arrBtn.size(); ++i) placeButton(i);
}

std::shared_ptr<LocLanguage> McComboBox::languageOf(const pf::DisplayObject* btn) const {
  for (size_t i = 0; i < _arrBtn.size(); ++i)
    if (_arrBtn[i].get() == btn) return _btnLang[i];
  return nullptr;
}

void McComboBox::redrawChosenLang(const std::shared_ptr<LocLanguage>& lang) {
  if (!lang) return;
  // Without a frame for this language the head keeps the flag it had, while the name still
  // changes.
  if (auto* flag = flagOf(this); flag && flag->frameOfLabel(lang->iconLabel))
    flag->gotoAndStop(lang->iconLabel);
  if (auto* txt = child<pf::TextField>("txt")) {
    txt->setMouseEnabled(false);
    if (!_headFitted) txt->setY(0);
    _headFitted = true;
    if (_loc) _loc->writeInArea(txt, upper(lang->long_, lang->iconLabel), 1, 20);
  }
}

// A full fade takes two frames, 0 to 0.5 to 1. Closing takes a third, which hides the panel once
// its alpha is 0. A change of the flag halfway carries on from the alpha reached.
void McComboBox::tick() {
  if (!visible() || !parent()) return;
  if (_selectPopUpShow) {
    _selectPopUp->setVisible(true);
    if (_selectPopUp->alpha() < 1)
      _selectPopUp->setAlpha(std::min(1.0, _selectPopUp->alpha() + kFadeStep));
  } else if (_selectPopUp->alpha() > 0) {
    _selectPopUp->setAlpha(std::max(0.0, _selectPopUp->alpha() - kFadeStep));
  } else if (_selectPopUp->visible()) {
    _selectPopUp->setVisible(false);
  }
  int want = _selectPopUp->visible() ? 2 : 1;
  if (currentFrame() != want) gotoAndStop(want);
}

void McComboBox::setListOpen(bool open) {
  _selectPopUpShow = open;
  // Shown at once instead of at the next tick; closing is left to the fade in tick().
  if (open) _selectPopUp->setVisible(true);
}

void McComboBox::choose(const std::shared_ptr<LocLanguage>& lang) {
  if (_eventChangeLang) _eventChangeLang(lang);
  _selectPopUp->setAlpha(0);
  _selectPopUp->setVisible(false);
  // With the flag cleared the panel stays shut under a resting pointer until the next roll-over or
  // setListOpen(true).
  _selectPopUpShow = false;
}

LangBoxHolder::LangBoxHolder() {
  addFrameScript(1, [this] { frame1(); });
}

void LangBoxHolder::frame1() {
  stop();
  // The script can run again when the frame is entered again; a box already in place is then kept.
  // Otherwise the holder is emptied first, and stays empty if there is no engine or no box.
  for (auto& c : children())
    if (dynamic_cast<McComboBox*>(c.get())) return;
  removeChildren();
  if (auto* loc = LocalizationGAMETITLE::instance) {
    if (auto box = loc->mcComboBox()) addChild(box);
  }
}
