// The desktop stand-in of the advert network, and the generic entry of its interface. It never
// reaches a network: requests are answered after kStandInAnswerMs on the game's clock, with an
// advert (`--ads on`) or with no fill (`--ads nofill`). Its interstitial is the test advert; its
// banner is a labelled strip at the top or bottom of the stage.
#include <memory>
#include <stdexcept>

#include "platform/display/graphics.h"
#include "platform/extensions/ads_desktop.h"
#include "platform/extensions/interstitial_service.h"
#include "platform/log.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

namespace pf {

namespace {
Stage* bannerStage = nullptr;
}

Stage* setDesktopBannerStage(Stage* stage) {
  Stage* before = bannerStage;
  bannerStage = stage;
  return before;
}

// Operations with an answer return at once; the others fall through to the final null. A key
// missing from the args object takes a default: empty for text and lists, false for switches, but
// true for "visible", so hiding the banner must be asked for explicitly. Exceptions thrown by an
// operation pass through to the caller.
nlohmann::json AdNetwork::call(const std::string& name, const nlohmann::json& args) {
  auto text = [&](const char* k) { return args.value(k, std::string()); };
  if (name == "isSupported") return isSupported();
  if (name == "init") {
    init(text("androidBannerId"), text("iosBannerId"));
  } else if (name == "setChildDirectedTreatment") {
    setChildDirectedTreatment(args.value("on", false));
  } else if (name == "setNonPersonalisedAds") {
    setNonPersonalisedAds(args.value("on", false));
  } else if (name == "currentTestDeviceIds") {
    return currentTestDeviceIds();
  } else if (name == "enableTestDeviceIds") {
    enableTestDeviceIds(args.value("ids", std::vector<std::string>()));
  } else if (name == "loadInterstitial") {
    loadInterstitial(text("androidId"), args.value("autoShow", false), text("iosId"));
  } else if (name == "isInterstitialReady") {
    return isInterstitialReady();
  } else if (name == "showPendingInterstitial") {
    showPendingInterstitial();
  } else if (name == "refreshBanner") {
    refreshBanner();
  } else if (name == "setBannerVisibility") {
    setBannerVisibility(args.value("visible", true));
  } else if (name == "destroyBanner") {
    destroyBanner();
  } else {
    throw std::runtime_error("AdNetwork: no operation '" + name + "'");
  }
  return nullptr;
}

namespace {

AdRequestFlags& lastFlags() {
  static AdRequestFlags f;
  return f;
}
// Tells "no request yet" apart from a request whose two flags were both false; lastFlags() looks
// the same in both cases.
bool& anyRequest() {
  static bool b = false;
  return b;
}

class DesktopAdNetwork : public AdNetwork {
 public:
  explicit DesktopAdNetwork(bool fill) : fill_(fill) {}
  ~DesktopAdNetwork() override { takeBannerDown(); }

  bool isSupported() override { return true; }
  void init(const std::string&, const std::string&) override { inited_ = true; }
  void setChildDirectedTreatment(bool on) override { flags_.childDirected = on; }
  void setNonPersonalisedAds(bool on) override { flags_.nonPersonalised = on; }
  std::vector<std::string> currentTestDeviceIds() override { return {"DESKTOP-STAND-IN"}; }
  void enableTestDeviceIds(const std::vector<std::string>&) override {}

