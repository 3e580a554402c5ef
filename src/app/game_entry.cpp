#include "app/game_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/GrownUps.h"
#include "app/KeyFocus.h"
#include "app/Main.h"
#include "app/SoundManager.h"
#include "app/ads_driver.h"
#include "app/registry.h"
#include "app/services_driver.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "com/lumiroute/DumpState.h"
#include "com/lumiroute/LumiRoute.h"
#include "localization/LocalizationGAMETITLE.h"
#include "pages/PageLibrary.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/launch.h"
#include "platform/backend/script_driver.h"
#include "platform/device/language.h"
#include "platform/device/save_file.h"
#include "platform/display/clip.h"
#include "platform/log.h"
#include "platform/media/sound.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"

namespace app {

namespace {

bool& artLoaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

std::optional<std::string> loadArt() {
  namespace fs = std::filesystem;
  const fs::path dir = pf::assetsDirectory();
  const std::string help =
      " Reinstall the game, or set COLOURING_ASSETS to the folder that holds its art.";
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    return "the game's art is missing: there is no folder " + dir.string() + "." + help;
  // Every art file must be readable before any is loaded, so that a broken installation gives
  // this one message rather than a screen of unknown symbols.
  int files = 0;
  fs::recursive_directory_iterator it(dir, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code kind;
    if (it->path().extension() != ".svg" || !it->is_regular_file(kind)) continue;
    if (!std::ifstream(it->path(), std::ios::binary).good())
      return "the game's art cannot be read: " + it->path().string() + "." + help;
    ++files;
  }
  if (ec) return "the game's art folder " + dir.string() + " cannot be read: " + ec.message() + ".";
  if (files == 0) return "the game's art is missing: " + dir.string() + " holds no art." + help;
  if (!artLoaded()) {
    pf::SymbolLibrary::instance().loadDirectory(dir.string());
    artLoaded() = true;
  }
  if (!pf::SymbolLibrary::instance().has("Main"))
    return "the game's art in " + dir.string() + " has no main screen (symbol Main)." + help;
  return std::nullopt;
}

std::shared_ptr<pf::MovieClip> createRoot() {
  auto& library = pf::SymbolLibrary::instance();
  if (!artLoaded()) {
    library.loadDirectory(pf::assetsDirectory().string());
    artLoaded() = true;
  }
  registerGameClasses();
  PublicData::resetAll();
  pages::PageLibrary::instance().clear();
  // A new root is a new run: it begins with music and effects on.
  SoundManager::releaseInstance();
  services::resetRun();
  LumiRoute::reset();
  grownups::startRun();
  ColorBar::currColor = 0xFFFF00;
  // One-switch scanning as this run was started, or as a grown-up set it (KeyFocus keeps it).
  grownups::startScan();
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

}  // namespace

void addDumpState(nlohmann::json& dump) {
  using nlohmann::json;
  dump["curDrawId"] = PublicData::curDrawId;
  services::addDumpState(dump);
  lumi::addDumpState(dump);
  if (auto* loc = LocalizationGAMETITLE::instance; loc && loc->langNow()) {
    const LocLanguage& l = *loc->langNow();
    dump["language"] = {{"iconLabel", l.iconLabel}, {"short", l.short_}, {"long", l.long_}};
  } else {
    dump["language"] = nullptr;
  }
  dump["deviceLanguage"] = pf::deviceLanguage();
  // The keys' focus: what it stands on, whether its ring shows, and the scan setting.
  if (auto* focus = KeyFocus::current()) {
    std::string name = focus->focusName();
    dump["focus"] = name.empty() ? json(nullptr) : json(name);
    dump["focusRing"] = focus->ringShown();
  } else {
    dump["focus"] = nullptr;
    dump["focusRing"] = false;
  }
  auto scan = KeyFocus::scanSeconds();
  dump["scan"] = {{"on", scan.has_value()}, {"seconds", scan ? *scan : KeyFocus::SCAN_DEFAULT}};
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
  // The palette, the spectrum panel and the history buttons of the colouring screen (null
  // where the screen is not showing).
  pf::DisplayObject* root = PublicData::main.get();
  auto* palette = root ? pf::findAs<ColorBar>(root, "controlBar.cBar") : nullptr;
  dump["seri"] = palette ? json(palette->seri) : json(nullptr);
  dump["sizeChooserVisible"] = palette ? json(palette->sizeChooserVisible()) : json(nullptr);
  auto* panel = root ? pf::findByPath(root, "seBar") : nullptr;
  dump["spectrumVisible"] = panel ? json(panel->visible()) : json(nullptr);
  json history = json::object();
  for (const char* b : {"leftBtn", "rightBtn", "penLeftBtn", "penRightBtn"}) {
    auto* btn =
        root ? pf::findAs<pf::MovieClip>(root, std::string("controlBar.penBar.") + b) : nullptr;
    history[b] = btn ? json(btn->currentFrame()) : json(nullptr);
  }
  dump["historyButtons"] = history;
  json slots = json::array();
  for (auto& rec : PublicData::drawRecordArr) {
    json s;
    s["snapshot"] = rec && rec->btData != nullptr;
    s["curDrawId"] = rec && rec->curDrawId ? json(*rec->curDrawId) : json(nullptr);
    slots.push_back(s);
  }
  dump["drawRecordArr"] = slots;
  // The eight slots of the save overlay, and the file the camera button wrote last.
  json saveSlots = json::array();
  for (size_t i = 0; i < 8 && i < PublicData::drawRecordArr.size(); ++i) {
    const auto& rec = PublicData::drawRecordArr[i];
    saveSlots.push_back({{"picture", rec && rec->curDrawId ? json(*rec->curDrawId) : json(nullptr)},
                         {"page", rec && !rec->page.empty() ? json(rec->page) : json(nullptr)},
                         {"snapshot", rec && rec->btData != nullptr}});
  }
  dump["slots"] = saveSlots;
  std::string saved = pf::lastSavedFile().string();
  dump["lastSavedFile"] = saved.empty() ? json(nullptr) : json(saved);

  // The picture container: zoom, place, and whether the stand-in image shows while it moves.
  if (auto* holder = PublicData::drawUI.get(); holder && holder->mc()) {
    pf::MovieClip* c = holder->mc();
    dump["picture"] = {{"x", c->x()},
                       {"y", c->y()},
                       {"scaleX", c->scaleX()},
                       {"scaleY", c->scaleY()},
                       {"homeX", holder->home().x},
                       {"homeY", holder->home().y},
                       {"partsVisible", holder->partsVisible()},
                       {"moving", holder->moving()}};
  } else {
    dump["picture"] = nullptr;
  }
  if (pf::Runtime::exists()) {
    pf::Quality q = pf::Runtime::instance().stage().quality();
    dump["quality"] = q == pf::Quality::Low ? "low" : q == pf::Quality::Medium ? "medium" : "high";
  }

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
      if (auto p = mc->stage() ? DrawUI::tapPoint(stage, *mc) : std::nullopt)
        e["hit"] = {{"x", p->x}, {"y", p->y}};
      else
        e["hit"] = nullptr;
      regions.push_back(e);
    }
  }
  dump["regions"] = regions;

