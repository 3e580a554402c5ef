// The settings of this build: the publisher's addresses, the game key, the advert units and
// the store. Their values come from CMake cache variables (see CMakeLists.txt and
// docs/services.md); left unset, every address points at the local publisher services on
// 127.0.0.1, so no build of ours contacts an outside host unless it is built to.
//
// `--services BASE` (or COLOURING_SERVICES) points every address at one base:
//   API           BASE/index.php?r=
//   images        BASE/images/uploads/
//   policy page   BASE/privacy.mobile.html
//   consent zone  BASE/cookie.privacy.php
//   gameplay      BASE/gameplay/
#pragma once

#include <string>

namespace config {

// The game key of the promotion service: 32 lowercase hexadecimal characters.
const std::string& gameKey();
// The publisher's key of the device identity (the launcher hands it to the platform).
const std::string& publisherKey();
const std::string& promoApiBase();    // ends with "index.php?r="
const std::string& promoImageBase();  // ends with "/images/uploads/"
const std::string& privacyPolicyUrl();
const std::string& consentZoneUrl();
const std::string& gameplayServiceUrl();
// The base of this run's publisher addresses: the one `--services` gave, else the build's.
const std::string& servicesBase();

// Points every address at one base (http only for a loopback host, else https). False, with a
// log line, for a base that is neither; the settings stay as they were then.
bool setServicesBase(const std::string& base);
// Back to the addresses this build was made with (tests).
void resetServicesBase();
// Whether the network is on for this run at all: the window always, a headless run only when
// it was given a services base.
bool servicesConfigured();

// Any further setting of the build by name (advert units, app ids, store word, App Store id);
// empty when the build has none of that name.
const std::string& setting(const std::string& name);

}  // namespace config
