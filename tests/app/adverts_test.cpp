// The shell's adverts in the running game, on the desktop stand-ins of both advert services:
// the advert before play behind its loading message, the interstitial of the show screen, the
// sound around them and around promotion visits, and the driver's advert commands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/AdMobManager.h"
#include "app/LeaveUi.h"
#include "app/Main.h"
#include "com/lumiroute/LumiRoute.h"
#include "game_fixture.h"
#include "platform/extensions/ads_desktop.h"

using nlohmann::json;

namespace {

template <pf::AdsMode Mode>
class AdvertsIn : public GameTest {
 protected:
  void SetUp() override {
    pf::registerDesktopAdServices(Mode);
    GameTest::SetUp();
  }
  void TearDown() override {
    GameTest::TearDown();
    pf::registerDesktopAdServices(pf::AdsMode::Off);
  }
  double volume() { return dump()["sound"]["volume"].get<double>(); }
  json panel() { return dump()["exitDialog"]["panel"]; }
  void play() { run("wait 7000\ntap startUI.playBtn\n"); }
  // Onto the colouring screen, past the advert before play.
  void toColouring() {
    play();
    run("tick 90\nad-close\nwait 2100\n");
    ASSERT_EQ(frame(), 3);
  }
};
using Adverts = AdvertsIn<pf::AdsMode::On>;
using AdvertsNoFill = AdvertsIn<pf::AdsMode::NoFill>;
using NoAdverts = AdvertsIn<pf::AdsMode::Off>;

TEST_F(Adverts, PlayShowsTheAdvertBehindTheLoadingMessageWithTheSoundOff) {
  play();
  json d = dump();
  EXPECT_EQ(d["loading"]["visible"], true);
  EXPECT_EQ(d["preloaderActive"], true);
  EXPECT_EQ(d["sound"]["volume"], 0.0);
  EXPECT_EQ(d["adFlags"], json({{"childDirected", true}, {"nonPersonalised", true}}));
  run("tick 88\n");  // the tap ran the first of the 90 ticks
  EXPECT_FALSE(dump()["adOnScreen"].get<bool>());
  run("tick 1\n");
  d = dump();
  EXPECT_TRUE(d["adOnScreen"].get<bool>());
  EXPECT_EQ(d["adMob"]["interstialShowedUp"], 1);
  EXPECT_EQ(d["currentFrame"], 2);  // the game waits under the advert
  // Keys stay with the advert while it is up; back closes it, as on a phone.
  run("key other\nkey back\ntick 1\n");
  d = dump();
  EXPECT_FALSE(d["adOnScreen"].get<bool>());
  EXPECT_EQ(d["exitDialog"]["panel"], nullptr);
  EXPECT_EQ(d["currentFrame"], 3);
  EXPECT_EQ(d["preloaderActive"], false);
  EXPECT_EQ(d["sound"]["volume"], 1.0);
}

TEST_F(Adverts, FollowingTheAdvertOutIsNoReasonForTheResumePanel) {
  play();
  run("tick 89\nad-click\n");
  json d = dump();
  EXPECT_TRUE(d["adOnScreen"].get<bool>());  // still up when the player comes back
  EXPECT_EQ(d["exitDialog"]["panel"], nullptr);
  EXPECT_EQ(d["sound"]["volume"], 0.0);
  run("ad-close\ntick 1\n");
  EXPECT_EQ(frame(), 3);
  EXPECT_EQ(volume(), 1.0);
}

TEST_F(Adverts, TheShowScreenShowsTheSecondServicesAdvertAndExcusesItsVisit) {
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn0\nwait 300\ntap showBtn\n");
  json d = dump();
  EXPECT_EQ(d["currentFrame"], 4);
  EXPECT_TRUE(d["adOnScreen"].get<bool>());
  EXPECT_EQ(d["chartBoostInterstitial"], true);
  // The player taps it: silence while away, sound back on return, no resume panel.
  run("ad-click\ntick 1\n");
  d = dump();
  EXPECT_FALSE(d["adOnScreen"].get<bool>());
  EXPECT_EQ(d["exitDialog"]["panel"], nullptr);
  EXPECT_EQ(d["chartboostMuteSound"], false);
  EXPECT_EQ(d["chartBoostInterstitial"], false);
  EXPECT_EQ(d["sound"]["volume"], 1.0);
  // The next visit to the show screen shows the advert cached meanwhile; closing it is all.
  run("wait 700\ntap backBtn\ntap showBtn\n");
  EXPECT_TRUE(dump()["adOnScreen"].get<bool>());
  run("ad-close\ntick 1\n");
  d = dump();
  EXPECT_EQ(d["chartBoostInterstitial"], false);
  EXPECT_EQ(d["sound"]["volume"], 1.0);
  run("deactivate\nactivate\ntick 1\n");
  EXPECT_EQ(panel(), "resume");
}

// Some services report "dismissed" before the game goes to the background after a tap: the
// player comes back without the resume panel, to the sound, in either order.
TEST_F(Adverts, ATapOutComesBackAlikeWhicheverOrderTheServiceReportsIn) {
  toColouring();
  run("tap selectUI.selectMC.baseMC.btn0\nwait 300\n");
  for (const char* order : {"dismiss-first", "leave-first"}) {
    SCOPED_TRACE(order);
    run(std::string("ad-click-order ") + order + "\ntap showBtn\n");
    ASSERT_TRUE(dump()["adOnScreen"].get<bool>());
    run("ad-click\ntick 1\n");
    json d = dump();
    EXPECT_FALSE(d["adOnScreen"].get<bool>());
    EXPECT_EQ(d["exitDialog"]["panel"], nullptr);
    EXPECT_EQ(d["chartBoostInterstitial"], false) << "only that trip was excused";
    EXPECT_EQ(d["sound"]["volume"], 1.0);
    run("deactivate\nactivate\ntick 1\n");
    EXPECT_EQ(panel(), "resume") << "the next trip is the player's own";
    run("tap exitDialog.resume_ui\nwait 700\ntap backBtn\n");
  }
}

TEST_F(Adverts, AdvertCommandsFailWithoutAnAdvert) {
  run("wait 7000\n");
  for (const char* cmd : {"ad-close\n", "ad-click\n"}) {
    auto err = driver->runText(cmd);
    ASSERT_TRUE(err);
    EXPECT_NE(err->toString().find("no advert is on screen"), std::string::npos);
  }
}

TEST_F(AdvertsNoFill, PlayGoesOnAfterTheLoadingMessage) {
  play();
  run("tick 88\n");
  EXPECT_EQ(frame(), 2);
  run("tick 1\n");
  json d = dump();
  EXPECT_FALSE(d["adOnScreen"].get<bool>());
  EXPECT_EQ(d["currentFrame"], 3);
  EXPECT_EQ(d["sound"]["volume"], 1.0);
  EXPECT_EQ(d["adMob"]["interstialShowedUp"], 0);
  run("wait 2600\n");
  EXPECT_EQ(dump()["loading"]["visible"], false);
}

TEST_F(NoAdverts, PlayGoesStraightOnAndTheShowScreenAsksForNothing) {
  play();
  json d = dump();
  EXPECT_EQ(d["currentFrame"], 3);
  EXPECT_EQ(d["adMob"]["supported"], false);
  EXPECT_EQ(d["loading"]["visible"], false);
  run("tap selectUI.selectMC.baseMC.btn0\nwait 300\ntap showBtn\n");
  d = dump();
  EXPECT_EQ(d["chartBoostInterstitial"], false);
  EXPECT_EQ(d["adFlags"], nullptr);  // no advert request at all
}

// Promotion visits: the more-games list and the promotion banners.
TEST_F(NoAdverts, APromotionVisitRestoresTheSoundOnceOnReturn) {
  run("wait 7000\n");
  LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::MOREAPPS_CLICKED));
  json d = dump();
  EXPECT_EQ(d["sound"]["volume"], 0.0);
  EXPECT_EQ(d["LumiRouteOutClick"], true);
  EXPECT_EQ(d["chartBoostInterstitial"], true);
  run("deactivate\nactivate\ntick 1\n");
  d = dump();
  EXPECT_EQ(d["exitDialog"]["panel"], nullptr);
  EXPECT_EQ(d["sound"]["volume"], 1.0);
  EXPECT_EQ(d["LumiRouteOutClick"], false);
  // Closing the list afterwards changes nothing more; a later silence stays.
  run("key other\n");
  LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::MOREAPPS_DISMISSED));
  EXPECT_EQ(volume(), 0.0);
}

TEST_F(NoAdverts, ABannerTappedInTheResumePanelWaitsForThePanelsTap) {
  run("wait 7000\ndeactivate\nactivate\ntick 1\n");
  ASSERT_EQ(panel(), "resume");
  LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::BANNER_CLICKED));
  run("deactivate\nactivate\ntick 1\n");
  EXPECT_EQ(panel(), "resume");
  EXPECT_EQ(volume(), 0.0);
  run("tap exitDialog.resume_ui\n");
  EXPECT_EQ(volume(), 1.0);
}

TEST_F(NoAdverts, ClosingTheListWithoutAVisitRestoresTheSoundIfTheListMutedIt) {
  run("wait 7000\n");
  LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::MOREAPPS_CLICKED));
  LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::MOREAPPS_DISMISSED));
  EXPECT_EQ(volume(), 1.0);
  EXPECT_FALSE(main().LumiRouteOutClick);
}

}  // namespace
