/*
 * Shows the page library as a window of eight reused cards over a copied list. update() takes a
 * fresh copy, showView() settles which eight entries are visible, and showCard() fills or hides
 * each card. A removal runs from a card's bin through askRemove() to answer(), which changes the
 * library and then updates the view. The pending question lives in asking_, and it is dropped when
 * its page leaves the list.
 */
#include "app/CornerPages.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/SoundManager.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/display/bitmap.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"
#include "settings/Corner.h"

namespace {

using pages::PagePtr;
using pages::PageState;

// A missing button is skipped, so the callers need not check the art. Children stop taking the
// mouse, which makes the button itself the target of a click on its label or picture.
void wire(pf::DisplayObject* b, std::function<void()> fn) {
  if (!b) return;
  b->setButtonMode(true);
  if (auto* c = dynamic_cast<pf::DisplayObjectContainer*>(b)) c->setMouseChildren(false);
  b->on(pf::ev::CLICK, "cornerPages", [fn = std::move(fn)](pf::Event&) { fn(); });
}

const char* stateName(PageState s) {
  return s == PageState::Ready ? "ready" : s == PageState::Refused ? "refused" : "analysing";
}

// The page's picture, `side` units square, in `pic` (nothing while it has none).
void showThumb(pf::MovieClip* pic, const PagePtr& page, double side) {
  if (!pic) return;
  auto* shown = pic->numChildren() ? dynamic_cast<pf::Bitmap*>(pic->getChildAt(0)) : nullptr;
  // The same bitmap is already up, so repeated updates do not rebuild the picture.
  if (shown && page && shown->bitmapData() == page->thumb) return;
  pic->removeChildren();
  if (!page || !page->thumb) return;
  auto bmp = std::make_shared<pf::Bitmap>(page->thumb, true);
  // The thumb counts as THUMB pixels square, so this scale makes it `side` units wide: PIC_SIDE on
  // a card, 160 in the question.
  bmp->setScale(side / pages::PageLibrary::THUMB);
  pic->addChild(bmp);
}

// Drops whole characters from the end of `text` until it fits the field, then adds "…".
void fitName(pf::TextField& field, const std::string& text) {
  field.setText(text);
  double room = field.boxWidth() - 2 * pf::TextField::kGutter;
  if (field.textWidth() <= room) return;
  std::string s = text;
  while (!s.empty()) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back to its first
    // byte. For "é" (C3 A9) it moves from A9 to C3 and both bytes go.
    size_t cut = s.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.erase(cut);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // These three bytes are the "…" sign. If not even one character fits beside it, the loop ends
    // with the sign alone in the field.
    field.setText(s + "\xE2\x80\xA6");
    if (field.textWidth() <= room) return;
  }
}

}  // namespace

CornerPages* CornerPages::existing(pf::Stage& stage) {
  auto* corner = dynamic_cast<pf::DisplayObjectContainer*>(
      stage.getChildByName(settings::GrownUpsCorner::NAME));
  return corner ? dynamic_cast<CornerPages*>(corner->getChildByName(NAME)) : nullptr;
}

// An open page is closed first, so the corner has one child of this name. The new page comes back
// with addPages unset, and its add button does nothing until the caller sets it.
std::shared_ptr<CornerPages> CornerPages::open(pf::MovieClip& corner) {
  if (auto* old = dynamic_cast<CornerPages*>(corner.getChildByName(NAME))) old->close();
  auto page = std::make_shared<CornerPages>();
  corner.addChild(page);
  page->update();
  return page;
}

