#include "app/SaveUI.h"

#include <cstring>
#include <string>

#include "app/DialogVeil.h"
#include "app/GrownUps.h"
#include "app/ScreenNote.h"
#include "app/SoundManager.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/device/file_dialog.h"
#include "platform/device/print.h"
#include "platform/device/save_file.h"
#include "platform/display/graphics.h"
#include "platform/display/renderer.h"
#include "platform/log.h"
#include "platform/media/image_encode.h"
#include "platform/runtime.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

namespace {
// The slot that holds `rec`, or -1.
int slotOf(const std::shared_ptr<SlotRecord>& rec) {
  auto& records = PublicData::drawRecordArr;
  for (size_t i = 0; i < records.size(); ++i)
    if (rec && records[i] == rec) return int(i);
  return -1;
}
}  // namespace

SaveUI::SaveUI() {
  addFrameScript(1, [this] {
    stop();
    auto* txt = child<pf::TextField>("txt");
    LocalizationGAMETITLE::locTx(txt, LocalizationGAMETITLE::IDS_TR_CHOOSE_A_SLOT, 2, "caseUp");
    if (txt) txt->setMouseEnabled(false);
  });
}

void SaveUI::wireButton(const char* name, std::function<void()> fn) {
  auto* prompt = child<pf::MovieClip>("pointMC");
  auto* b = prompt ? prompt->getChildByName(name) : nullptr;
  if (!b) return;
  b->setButtonMode(true);
  b->on(pf::ev::CLICK, "save", [fn](pf::Event&) { fn(); });
}

void SaveUI::initShow() {
  auto& records = PublicData::drawRecordArr;
  for (int i = 0; i < SLOTS; ++i) {
    auto* slot = child<pf::MovieClip>("btn" + std::to_string(i));
    if (!slot) continue;
    slot->setButtonMode(true);
    slot->setMouseChildren(false);
    slot->on(pf::ev::CLICK, "save", [this, i](pf::Event&) { onSlot(i); });
    auto* base = slot->child<pf::MovieClip>("baseMC");
    if (!base) continue;
    if (base->numChildren() > 0) base->removeChildAt(0);
    const auto rec = size_t(i) < records.size() ? records[size_t(i)] : nullptr;
    if (rec && rec->btData) {
      auto thumb = std::make_shared<pf::Bitmap>(rec->btData, true);
      thumb->setScaleX(THUMB / rec->btData->width());
      thumb->setScaleY(THUMB / rec->btData->height());
      base->addChild(thumb);
    }
    // The mark of an empty slot shows only where there is no thumbnail.
    if (auto* mark = slot->getChildByName("empty")) mark->setVisible(!(rec && rec->btData));
  }
  if (auto* prompt = getChildByName("pointMC")) prompt->setVisible(false);
  wireButton("replayBtn", [this] {
    SoundManager::click();
    if (auto* p = getChildByName("pointMC")) p->setVisible(false);
    if (auto* holder = PublicData::drawUI.get()) holder->goRecord();
    grownups::slotStored(slotOf(PublicData::curRecordObj));
    initShow();
  });
  wireButton("playBtn", [this] {
    SoundManager::click();
    PublicData::curDrawId = _goDrawId;
    PublicData::curPage = _goPage;
    if (showGame) showGame();
  });
  wireButton("noBtn", [this] {
    SoundManager::click();
    if (auto* p = getChildByName("pointMC")) p->setVisible(false);
  });
}

void SaveUI::onSlot(int i) {
  SoundManager::click();
  auto& records = PublicData::drawRecordArr;
  if (size_t(i) >= records.size()) {
    pf::devLog("[Save] slot " + std::to_string(i) + " has no record");
    return;
  }
  if (!records[size_t(i)]) records[size_t(i)] = std::make_shared<SlotRecord>();
  PublicData::curRecordObj = records[size_t(i)];
  const SlotRecord& rec = *records[size_t(i)];
  if (rec.btData) {
    _goDrawId = rec.curDrawId.value_or(0);
    _goPage = rec.page;
    auto* slot = getChildByName("btn" + std::to_string(i));
    if (auto* prompt = getChildByName("pointMC"); prompt && slot) {
      prompt->setPosition(slot->x(), slot->y() + 100);
      prompt->setVisible(true);
    }
    return;
  }
  if (auto* holder = PublicData::drawUI.get()) holder->goRecord();
  grownups::slotStored(i);
  initShow();
}

// ---------------------------------------------------------------- capture, print, save

namespace {

// The show screen's buttons, which the printed page and the saved file leave out.
constexpr const char* kShowButtons[] = {"moreBtn", "printBtn", "saveBtn",   "cameraBtn",
                                        "menuBtn", "backBtn",  "replayBtn", "soundBtn"};

}  // namespace

// Where the window shows the stage pixel for pixel and nothing but the root is on it, the
// frame the renderer keeps is the capture: with the buttons hidden it repaints only their
// boxes, which costs a fraction of drawing the whole screen anew. That frame is opaque (it lies
// on the stage's colour), so the capture is opaque too, which spares the encoder a pass.
pf::BitmapDataPtr fromScreen(pf::MovieClip& root, int w, int h) {
  if (!pf::Runtime::exists()) return nullptr;
  pf::Runtime& rt = pf::Runtime::instance();
  pf::Stage& st = rt.stage();
  if (root.stage() != &st || st.windowMatrix() != pf::Matrix{}) return nullptr;
  if (root.matrix() != pf::Matrix{} || root.alpha() != 1 || !root.visible() || root.filter() ||
      root.colorTransform() != pf::ColorTransform{})
    return nullptr;
  for (int i = 0; i < st.numChildren(); ++i)
    if (pf::DisplayObject* c = st.getChildAt(i); c != &root && c->visible()) return nullptr;
  pf::Renderer& r = rt.renderer();
  r.render(st);
  if (r.width() != w || r.height() != h) return nullptr;
  auto into = pf::BitmapData::fromPixels(r.pixels(), r.stride(), w, h, false);
  return into;
}

