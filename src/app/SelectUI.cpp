/*
 * Runs the strip of picture cards and reports the player's choice through callbacks that the owner
 * sets. The thumbnails are wired once, on the first frame, while the page cards and the add tile
 * are torn down and built again from the page library. The strip's x and `_curId` describe the
 * same position and must move together. After a change of either the position or the number of
 * cards, the arrows are set anew.
 */
#include "app/SelectUI.h"

#include "app/SoundManager.h"
#include "localization/LocalizationGAMETITLE.h"
#include "pages/PageLibrary.h"
#include "platform/art/symbol_library.h"
#include "platform/log.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

SelectUI::SelectUI() {
  addFrameScript(1, [this] { construct(); });
}

SelectUI::~SelectUI() = default;

pf::DisplayObject* SelectUI::strip() const {
  return pf::findByPath(const_cast<SelectUI*>(this), "selectMC.baseMC");
}

int SelectUI::lastPosition() const {
  // Ten pictures, three pages and the add tile make 14 cards, so the last position is 12, with
  // cards 12 and 13 in view.
  int cards = PICTURES + int(pageTiles_.size()) + (addTile_ ? 1 : 0);
  return std::max(0, cards - 2);
}

void SelectUI::construct() {
  stop();
  auto* base = dynamic_cast<pf::DisplayObjectContainer*>(strip());
  if (auto* window = pf::findByPath(this, "selectMC.stripMask"); window && base)
    base->setMask(window->shared_from_this());
  for (int i = 0; i < PICTURES; ++i) {
    auto* thumb = base ? base->child<pf::MovieClip>("btn" + std::to_string(i)) : nullptr;
    if (!thumb) continue;
    // Frames count from 1, and so do the numbers handed out: `btn0` stops at frame 1 and reports
    // picture 1.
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
  // The add tile follows the ten until the folders are read.
  rebuildPages();
  auto* txt = child<pf::TextField>("txt");
  LocalizationGAMETITLE::locTx(txt, LocalizationGAMETITLE::IDS_TR_CHOOSE_AN_IMAGE, 2, "caseUp");
  setButtonMode(true);
  if (txt) txt->setMouseEnabled(false);
}

void SelectUI::arrows() {
  // `slide` tests no bounds itself: hiding the arrow at either end is what keeps `_curId` between
  // 0 and `lastPosition()`.
  if (auto* l = getChildByName("lBtn")) l->setVisible(_curId > 0);
  if (auto* r = getChildByName("rBtn")) r->setVisible(_curId < lastPosition());
}

void SelectUI::slide(int by) {
  SoundManager::click();
  _curId += by;
  if (auto* s = strip()) s->setX(s->x() - by * STEP);  // the strip jumps, no animation
  arrows();
}

void SelectUI::enterStrip() {
  pages::PageLibrary::instance().refresh();
  rebuildPages();
}

void SelectUI::rebuildPages() {
  auto* base = dynamic_cast<pf::DisplayObjectContainer*>(strip());
  if (!base) return;
  // The clips leave the strip while their tiles still exist, since the tiles are what leads to
  // them.
  for (auto& t : pageTiles_) base->removeChild(t->clip().get());
  pageTiles_.clear();
  if (addTile_) base->removeChild(addTile_->clip().get());
  addTile_.reset();

  const auto& list = pages::PageLibrary::instance().pages();
  // The cards continue the thumbnails' names and places.
  for (size_t i = 0; i < list.size(); ++i) {
    // The first page becomes `btn10` at x 4900, the second `btn11` at 5390.
    int at = PICTURES + int(i);
    auto tile = std::make_unique<pages::PageTile>("btn" + std::to_string(at));
    tile->clip()->setPosition(at * STEP, 10);
    tile->show(list[i]);
    tile->clip()->on(pf::ev::CLICK, "select", [this, i](pf::Event&) { onPageTap(i); });
    base->addChild(tile->clip());
    pageTiles_.push_back(std::move(tile));
  }
  addTile_ = std::make_unique<pages::AddTile>();
  addTile_->clip()->setPosition((PICTURES + int(list.size())) * STEP, 10);
  addTile_->onTap = [] { SoundManager::click(); };
  addTile_->onHeld = [this] {
    SoundManager::click();
    if (addPagesBack) addPagesBack();
  };
  if (auto* txt = addTile_->clip()->child<pf::TextField>("txt")) {
    LocalizationGAMETITLE::locTx(txt, LocalizationGAMETITLE::IDS_TR_ADD_PAGE, 2, "caseUp");
    txt->setMouseEnabled(false);
  }
  base->addChild(addTile_->clip());

  // Pages that left may leave the strip past its new end.
  if (_curId > lastPosition()) {
    // From position 12, losing two of three pages makes the last position 10, and the strip moves
    // right by 980. The shift needs the old `_curId`, so it comes before the assignment.
    if (auto* s = strip()) s->setX(s->x() + (_curId - lastPosition()) * STEP);
    _curId = lastPosition();
  }
  arrows();
}

void SelectUI::updatePages() {
  const auto& list = pages::PageLibrary::instance().pages();
  bool same = list.size() == pageTiles_.size();
  // Equal sizes are established first, which keeps the index valid in both lists. With the same
  // pages in the same order the cards stay and are only shown afresh.
  for (size_t i = 0; same && i < list.size(); ++i) same = pageTiles_[i]->page() == list[i];
  if (!same) {
    rebuildPages();
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) pageTiles_[i]->show(list[i]);
}

void SelectUI::onPageTap(size_t i) {
  SoundManager::click();
  if (i >= pageTiles_.size()) return;
  const pages::PagePtr& page = pageTiles_[i]->page();
  if (!page) return;
  if (page->state == pages::PageState::Refused) {
    showPageMessage();
    return;
  }
  // A page still being read opens too: the canvas shows the spinner until it is ready.
  if (selectPageBack) selectPageBack(page->key.empty() ? "path:" + page->path.string() : page->key);
}

void SelectUI::showPageMessage() {
  if (!message_) {
    message_ = pf::SymbolLibrary::instance().createClip("PageMessage");
    message_->setName("pageMessage");
    message_->setPosition(162, 596);
    message_->setMouseEnabled(false);
    message_->setMouseChildren(false);
    addChild(message_);
  }
  if (auto* txt = message_->child<pf::TextField>("txt"))
    LocalizationGAMETITLE::locTx(txt, LocalizationGAMETITLE::IDS_TR_PAGE_CANNOT, 2, "");
  message_->setVisible(true);
  // Each showing outdates the timers before it. Refusals at 0 and 2000 ms give generations 1 and
  // 2: the timer at 3500 finds 2 and does nothing, and the one at 5500 hides the message.
  uint64_t gen = ++messageGeneration_;
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  pf::setTimeout(
      [self, gen] {
        auto s = self.lock();
        auto* sel = static_cast<SelectUI*>(s.get());
        if (sel && sel->messageGeneration_ == gen && sel->message_)
          sel->message_->setVisible(false);
      },
      MESSAGE_MS);
}
