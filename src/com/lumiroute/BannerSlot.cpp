/*
 * Turns a placed clip into a banner request: once the clip is on the stage its size is read, the
 * matching design set is scaled to it and LumiRoute::show gets the result. The frame script and
 * the added-to-stage listener both lead to onStage, and _measured lets whichever runs first
 * subscribe. Removal from the stage takes the banner down and clears the flag, so a returning slot
 * is measured anew.
 */
#include "com/lumiroute/BannerSlot.h"

#include <cmath>

#include "com/lumiroute/LumiRoute.h"
#include "platform/art/symbol_library.h"
#include "platform/log.h"

std::map<std::string, std::weak_ptr<Lumiroute>> Lumiroute::_registry;

double Lumiroute::constant(const std::string& n) {
  if (n.size() < 2) return 0;
  // A first letter other than 'h' picks V, so "v_c_y" gives 28; an unknown name gives 0.
  const Design& d = n[0] == 'h' ? H : V;
  std::string rest = n.substr(1);
  if (rest == "_b_w") return d._b_w;
  if (rest == "_b_h") return d._b_h;
  if (rest == "_c_x") return d._c_x;
  if (rest == "_c_y") return d._c_y;
  if (rest == "_c_w") return d._c_w;
  if (rest == "_c_h") return d._c_h;
  if (rest == "_t_s") return d._t_s;
  return 0;
}

Lumiroute::Lumiroute() {
  addFrameScript(1, [this] {
    stop();
    if (stage() && !_measured) onStage(true);
  });
  addEventListener(pf::ev::ADDED_TO_STAGE, [this](pf::Event& e) {
    if (e.target() == this && !_measured) onStage(true);
  });
}

Lumiroute::~Lumiroute() = default;

void Lumiroute::onStage(bool subscribe) {
  if (subscribe) {
    _measured = true;
    on(pf::ev::REMOVED_FROM_STAGE, "slot", [this](pf::Event& e) {
      if (e.target() != this) return;
      removeEventListener(pf::ev::REMOVED_FROM_STAGE, "slot");
      _measured = false;
      hide();
    });
  }
  auto* btn = getChildByName("lumiroute_btn");
  // The size has to be read before the scale goes back to 1, because it includes the designer's
  // scaling. A later show() reuses the stored size.
  if (!_w || subscribe) {
    _w = width();
    _h = height();
  }
  setScaleX(1);
  setScaleY(1);
  if (btn) {
    btn->setVisible(true);
    btn->setWidth(_w);
    btn->setHeight(_h);
    btn->setVisible(false);
  }
  _type = _w > _h ? "horizontal" : "vertical";
  const Design& d = _type == "horizontal" ? H : V;
  double bw = btn ? btn->width() : _w, bh = btn ? btn->height() : _h;
  // A 390 by 150 slot has both ratios at 0.5: the container lies at 10, 10 and measures 371 by
  // 132, with thumbnails of 121.
  double rw = bw / d._b_w, rh = bh / d._b_h;
  LumiRoute::show(_type, 0, 0, _w, _h, this, std::floor(d._c_x * rw), std::floor(d._c_y * rh),
                  std::floor(d._c_w * rw), std::floor(d._c_h * rh), std::floor(d._t_s * rh));
  if (subscribe && parent()) {
    auto self = std::static_pointer_cast<Lumiroute>(shared_from_this());
    // The key is the parent's name, which is what getInstance looks up. A later slot under the
    // same name replaces this one, and the weak pointer keeps no slot alive.
    _registry[parent()->name()] = self;
  }
}

void Lumiroute::show() { onStage(false); }

void Lumiroute::hide() {
  try {
    LumiRoute::hide();
  } catch (const std::exception& e) {
    pf::devLog(std::string("[LumiRoute] ") + e.what());
  }
}

Lumiroute* Lumiroute::getInstance(pf::DisplayObject* clip) {
  if (!clip) return nullptr;
  auto it = _registry.find(clip->name());
  if (it == _registry.end()) return nullptr;
  auto p = it->second.lock();
  return p.get();
}

void registerLumirouteClasses() {
  pf::SymbolLibrary::instance().registerClass("Lumiroute",
                                              [] { return std::make_shared<Lumiroute>(); });
}
