// A build without publisher services, as a family gets it: the game asks nothing of anyone,
// shows the policy it ships, hides its more-games buttons and shows no empty banner box; with
// services the banner's well comes with the banner.
#include "app/game_fixture.h"
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "lumiroute/promo_fixture.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "support/publisher_server.h"

namespace {

bool shown(Main& m, const char* path) {
  auto* o = pf::findByPath(&m, path);
  return o && o->visible();
}

class NoServices : public GameTest {
 protected:
  void SetUp() override {
    config::resetServicesBase();
    // The network is on: nothing but the switch keeps the game from asking.
    pf::net::setOnline(true);
    GameTest::SetUp();
  }
  void TearDown() override {
    GameTest::TearDown();
    pf::net::setOnline(true);
  }
};

TEST_F(NoServices, NothingIsAskedThePolicyShipsAndNoEmptyPlaceShows) {
  if (config::servicesOn()) GTEST_SKIP() << "this build has a services base of its own";
  run("wait 7000\ntick 1\n");
  ASSERT_EQ(frame(), 2);
  EXPECT_FALSE(LumiRoute::inited);
  EXPECT_FALSE(shown(main(), "moreBtn")) << "the start screen's more-games button";
  EXPECT_EQ(pf::net::inFlight(), 0u);
  run("key back\ntick 1\n");
  auto d = dump();
  EXPECT_EQ(d["exitDialog"]["panel"], "leave");
  EXPECT_EQ(d["exitDialog"]["bannerWell"], false) << "no empty banner box";
  run("tap exitDialog.leave_ui.leaveui_no\ntick 1\n");
  // The privacy screen has the shipped policy from the first run, and nothing was fetched.
  run("tap privacyText\ntick 1\n");
  d = dump({"privacy.txt"});
  EXPECT_EQ(d["privacy"]["source"], "shipped") << d["privacy"].dump();
  EXPECT_NE(d["objects"]["privacy.txt"]["text"].get<std::string>().find("Hello, grown-ups!"),
            std::string::npos);
  run("wait 20000\n");
  EXPECT_EQ(dump()["privacy"]["retries"], 0);
  EXPECT_EQ(pf::net::inFlight(), 0u);
  // Onwards to the picture selection: no more-games button there either.
  run("tap privacy.btnClose\ntick 1\n");
  run("tap startUI.playBtn\ntick 1\nwait 3000\n");
  EXPECT_FALSE(shown(main(), "selectUI.moreBtn"));
  EXPECT_FALSE(pf::logContains("[LumiRoute] request"));
  EXPECT_FALSE(pf::logContains("[errorPrivacyLoad]"));
  EXPECT_FALSE(pf::logContains("[errorPrivacyEUzone]"));
}

class WithServices : public GameTest {
 protected:
  pf::testing::PublisherServer server;
  void SetUp() override {
    ASSERT_TRUE(server.running());
    config::setServicesBase(server.base());
    pf::net::setOnline(true);
    pf::registerExtension("com.lumiroute.Plugin",
                          [] { return std::make_shared<promo_test::FakeIdentity>(); });
    GameTest::SetUp();
  }
  void TearDown() override {
    pf::net::settle(2000);
    GameTest::TearDown();
    pf::registerExtension("com.lumiroute.Plugin", {});
    config::resetServicesBase();
  }
};

TEST_F(WithServices, TheBannersWellAndTheMoreGamesButtonComeWithWhatTheyShow) {
  run("wait 7000\nsettle\ntick 1\n");
  ASSERT_EQ(frame(), 2);
  EXPECT_TRUE(shown(main(), "moreBtn"));
  run("key back\ntick 1\nsettle\nwait 200\nsettle\ntick 1\n");
  auto d = dump();
  ASSERT_FALSE(d["banner"].is_null()) << "the local services send a banner";
  EXPECT_EQ(d["exitDialog"]["bannerWell"], true);
}

}  // namespace
