// The desktop stand-in of the device-identity extension: a keyed hash of the machine and the
// user, stable, scoped to the publisher's key, never the machine identifier itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/backend/temp_dir.h"
#include "platform/extensions/device_identity_desktop.h"
#include "platform/extensions/extension.h"

namespace {

TEST(DesktopDeviceIdentity, AnswersItsOperations) {
  // Registration comes first, since a context is then looked up by its extension name. An unknown
  // name gives an empty context, not an exception, as the last check shows.
  pf::registerDesktopExtensions();
  auto ctx = pf::createExtensionContext("com.lumiroute.Plugin");
  ASSERT_TRUE(ctx);
  EXPECT_EQ(ctx->call("isSupported"), true);
  EXPECT_EQ(ctx->call("implementation"), "desktop");
  EXPECT_TRUE(ctx->call("version").is_string());
  // Only the refusal is checked here: both an identifier kind that is not offered and an unknown
  // operation throw.
  EXPECT_THROW(ctx->call("deviceUniqueId", "advertising"), std::runtime_error);
  EXPECT_THROW(ctx->call("noSuchOperation"), std::runtime_error);
  EXPECT_FALSE(pf::createExtensionContext("com.example.Missing"));
}

TEST(DesktopDeviceIdentity, VendorIdIsAStableKeyedHashNotTheMachineId) {
  pf::testing::TempDir tmp;
  const std::string machine = "0123456789abcdef0123456789abcdef";
  // The file ends in a newline, but the comparison with desktopVendorId below passes the bare
  // identifier, so the reader has to strip it.
  std::ofstream(tmp / "machine-id") << machine << "\n";
  auto a = pf::makeDesktopDeviceIdentity("publisher-key-1", (tmp / "machine-id").string());
  auto b = pf::makeDesktopDeviceIdentity("publisher-key-2", (tmp / "machine-id").string());
  std::string id = a->call("deviceUniqueId", "vendor").get<std::string>();
  // 64 lowercase hex digits, which is 32 bytes of hash.
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(id, a->call("deviceUniqueId", "vendor").get<std::string>()) << "stable";
  // An argument may come bare or as a one-element array, with the same result.
  EXPECT_EQ(id, a->call("deviceUniqueId", nlohmann::json::array({"vendor"})).get<std::string>());
  EXPECT_NE(id, b->call("deviceUniqueId", "vendor").get<std::string>()) << "scoped to the key";
  EXPECT_EQ(id.find(machine), std::string::npos) << "never the machine identifier";
  EXPECT_EQ(id, pf::desktopVendorId("publisher-key-1", machine, std::to_string(getuid())));
  EXPECT_NE(id, pf::desktopVendorId("publisher-key-1", machine, std::to_string(getuid() + 1)))
      << "another user on the machine has another identifier";

  // Making the object succeeds without the file; the failure shows only when the identifier is
  // asked for.
  auto none = pf::makeDesktopDeviceIdentity("k", (tmp / "missing").string());
  EXPECT_THROW(none->call("deviceUniqueId", "vendor"), std::runtime_error);
}

}  // namespace
