#include "app/game_entry.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Main.h"
#include "app/registry.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/script_driver.h"
#include "platform/display/clip.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"

namespace app {

std::shared_ptr<pf::MovieClip> createRoot() {
  auto& library = pf::SymbolLibrary::instance();
  static bool loaded = false;
  if (!loaded) {
    library.loadDirectory(pf::assetsDirectory().string());
    loaded = true;
  }
  registerGameClasses();
  PublicData::resetAll();
  ColorBar::currColor = 0xFFFF00;
  auto root = std::make_shared<Main>();
  // Defined now, started once it is on the stage: its first frame sets the stage up.
  library.build("Main", *root, false);
  return root;
}

namespace {

std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", c & 0xFFFFFFu);
  return buf;
}

nlohmann::json rect(const pf::Rect& r) { return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}; }

// A stage point where a tap really reaches `region` (its own shapes, not line work over it),
// searched on a grid from the middle of its bounds outwards. A point whose neighbours a
// finger's width away hit the region too is preferred, so it lies well inside, off the lines.
std::optional<pf::Point> hitPoint(pf::Stage& stage, pf::DisplayObject& region) {
  pf::Rect b = region.getBounds(nullptr);
  if (b.empty() || !region.mouseEnabled()) return std::nullopt;
  for (pf::DisplayObject* o = region.parent(); o; o = o->parent()) {
    auto* c = dynamic_cast<pf::DisplayObjectContainer*>(o);
    if (!o->visible() || (c && !c->mouseChildren())) return std::nullopt;  // input is off here
  }
  auto* asContainer = dynamic_cast<pf::DisplayObjectContainer*>(&region);
  auto hits = [&](pf::Point p) {
    pf::DisplayObject* t = stage.hitTarget(p);
    return t == &region || (asContainer && t && asContainer->contains(t));
  };
  auto rounded = [](pf::Point p) {
    return pf::Point{std::round(p.x * 10) / 10, std::round(p.y * 10) / 10};
  };
  pf::Point c{b.x + b.w / 2, b.y + b.h / 2};
  std::optional<pf::Point> any;
  // A coarse grid first; a finer one only for regions that are mostly covered.
  for (int n : {14, 44}) {
    std::vector<pf::Point> grid;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        grid.push_back(rounded({b.x + b.w * (i + 0.5) / n, b.y + b.h * (j + 0.5) / n}));
    std::stable_sort(grid.begin(), grid.end(), [c](pf::Point p, pf::Point q) {
      return std::hypot(p.x - c.x, p.y - c.y) < std::hypot(q.x - c.x, q.y - c.y);
    });
    for (pf::Point q : grid) {
      if (!hits(q)) continue;
      if (!any) any = q;
      const double m = 6;
      if (hits({q.x - m, q.y}) && hits({q.x + m, q.y}) && hits({q.x, q.y - m}) &&
          hits({q.x, q.y + m}))
        return q;
    }
  }
  return any;
}

}  // namespace

void addDumpState(nlohmann::json& dump) {
  using nlohmann::json;
  dump["curDrawId"] = PublicData::curDrawId;
  dump["penId"] = PublicData::penId;
  dump["curSize"] = PublicData::curSize;
  dump["scaleNum"] = PublicData::scaleNum;
  dump["currColor"] = hex(ColorBar::currColor);
  json recent = json::array();
  for (uint32_t c : PublicData::selectColorArr) recent.push_back(hex(c));
  dump["selectColorArr"] = recent;
  dump["records"] = PublicData::records.size();
  dump["nextRecords"] = PublicData::nextRecords.size();
  dump["penRecords"] = PublicData::penRecords.size();
  dump["penNextRecords"] = PublicData::penNextRecords.size();
  json slots = json::array();
  for (auto& rec : PublicData::drawRecordArr) {
    json s;
    s["snapshot"] = rec && rec->btData != nullptr;
    s["curDrawId"] = rec && rec->curDrawId ? json(*rec->curDrawId) : json(nullptr);
    slots.push_back(s);
  }
  dump["drawRecordArr"] = slots;

  json regions = json::array();
  if (auto* holder = PublicData::drawUI.get(); holder && pf::Runtime::exists()) {
    pf::Stage& stage = pf::Runtime::instance().stage();
    for (auto& r : holder->regions()) {
      auto mc = r.mc.lock();
      if (!mc) continue;
      json e;
      e["index"] = r.index;
      e["name"] = mc->name();
      e["color"] = hex(r.color);
      e["bounds"] = rect(mc->getBounds(nullptr));
      if (auto p = mc->stage() ? hitPoint(stage, *mc) : std::nullopt)
        e["hit"] = {{"x", p->x}, {"y", p->y}};
      else
        e["hit"] = nullptr;
      regions.push_back(e);
    }
  }
  dump["regions"] = regions;
}

void addScriptCommands(pf::ScriptLanguage& /*language*/) {}

}  // namespace app
