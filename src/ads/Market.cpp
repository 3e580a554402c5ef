/*
 * Works out which app store the build belongs to and keeps the answer in a single shared object.
 * The first getInstance call reads the application descriptor and the manufacturer, and the result
 * stays until reset drops the object.
 */
#include "ads/Market.h"

#include <algorithm>
#include <cctype>

#include "platform/data/xml.h"
#include "platform/device/app_descriptor.h"
#include "platform/log.h"

std::unique_ptr<Market> Market::_instance;

namespace {
std::string lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // plain char can give for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

Market& Market::getInstance() {
  if (!_instance) _instance.reset(new Market());
  return *_instance;
}

void Market::reset() { _instance.reset(); }

Market::Market()
    : _targetMarket(storeFor(pf::applicationDescriptorXml(), pf::deviceManufacturer())) {}

std::string Market::contentFileName(const std::string& descriptorXml) {
  std::string why;
  auto doc = pf::xml::Document::parse(descriptorXml, &why);
  if (!doc) {
    pf::devLog("[Market] the application descriptor does not parse: " + why);
    return "";
  }
  pf::xml::Node root = doc->root();
  pf::xml::Node window = root.child("initialWindow", root.defaultNamespace());
  // A descriptor without these names no content file; the store stays the default one.
  if (!window) return "";
  return window.child("content", window.namespaceUri()).text();
}

std::string Market::storeFor(const std::string& descriptorXml, const std::string& manufacturer) {
  // An iOS manufacturer settles the answer before the descriptor is parsed.
  if (manufacturer.find("iOS") != std::string::npos) return APPSTORE;
  std::string name = lower(contentFileName(descriptorXml));
  std::string store = PLAYSTORE;
  if (name.find("samsung") != std::string::npos) store = SAMSUNG;
  // Tested after Samsung without an else, so a name holding both words gives the Amazon store.
  if (name.find("amazon") != std::string::npos) store = AMAZON;
  return store;
}
