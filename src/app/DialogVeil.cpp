#include "app/DialogVeil.h"

#include "platform/display/graphics.h"

namespace {
// Above the test advert's keys (1000): nothing under an open dialog hears a key.
constexpr int kKeyPriority = 2000;
}  // namespace

void DialogVeil::show(pf::Stage& stage) {
  if (shown(stage)) return;
  auto veil = std::make_shared<DialogVeil>();
  veil->setName(NAME);
  // The same dim as the exit dialog's, over the whole window: taps land on it and stop.
  auto& g = veil->graphics();
  g.beginFill(0x2d2150, 0.45);
  g.drawRect(-4096, -4096, 8192 + stage.stageWidth(), 8192 + stage.stageHeight());
  g.endFill();
  veil->addEventListener(pf::ev::MOUSE_DOWN, [](pf::Event& e) { e.stopPropagation(); });
  veil->addEventListener(pf::ev::CLICK, [](pf::Event& e) { e.stopPropagation(); });
  veil->stage_ = std::static_pointer_cast<pf::Stage>(stage.shared_from_this());
  veil->keyListener_ = stage.addEventListener(
      pf::ev::KEY_DOWN,
      [](pf::Event& e) {
        e.preventDefault();
        e.stopImmediatePropagation();
      },
      false, kKeyPriority);
  stage.addChild(veil);
}

void DialogVeil::hide(pf::Stage& stage) {
  if (auto* v = stage.getChildByName(NAME)) stage.removeChild(v);
}

bool DialogVeil::shown(pf::Stage& stage) { return stage.getChildByName(NAME) != nullptr; }

DialogVeil::~DialogVeil() {
  if (auto st = stage_.lock(); st && keyListener_) st->removeEventListener(keyListener_);
}
