#include "config/BuildSettings.h"

#include <map>
#include <utility>

#include "config/build_settings_values.h"
#include "platform/backend/launch.h"
#include "platform/log.h"
#include "platform/net/web.h"

namespace config {
namespace {

// An address of the build: the one given on its own, else made from the base, else none.
std::string builtAddress(const char* given, const char* route) {
  if (*given) return given;
  std::string base = COLOURING_SETTING_SERVICES_BASE;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? std::string() : base + route;
}

struct Addresses {
  std::string api = builtAddress(COLOURING_SETTING_PROMO_API, "/index.php?r=");
  std::string images = builtAddress(COLOURING_SETTING_PROMO_IMAGES, "/images/uploads/");
  std::string privacy = builtAddress(COLOURING_SETTING_PRIVACY_URL, "/privacy/");
  std::string consent = builtAddress(COLOURING_SETTING_CONSENT_URL, "/consent/");
  std::string gameplay = builtAddress(COLOURING_SETTING_GAMEPLAY_URL, "/gameplay/");
  bool baseGiven = false;
};

// The runtime half of the switch: a grown-up's setting may turn the services off for a run.
bool& switchedOff() {
  static bool off = false;
  return off;
}

// The address getters return references into this object, so a reference kept by a caller shows
// the new text after setServicesBase or resetServicesBase.
Addresses& addresses() {
  static Addresses a;
  return a;
}

const std::map<std::string, std::string>& table() {
  static const std::map<std::string, std::string> t = [] {
    // emplace leaves an existing entry alone, so a name already in the build's table wins over the
    // three added below.
    std::map<std::string, std::string> m = {COLOURING_SETTING_TABLE};
    // The named settings answer by name as well.
    m.emplace("gameKey", COLOURING_SETTING_GAME_KEY);
    m.emplace("publisherKey", COLOURING_SETTING_PUBLISHER_KEY);
    m.emplace("servicesBase", COLOURING_SETTING_SERVICES_BASE);
    return m;
  }();
  return t;
}

bool plainText(const std::string& s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

const std::string& gameKey() {
  static const std::string key = COLOURING_SETTING_GAME_KEY;
  return key;
}
const std::string& publisherKey() {
  static const std::string key = COLOURING_SETTING_PUBLISHER_KEY;
  return key;
}
const std::string& promoApiBase() { return addresses().api; }
const std::string& promoImageBase() { return addresses().images; }
const std::string& privacyPolicyUrl() { return addresses().privacy; }
const std::string& consentZoneUrl() { return addresses().consent; }
const std::string& gameplayServiceUrl() { return addresses().gameplay; }

bool setServicesBase(const std::string& base) {
  std::string b = base;
  while (!b.empty() && b.back() == '/') b.pop_back();
  // A base is a scheme, a host and at most a path: a query or fragment would swallow the
  // routes appended to it.
  bool shaped = !b.empty() && plainText(b) && b.find_first_of("?#") == std::string::npos;
  // Nothing has been written yet at this point, so a refusal leaves all five addresses as they
  // were. "BASE//" is trimmed to "BASE" first; a base of slashes alone ends up empty and is
  // refused.
  if (!shaped || !pf::net::secureAddress(b + "/")) {
    pf::devLog("[Settings] services base refused (https, or http to a loopback host only): '" +
               base + "'");
    return false;
  }
  Addresses& a = addresses();
  a.api = b + "/index.php?r=";
  a.images = b + "/images/uploads/";
  a.privacy = b + "/privacy/";
  a.consent = b + "/consent/";
  a.gameplay = b + "/gameplay/";
  a.baseGiven = true;
  return true;
}

void resetServicesBase() {
  addresses() = Addresses();
  switchedOff() = false;
}

bool servicesBuiltIn() {
  return !builtAddress(COLOURING_SETTING_PROMO_API, "/index.php?r=").empty();
}

bool servicesConfigured() {
  // A headless run reaches only the services it was pointed at: scripts stay exact.
  return addresses().baseGiven || (servicesBuiltIn() && !pf::launchOptions().headless);
}

bool servicesOn() { return !switchedOff() && servicesConfigured(); }

void setServicesSwitchedOff(bool off) {
  if (switchedOff() == off) return;
  switchedOff() = off;
  pf::devLog(std::string("[Settings] publisher services ") + (off ? "switched off" : "allowed"));
  // Off means no request at all, whoever asks: the network itself goes off.
  if (off)
    pf::net::setOnline(false);
  else if (servicesConfigured())
    pf::net::setOnline(true);
}

bool servicesSwitchedOff() { return switchedOff(); }

const std::string& setting(const std::string& name) {
  static const std::string none;
  auto it = table().find(name);
  return it == table().end() ? none : it->second;
}

}  // namespace config
