// The advert network extension: interstitial and banner adverts from the device's advert SDK.
// The game's advert manager reaches it through the extension registry by AdNetwork::ID. The
// desktop build registers a stand-in (admob_desktop.cpp) that behaves like a network without
// reaching one; a phone build registers its SDK's wrapper behind the same interface
// (docs/services.md).
#pragma once

#include <string>
#include <vector>

#include "platform/extensions/extension.h"

namespace pf {

// What an advert request asks of the network besides the advert. The players are children:
// the game marks every request as directed at children and asks for non-personalised adverts.
struct AdRequestFlags {
  bool childDirected = false;
  bool nonPersonalised = false;
};

// An event of the network. `reason` is set for FAILED_TO_RECEIVE; `width`, `height` (screen
// pixels) and `isInterstitial` for RECEIVED.
class AdNetworkEvent : public Event {
 public:
  explicit AdNetworkEvent(std::string type) : Event(std::move(type)) {}
  std::string reason;
  double width = 0, height = 0;
  bool isInterstitial = false;
};

class AdNetwork : public ExtensionContext {
 public:
  static constexpr const char* ID = "com.colouring.ads.AdNetwork";

  // Events (AdNetworkEvent), all delivered on the game's thread.
  static constexpr const char* FAILED_TO_RECEIVE = "adFailedToReceive";
  static constexpr const char* RECEIVED = "adReceived";
  static constexpr const char* SCREEN_PRESENTED = "adScreenPresented";
  static constexpr const char* SCREEN_DISMISSED = "adScreenDismissed";
  static constexpr const char* LEAVE_APPLICATION = "adLeaveApplication";

  enum class BannerType { SmartBanner, IabLeaderboard, Banner };
  enum class VerticalAlign { Top, Bottom };

  // Whether the network works on this device; the answer does not change during a run.
  virtual bool isSupported() = 0;
  virtual void init(const std::string& androidBannerId, const std::string& iosBannerId) = 0;
  virtual void setChildDirectedTreatment(bool on) = 0;
  virtual void setNonPersonalisedAds(bool on) = 0;
  virtual std::vector<std::string> currentTestDeviceIds() = 0;
  virtual void enableTestDeviceIds(const std::vector<std::string>& ids) = 0;

  // Asks for an interstitial. May throw std::runtime_error at once; otherwise the outcome
  // arrives later as RECEIVED (isInterstitial) or FAILED_TO_RECEIVE. With `autoShow` the
  // advert shows itself once it has arrived.
  virtual void loadInterstitial(const std::string& androidId, bool autoShow,
                                const std::string& iosId) = 0;
  virtual bool isInterstitialReady() = 0;
  // Shows the pending interstitial: SCREEN_PRESENTED, later SCREEN_DISMISSED; following the
  // advert out of the application gives LEAVE_APPLICATION.
  virtual void showPendingInterstitial() = 0;

  // A banner, centred horizontally; RECEIVED (with its size) when it has arrived.
  virtual void showBanner(BannerType type, VerticalAlign side) = 0;
  virtual void refreshBanner() = 0;
  // Throws std::runtime_error when no banner is loaded.
  virtual void setBannerVisibility(bool visible) = 0;
  virtual void destroyBanner() = 0;

  // The flags the last advert request went out with (nothing asked yet: both false).
  virtual AdRequestFlags lastRequestFlags() const = 0;

  // The generic entry of the registry: the operations above by name, for callers that hold
  // only an ExtensionContext.
  nlohmann::json call(const std::string& name, const nlohmann::json& args = {}) override;
};

}  // namespace pf
