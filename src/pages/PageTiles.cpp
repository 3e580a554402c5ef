/*
 * Builds the strip's cards from art symbols and keeps them in step with the page data and the
 * pointer. A page card is a plain view: show() copies the page's present state into the named
 * children of its clip, so it has to be called again after the page changes. The add card is a
 * small hold machine: press() starts the timing, tick() advances it on the frame clock, and
 * release() ends it as completed or given up. The outcome is kept for the click that follows,
 * which is how a finished hold and a tap are told apart.
 */
#include "pages/PageTiles.h"

#include <cmath>

#include "platform/art/symbol_library.h"
#include "platform/display/graphics.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

namespace pages {

namespace {
constexpr double kPi = 3.14159265358979323846;
// The page's picture on its card: the thumbnail drawn 368 units square.
constexpr double kPicSide = 368;
}  // namespace

PageTile::PageTile(const std::string& name) {
  clip_ = pf::SymbolLibrary::instance().createClip("PageThumb");
  clip_->setName(name);
  clip_->setButtonMode(true);
  clip_->setMouseChildren(false);
}

void PageTile::show(const PagePtr& page) {
  page_ = page;
  // A null page is remembered but leaves the clip looking as it did.
  if (!page) return;
  bool analysing = page->state == PageState::Analysing;
  if (auto* spinner = clip_->getChildByName("spinner")) {
    spinner->setVisible(analysing);
    auto* arc = pf::findByPath(spinner, "arc");
    // The listener lives on the clip, so it holds the arc weakly: once the arc is gone, a frame
    // does nothing.
    std::weak_ptr<pf::DisplayObject> weakArc =
        arc ? arc->weak_from_this() : std::weak_ptr<pf::DisplayObject>();
    if (analysing && arc) {
      // A quarter turn a third of a second, on the frame clock.
      clip_->on(pf::ev::ENTER_FRAME, "spin", [weakArc](pf::Event&) {
        if (auto a = weakArc.lock()) a->setRotation(std::fmod(a->rotation() + 11.25, 360));
      });
    } else {
      clip_->removeEventListener(pf::ev::ENTER_FRAME, "spin");
    }
  }
  if (auto* mark = clip_->getChildByName("mark"))
    mark->setVisible(page->state == PageState::Refused);
  if (auto* name = clip_->child<pf::TextField>("nameTxt")) {
    std::string shown = std::filesystem::path(page->name).stem().string();
    if (shown.size() > 28) shown = shown.substr(0, 26) + "…";
    name->setText(shown);
  }
  auto* pic = clip_->child<pf::MovieClip>("pic");
  // Thumbnails are compared by pointer, so repeated calls do not rebuild the bitmap; when the
  // thumb has become null the old picture is just removed.
  if (pic && page->thumb != shownThumb_) {
    pic->removeChildren();
    shownThumb_ = page->thumb;
    if (page->thumb) {
      auto bmp = std::make_shared<pf::Bitmap>(page->thumb, true);
      bmp->setScale(kPicSide / PageLibrary::THUMB);
      pic->addChild(bmp);
    }
  }
}

AddTile::AddTile() {
  clip_ = pf::SymbolLibrary::instance().createClip("AddTile");
  clip_->setName("addBtn");
  clip_->setButtonMode(true);
  clip_->setMouseChildren(false);
  ring_ = std::make_shared<pf::Shape>();
  ring_->setName("progress");
  if (auto* holder = clip_->child<pf::MovieClip>("ring")) holder->addChild(ring_);
  clip_->on(pf::ev::MOUSE_DOWN, "hold", [this](pf::Event&) { press(); });
  clip_->on(pf::ev::ROLL_OUT, "hold", [this](pf::Event&) { release(false); });
  clip_->on(pf::ev::CLICK, "hold", [this](pf::Event&) {
    // The click that ends a completed hold is no tap.
    if (fired_) {
      fired_ = false;
      return;
    }
    if (onTap) onTap();
  });
}

AddTile::~AddTile() {
  // The card may outlive this (a strip being rebuilt): its listeners must not.
  for (const char* type :
       {pf::ev::MOUSE_DOWN, pf::ev::ROLL_OUT, pf::ev::CLICK, pf::ev::ENTER_FRAME})
    clip_->removeEventListener(type, "hold");
  if (auto* st = clip_->stage()) st->removeEventListener(pf::ev::MOUSE_UP, "addHold");
}

void AddTile::press() {
  holding_ = true;
  // Drops the flag of an earlier hold whose click never came, or this press's tap would be
  // swallowed.
  fired_ = false;
  since_ = pf::getTimer();
  progress_ = 0;
  drawRing();
  clip_->on(pf::ev::ENTER_FRAME, "hold", [this](pf::Event&) { tick(); });
  if (auto* st = clip_->stage())
    st->on(pf::ev::MOUSE_UP, "addHold", [this](pf::Event&) { release(false); });
}

void AddTile::tick() {
  if (!holding_) return;
  progress_ = std::min(1.0, (pf::getTimer() - since_) / HOLD_MS);
  drawRing();
  if (progress_ >= 1) release(true);
}

void AddTile::release(bool completed) {
  if (!holding_) return;
  holding_ = false;
  clip_->removeEventListener(pf::ev::ENTER_FRAME, "hold");
  if (auto* st = clip_->stage()) st->removeEventListener(pf::ev::MOUSE_UP, "addHold");
  progress_ = 0;
  drawRing();
  if (completed) {
    // Set before the callback, so the flag is already up when the click of this press arrives.
    fired_ = true;
    if (onHeld) onHeld();
  }
}

void AddTile::drawRing() {
  auto& g = ring_->graphics();
  g.clear();
  if (progress_ <= 0) return;
  // An arc from the top, clockwise, as far as the hold has come.
  const double r = 96, w = 14;
  g.lineStyle(w, 0x7B5CFF, 1, false, pf::LineScaleMode::Normal, pf::CapsStyle::Round);
  // At 500 of 2000 ms progress is 0.25: 16 segments, ending at angle 0, the ring's right side. The
  // minimum of 2 keeps a line visible at the very start.
  int steps = std::max(2, int(progress_ * 64));
  for (int i = 0; i <= steps; ++i) {
    double a = -kPi / 2 + 2 * kPi * progress_ * i / steps;
    double x = r * std::cos(a), y = r * std::sin(a);
    if (i == 0)
      g.moveTo(x, y);
    else
      g.lineTo(x, y);
  }
}

}  // namespace pages