  // The flags are recorded at the request, not at the answer, so changing flags_ during the wait
  // affects only the next request. A no-fill answer leaves ready_ as it was.
  void loadInterstitial(const std::string&, bool autoShow, const std::string&) override {
    if (!inited_) throw std::runtime_error("the advert network was not initialised");
    recordStandInRequest(flags_);
    later([this, autoShow] {
      if (!fill_) return fail("No fill");
      // Set before the event goes out, so a RECEIVED listener already finds the advert ready and
      // may show it itself; the autoShow call below then finds ready_ false and returns.
      ready_ = true;
      AdNetworkEvent e(RECEIVED);
      e.isInterstitial = true;
      dispatchEvent(e);
      if (autoShow) showPendingInterstitial();
    });
  }
  bool isInterstitialReady() override { return ready_; }
  void showPendingInterstitial() override {
    if (!ready_ || TestAdvert::showing()) return;
    // One loaded advert gives one showing: a further call stops at the check above until another
    // load has been answered.
    ready_ = false;
    // The advert's callbacks can outlast this object, so each tests a weak copy of alive_ before
    // it uses the captured this.
    std::weak_ptr<bool> alive = alive_;
    TestAdvert::show(
        "Advert network \xC2\xB7 interstitial",
        [this, alive] {
          if (alive.lock()) dispatchEvent(AdNetworkEvent(SCREEN_DISMISSED));
        },
        [this, alive] {
          // An interstitial stays up after a tap: the player closes it on coming back.
          if (!alive.lock()) return;
          dispatchEvent(AdNetworkEvent(LEAVE_APPLICATION));
          visitAdvertiserAndReturn();
        });
    dispatchEvent(AdNetworkEvent(SCREEN_PRESENTED));
  }

  void showBanner(BannerType type, VerticalAlign side) override {
    if (!inited_) throw std::runtime_error("the advert network was not initialised");
    recordStandInRequest(flags_);
    later([this, type, side] {
      if (!fill_) return fail("No fill");
      putBannerUp(type, side);
    });
  }
  // Repeats the request with the type and side of the banner now up. That banner stays until the
  // answer, when putBannerUp replaces it; with no fill it simply remains.
  void refreshBanner() override {
    if (banner_) showBanner(bannerType_, bannerSide_);
  }
  void setBannerVisibility(bool visible) override {
    if (!banner_) throw std::runtime_error("no banner is loaded");
    banner_->setVisible(visible);
  }
  void destroyBanner() override { takeBannerDown(); }
  AdRequestFlags lastRequestFlags() const override { return lastFlags(); }

 private:
  template <class F>
  void later(F fn) {
    answerLater(alive_, fn);
  }
  void fail(const std::string& reason) {
    AdNetworkEvent e(FAILED_TO_RECEIVE);
    e.reason = reason;
    dispatchEvent(e);
  }

  // Banner sizes in screen pixels, as the network reports them.
  static std::pair<double, double> bannerPixels(BannerType type, double screenWidth) {
    switch (type) {
      case BannerType::IabLeaderboard:
        return {728, 90};
      case BannerType::Banner:
        return {320, 50};
      case BannerType::SmartBanner:
      default:
        // A smart banner spans the window and grows taller from the leaderboard's width on: a
        // window 1000 pixels wide gives 1000 x 90, one of 600 gives 600 x 50.
        return {screenWidth, screenWidth >= 728 ? 90.0 : 50.0};
    }
  }

  void putBannerUp(BannerType type, VerticalAlign side) {
    takeBannerDown();
    Stage& stage = *bannerStage;
    auto [pw, ph] = bannerPixels(type, stage.windowWidth());
    // Banner sizes are in window pixels but the sprite is laid out in stage units. With a stage of
    // 800 x 600 in a window of 1600 x 1200 both factors are 0.5, so a 320 x 50 banner becomes 160
    // x 25 units. The max keeps a window size of zero from dividing by zero.
    double sx = double(stage.stageWidth()) / std::max(1, stage.windowWidth());
    double sy = double(stage.stageHeight()) / std::max(1, stage.windowHeight());
    double w = pw * sx, h = ph * sy;
    auto b = std::make_shared<Sprite>();
    b->setName("testBanner");
    b->graphics().beginFill(0x2d2150);
    b->graphics().drawRect(0, 0, w, h);
    b->graphics().endFill();
    auto label = std::make_shared<TextField>();
    TextFormat f = label->defaultTextFormat();
    f.size = std::max(10.0, h * 0.4);
    f.bold = true;
    f.color = 0xFFFFFF;
    f.align = TextAlign::Center;
    label->setDefaultTextFormat(f);
    label->setBoxSize(w, h);
    label->setPosition(0, h * 0.2);
    label->setText("TEST ADVERT");
    label->setMouseEnabled(false);
    b->addChild(label);
    // Continuing that example, x is (800 - 160) / 2 = 320, and y is 0 at the top or 600 - 25 = 575
    // at the bottom.
    b->setPosition((stage.stageWidth() - w) / 2,
                   side == VerticalAlign::Top ? 0 : stage.stageHeight() - h);
    stage.addChild(b);
    banner_ = b;
    bannerType_ = type;
    bannerSide_ = side;
    // Sent last, when banner_ is set, so a listener can call setBannerVisibility without it
    // throwing. The size reported is in screen pixels, not the scaled w and h.
    AdNetworkEvent e(RECEIVED);
    e.width = pw;
    e.height = ph;
    dispatchEvent(e);
  }
  // Does nothing without a banner, so the destructor, destroyBanner and putBannerUp can call it
  // freely. The parent is checked because the sprite may already have been taken off the stage.
  void takeBannerDown() {
    if (banner_ && banner_->parent()) banner_->parent()->removeChild(banner_.get());
    banner_.reset();
  }

