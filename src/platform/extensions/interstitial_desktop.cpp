// The desktop stand-in of the interstitial service, and the generic entry of its interface. It
// never reaches a network: it initialises, caches and loads after kStandInAnswerMs on the
// game's clock, with an advert (`--ads on`) or with no fill (`--ads nofill`), and shows the
// test advert. A tap on the advert follows it out (and straight back) and closes it.
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/extensions/ads_desktop.h"
#include "platform/extensions/interstitial_service.h"

namespace pf {

// Runs the interstitial service by operation name and implements it per location, with events as
// its answers. An advert goes from loading to cached to shown: load waits through answerLater,
// present hands the advert to TestAdvert, and finished announces the end and may start the next
// load. Nothing loads or shows until the answer to startWithAppId has set started_. The click-out
// order is a setting shared by the whole process, read at the moment of a tap.
nlohmann::json InterstitialService::call(const std::string& name, const nlohmann::json& args) {
  std::string location = args.value("location", std::string(DEFAULT_LOCATION));
  if (name == "startWithAppId") {
    startWithAppId(args.value("appId", std::string()), args.value("appSignature", std::string()));
  } else if (name == "setRequestFlags") {
    setRequestFlags({args.value("childDirected", false), args.value("nonPersonalised", false)});
  } else if (name == "cacheInterstitial") {
    cacheInterstitial(location);
  } else if (name == "hasInterstitial") {
    return hasInterstitial(location);
  } else if (name == "setAutoCacheAds") {
    setAutoCacheAds(args.value("on", false));
  } else if (name == "showInterstitial") {
    showInterstitial(location);
  } else {
    throw std::runtime_error("InterstitialService: no operation '" + name + "'");
  }
  return nullptr;
}

namespace {

class DesktopInterstitialService : public InterstitialService {
 public:
  explicit DesktopInterstitialService(bool fill) : fill_(fill) {}

  void startWithAppId(const std::string&, const std::string&) override {
    later([this] {
      started_ = true;
      dispatchEvent(InterstitialEvent(INITIALISED, ""));
    });
  }
  void setRequestFlags(const AdRequestFlags& flags) override { flags_ = flags; }
  void cacheInterstitial(const std::string& location) override {
    // Calls before the start has been answered, or while this location is already loading, are
    // dropped without an event.
    if (!started_ || loading_[location]) return;
    load(location, false);
  }
  bool hasInterstitial(const std::string& location) override { return cached_[location]; }
  void setAutoCacheAds(bool on) override { autoCache_ = on; }
  // A cached advert shows at once; otherwise one is requested and shown when it arrives, 600 ms
  // later. While a test advert is up, from either service, the call does nothing.
  void showInterstitial(const std::string& location) override {
    if (!started_ || TestAdvert::showing()) return;
    if (cached_[location]) return present(location);
    load(location, true);
  }
  AdRequestFlags lastRequestFlags() const override { return lastStandInRequestFlags(); }

 private:
  template <class F>
  void later(F fn) {
    answerLater(alive_, fn);
  }

  void load(const std::string& location, bool thenShow) {
    recordStandInRequest(flags_);
    loading_[location] = true;
    later([this, location, thenShow] {
      // Cleared before any event goes out, so a FAILED_TO_LOAD listener can ask for the same
      // location again at once.
      loading_[location] = false;
      if (!fill_) {
        InterstitialEvent e(FAILED_TO_LOAD, location);
        e.error = "No fill";
        dispatchEvent(e);
        return;
      }
      cached_[location] = true;
      dispatchEvent(InterstitialEvent(CACHED, location));
      // If a CACHED listener has already shown the advert, present finds one up and returns.
      if (thenShow) present(location);
    });
  }

  void present(const std::string& location) {
    if (TestAdvert::showing()) return;
    // Uses up the cached advert, but only after the check above: when another advert came up
    // during the wait, this one stays cached for a later show.
    cached_[location] = false;
    std::weak_ptr<bool> alive = alive_;
    TestAdvert::show(
        "Interstitial service \xC2\xB7 " + location,
        [this, alive, location] {
          if (!alive.lock()) return;
          dispatchEvent(InterstitialEvent(CLOSED, location));
          finished(location);
        },
        [this, alive, location] {
          if (!alive.lock()) return;
          dispatchEvent(InterstitialEvent(CLICKED, location));
          // Both orders send CLICKED first and DISMISSED once. CLOSED belongs to the close button
          // alone, because remove() takes the advert down without running onClose.
          if (interstitialClickOutOrder() == ClickOutOrder::DismissFirst) {
            TestAdvert::remove();
            finished(location);
            visitAdvertiserAndReturn();
            return;
          }
          visitAdvertiserAndReturn();
          TestAdvert::remove();
          finished(location);
        });
  }

  // DISMISSED goes out before the next load starts. With auto-caching on and an advert available,
  // the location is cached again 600 ms later.
  void finished(const std::string& location) {
    dispatchEvent(InterstitialEvent(DISMISSED, location));
    if (autoCache_) cacheInterstitial(location);
  }

  bool fill_;
  bool started_ = false;
  bool autoCache_ = false;
  AdRequestFlags flags_;
  // Indexing adds a missing location as false, so one never asked about counts as neither cached
  // nor loading.
  std::map<std::string, bool> cached_, loading_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

namespace {
ClickOutOrder clickOutOrder = ClickOutOrder::LeaveFirst;
}

void setInterstitialClickOutOrder(ClickOutOrder order) { clickOutOrder = order; }
ClickOutOrder interstitialClickOutOrder() { return clickOutOrder; }

std::shared_ptr<ExtensionContext> makeDesktopInterstitialService(bool fill) {
  return std::make_shared<DesktopInterstitialService>(fill);
}

}  // namespace pf