CornerPages::CornerPages() {
  setName(NAME);
  pf::SymbolLibrary::instance().build("CornerPages", *this);
  stop();
  // The corner's switches below wait while the pages are shown.
  if (auto* veil = getChildByName("veil")) veil->setMouseEnabled(true);
  auto* grid = child<pf::MovieClip>("grid");
  for (int i = 0; i < PER_VIEW; ++i) {
    auto card = pf::SymbolLibrary::instance().createClip("CornerPageCard");
    card->setName("card" + std::to_string(i));
    // Cards fill row by row: card 5 is in column 1 of row 1, at x 168 and y 200.
    card->setPosition((i % COLUMNS) * CARD_STEP_X, (i / COLUMNS) * CARD_STEP_Y);
    card->setVisible(false);
    // The bin remembers its place in the grid, not a page, because the card shows other pages as
    // the view changes. Card 2 on view 1 means entry 1 * 8 + 2 = 10, looked up at the moment of
    // the click.
    wire(card->getChildByName("removeBtn"), [this, i] {
      size_t at = size_t(view_ * PER_VIEW + i);
      if (at < list_.size()) askRemove(list_[at]);
    });
    if (auto* name = card->child<pf::TextField>("nameTxt")) name->setMouseEnabled(false);
    if (grid) grid->addChild(card);
    // showView() indexes this list up to PER_VIEW, so it must hold every card even when the art
    // has no grid.
    cards_.push_back(card);
  }
  wire(getChildByName("prevBtn"), [this] {
    SoundManager::click();
    showView(view_ - 1);
  });
  wire(getChildByName("nextBtn"), [this] {
    SoundManager::click();
    showView(view_ + 1);
  });
  wire(getChildByName("addBtn"), [this] {
    SoundManager::click();
    // No hold here: the gate was the grown-up's proof.
    if (addPages) addPages();
  });
  wire(getChildByName("backBtn"), [this] {
    SoundManager::click();
    close();
  });
  writeTexts();
}

void CornerPages::writeTexts() {
  using L = LocalizationGAMETITLE;
  L::locTx(child<pf::TextField>("title"), L::IDS_TR_SET_PAGES, 1, "caseNo");
  L::locTx(child<pf::TextField>("emptyTxt"), L::IDS_TR_PAGES_NONE, 2, "caseNo");
  L::locTx(child<pf::TextField>("sharedNote"), L::IDS_TR_PAGES_SHARED, 2, "caseNo");
  L::locTx(pf::findAs<pf::TextField>(this, "addBtn.txt"), L::IDS_TR_ADD_PAGE, 1, "caseUp");
  L::locTx(pf::findAs<pf::TextField>(this, "backBtn.txt"), L::IDS_TR_OK, 1, "caseUp");
}

int CornerPages::views() const {
  // Rounds up: 8 pages give 1 view, 9 give 2. An empty list still counts as one view, which keeps
  // the upper bound in showView() from falling below 0.
  return std::max(1, int((list_.size() + PER_VIEW - 1) / PER_VIEW));
}

void CornerPages::update() {
  list_ = pages::PageLibrary::instance().pages();
  // The page asked about may have gone meanwhile (its file removed by hand).
  if (asking_ && std::find(list_.begin(), list_.end(), asking_) == list_.end()) answer(false);
  showView(view_);
}

void CornerPages::showView(int view) {
  // Callers may pass a view out of range. When the ninth page is removed on view 1, one view is
  // left and the clamp brings the player back to view 0.
  view_ = std::clamp(view, 0, views() - 1);
  auto& lib = pages::PageLibrary::instance();
  bool anyShared = false;
  // Looks through the whole list, not just the visible cards, so the note stays the same on every
  // view.
  for (const auto& p : list_) anyShared = anyShared || !lib.isOwn(*p);
  for (int i = 0; i < PER_VIEW; ++i) {
    size_t at = size_t(view_ * PER_VIEW + i);
    showCard(*cards_[size_t(i)], at < list_.size() ? list_[at] : nullptr);
  }
  for (const char* empty : {"emptyArt", "emptyTxt"})
    if (auto* o = getChildByName(empty)) o->setVisible(list_.empty());
  if (auto* o = getChildByName("sharedNote")) o->setVisible(anyShared);
  if (auto* o = getChildByName("prevBtn")) o->setVisible(view_ > 0);
  if (auto* o = getChildByName("nextBtn")) o->setVisible(view_ < views() - 1);
  if (auto* t = child<pf::TextField>("pageTxt")) {
    t->setVisible(views() > 1);
    t->setText(std::to_string(view_ + 1) + " / " + std::to_string(views()));
  }
}

