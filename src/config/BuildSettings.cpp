#include "config/BuildSettings.h"

#include <map>
#include <utility>

#include "config/build_settings_values.h"
#include "platform/backend/launch.h"
#include "platform/log.h"
#include "platform/net/web.h"

namespace config {
namespace {

struct Addresses {
  std::string api = COLOURING_SETTING_PROMO_API;
  std::string images = COLOURING_SETTING_PROMO_IMAGES;
  std::string privacy = COLOURING_SETTING_PRIVACY_URL;
  std::string consent = COLOURING_SETTING_CONSENT_URL;
  std::string gameplay = COLOURING_SETTING_GAMEPLAY_URL;
  std::string base = COLOURING_SETTING_SERVICES_BASE;
  bool baseGiven = false;
};

Addresses& addresses() {
  static Addresses a;
  return a;
}

const std::map<std::string, std::string>& table() {
  static const std::map<std::string, std::string> t = [] {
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
const std::string& servicesBase() { return addresses().base; }

bool setServicesBase(const std::string& base) {
  std::string b = base;
  while (!b.empty() && b.back() == '/') b.pop_back();
  // A base is a scheme, a host and at most a path: a query or fragment would swallow the
  // routes appended to it.
  bool shaped = !b.empty() && plainText(b) && b.find_first_of("?#") == std::string::npos;
  if (!shaped || !pf::net::secureAddress(b + "/")) {
    pf::devLog("[Settings] services base refused (https, or http to a loopback host only): '" +
               base + "'");
    return false;
  }
  Addresses& a = addresses();
  a.api = b + "/index.php?r=";
  a.images = b + "/images/uploads/";
  // The publisher's site serves its policy and consent zone at these two paths.
  a.privacy = b + "/privacy.mobile.html";
  a.consent = b + "/cookie.privacy.php";
  a.gameplay = b + "/gameplay/";
  a.base = b;
  a.baseGiven = true;
  return true;
}

void resetServicesBase() { addresses() = Addresses(); }

bool servicesConfigured() { return addresses().baseGiven || !pf::launchOptions().headless; }

const std::string& setting(const std::string& name) {
  static const std::string none;
  auto it = table().find(name);
  return it == table().end() ? none : it->second;
}

}  // namespace config
