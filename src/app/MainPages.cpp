// The root clip's part in the family's own pages: opening one on the picture holder, the
// spinner while it is read, and the strip's cards following the analyses.
#include "app/Main.h"

#include "app/DialogVeil.h"
#include "app/SelectUI.h"
#include "canvas/DrawUI.h"
#include "localization/LocalizationGAMETITLE.h"
#include "pages/PageLibrary.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/launch.h"
#include "platform/device/save_file.h"
#include "platform/log.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>

namespace {
void setShown(pf::DisplayObject* o, bool v) {
  if (o) o->setVisible(v);
}
constexpr int kPageFrame = 11;  // the holder's frame for the family's pages
constexpr double kHalf = 655.0 / 2;
}  // namespace

void Main::enterStrip() {
  // Back on the strip, the family chooses again: a page still being read no longer opens by
  // itself when it is ready.
  _waitingPage.clear();
  if (auto spinner = _pageSpinner.lock()) {
    if (auto* p = spinner->parent()) p->removeChild(spinner.get());
  }
  auto& lib = pages::PageLibrary::instance();
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  lib.changed = [self] {
    if (auto s = self.lock()) static_cast<Main*>(s.get())->pagesChanged();
  };
  if (auto* sel = child<SelectUI>("selectUI")) sel->enterStrip();
}

void Main::addPages() {
  // A headless run has no desktop to ask: scripts add pages with add-page.
  if (pf::launchOptions().headless) {
    pf::devLog("[Pages] no file chooser in a headless run");
    return;
  }
  std::string title =
      LocalizationGAMETITLE::txtOr(LocalizationGAMETITLE::IDS_TR_ADD_PAGE, "Add a page");
  // The desktop's chooser: the game goes on drawing under it, dimmed and deaf to taps.
  pf::Stage* stage = this->stage();
  if (stage) DialogVeil::show(*stage);
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  auto box = pf::Runtime::instance().postBox();
  bool asked = pf::openPicturesInBackground(
      [box](std::function<void()> fn) { return box->post(std::move(fn)); }, title,
      [self](std::vector<std::filesystem::path> files) {
        auto s = self.lock();
        if (!s) return;
        auto* main = static_cast<Main*>(s.get());
        if (pf::Stage* st = main->stage()) DialogVeil::hide(*st);
        int added = 0;
        for (const auto& file : files)
          added += pages::PageLibrary::instance().addFile(file) ? 1 : 0;
        if (added) main->pagesChanged();
      });
  if (!asked && stage) DialogVeil::hide(*stage);
}

void Main::pagesChanged() {
  if (auto* sel = child<SelectUI>("selectUI")) sel->updatePages();
  if (_waitingPage.empty()) return;
  auto page = pages::PageLibrary::instance().find(_waitingPage);
  if (page && page->state == pages::PageState::Analysing) return;
  // The page the canvas waits for is read: open it, or say it cannot be coloured.
  _waitingPage.clear();
  if (auto spinner = _pageSpinner.lock()) {
    if (auto* p = spinner->parent()) p->removeChild(spinner.get());
  }
  if (!page || page->state == pages::PageState::Refused) {
    gotoAndStop(3);
    setShown(getChildByName("selectUI"), true);
    if (auto* sel = child<SelectUI>("selectUI")) sel->showPageMessage();
    return;
  }
  PublicData::curPage = page->key;
  showGame();
}

void Main::showPicture(DrawUI& holder) {
  // The page of an earlier opening leaves the holder first.
  if (auto old = _pagePicture.lock()) {
    if (auto* p = old->parent()) p->removeChild(old.get());
  }
  _pagePicture.reset();
  if (auto spinner = _pageSpinner.lock()) {
    if (auto* p = spinner->parent()) p->removeChild(spinner.get());
  }
  _waitingPage.clear();
  if (PublicData::curPage.empty()) {
    holder.gotoAndStop(PublicData::curDrawId + 1);
    return;
  }
  holder.gotoAndStop(kPageFrame);
  auto page = pages::PageLibrary::instance().find(PublicData::curPage);
  if (!page) {
    // A slot can outlive its page (the file was removed): the canvas stays empty.
    pf::devLog("[Pages] the page of this picture is no longer in the page folders");
    return;
  }
  const auto& list = pages::PageLibrary::instance().pages();
  PublicData::curDrawId =
      SelectUI::PICTURES + int(std::find(list.begin(), list.end(), page) - list.begin());
  if (page->state != pages::PageState::Ready || !page->analysis) {
    _waitingPage = PublicData::curPage;
    auto spinner = pf::SymbolLibrary::instance().createClip("PageSpinner");
    spinner->setName("pageSpinner");
    spinner->setPosition(kHalf, kHalf);
    spinner->setScale(1.6);
    std::weak_ptr<pf::DisplayObject> arc;
    if (auto* a = spinner->getChildByName("arc")) arc = a->weak_from_this();
    spinner->on(pf::ev::ENTER_FRAME, "spin", [arc](pf::Event&) {
      if (auto a = arc.lock()) a->setRotation(std::fmod(a->rotation() + 11.25, 360));
    });
    holder.addChild(spinner);
    _pageSpinner = spinner;
    return;
  }
  PublicData::curPage = page->key;
  auto picture = pages::PageLibrary::buildPicture(*page->analysis);
  picture->setPosition(kHalf, kHalf);
  holder.addChild(picture);
  _pagePicture = picture;
}