  // The family's pages in strip order.
  json pageList = json::array();
  for (const auto& p : pages::PageLibrary::instance().pages()) {
    const char* state = p->state == pages::PageState::Ready     ? "ready"
                        : p->state == pages::PageState::Refused ? "refused"
                                                                : "analysing";
    pageList.push_back({{"name", p->name},
                        {"state", state},
                        {"regions", p->regions()},
                        {"reason", p->reason.empty() ? json(nullptr) : json(p->reason)}});
  }
  dump["pages"] = pageList;
  dump["curPage"] = PublicData::curPage.empty() ? json(nullptr) : json(PublicData::curPage);

  // Before the start screen there is no sound manager yet: its switch reads null then.
  const SoundManager* sound = SoundManager::existing();
  pf::SoundSystem& output = pf::SoundSystem::current();
  dump["sound"] = {
      {"musicPlaying", sound && sound->backVoiceChannel() != nullptr},
      {"effectsOn", sound ? json(sound->isEffect()) : json(nullptr)},
      {"volume", output.globalTransform().volume},
      {"clicks", output.playCount("ClickSound")},
  };
  addAdsDumpState(dump);
  grownups::addDumpState(dump);
}

void addScriptCommands(pf::ScriptLanguage& language) {
  services::addScriptCommands(language);
  addAdsScriptCommands(language);
  // A picture copied into the family's pages folder, as the add tile does.
  language.add({"add-page",
                {{{pf::ArgKind::File, "PATH", {}}}},
                [](pf::ScriptDriver&, const pf::ScriptCommand& c) {
                  if (!pages::PageLibrary::instance().addFile(c.text(0)))
                    throw pf::ScriptFailure("add-page: " + c.text(0) + " was not added");
                  if (auto* root = dynamic_cast<Main*>(PublicData::main.get()))
                    root->pagesChanged();
                }});
  // Also waits for the analyses of pages in progress (real time, as for requests).
  language.add(
      {"settle", {{}}, [](pf::ScriptDriver&, const pf::ScriptCommand&) {
         if (!pages::PageLibrary::instance().settle(60000))
           pf::devLog("[Driver] settle: pages still being read after 60 s; the script goes on");
         if (!pf::net::settle(10000))
           pf::devLog("[Driver] settle: requests still out after 10 s; the script goes on");
       }});
  grownups::addScriptCommands(language);
  // One-switch scanning on (a step every SECONDS) or off, as a grown-up would set it.
  language.add({"scan",
                {{{pf::ArgKind::Name, "off|SECONDS", {}}}},
                [](pf::ScriptDriver&, const pf::ScriptCommand& c) {
                  const std::string& v = c.text(0);
                  if (v == "off") return KeyFocus::setScanSeconds(std::nullopt);
                  char* end = nullptr;
                  double secs = std::strtod(v.c_str(), &end);
                  if (end != v.c_str() + v.size() ||
                      !(secs >= KeyFocus::SCAN_MIN && secs <= KeyFocus::SCAN_MAX))
                    throw pf::ScriptFailure("scan: '" + v +
                                            "' is not off nor a number of seconds from 0.8 to 5");
                  KeyFocus::setScanSeconds(secs);
                }});
  // The player picks a language in the language box (by its icon label: "fr", "en_uk").
  language.add({"language",
                {{{pf::ArgKind::Name, "ICONLABEL", {}}}},
                [](pf::ScriptDriver&, const pf::ScriptCommand& c) {
                  auto* loc = LocalizationGAMETITLE::instance;
                  if (!loc) throw pf::ScriptFailure("language: the catalogue is not made yet");
                  if (!loc->changeLangByIconLabel(c.text(0)))
                    throw pf::ScriptFailure("language: no language '" + c.text(0) + "'");
                }});
  // The device's language setting from now on ("fr_FR", "de"; "-" for the real one).
  language.add({"device-language",
                {{{pf::ArgKind::Name, "CODE", {}}}},
                [](pf::ScriptDriver&, const pf::ScriptCommand& c) {
                  pf::setDeviceLanguageOverride(c.text(0) == "-" ? "" : c.text(0));
                }});
  // The music's play-through ends now, as if it had reached its end (the game starts it again).
  language.add({"music-end", {{}}, [](pf::ScriptDriver&, const pf::ScriptCommand&) {
                  SoundManager* sound = SoundManager::existing();
                  pf::SoundChannel* music = sound ? sound->backVoiceChannel() : nullptr;
                  if (!music) throw pf::ScriptFailure("music-end: the music is not playing");
                  music->finishNow();
                }});
}

}  // namespace app
