// The settings of the build and the one base that --services points them all at.
#include <gtest/gtest.h>

#include "config/BuildSettings.h"
#include "platform/log.h"
#include "platform/net/web.h"

namespace {

// Checks how the service addresses are built from one base, which bases may replace the build's
// own, and how the services switch drives the network flag. That state is shared by the whole
// process, so TearDown goes back to the build's base after each test. Results are read through the
// config getters and the log, which still records lines while its echo is off.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { pf::setLogEcho(false); }
  void TearDown() override {
    config::resetServicesBase();
    pf::setLogEcho(true);
  }
};

TEST_F(Settings, AddressesComeFromTheBuildsBaseAndNoBaseMeansNoServices) {
  EXPECT_EQ(config::gameKey().size(), 32u);
  // npos here means no character outside the set: an uppercase hex digit would fail too.
  EXPECT_EQ(config::gameKey().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(config::setting("gameKey"), config::gameKey());
  EXPECT_TRUE(config::setting("no such setting").empty());
  // No override is in force yet, so this is the build's own base, and the build decides which half
  // of the test runs.
  const std::string& base = config::setting("servicesBase");
  if (base.empty()) {
    // The default build: no address, no services, in a window or not.
    for (const std::string* a :
         {&config::promoApiBase(), &config::promoImageBase(), &config::privacyPolicyUrl(),
          &config::consentZoneUrl(), &config::gameplayServiceUrl()})
      EXPECT_TRUE(a->empty()) << *a;
    EXPECT_FALSE(config::servicesConfigured());
    EXPECT_FALSE(config::servicesOn());
    return;
  }
  EXPECT_EQ(config::promoApiBase(), base + "/index.php?r=");
  EXPECT_EQ(config::promoImageBase(), base + "/images/uploads/");
  EXPECT_EQ(config::privacyPolicyUrl(), base + "/privacy/");
  EXPECT_EQ(config::consentZoneUrl(), base + "/consent/");
  EXPECT_EQ(config::gameplayServiceUrl(), base + "/gameplay/");
}

TEST_F(Settings, TheServicesSwitchTurnsTheNetworkOffAndOnAgain) {
  // TearDown does not restore the online flag. The destructor does, even when an ASSERT leaves the
  // test early.
  struct KeepNetwork {
    bool was = pf::net::online();
    ~KeepNetwork() { pf::net::setOnline(was); }
  } keep;
  ASSERT_TRUE(config::setServicesBase("http://127.0.0.1:1"));
  pf::net::setOnline(true);
  EXPECT_TRUE(config::servicesOn());
  config::setServicesSwitchedOff(true);
  EXPECT_FALSE(config::servicesOn());
  EXPECT_TRUE(config::servicesConfigured()) << "the base stays";
  EXPECT_FALSE(pf::net::online()) << "no request can leave while the services are off";
  config::setServicesSwitchedOff(false);
  EXPECT_TRUE(config::servicesOn());
  EXPECT_TRUE(pf::net::online());
  EXPECT_TRUE(pf::logContains("[Settings] publisher services switched off"));
  // Without a base, allowing them again leaves the network off.
  config::resetServicesBase();
  // Set offline by hand first, so that the check below shows the switch did not raise the flag by
  // itself.
  pf::net::setOnline(false);
  config::setServicesSwitchedOff(true);
  config::setServicesSwitchedOff(false);
  EXPECT_EQ(config::servicesOn(), config::servicesConfigured());
  if (!config::servicesConfigured()) {
    EXPECT_FALSE(pf::net::online());
  }
}

TEST_F(Settings, OneBasePointsEveryAddress) {
  // The slash at the end is dropped before the paths are joined: ".../promo/" gives
  // ".../promo/index.php", not ".../promo//index.php".
  ASSERT_TRUE(config::setServicesBase("https://services.example/promo/"));
  EXPECT_EQ(config::promoApiBase(), "https://services.example/promo/index.php?r=");
  EXPECT_EQ(config::promoImageBase(), "https://services.example/promo/images/uploads/");
  EXPECT_EQ(config::privacyPolicyUrl(), "https://services.example/promo/privacy/");
  EXPECT_EQ(config::consentZoneUrl(), "https://services.example/promo/consent/");
  EXPECT_EQ(config::gameplayServiceUrl(), "https://services.example/promo/gameplay/");
  EXPECT_TRUE(config::servicesConfigured());
  ASSERT_TRUE(config::setServicesBase("http://127.0.0.1:8470"));
  EXPECT_EQ(config::promoApiBase(), "http://127.0.0.1:8470/index.php?r=");

  // Plain http passes for the loopback address above but not for another host, nor for one that
  // merely begins with 127.0.0.1. An empty base is refused as well and does not clear the current
  // one; resetServicesBase does that.
  for (const char* bad :
       {"http://services.example", "http://127.0.0.1.example.com", "ftp://x",
        "https://x.example/?r=", "https://x.example/#a", "https://a b", "", "/"}) {
    EXPECT_FALSE(config::setServicesBase(bad)) << bad;
    EXPECT_EQ(config::promoApiBase(), "http://127.0.0.1:8470/index.php?r=") << "unchanged";
  }
  EXPECT_TRUE(pf::logContains("[Settings] services base refused"));
}

}  // namespace
