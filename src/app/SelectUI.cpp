/*
 * Runs a strip of ten picture buttons behind a mask, with two arrows that move it. The frame 1
 * script wires everything once the named children can be looked up. A tap on a picture passes its
 * number to selectDrawBack, while an arrow tap goes through slide, which updates _curId, shifts
 * the strip and refreshes the arrows.
 */
#include "app/SelectUI.h"

#include "app/SoundManager.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/text/text_field.h"

SelectUI::SelectUI() {
  addFrameScript(1, [this] { construct(); });
}

pf::DisplayObject* SelectUI::strip() const {
  return pf::findByPath(const_cast<SelectUI*>(this), "selectMC.baseMC");
}

void SelectUI::construct() {
  stop();
  auto* base = dynamic_cast<pf::DisplayObjectContainer*>(strip());
  if (auto* window = pf::findByPath(this, "selectMC.stripMask"); window && base)
    base->setMask(window->shared_from_this());
  for (int i = 0; i < 10; ++i) {
    auto* thumb = base ? base->child<pf::MovieClip>("btn" + std::to_string(i)) : nullptr;
    if (!thumb) continue;
    // Frames and picture numbers count from 1, so btn0 shows frame 1 and reports picture 1.
    thumb->gotoAndStop(i + 1);
    thumb->setButtonMode(true);
    thumb->setMouseChildren(false);
    thumb->on(pf::ev::CLICK, "select", [this, i](pf::Event&) {
      SoundManager::click();
      if (selectDrawBack) selectDrawBack(i + 1);
    });
  }
  if (auto* l = getChildByName("lBtn")) {
    l->setButtonMode(true);
    l->on(pf::ev::CLICK, "slide", [this](pf::Event&) { slide(-1); });
  }
  if (auto* r = getChildByName("rBtn")) {
    r->setButtonMode(true);
    r->on(pf::ev::CLICK, "slide", [this](pf::Event&) { slide(1); });
  }
  arrows();
  auto* txt = child<pf::TextField>("txt");
  LocalizationGAMETITLE::locTx(txt, LocalizationGAMETITLE::IDS_TR_CHOOSE_AN_IMAGE, 2, "caseUp");
  setButtonMode(true);
  if (txt) txt->setMouseEnabled(false);
}

void SelectUI::arrows() {
  // Hiding the arrows is what keeps _curId within 0 to LAST_POSITION, as slide has no limit of its
  // own.
  if (auto* l = getChildByName("lBtn")) l->setVisible(_curId > 0);
  if (auto* r = getChildByName("rBtn")) r->setVisible(_curId < LAST_POSITION);
}

void SelectUI::slide(int by) {
  SoundManager::click();
  _curId += by;
  if (auto* s = strip()) s->setX(s->x() - by * STEP);  // the strip jumps, no animation
  arrows();
}
