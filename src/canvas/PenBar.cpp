/*
 * Wires the recent-colour swatches and the undo and redo buttons, and carries out the fill history
 * itself. A fill undo or redo pops a record from one stack, pushes the region's present colour on
 * the other, then recolours the region. Pencil taps are handed on to the pencil object. A button's
 * current frame decides whether its tap counts, so refreshRecords has to run after a stack
 * changes.
 */
#include "canvas/PenBar.h"

#include <memory>
#include <string>

#include "canvas/BasePen.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

namespace {
constexpr const char* kKey = "history";
}

PenBar::PenBar() {
  addFrameScript(1, [this] { construct(); });
}

void PenBar::construct() {
  stop();
  LocalizationGAMETITLE::locTx(child<pf::TextField>("txt"), LocalizationGAMETITLE::IDS_TR_HISTORY,
                               1, "caseUp");
  if (auto* txt = getChildByName("txt")) txt->setMouseEnabled(false);
  // Shared state keeps only a weak link, so registering here does not keep the bar alive.
  PublicData::penBar = std::static_pointer_cast<PenBar>(shared_from_this());
  auto wire = [this](const std::string& name, std::function<void()> fn) {
    auto* b = getChildByName(name);
    if (!b) return;
    b->setButtonMode(true);
    if (auto* c = dynamic_cast<pf::DisplayObjectContainer*>(b)) c->setMouseChildren(false);
    // The action is captured by value, because the parameter it came from is gone when the click
    // arrives.
    b->on(pf::ev::CLICK, kKey, [fn](pf::Event&) { fn(); });
  };
  for (int id = 0; id < 3; ++id) wire("color" + std::to_string(id), [this, id] { takeRecent(id); });
  wire("leftBtn", [this] { fillUndo(); });
  wire("rightBtn", [this] { fillRedo(); });
  wire("penLeftBtn", [this] {
    if (!enabled("penLeftBtn")) return;
    PublicData::click();
    if (auto* pen = PublicData::pen.get()) pen->readRecored();
  });
  wire("penRightBtn", [this] {
    if (!enabled("penRightBtn")) return;
    PublicData::click();
    if (auto* pen = PublicData::pen.get()) pen->readNextRecored();
  });
  refreshRecords();
  refreshColor();
}

bool PenBar::enabled(const char* button) const {
  auto* b = child<pf::MovieClip>(button);
  // A button missing from the artwork counts as disabled.
  return b && b->currentFrame() == ENABLED;
}

void PenBar::refreshRecords() {
  auto set = [this](const char* name, bool has) {
    if (auto* b = child<pf::MovieClip>(name)) b->gotoAndStop(has ? ENABLED : DISABLED);
  };
  set("leftBtn", !PublicData::records.empty());
  set("rightBtn", !PublicData::nextRecords.empty());
  set("penLeftBtn", !PublicData::penRecords.empty());
  set("penRightBtn", !PublicData::penNextRecords.empty());
}

void PenBar::refreshColor() {
  const auto& recent = PublicData::selectColorArr;
  for (size_t a = 0; a < 3; ++a) {
    auto* part = pf::findByPath(this, "color" + std::to_string(a) + ".mc");
    if (!part) continue;
    pf::TweenVars v;
    // With one recent colour, color0 takes it while color1 and color2 turn white.
    v.tintColor = a < recent.size() ? recent[a] : 0xFFFFFFu;
    v.tintStrength = 1;
    pf::Tween::to(part, TINT_SEC, v);
  }
}

void PenBar::takeRecent(int id) {
  PublicData::click();
  const auto& recent = PublicData::selectColorArr;
  // Tapping a white, unfilled swatch clicks but leaves the current colour alone.
  if (size_t(id) >= recent.size()) return;
  // Set before goColorBack runs, which tints the hand with the current colour.
  ColorBar::currColor = recent[size_t(id)];  // the list keeps its order
  if (goColorBack) goColorBack();
}

void PenBar::fillUndo() {
  if (!enabled("leftBtn") || PublicData::records.empty()) return;
  PublicData::click();
  // Copied out first, since pop_back destroys the element.
  FillRecord top = PublicData::records.back();
  PublicData::records.pop_back();
  auto* holder = PublicData::drawUI.get();
  pf::MovieClip* region = top.mc.get();
  // Read before the region is recoloured: if it is red and the record says white, red goes to the
  // redo stack and the region turns white.
  PublicData::nextRecords.push_back({top.mc, holder ? holder->colorOf(region) : 0xFFFFFFu});
  if (holder) holder->changeColor(region, top.color);
  refreshRecords();
}

void PenBar::fillRedo() {
  if (!enabled("rightBtn") || PublicData::nextRecords.empty()) return;
  PublicData::click();
  FillRecord top = PublicData::nextRecords.back();
  PublicData::nextRecords.pop_back();
  auto* holder = PublicData::drawUI.get();
  pf::MovieClip* region = top.mc.get();
  // The mirror of undo: the colour that redo is about to replace becomes the next undo entry.
  PublicData::records.push_back({top.mc, holder ? holder->colorOf(region) : 0xFFFFFFu});
  if (holder) holder->changeColor(region, top.color);
  refreshRecords();
}