  bool fill_;
  bool inited_ = false;
  bool ready_ = false;
  AdRequestFlags flags_;
  std::shared_ptr<Sprite> banner_;
  BannerType bannerType_ = BannerType::SmartBanner;
  VerticalAlign bannerSide_ = VerticalAlign::Bottom;
  // Never read for its value: only its lifetime counts. It must stay unshared, since a second
  // owner would keep pending answers running after the object is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

AdsMode& mode() {
  static AdsMode m = AdsMode::Off;
  return m;
}

}  // namespace

AdRequestFlags lastStandInRequestFlags() { return lastFlags(); }
bool standInRequestMade() { return anyRequest(); }
void recordStandInRequest(const AdRequestFlags& flags) {
  lastFlags() = flags;
  anyRequest() = true;
}

// The check is made when the timer fires, so an object destroyed during the wait gets no call.
// Without a time host fn is dropped and no answer follows.
void answerLater(std::weak_ptr<bool> alive, std::function<void()> fn) {
  if (!timeHost()) return;
  setTimeout(
      [alive = std::move(alive), fn = std::move(fn)] {
        if (alive.lock()) fn();
      },
      kStandInAnswerMs);
}

// Matches exactly, case included: "On" or an empty text gives nullopt, which leaves the caller to
// tell a bad value from "off".
std::optional<AdsMode> parseAdsMode(std::string_view text) {
  if (text == "on") return AdsMode::On;
  if (text == "nofill") return AdsMode::NoFill;
  if (text == "off") return AdsMode::Off;
  return std::nullopt;
}

const char* adsModeName(AdsMode m) {
  switch (m) {
    case AdsMode::On:
      return "on";
    case AdsMode::NoFill:
      return "nofill";
    case AdsMode::Off:
    default:
      return "off";
  }
}

AdsMode desktopAdsMode() { return mode(); }

std::shared_ptr<ExtensionContext> makeDesktopInterstitialService(bool fill);

// Starts a run afresh: click-out order, mode and recorded flags are all reset before anything is
// registered. Contexts opened earlier are not touched and keep the fill they were built with.
void registerDesktopAdServices(AdsMode m) {
  setInterstitialClickOutOrder(ClickOutOrder::LeaveFirst);  // every run starts in the usual order
  mode() = m;
  lastFlags() = {};
  anyRequest() = false;
  if (m == AdsMode::Off) {
    // An empty factory removes the identifier, so opening a context for it then gives null.
    registerExtension(AdNetwork::ID, {});
    registerExtension(InterstitialService::ID, {});
    return;
  }
  bool fill = m == AdsMode::On;
  registerExtension(AdNetwork::ID, [fill] { return std::make_shared<DesktopAdNetwork>(fill); });
  registerExtension(InterstitialService::ID,
                    [fill] { return makeDesktopInterstitialService(fill); });
}

}  // namespace pf
