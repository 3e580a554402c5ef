/*
 * Runs the colour palette: it shows one of four swatch pages, turns taps into a current colour, a
 * tool change or a pencil size, and opens and closes the size chooser. The page number ties the
 * visible bar to the colour table, so a swatch needs only its index. Choosing the pencil starts a
 * short timer, which then puts a one-time release listener on the stage; timer and listener are
 * both undone before a new round and on destruction.
 */
#include "canvas/ColorBar.h"

#include <algorithm>

#include "canvas/PublicData.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/stage/stage.h"

uint32_t ColorBar::currColor = 0xFFFF00;

// clang-format off
const std::array<std::array<uint32_t, ColorBar::SWATCHES>, ColorBar::PAGES> ColorBar::colors = {{
    {0xFFFF00, 0xFFFF2E, 0xFFF754, 0xFFDB00, 0xFFDE31, 0xFFD766, 0xFFBF00, 0xFFC638,
     0xFFBD5D, 0xFF9C00, 0xFF9C33, 0xFFA35D, 0xFF7402, 0xFF7235, 0xFF7262, 0xFF4A02,
     0xFF483A, 0xFF515D, 0xFF2504, 0xFF2531, 0xFF2762, 0xFF0000, 0xFF042E, 0xFF025B},
    {0xFFFC9A, 0xFFFCBD, 0xFFFFFF, 0xFFD79C, 0xFFD4C2, 0xFFD4FC, 0xFFB89C, 0xFFBBC9,
     0xFFBBFF, 0xFFA6A1, 0xFFA6C9, 0xFFA6FC, 0xFF70A3, 0xFF70C9, 0xFF72FA, 0xFF5191,
     0xFF51BF, 0xFF51FF, 0xFF259A, 0xFF23C2, 0xFF25FC, 0xFF008C, 0xFF02D2, 0xFF00FC},
    {0x00FF00, 0x00FC3A, 0x00FF62, 0x00D900, 0x00D938, 0x00D95D, 0x00B404, 0x00B63C,
     0x00B45D, 0x009104, 0x009141, 0x00915B, 0x007202, 0x007441, 0x007464, 0x004F02,
     0x004F38, 0x005156, 0x002C02, 0x002E35, 0x002E5D, 0x000000, 0x000238, 0x00025F},
    {0x00FC9C, 0x00FCBF, 0x00FFFF, 0x00D29A, 0x00D4BF, 0x00D4FF, 0x00B19A, 0x00AFC2,
     0x00B4FF, 0x00919F, 0x0091C4, 0x0091FF, 0x00729C, 0x0072C2, 0x0072FC, 0x004D98,
     0x004DC9, 0x004DFC, 0x002C98, 0x002AC6, 0x0027FF, 0x000093, 0x0000CD, 0x0002FF},
}};
// clang-format on

const std::array<std::string, ColorBar::SWATCHES> ColorBar::mcNames = {
    "b1",  "b2",  "b3",  "b4",  "b5",  "b6",  "b7",  "b8",  "b9",  "b10", "b11", "b12",
    "b13", "b14", "b15", "b16", "b17", "b18", "b19", "b20", "b21", "b22", "b23", "b24"};

namespace {

// Shared by all the handlers wired here, so running init again doesn't stack a second handler on a
// button.
constexpr const char* kKey = "palette";

pf::Stage* theStage(const pf::DisplayObject& o) {
  if (pf::Stage* s = o.stage()) return s;
  // A palette that is not on the display list has no stage of its own; the runtime's stage stands
  // in if there is a runtime.
  return pf::Runtime::exists() ? &pf::Runtime::instance().stage() : nullptr;
}

// Wires a tap handler (once per key) and the hand pointer.
template <class F>
void wireTap(pf::DisplayObject* o, F fn) {
  if (!o) return;
  o->setButtonMode(true);
  // With its children closed to the mouse, the button itself is the target of a tap on any of its
  // parts.
  if (auto* c = dynamic_cast<pf::DisplayObjectContainer*>(o)) c->setMouseChildren(false);
  o->on(pf::ev::CLICK, kKey, [fn](pf::Event&) { fn(); });
}

}  // namespace

ColorBar::ColorBar() {
  addFrameScript(1, [this] {
    stop();
    init();
  });
}

ColorBar::~ColorBar() {
  if (armTimeout_) pf::clearTimeout(armTimeout_);
  // The stage can outlive the palette, so the listener is taken off here; the weak pointer covers
  // a stage that went first.
  if (auto st = releaseStage_.lock()) st->removeEventListener(releaseListener_);
}

