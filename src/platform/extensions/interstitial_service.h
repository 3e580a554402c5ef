// The second advert service: full-screen interstitials at named locations, with caching. The
// shell reaches it through the extension registry by InterstitialService::ID. The desktop
// build registers a stand-in (interstitial_desktop.cpp); a phone build registers its SDK's
// wrapper behind the same interface (docs/services.md).
#pragma once

#include <string>

#include "platform/extensions/ad_network.h"

namespace pf {

// An event of the service: the location it concerns, and for FAILED_TO_LOAD the reason.
class InterstitialEvent : public Event {
 public:
  InterstitialEvent(std::string type, std::string location)
      : Event(std::move(type)), location(std::move(location)) {}
  std::string location;
  std::string error;
};

class InterstitialService : public ExtensionContext {
 public:
  static constexpr const char* ID = "com.colouring.ads.InterstitialService";
  static constexpr const char* DEFAULT_LOCATION = "Default";

  // Events (InterstitialEvent), all delivered on the game's thread.
  static constexpr const char* INITIALISED = "didInitialize";
  static constexpr const char* CACHED = "didCacheInterstitial";
  static constexpr const char* DISMISSED = "didDismissInterstitial";
  static constexpr const char* CLOSED = "didCloseInterstitial";
  static constexpr const char* CLICKED = "didClickInterstitial";
  static constexpr const char* FAILED_TO_LOAD = "didFailToLoadInterstitial";

  // Starts the service; INITIALISED follows once it is ready.
  virtual void startWithAppId(const std::string& appId, const std::string& appSignature) = 0;
  virtual void setRequestFlags(const AdRequestFlags& flags) = 0;
  virtual void cacheInterstitial(const std::string& location) = 0;
  virtual bool hasInterstitial(const std::string& location) = 0;
  virtual void setAutoCacheAds(bool on) = 0;
  // Shows the cached interstitial (or loads one and shows it): CLOSED or CLICKED, then
  // DISMISSED; FAILED_TO_LOAD when there is none to show.
  virtual void showInterstitial(const std::string& location) = 0;
  virtual AdRequestFlags lastRequestFlags() const = 0;

  nlohmann::json call(const std::string& name, const nlohmann::json& args = {}) override;
};

}  // namespace pf
