// The desktop stand-ins of the two advert services, and the test advert they show.
//
// The desktop has no advert network. With `--ads on` the stand-ins behave like one without
// reaching any: requests are answered after a short delay on the game's clock, an advert is a
// full-screen picture on top of the stage, clearly labelled "TEST ADVERT", with a close button.
// `--ads nofill` answers every request with no fill; `--ads off` (the default) registers
// nothing, so the device has no advert support at all.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/extensions/ad_network.h"

namespace pf {

enum class AdsMode { Off, On, NoFill };

std::optional<AdsMode> parseAdsMode(std::string_view text);  // "on", "nofill", "off"
const char* adsModeName(AdsMode mode);

// Registers both stand-ins for `mode` (Off removes them) under their extension identifiers.
void registerDesktopAdServices(AdsMode mode);
AdsMode desktopAdsMode();

// How long a stand-in takes to answer a request, in milliseconds of the game's clock.
inline constexpr double kStandInAnswerMs = 600;

// Runs `fn` as a stand-in's answer, kStandInAnswerMs later, unless the stand-in is gone by then
// (`alive` has expired) or there is no runtime to wait on.
void answerLater(std::weak_ptr<bool> alive, std::function<void()> fn);

class Stage;
// The stage the desktop banner is drawn on: the runtime's, which it installs when it starts and
// puts back when it ends. Returns the one it replaces.
Stage* setDesktopBannerStage(Stage* stage);

// The flags of the last request any stand-in sent (both false before the first).
AdRequestFlags lastStandInRequestFlags();
bool standInRequestMade();
void recordStandInRequest(const AdRequestFlags& flags);

// What the test advert needs of the runtime: the stage it covers, and the player's leaving the
// game and coming back (the application's "deactivate" then "activate"). The runtime installs
// its own when it starts and puts the previous one back when it ends; without one the advert
// does nothing.
struct TestAdvertHost {
  Stage* stage = nullptr;
  std::function<void()> leaveAndReturn;
};
// Installs `host` (may be null) and returns the one it replaces.
const TestAdvertHost* setTestAdvertHost(const TestAdvertHost* host);

// The full-screen test advert. One at a time; it stays the topmost child of the stage while it
// is up, takes every tap, and keeps keys from the game (the back key closes it, as on a phone).
class TestAdvert {
 public:
  // Puts the advert on the stage. `service` names the service on the advert; `onClose` runs
  // when its close button (or the back key) closes it, `onClick` when the advert is tapped.
  static void show(const std::string& service, std::function<void()> onClose,
                   std::function<void()> onClick);
  static bool showing();
  // What the player would do; false when no advert is up.
  static bool close();
  static bool click();
  // Takes the advert down without announcing anything (a service that goes away).
  static void remove();
};

// The player follows an advert out of the game and comes back at once: the desktop has no page
// to open, so the stand-ins make the trip as a phone would see it (deactivated, activated).
void visitAdvertiserAndReturn();

// The order in which the interstitial stand-in reports a tap that leads out: as the services'
// own description has it (the trip out and back, then "dismissed"), or "dismissed" first and
// then the trip, as some services on phones do. The game must come back alike either way.
enum class ClickOutOrder { LeaveFirst, DismissFirst };
void setInterstitialClickOutOrder(ClickOutOrder order);
ClickOutOrder interstitialClickOutOrder();

}  // namespace pf
