// The settings of the build and the one base that --services points them all at.
#include <gtest/gtest.h>

#include "config/BuildSettings.h"
#include "platform/log.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { pf::setLogEcho(false); }
  void TearDown() override {
    config::resetServicesBase();
    pf::setLogEcho(true);
  }
};

TEST_F(Settings, DefaultsPointAtTheLocalServices) {
  EXPECT_EQ(config::gameKey().size(), 32u);
  EXPECT_EQ(config::gameKey().find_first_not_of("0123456789abcdef"), std::string::npos);
  const std::string& base = config::setting("servicesBase");
  EXPECT_EQ(config::promoApiBase(), base + "/index.php?r=");
  EXPECT_EQ(config::promoImageBase(), base + "/images/uploads/");
  EXPECT_EQ(config::privacyPolicyUrl(), base + "/privacy.mobile.html");
  EXPECT_EQ(config::consentZoneUrl(), base + "/cookie.privacy.php");
  EXPECT_EQ(config::servicesBase(), base);
  EXPECT_EQ(config::gameplayServiceUrl(), base + "/gameplay/");
  EXPECT_EQ(config::setting("gameKey"), config::gameKey());
  EXPECT_TRUE(config::setting("no such setting").empty());
}

TEST_F(Settings, OneBasePointsEveryAddress) {
  ASSERT_TRUE(config::setServicesBase("https://services.example/promo/"));
  EXPECT_EQ(config::promoApiBase(), "https://services.example/promo/index.php?r=");
  EXPECT_EQ(config::promoImageBase(), "https://services.example/promo/images/uploads/");
  EXPECT_EQ(config::privacyPolicyUrl(), "https://services.example/promo/privacy.mobile.html");
  EXPECT_EQ(config::consentZoneUrl(), "https://services.example/promo/cookie.privacy.php");
  EXPECT_EQ(config::servicesBase(), "https://services.example/promo");
  EXPECT_EQ(config::gameplayServiceUrl(), "https://services.example/promo/gameplay/");
  EXPECT_TRUE(config::servicesConfigured());
  ASSERT_TRUE(config::setServicesBase("http://127.0.0.1:8470"));
  EXPECT_EQ(config::promoApiBase(), "http://127.0.0.1:8470/index.php?r=");

  for (const char* bad :
       {"http://services.example", "http://127.0.0.1.example.com", "ftp://x",
        "https://x.example/?r=", "https://x.example/#a", "https://a b", "", "/"}) {
    EXPECT_FALSE(config::setServicesBase(bad)) << bad;
    EXPECT_EQ(config::promoApiBase(), "http://127.0.0.1:8470/index.php?r=") << "unchanged";
  }
  EXPECT_TRUE(pf::logContains("[Settings] services base refused"));
}

}  // namespace
