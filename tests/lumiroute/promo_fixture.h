// The promotion client on a runtime of its own (virtual clock), its storage in a temporary
// folder, the local publisher services on loopback, and a scripted device-identity extension.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "com/lumiroute/BannerSlot.h"
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/temp_dir.h"
#include "platform/extensions/extension.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"
#include "support/publisher_server.h"

namespace promo_test {

// The device-identity extension as a test wants it: a fixed identifier, or a failure.
class FakeIdentity : public pf::ExtensionContext {
 public:
  static inline std::string id = "device-0001";
  static inline int calls = 0;
  nlohmann::json call(const std::string& name, const nlohmann::json& args) override {
    if (name == "isSupported") return true;
    if (name == "deviceUniqueId") {
      ++calls;
      if (!args.is_string() || args.get<std::string>() != "vendor")
        throw std::runtime_error("unexpected scope");
      return id;
    }
    throw std::runtime_error("no operation " + name);
  }
};

inline void loadArt() {
  auto& lib = pf::SymbolLibrary::instance();
  if (!lib.has("McMoreGamesAppSkin")) lib.loadDirectory(pf::assetsDirectory().string());
  registerLumirouteClasses();
}

class PromoTest : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  std::unique_ptr<pf::Runtime> rt;
  pf::testing::PublisherServer server;
  std::string key = config::gameKey();

  void SetUp() override {
    ASSERT_TRUE(server.running());
    pf::setStorageRoot(dir / "data");
    loadArt();
    pf::setLogEcho(false);
    pf::clearLog();
    newRuntime();
    config::setServicesBase(server.base());
    pf::net::setOnline(true);
    pf::net::clearOpenedAddresses();
    FakeIdentity::id = "device-0001";
    FakeIdentity::calls = 0;
    pf::registerExtension("com.lumiroute.Plugin", [] { return std::make_shared<FakeIdentity>(); });
  }
  void TearDown() override {
    pf::net::settle(2000);
    LumiRoute::reset();
    rt.reset();
    pf::registerExtension("com.lumiroute.Plugin", {});
    config::resetServicesBase();
    pf::net::setOnline(true);
    pf::setStorageRoot({});
    pf::setLogEcho(true);
  }
  // A new run on the same device: a fresh runtime and client, the storage kept.
  void newRuntime() {
    LumiRoute::reset();
    rt.reset();
    rt = std::make_unique<pf::Runtime>();
  }
  void settle() { ASSERT_TRUE(pf::net::settle(10000)); }
  void init() {
    LumiRoute::init(key);
    settle();
  }
  // Lets `ms` pass on the virtual clock, delivering answers as they come.
  void wait(double ms) {
    rt->advanceBy(ms);
    settle();
  }
  // The API requests of a route that the server saw, in order.
  std::vector<nlohmann::json> requests(const std::string& route) {
    std::vector<nlohmann::json> out;
    for (auto& r : server.requests())
      if (r.value("route", "") == route) out.push_back(r);
    return out;
  }
  std::vector<nlohmann::json> reports(const std::string& route) {
    std::vector<nlohmann::json> out;
    for (auto& r : server.reports())
      if (r.value("route", "") == route) out.push_back(r);
    return out;
  }
  bool logged(const std::string& fragment) { return pf::logContains(fragment); }
  std::filesystem::path data() { return dir / "data"; }
};

}  // namespace promo_test
