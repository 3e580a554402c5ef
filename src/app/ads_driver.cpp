/*
 * Reports the advert side of a run as JSON for a script dump, and lets a script close or tap the
 * advert on screen. The dump half starts at the root clip held in PublicData and reaches the
 * advert manager, the exit dialog and the loading panel through it. The command half goes straight
 * to pf::TestAdvert and needs no root clip.
 */
#include "app/ads_driver.h"

#include <nlohmann/json.hpp>

#include "ads/AdMobManager.h"
#include "ads/Loading.h"
#include "app/LeaveUi.h"
#include "app/Main.h"
#include "canvas/PublicData.h"
#include "platform/backend/script_driver.h"
#include "platform/extensions/ads_desktop.h"

namespace app {

void addAdsDumpState(nlohmann::json& dump) {
  using nlohmann::json;
  // Null both when there is no root clip and when the root is not a Main, so each use of `m` below
  // is guarded.
  auto* m = dynamic_cast<Main*>(PublicData::main.get());
  AdMobManager* ad = m ? m->adMob.get() : nullptr;
  if (ad) {
    std::string slot = ad->timerSlot();
    dump["adMob"] = {
        {"supported", ad->isSupported()}, {"interstialShowedUp", AdMobManager::interstialShowedUp},
        {"showAds", ad->showAds},         {"deactivateMode", ad->deactivateMode},
        {"adIsVisible", ad->adIsVisible}, {"timer", slot.empty() ? json(nullptr) : json(slot)}};
  } else {
    dump["adMob"] = nullptr;
  }
  // Null here means there is no Main to ask, which a plain false would hide; chartBoostReady below
  // reads false in that case.
  dump["preloaderActive"] = m ? json(m->preloaderActive) : json(nullptr);
  dump["chartBoostInterstitial"] = m ? json(m->chartBoostInterstitial) : json(nullptr);
  dump["chartboostMuteSound"] = m ? json(m->chartboostMuteSound) : json(nullptr);
  dump["LumiRouteOutClick"] = m ? json(m->LumiRouteOutClick) : json(nullptr);
  dump["chartBoostReady"] = m && m->chartBoost != nullptr;

  LeaveUi* dialog = m ? m->leaveui.get() : nullptr;
  if (dialog) {
    std::string panel = dialog->panel();
    dump["exitDialog"] = {{"panel", panel.empty() ? json(nullptr) : json(panel)},
                          {"resumeOn", dialog->resumeOn()},
                          {"bannerWell", dialog->bannerWell()},
                          {"bounds",
                           {{"x", dialog->x()},
                            {"y", dialog->y()},
                            {"w", dialog->uiWidth()},
                            {"h", dialog->uiHeight()}}}};
  } else {
    dump["exitDialog"] = nullptr;
  }

  Loading* loading = ad ? ad->loadingMc() : nullptr;
  // A panel that is off the stage counts as not visible, whatever its own visible flag says.
  dump["loading"] = {{"visible", loading && loading->stage() && loading->visible()},
                     {"frames", ad ? json(ad->loadingFrames()) : json(nullptr)}};
  dump["adOnScreen"] = pf::TestAdvert::showing();
  // Null until a request was made, so that "nothing asked yet" is not read as both flags being
  // false.
  if (pf::standInRequestMade()) {
    pf::AdRequestFlags f = pf::lastStandInRequestFlags();
    dump["adFlags"] = {{"childDirected", f.childDirected}, {"nonPersonalised", f.nonPersonalised}};
  } else {
    dump["adFlags"] = nullptr;
  }
}

void addAdsScriptCommands(pf::ScriptLanguage& language) {
  // The player closes the advert on screen with its close button.
  language.add({"ad-close", {{}}, [](pf::ScriptDriver&, const pf::ScriptCommand&) {
                  // The call itself tells whether there was an advert to close; false fails the
                  // script step.
                  if (!pf::TestAdvert::close())
                    throw pf::ScriptFailure("ad-close: no advert is on screen");
                }});
  // The player taps the advert on screen (and comes back to the game).
  language.add({"ad-click", {{}}, [](pf::ScriptDriver&, const pf::ScriptCommand&) {
                  if (!pf::TestAdvert::click())
                    throw pf::ScriptFailure("ad-click: no advert is on screen");
                }});
}

}  // namespace app
