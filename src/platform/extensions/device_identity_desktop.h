// The desktop stand-in of the device-identity extension "com.lumiroute.Plugin".
//
// A phone answers the publisher-scoped identifier of its vendor; on a desktop the nearest
// honest thing is a keyed hash of the machine's identifier and the user: stable for this user
// on this machine, different for another publisher key, and never the machine identifier
// itself (which must not leave the machine).
#pragma once

#include <memory>
#include <string>

#include "platform/extensions/extension.h"

namespace pf {

constexpr const char* kDeviceIdentityExtension = "com.lumiroute.Plugin";

// HMAC-SHA256 of "machineId:uid" under `key`, in lowercase hex.
std::string desktopVendorId(const std::string& key, const std::string& machineId,
                            const std::string& userId);

// The context: "isSupported", "version", "implementation", "deviceUniqueId" ("vendor").
// `key` is the publisher key; `machineIdFile` where the machine identifier is read.
std::shared_ptr<ExtensionContext> makeDesktopDeviceIdentity(
    std::string key, std::string machineIdFile = "/etc/machine-id");

}  // namespace pf
