#include "app/GrownUps.h"

#include <nlohmann/json.hpp>

#include "app/CornerPages.h"
#include "app/KeyFocus.h"
#include "app/ScreenNote.h"
#include "app/SlotStore.h"
#include "app/SoundManager.h"
#include "canvas/PublicData.h"
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "localization/LocalizationGAMETITLE.h"
#include "pages/PageLibrary.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/launch.h"
#include "platform/backend/script_driver.h"
#include "platform/device/screen.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"
#include "settings/Corner.h"
#include "settings/Settings.h"

namespace grownups {

namespace {

using settings::GameSettings;
using settings::Key;

bool on(Key k) { return GameSettings::instance().get(k); }

pf::MovieClip* mainClip() { return PublicData::main.get(); }
pf::Stage* gameStage() {
  pf::MovieClip* root = mainClip();
  return root ? root->stage() : nullptr;
}

// The switches of the platform follow the settings.
void applyServices(bool allowed) {
  // The one switch of the publisher's services: off, no request of any kind leaves the game.
  config::setServicesSwitchedOff(!allowed);
}

// One-switch scanning at the pace asked for on the command line, else the focus's own.
void applyScan(bool on) {
  KeyFocus::setScanSeconds(
      on ? std::optional<double>(pf::launchOptions().scanSeconds.value_or(KeyFocus::SCAN_DEFAULT))
         : std::nullopt);
}

void keepAllSlots() {
  for (int i = 0; i < slotstore::kSlots && size_t(i) < PublicData::drawRecordArr.size(); ++i)
    if (const auto& rec = PublicData::drawRecordArr[size_t(i)]; rec && rec->btData)
      slotstore::write(i, *rec);
}

void onChange(Key key, bool value) {
  switch (key) {
    case Key::Links:
      pf::net::setOutsideLinks(value);
      // The shell shows its more-games buttons again, or hides them.
      LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::MORE_GAMES_CHANGED));
      break;
    case Key::Services:
      applyServices(value);
      break;
    case Key::KeepSlots:
      if (value)
        keepAllSlots();
      else
        slotstore::removeAll();  // what is not kept any more leaves the computer too
      break;
    case Key::Fullscreen:
      pf::DeviceScreen::requestFullScreen(value);
      break;
    case Key::Scan:
      applyScan(value);
      break;
    case Key::Corner:
      if (pf::MovieClip* m = mainClip())
        if (auto* b = m->getChildByName("cornerBtn")) b->setVisible(value);
      break;
    default:
      break;  // printing, the camera and YES are asked when their button is pressed
  }
}

void openCorner() {
  pf::Stage* st = gameStage();
  if (!st) return;
  // The button of the family's pages counts what is in their folders now.
  pages::PageLibrary::instance().refresh();
  settings::GrownUpsCorner::open(*st);
}

}  // namespace

void startRun() {
  GameSettings& s = GameSettings::instance();
  s.setListener({});
  s.loadForRun(pf::launchOptions().gameFlags);
  s.setListener(onChange);
  pf::net::setOutsideLinks(on(Key::Links));
  applyServices(on(Key::Services));
  if (on(Key::Fullscreen)) pf::DeviceScreen::requestFullScreen(true);
  settings::CornerHooks& hooks = settings::cornerHooks();
  hooks.click = SoundManager::click;
  hooks.soundOn = [] {
    const SoundManager* sound = SoundManager::existing();
    return sound && sound->isSound();
  };
  hooks.toggleSound = [] { SoundManager::GetInstance().goShoundClick(); };
  hooks.scanOn = [] { return KeyFocus::scanSeconds().has_value(); };
  hooks.setScan = applyScan;
  // The root of this run sets the family's pages once its start screen is up.
  hooks.pageCount = {};
  hooks.openPages = {};
}

void startScan() {
  // --scan SECONDS holds for its run; else the setting (--no-scan among its sources).
  applyScan(pf::launchOptions().scanSeconds.has_value() || on(Key::Scan));
}

void wireStartScreen(pf::MovieClip& root) {
  if (auto* b = root.getChildByName("cornerBtn")) {
    b->setVisible(on(Key::Corner));
    settings::GrownUpsGate::armButton(*b, openCorner);
  }
}

void restoreSlots() {
  if (!on(Key::KeepSlots)) return;
  auto& slots = PublicData::drawRecordArr;
  for (int i = 0; i < slotstore::kSlots && size_t(i) < slots.size(); ++i)
    if (auto rec = slotstore::read(i)) slots[size_t(i)] = rec;
}

void slotStored(int i) {
  if (!on(Key::KeepSlots) || i < 0 || i >= slotstore::kSlots) return;
  if (size_t(i) < PublicData::drawRecordArr.size() && PublicData::drawRecordArr[size_t(i)])
    slotstore::write(i, *PublicData::drawRecordArr[size_t(i)]);
}

void showNote(pf::MovieClip& root, const std::string& key, const std::string& fallback) {
  // The same note as printing's own ("Printing…", "No printer found").
  if (pf::Stage* st = root.stage())
    ScreenNote::show(*st, LocalizationGAMETITLE::txtOr(key, fallback));
}

bool printAllowed() { return on(Key::Print); }
bool cameraAllowed() { return on(Key::Camera); }
bool noQuit() { return on(Key::NoQuit); }

void addDumpState(nlohmann::json& dump) {
  using nlohmann::json;
  json s;
  GameSettings::instance().addDump(s);
  dump["settings"] = s;
  pf::Stage* st = gameStage();
  settings::GrownUpsGate* gate = st ? settings::GrownUpsGate::existing(*st) : nullptr;
  if (gate) {
    dump["gate"] = {{"open", true},
                    {"question", std::to_string(gate->a()) + " x " + std::to_string(gate->b())},
                    {"answer", gate->answer()},
                    {"button", gate->rightButton()},
                    {"choices", {gate->choice(0), gate->choice(1), gate->choice(2)}}};
  } else {
    dump["gate"] = {{"open", false}};
  }
  dump["corner"] = {{"open", st && settings::GrownUpsCorner::existing(*st) != nullptr}};
  CornerPages* list = st ? CornerPages::existing(*st) : nullptr;
  dump["cornerPages"] = list ? list->dumpState() : json(nullptr);
  ScreenNote* note = st ? ScreenNote::on(*st) : nullptr;
  dump["note"] = note ? json(note->text()) : json(nullptr);
  dump["fullScreenRequested"] = pf::DeviceScreen::fullScreenRequested();
}

void addScriptCommands(pf::ScriptLanguage& language) {
  // The grown-up answers the open gate: the right answer, or a wrong one.
  language.add({"gate-answer",
                {{{pf::ArgKind::Choice, "right|wrong", {"right", "wrong"}}}},
                [](pf::ScriptDriver& d, const pf::ScriptCommand& c) {
                  pf::Stage* st = gameStage();
                  settings::GrownUpsGate* gate =
                      st ? settings::GrownUpsGate::existing(*st) : nullptr;
                  if (!gate) throw pf::ScriptFailure("gate-answer: the gate is not open");
                  std::string button = gate->rightButton();
                  if (c.text(0) == "wrong") button = button == "answer0" ? "answer1" : "answer0";
                  pf::DisplayObject* b = gate->getChildByName(button);
                  auto p = b ? d.findTapPoint(*b) : std::nullopt;
                  if (!p) throw pf::ScriptFailure("gate-answer: the answer cannot be tapped");
                  d.stage().pointerDownStage(p->x, p->y);
                  d.stage().pointerUpStage(p->x, p->y);
                  d.host().frames(1);
                }});
}

}  // namespace grownups
