// The promotion client inside the game: the back key closes an open more-games list before
// anything else hears it, and the list opens from the start screen's button.
#include "app/game_fixture.h"
#include "config/BuildSettings.h"
#include "lumiroute/promo_fixture.h"
#include "platform/net/web.h"
#include "support/publisher_server.h"

namespace {

class PromotionInGame : public GameTest {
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

TEST_F(PromotionInGame, BackClosesTheListFirstThenAsksToLeave) {
  run("wait 7000\nsettle\ntick 1\n");
  EXPECT_EQ(frame(), 2);
  run("tap moreBtn\nsettle\ntick 1\n");
  auto d = dump();
  ASSERT_EQ(d["moreGamesVisible"], true) << d.dump();
  EXPECT_GT(d["moreGamesRows"].size(), 3u);
  // The back key closes the list, and only the list.
  run("key back\ntick 1\n");
  d = dump();
  EXPECT_EQ(d["moreGamesVisible"], false);
  EXPECT_TRUE(d["exitDialog"]["panel"].is_null()) << d["exitDialog"].dump();
  // With the list closed, the back key reaches the exit dialog.
  run("key back\ntick 1\n");
  EXPECT_EQ(dump()["exitDialog"]["panel"], "leave");
}

}  // namespace