pf::BitmapDataPtr captureShowScreen(pf::MovieClip& root) {
  int w = 1024, h = 768;
  if (pf::Stage* st = root.stage()) {
    w = st->stageWidth();
    h = st->stageHeight();
  }
  std::vector<std::pair<pf::DisplayObject*, bool>> hidden;
  for (const char* name : kShowButtons)
    if (auto* b = root.getChildByName(name)) {
      hidden.emplace_back(b, b->visible());
      b->setVisible(false);
    }
  pf::BitmapDataPtr snapshot = fromScreen(root, w, h);
  if (!snapshot) {
    snapshot = std::make_shared<pf::BitmapData>(w, h, true, 0x00000000);
    snapshot->draw(root);
  }
  for (auto& [b, was] : hidden) b->setVisible(was);
  return snapshot;
}

namespace {

// A page is on its way from the tap until the print server has it: repeat taps wait for that.
bool& printing() {
  static bool p = false;
  return p;
}

std::string text(const char* key, const char* english) {
  return LocalizationGAMETITLE::txtOr(key, english);
}

}  // namespace

bool printInFlight() { return printing(); }

void printShowScreen(pf::MovieClip& root) {
  if (printing()) return;  // five quick taps print one page
  pf::Stage* stage = root.stage();
  pf::BitmapDataPtr snapshot = captureShowScreen(root);
  SoundManager::click();
  auto page = std::make_shared<pf::Sprite>();
  auto image = std::make_shared<pf::Bitmap>(snapshot, true);
  page->addChild(image);
  pf::Rect area{0, 0, double(snapshot->width()), double(snapshot->height())};
  pf::BitmapDataPtr sheet = pf::renderPrintPage(*page, &area);
  if (!sheet) return;
  printing() = true;
  // The note stays while the page is on its way (however slow the print server); the outcome
  // ends it: gone shortly once the printer has the page, "no printer" when there is none.
  constexpr double kUntilHandedOver = 600;
  if (stage)
    ScreenNote::show(*stage, text(LocalizationGAMETITLE::IDS_TR_PRINTING, "Printing\u2026"),
                     kUntilHandedOver);
  std::weak_ptr<pf::Stage> weakStage =
      stage ? std::static_pointer_cast<pf::Stage>(stage->shared_from_this()) : nullptr;
  pf::printInBackground(pf::Runtime::instance(), {sheet}, [weakStage](pf::PrintOutcome o) {
    printing() = false;
    auto st = weakStage.lock();
    if (!st) return;
    if (o == pf::PrintOutcome::NoPrinter)
      ScreenNote::show(*st, text(LocalizationGAMETITLE::IDS_TR_NO_PRINTER, "No printer found"));
    else
      ScreenNote::show(*st, text(LocalizationGAMETITLE::IDS_TR_PRINTING, "Printing\u2026"), 1);
  });
}

void cameraFlash(pf::MovieClip& root) {
  if (auto* old = root.getChildByName(kFlashName)) {
    pf::Tween::killTweensOf(old);
    root.removeChild(old);
  }
  double w = 1024, h = 768;
  if (pf::Stage* st = root.stage()) {
    w = st->stageWidth();
    h = st->stageHeight();
  }
  auto flash = std::make_shared<pf::Sprite>();
  flash->setName(kFlashName);
  flash->setMouseEnabled(false);
  flash->graphics().beginFill(0xFFFFFF, 1);
  flash->graphics().drawRect(0, 0, w, h);
  flash->graphics().endFill();
  flash->setAlpha(kFlashAlpha);
  root.addChild(flash);
  pf::TweenVars fade;
  fade.alpha = 0;
  pf::Sprite* raw = flash.get();
  fade.onComplete = [raw] {
    if (auto* parent = raw->parent()) parent->removeChild(raw);
  };
  pf::Tween::to(raw, kFlashSeconds, fade);
}

void saveShowScreen(pf::MovieClip& root) {
  if (pf::fileDialogOpen()) return;
  SoundManager::click();
  pf::BitmapDataPtr snapshot = captureShowScreen(root);
  std::vector<uint8_t> jpeg = pf::encodeJpeg(*snapshot, 85);
  // A flash tells the child the picture was taken; a save that did not happen (cancelled or
  // failed, logged by saveFile) shows none.
  if (!pf::saveNeedsDialog()) {
    if (pf::saveFile(jpeg, "image.jpg").outcome == pf::SaveOutcome::Stored) cameraFlash(root);
    return;
  }
  // The desktop's dialog: the game goes on drawing under it, dimmed and deaf to taps, and
  // comes back as it closes.
  pf::Stage* stage = root.stage();
  if (stage) DialogVeil::show(*stage);
  std::weak_ptr<pf::DisplayObject> weakRoot = root.weak_from_this();
  auto box = pf::Runtime::instance().postBox();
  pf::saveFileInBackground(
      [box](std::function<void()> fn) { return box->post(std::move(fn)); }, std::move(jpeg),
      "image.jpg", text(LocalizationGAMETITLE::IDS_TR_SAVE_THE_PICTURE, "Save the picture"),
      [weakRoot](const pf::SaveResult& r) {
        auto rootClip = std::static_pointer_cast<pf::MovieClip>(weakRoot.lock());
        if (!rootClip) return;
        if (pf::Stage* st = rootClip->stage()) DialogVeil::hide(*st);
        if (r.outcome == pf::SaveOutcome::Stored) cameraFlash(*rootClip);
      });
}