void ColorBar::init() {
  seri = 0;
  showPage();
  for (int p = 0; p < PAGES; ++p) {
    auto* bar = child<pf::DisplayObjectContainer>("bar" + std::to_string(p + 1));
    if (!bar) {
      pf::devLog("[ColorBar] page bar" + std::to_string(p + 1) + " is missing from the art");
      // Missing art costs only its own page or swatch; the remaining buttons still get wired.
      continue;
    }
    for (int i = 0; i < SWATCHES; ++i) {
      auto* swatch = bar->getChildByName(mcNames[size_t(i)]);
      if (!swatch) {
        pf::devLog("[ColorBar] bar" + std::to_string(p + 1) + " has no swatch " +
                   mcNames[size_t(i)]);
        continue;
      }
      // Captures the index alone, as the colour is looked up at tap time from the page then shown.
      wireTap(swatch, [this, i] { onSwatch(i); });
    }
  }
  wireTap(getChildByName("lBtn"), [this] { page(-1); });
  wireTap(getChildByName("rBtn"), [this] { page(1); });
  wireTap(getChildByName("tongBtn"), [] {
    PublicData::click();
    if (PublicData::changeHand) PublicData::changeHand(1);
  });
  wireTap(getChildByName("penBtn"), [this] { onPencil(); });
  if (auto* chooser = child<pf::DisplayObjectContainer>("writtenMC")) {
    chooser->setVisible(false);
    // The button number indexes penSizeArr directly, so that array needs at least three entries.
    for (int id = 0; id < 3; ++id)
      wireTap(chooser->getChildByName("btn" + std::to_string(id)), [id] {
        PublicData::click();
        PublicData::curSize = PublicData::penSizeArr[size_t(id)];
      });
  }
  stopChooserListening();
}

bool ColorBar::sizeChooserVisible() const {
  auto* chooser = getChildByName("writtenMC");
  return chooser && chooser->visible();
}

void ColorBar::showPage() {
  for (int p = 0; p < PAGES; ++p)
    if (auto* bar = getChildByName("bar" + std::to_string(p + 1))) bar->setVisible(p == seri);
}

void ColorBar::page(int by) {
  PublicData::click();  // also at the ends, where the page stays
  // Pages don't wrap: from page 3 a step of 1 gives 4, which is clamped back to 3.
  seri = std::clamp(seri + by, 0, PAGES - 1);
  showPage();
}

void ColorBar::onSwatch(int index) {
  PublicData::click();
  // With seri 1, the swatch b3 has index 2 and sets 0xFFFFFF.
  currColor = colors[size_t(seri)][size_t(index)];
  if (callFun) callFun();
}

// A second tap within the wait restarts it. Were the old timer left running, two listeners could
// be armed while only the last id is remembered for removal.
void ColorBar::onPencil() {
  PublicData::click();
  if (auto* chooser = getChildByName("writtenMC")) chooser->setVisible(true);
  if (PublicData::changeHand) PublicData::changeHand(2);
  // The release of this very tap must not close the chooser: listen only from 100 ms on.
  stopChooserListening();
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  armTimeout_ = pf::setTimeout(
      [self] {
        if (auto s = self.lock()) static_cast<ColorBar*>(s.get())->armChooserClose();
      },
      CHOOSER_ARM_MS);
}

void ColorBar::armChooserClose() {
  // The timer has fired, so its id is spent and must not be cleared later.
  armTimeout_ = 0;
  pf::Stage* st = theStage(*this);
  if (!st) return;
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  releaseStage_ = st->weak_from_this();
  releaseListener_ = st->addEventListener(pf::ev::MOUSE_UP, [self](pf::Event&) {
    auto s = self.lock();
    if (!s) return;  // the palette is gone; its destructor took the listener away
    auto* bar = static_cast<ColorBar*>(s.get());
    // Removing the listener first makes it serve one release only; the next tap on the pencil arms
    // a new one.
    bar->stopChooserListening();
    if (auto* chooser = bar->getChildByName("writtenMC")) chooser->setVisible(false);
  });
}

// Returns to the idle state from any stage of the wait: timer pending, listener armed or neither.
// Zero means none for both ids, so repeated calls are harmless.
void ColorBar::stopChooserListening() {
  if (armTimeout_) {
    pf::clearTimeout(armTimeout_);
    armTimeout_ = 0;
  }
  if (auto st = releaseStage_.lock(); st && releaseListener_)
    st->removeEventListener(releaseListener_);
  releaseListener_ = 0;
  releaseStage_.reset();
}