void CornerPages::showCard(pf::MovieClip& card, const PagePtr& page) {
  card.setVisible(bool(page));
  if (!page) {
    // A hidden card must lose its spin listener too, or it would go on turning the arc each frame.
    card.removeEventListener(pf::ev::ENTER_FRAME, "spin");
    return;
  }
  bool analysing = page->state == PageState::Analysing;
  bool own = pages::PageLibrary::instance().isOwn(*page);
  if (auto* spinner = card.getChildByName("spinner")) {
    spinner->setVisible(analysing);
    auto* arc = pf::findByPath(spinner, "arc");
    if (analysing && arc) {
      // The strip's spinner: a quarter turn a third of a second, on the frame clock.
      std::weak_ptr<pf::DisplayObject> weakArc = arc->weak_from_this();
      // Eight frames of 11.25 degrees make the quarter turn, and the remainder keeps the angle
      // below 360. The weak pointer keeps the listener from holding the arc alive.
      card.on(pf::ev::ENTER_FRAME, "spin", [weakArc](pf::Event&) {
        if (auto a = weakArc.lock()) a->setRotation(std::fmod(a->rotation() + 11.25, 360));
      });
    } else {
      card.removeEventListener(pf::ev::ENTER_FRAME, "spin");
    }
  }
  if (auto* mark = card.getChildByName("mark")) mark->setVisible(page->state == PageState::Refused);
  if (auto* b = card.getChildByName("removeBtn")) b->setVisible(own);
  if (auto* f = card.getChildByName("shared")) f->setVisible(!own);
  // The file's whole name: a grown-up tells "house.png" from "house.svg".
  if (auto* name = card.child<pf::TextField>("nameTxt")) fitName(*name, page->name);
  showThumb(card.child<pf::MovieClip>("pic"), page, PIC_SIDE);
}

void CornerPages::askRemove(const PagePtr& page) {
  SoundManager::click();
  if (!page) return;
  // Only the game's own copy is ever deleted, and not without a "sure?": the family's original
  // may be long gone, and a page may have been copied into the folder by hand.
  asking_ = page;
  // The question is built once and kept for later removals; its buttons act on whatever asking_
  // holds, so only the picture has to change.
  if (!confirm_) {
    confirm_ = pf::SymbolLibrary::instance().createClip("CornerPageConfirm");
    confirm_->setName("confirm");
    if (auto* veil = confirm_->getChildByName("veil")) veil->setMouseEnabled(true);
    wire(confirm_->getChildByName("yesBtn"), [this] {
      SoundManager::click();
      answer(true);
    });
    wire(confirm_->getChildByName("noBtn"), [this] {
      SoundManager::click();
      answer(false);
    });
    using L = LocalizationGAMETITLE;
    L::locTx(confirm_->child<pf::TextField>("txt"), L::IDS_TR_PAGE_REMOVE, 2, "caseNo");
  }
  showThumb(confirm_->child<pf::MovieClip>("pic"), page, 160);
  if (!confirm_->parent()) addChild(confirm_);
}

void CornerPages::answer(bool remove) {
  // The page is taken out of asking_ before the library is touched: a changed() handler that calls
  // update() then finds no open question and does not answer it a second time.
  PagePtr page = std::move(asking_);
  asking_.reset();
  if (confirm_ && confirm_->parent()) removeChild(confirm_.get());
  if (!remove || !page) return;
  auto& lib = pages::PageLibrary::instance();
  // The strip follows, and so does this page.
  if (lib.remove(page) && lib.changed) lib.changed();
  // Runs even when the removal failed or nobody listens to the library, so the cards match what is
  // really there.
  update();
}

void CornerPages::close() {
  auto* p = parent();
  // Already closed: a second call does nothing.
  if (!p) return;
  // The parent may hold the last reference, and close() can be running from this page's own back
  // button, so the object is kept alive until the method returns.
  auto self = shared_from_this();
  p->removeChild(this);
  // Back on the corner's screen: its button counts the pages again.
  if (auto* corner = dynamic_cast<settings::GrownUpsCorner*>(p)) corner->refresh();
}

// The cards listed are those of the current view, while "pages" counts the whole list; "asking" is
// null when no question is open.
nlohmann::json CornerPages::dumpState() const {
  using nlohmann::json;
  auto& lib = pages::PageLibrary::instance();
  json cards = json::array();
  for (int i = 0; i < PER_VIEW; ++i) {
    size_t at = size_t(view_ * PER_VIEW + i);
    if (at >= list_.size()) break;
    const PagePtr& p = list_[at];
    cards.push_back({{"card", "card" + std::to_string(i)},
                     {"name", p->name},
                     {"state", stateName(p->state)},
                     {"removable", lib.isOwn(*p)}});
  }
  return {{"view", view_},
          {"views", views()},
          {"pages", list_.size()},
          {"cards", cards},
          {"asking", asking_ ? json(asking_->name) : json(nullptr)}};
}
