/*
 * Answers a stable identifier for this user on this machine, without giving out the machine's own.
 * A call for "deviceUniqueId" reads the machine file, strips whitespace, and hashes the result
 * with the user id under the publisher key. The file is read anew on each such call and nothing is
 * cached. Failures are thrown as std::runtime_error rather than answered with an empty identifier.
 */
#include "platform/extensions/device_identity_desktop.h"

#include <glib.h>
#include <unistd.h>
#include <cctype>

#include <stdexcept>

#include "platform/extensions/rate_prompt_desktop.h"
#include "platform/log.h"
#include "platform/storage/files.h"

namespace pf {
namespace {

class DesktopDeviceIdentity : public ExtensionContext {
 public:
  DesktopDeviceIdentity(std::string key, std::string machineIdFile)
      : key_(std::move(key)), machineIdFile_(std::move(machineIdFile)) {}

  nlohmann::json call(const std::string& name, const nlohmann::json& args) override {
    if (name == "isSupported") return true;
    if (name == "version") return "1.0";
    if (name == "implementation") return "desktop";
    if (name == "deviceUniqueId") {
      // The scope may come bare, as "vendor", or as the first element of an array, ["vendor"];
      // other shapes become an empty scope and are refused below.
      std::string scope = args.is_string() ? args.get<std::string>()
                          : args.is_array() && !args.empty() && args[0].is_string()
                              ? args[0].get<std::string>()
                              : std::string();
      if (scope != "vendor")
        throw std::runtime_error("deviceUniqueId: no identifier of scope '" + scope + "'");
      return vendorId();
    }
    throw std::runtime_error("com.lumiroute.Plugin has no operation '" + name + "'");
  }

 private:
  std::string vendorId() {
    ReadResult r = readFile(machineIdFile_, 4096);
    std::string machine;
    // Drops the file's trailing newline, which would otherwise change the hash. The cast matters
    // because isspace is undefined for negative char values.
    for (char c : r.bytes)
      if (!std::isspace(static_cast<unsigned char>(c))) machine += c;
    if (r.status != ReadStatus::Ok || machine.empty())
      throw std::runtime_error("deviceUniqueId: the machine has no identifier");
    return desktopVendorId(key_, machine, std::to_string(::getuid()));
  }
  std::string key_;
  std::string machineIdFile_;
};

}  // namespace

std::string desktopVendorId(const std::string& key, const std::string& machineId,
                            const std::string& userId) {
  std::string message = machineId + ":" + userId;
  // GLib allocates the returned string, so it is copied and then released with g_free, which
  // accepts null.
  gchar* hex =
      g_compute_hmac_for_string(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()),
                                key.size(), message.data(), gssize(message.size()));
  std::string out = hex ? hex : "";
  g_free(hex);
  return out;
}

std::shared_ptr<ExtensionContext> makeDesktopDeviceIdentity(std::string key,
                                                            std::string machineIdFile) {
  return std::make_shared<DesktopDeviceIdentity>(std::move(key), std::move(machineIdFile));
}

void registerDesktopExtensions(const std::string& publisherKey) {
  registerExtension(kDeviceIdentityExtension,
                    [publisherKey] { return makeDesktopDeviceIdentity(publisherKey); });
  registerDesktopRatePrompt();
}

}  // namespace pf
