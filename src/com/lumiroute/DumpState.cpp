/*
 * Copies the promotion client's state into the dump: flags and identifiers first, then the
 * more-games rows on screen, then the built banner. It reads through LumiRoute's accessors and
 * also works before init, when there is neither a MoreGamesApp nor a banner: the two lists are
 * then empty and the banner is null.
 */
#include "com/lumiroute/DumpState.h"

#include <nlohmann/json.hpp>

#include "com/lumiroute/LumiRoute.h"
#include "com/lumiroute/MoreGamesApp.h"
#include "com/lumiroute/View.h"
#include "com/lumiroute/construct/Frame1.h"
#include "platform/display/clip.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace lumi {

void addDumpState(nlohmann::json& dump) {
  using nlohmann::json;
  dump["getAuthLoaded"] = LumiRoute::getAuthLoaded;
  dump["moreGameListloaded"] = LumiRoute::moreGameListloaded;
  dump["moreGamesEnable"] = LumiRoute::moreGamesEnable;
  dump["master_id"] = LumiRoute::master_id;
  dump["udid"] = LumiRoute::udid.empty() ? json(nullptr) : json(LumiRoute::udid);
  dump["bannerVersion"] = LumiRoute::bannerVersion;
  dump["bannerAlign"] = LumiRoute::bannerAlign;
  dump["moreGamesVisible"] = LumiRoute::moreGamesVisible();
  json list = json::array(), rows = json::array();
  if (MoreGamesApp* app = LumiRoute::moreGamesApp()) {
    for (const auto& k : app->viewList()) list.push_back(k);
    const View& v = app->view();
    if (v.visible()) {
      for (const auto& r : v.rows()) {
        // A row clip can be hidden or have no entry; both cases are passed over before r.gl is
        // read.
        if (!r.mc->visible() || !r.gl) continue;
        pf::Rect b = r.mc->getBounds(nullptr);
        // Rows under the header or below the screen's edge are not shown.
        if (b.y + b.h <= 0 || b.y >= r.mc->stage()->stageHeight()) continue;
        auto* badge = r.mc->getChildByName("featured");
        rows.push_back({{"index", r.inx},
                        {"key", r.gl->key()},
                        {"title", r.gl->title},
                        {"featured", badge && badge->visible()},
                        {"iconShown", r.gl->icon_loaded && r.gl->icon_bmp != nullptr},
                        {"bounds", {{"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}}}});
      }
    }
    // Written whenever the MoreGamesApp exists, even with its view hidden; before init the key is
    // absent.
    dump["moreGamesScroll"] = {{"content", v.contentY()}, {"glbTop", v.glbTop()}};
  }
  dump["moreGamesList"] = list;
  dump["moreGamesRows"] = rows;
  json banner = nullptr;
  if (pf::Sprite* back = LumiRoute::back()) {
    banner = json::object();
    pf::Rect b = back->getBounds(nullptr);
    banner["bounds"] = {{"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}};
    json thumbs = json::array();
    // Thumbnails off the stage are left out: the carousel holds one at a time while the others
    // wait in icons().
    for (const auto& f : LumiRoute::icons())
      if (f->stage()) {
        pf::Rect tb = f->getBounds(nullptr);
        thumbs.push_back({{"campaign_id", f->campaign_id()},
                          {"game_id", f->game_id()},
                          {"bounds", {{"x", tb.x}, {"y", tb.y}, {"w", tb.w}, {"h", tb.h}}}});
      }
    banner["thumbs"] = thumbs;
    banner["current"] = LumiRoute::iconInxNow();
    // The carousel clip outlives the banner it was built for, so its name text counts only while
    // the clip is on the stage.
    if (auto* mc = LumiRoute::bannerMc(); mc && mc->stage())
      if (auto* t = mc->child<pf::TextField>("txt")) banner["name"] = t->text();
  }
  dump["banner"] = banner;
}

}  // namespace lumi
