// The root clip's part in the family's own pages: opening one on the picture holder, the
// spinner while it is read, the strip's cards and the grown-ups' corner following the
// analyses, and the corner's page of pages.
#include "app/Main.h"

#include "app/CornerPages.h"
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
#include "settings/Corner.h"

#include <algorithm>
#include <cmath>

namespace {
void setShown(pf::DisplayObject* o, bool v) {
  if (o) o->setVisible(v);
}
constexpr int kPageFrame = 11;  // the holder's frame for the family's pages
constexpr double kHalf = 655.0 / 2;
}  // namespace

void Main::watchPages() {
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  pages::PageLibrary::instance().changed = [self] {
    if (auto s = self.lock()) static_cast<Main*>(s.get())->pagesChanged();
  };
}

void Main::enterStrip() {
  // Back on the strip, the family chooses again: a page still being read no longer opens by
  // itself when it is ready.
  _waitingPage.clear();
  if (auto spinner = _pageSpinner.lock()) {
    if (auto* p = spinner->parent()) p->removeChild(spinner.get());
  }
  watchPages();
  if (auto* sel = child<SelectUI>("selectUI")) sel->enterStrip();
}

void Main::wireCornerPages() {
  // The hooks are the corner's, class-wide: they hold this root weakly.
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  settings::CornerHooks& hooks = settings::cornerHooks();
  hooks.pageCount = [] { return int(pages::PageLibrary::instance().pages().size()); };
  hooks.openPages = [self](pf::MovieClip& corner) {
    auto s = self.lock();
    if (!s) return;
    auto* main = static_cast<Main*>(s.get());
    // The folders are read again, as when the strip is entered; the list follows the analyses.
    main->watchPages();
    pages::PageLibrary::instance().refresh();
    auto list = CornerPages::open(corner);
    std::weak_ptr<pf::DisplayObject> weakMain = self;
    list->addPages = [weakMain] {
      if (auto m = weakMain.lock()) static_cast<Main*>(m.get())->addPages();
    };
  };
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
  if (pf::Stage* st = stage())
    if (auto* list = CornerPages::existing(*st)) list->update();
  if (_waitingPage.empty()) return;
  auto& lib = pages::PageLibrary::instance();
  auto page = lib.find(_waitingPage);
  // A page not found may be one whose file is still being read (its key is not known yet).
  if (page ? page->state == pages::PageState::Analysing : lib.busy()) return;
  // The page the canvas waits for is read: open it, or say it cannot be coloured.
  _waitingPage.clear();
  if (auto spinner = _pageSpinner.lock()) {
    if (auto* p = spinner->parent()) p->removeChild(spinner.get());
  }
  if (!page || page->state == pages::PageState::Refused) {
    if (!page) pf::devLog("[Pages] the page of this picture is no longer in the page folders");
    pageCannotOpen();
    return;
  }
  PublicData::curPage = page->key;
  showGame();
}

void Main::pageCannotOpen() {
  // Back to the strip, with the friendly word of a page that cannot be coloured.
  gotoAndStop(3);
  setShown(getChildByName("selectUI"), true);
  if (auto* sel = child<SelectUI>("selectUI")) sel->showPageMessage();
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
  auto& lib = pages::PageLibrary::instance();
  auto page = lib.find(PublicData::curPage);
  if (page) {
    const auto& list = lib.pages();
    PublicData::curDrawId =
        SelectUI::PICTURES + int(std::find(list.begin(), list.end(), page) - list.begin());
  }
  // A slot can outlive its page (removed in the corner or by hand): the canvas waits for the
  // pages being read, then opens it or goes back to the strip and says it cannot be coloured.
  if (!page || page->state != pages::PageState::Ready || !page->analysis) {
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
    if (!page && !lib.busy()) {
      // Nothing that is being read can be it: say so once the screen stands.
      std::weak_ptr<pf::DisplayObject> self = weak_from_this();
      pf::setTimeout(
          [self] {
            if (auto s = self.lock()) static_cast<Main*>(s.get())->pagesChanged();
          },
          0);
    }
    return;
  }
  PublicData::curPage = page->key;
  auto picture = pages::PageLibrary::buildPicture(*page->analysis);
  picture->setPosition(kHalf, kHalf);
  holder.addChild(picture);
  _pagePicture = picture;
}
