/*
 * Forwards each call to the object that does the work, found through a static pointer or singleton
 * at the moment of the call. Nothing is cached here, so a target that is replaced later is picked
 * up by the next call.
 */
#include "app/shell_hooks.h"

#include "localization/LocalizationGAMETITLE.h"

#include "app/Main.h"
#include "app/SoundManager.h"
#include "canvas/ColorBar.h"
#include "canvas/PublicData.h"
#include "com/lumiroute/LumiRoute.h"
#include "privacy/PrivacyPolicy.h"

// Each of these is filled in by the step that brings its part of the game.
namespace shell {

void locTx(pf::TextField* field, const std::string& key, int maxLines,
           const std::string& caseMode) {
  if (auto* loc = LocalizationGAMETITLE::instance)
    loc->locText(field, key, maxLines, true, caseMode);
}
std::string getTxt(const std::string& key, const std::string& fallback) {
  auto* loc = LocalizationGAMETITLE::instance;
  if (!loc) return fallback;
  auto t = loc->getTxt(key);
  // An absent or empty text also gives the fallback, so a blank entry never reaches the caller.
  return t && !t->empty() ? *t : fallback;
}
void initSoundButton(pf::DisplayObject* soundBtn) {
  SoundManager::GetInstance().initBtn(dynamic_cast<pf::MovieClip*>(soundBtn));
}
void showPrivacyPolicy(pf::DisplayObject* parent) { PrivacyPolicy::INS()->show(parent); }
void hidePrivacyBar() { PrivacyPolicy::INS()->hideBar(); }
void initPalette() {
  // Without a main clip, or without a palette at this path below it, nothing happens.
  if (auto* m = PublicData::main.get())
    if (auto* bar = pf::findAs<ColorBar>(m, "controlBar.cBar")) bar->init();
}
void openMoreGames() { LumiRoute::showMoreGamesApp(PublicData::main.get()); }

}  // namespace shell
