// The settings of this build: the publisher's addresses, the game key, the advert units and
// the store. Their values come from CMake cache variables (see CMakeLists.txt and
// docs/services.md). Left unset, a build has no publisher services: every address is empty,
// `servicesOn()` is false and the game makes no request of any kind.
//
// `--services BASE` (or COLOURING_SERVICES) points every address at one base:
//   API           BASE/index.php?r=
//   images        BASE/images/uploads/
//   policy page   BASE/privacy/
//   consent zone  BASE/consent/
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

// Points every address at one base (http only for a loopback host, else https). False, with a
// log line, for a base that is neither; the settings stay as they were then.
bool setServicesBase(const std::string& base);
// Back to the addresses this build was made with, switched on (tests).
void resetServicesBase();
// Whether this run has a base at all: one given with --services, or the build's own (in the
// window; a headless run reaches only what it was pointed at).
bool servicesConfigured();

// THE switch of the publisher services: whether anything of the game may ask them anything
// (promotion, banners, more-games, policy page, consent zone, gameplay service). False without
// a base, and while a runtime setting has them switched off. Every caller asks this, and the
// launcher keeps the network off while it is false, so nothing can slip through.
bool servicesOn();
// The runtime half of the switch (a grown-ups' setting): off turns the network off at once;
// back on turns it on again when the run has a base. Logged under "[Settings]".
void setServicesSwitchedOff(bool off);
bool servicesSwitchedOff();

// Any further setting of the build by name (advert units, app ids, store word, App Store id);
// empty when the build has none of that name.
const std::string& setting(const std::string& name);

}  // namespace config
