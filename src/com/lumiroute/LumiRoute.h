// The publisher's cross-promotion client. All of its state is class-level: there is one client
// per process, started once by the shell with the game key. It registers the device and the
// game, keeps the more-games list and the banner campaign sets, and reports impressions and
// clicks. The rest of the game reaches it through a few class-level calls and one event
// source, DISPACHER.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/events/event.h"

namespace pf {
class DisplayObject;
class DisplayObjectContainer;
class MovieClip;
class Sprite;
}  // namespace pf

class MoreGamesApp;
class GameInfo;
class StorageInstalledGames;
class Frame1;
class Background;

class LumiRoute {
 public:
  LumiRoute() = delete;

  // Events raised on DISPACHER (plain events, no payload).
  static constexpr const char* MOREAPPS_CLICKED = "moreAppsClicked";
  static constexpr const char* MOREAPPS_DISMISSED = "moreAppsDismissed";
  static constexpr const char* BANNER_CLICKED = "bannerClicked";
  static constexpr const char* EXTERNAL_LOG = "externalLog";
  // Whether a more-games list can be shown changed (hasMoreGames): buttons show or hide.
  static constexpr const char* MORE_GAMES_CHANGED = "moreGamesChanged";
  static constexpr const char* VERSION = "v1.03";
  // The name of a built banner's holder, a child of the container handed to show().
  static constexpr const char* BANNER_NAME = "lumirouteBanner";

  // The client's event source; the shell listens to the first three events at priority 10.
  static pf::EventDispatcher DISPACHER;

  // Start-up, once per run (a repeated call only changes the banner settings and params).
  static void init(const std::string& key, int bannerVersionA = 2, int bannerAlignA = 0);
  // Asks for the list when its guard is open, then shows the more-games screen on the clip's
  // stage and reports the impression, when a list may be shown.
  static void showMoreGamesApp(pf::DisplayObject* clip);
  // Whether a more-games list can be shown now (services on, a list in hand): more-games
  // buttons show only while it is true.
  static bool hasMoreGames();
  // Sets moreGamesEnable; a change raises MORE_GAMES_CHANGED.
  static void setMoreGamesEnable(bool on);
  // Builds a promotion banner inside `_this` 100 ms from now (taking any built one down at
  // once) and asks for the next campaign set. `type` is "horizontal" or "vertical".
  static void show(const std::string& type, double x, double y, double width, double height,
                   pf::DisplayObjectContainer* _this, double container_x, double container_y,
                   double container_width, double container_height, double thumb_size = 0);
  // Takes the banner down and hides the more-games screen. Always false.
  static bool hide();
  // A banner thumbnail's picture arrived.
  static void iconLoadedUpdBanner(Frame1* thumb);

  // The answers of the three list routes, as their bytes arrive (a usable HTTP answer):
  // "getAuth" (the registration), "campaign/viewMoreapps" (the more-games list) and
  // "campaign/view" (the next banner set). Each checks the whole answer before it changes
  // anything; a broken one is logged and changes nothing.
  static void registrationAnswer(const std::string& body);
  static void moreGamesAnswer(const std::string& body);
  static void campaignAnswer(const std::string& body);

  // --- public state
  static bool moreGamesEnable;
  static std::string testEventText;

  // --- state read by the driver's dump and by tests
  static bool inited;
  static int getAuthLoaded;       // 0 open, -1 request out, 1 answer taken
  static int moreGameListloaded;  // -1 closed, 0 open, 1 list received
  static std::string udid;
  static int32_t master_id;
  static bool start;
  static int bannerVersion;
  static int bannerAlign;
  static bool appDeactivatedNow;
  static std::string moreGamesAppList;
  static nlohmann::json banner_id;  // the whole last registration answer
  static nlohmann::json params;     // key, then the banner placement

  // Diagnostics: `log` goes to the developer log only; `debugLog` also stores the text in
  // testEventText and raises "externalLog".
  static void log(const std::string& text);
  static void debugLog(const std::string& text);

  // The more-games screen and its list (null before init).
  static MoreGamesApp* moreGamesApp();
  // Whether the more-games screen is shown.
  static bool moreGamesVisible();
  // The click operation handed to the more-games screen.
  static void moreAppSendClick(const GameInfo& gi);

  // A banner thumbnail was tapped: "bannerClicked", the click report, the store page.
  static void bannerThumbClicked(Frame1& thumb);

  // --- the banner's state, for the dump and tests
  static const nlohmann::json& dataLoaded();      // the set on screen (null: none)
  static const nlohmann::json& dataNextLoaded();  // the pending set (null: none)
  static const std::vector<std::shared_ptr<Frame1>>& icons();
  static const std::vector<std::shared_ptr<Frame1>>& iconsNext();
  static pf::MovieClip* bannerMc();  // the carousel clip, once made
  static pf::Sprite* back();         // the built banner's holder, or null
  static int iconInxNow();           // the carousel's current entry
  static const std::vector<std::string>& bannerAlreadySendedImpressions();
  static StorageInstalledGames* installedGames();
  // The installed-games list as the requests send it.
  static std::string istalledGames();

  // Forgets every class-level state: the next init starts afresh (a new root is a new run).
  static void reset();
};
