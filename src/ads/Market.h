// The app store this build belongs to, as a short store word: the App Store on iOS devices,
// otherwise Google Play unless the build's main content file names the Samsung or the Amazon
// store. Decided once; only the rate prompt asks.
#pragma once

#include <memory>
#include <string>

class Market {
 public:
  static constexpr const char* PLAYSTORE = "playstore";
  static constexpr const char* APPSTORE = "appstore";
  static constexpr const char* SAMSUNG = "samsung";
  static constexpr const char* AMAZON = "amazon";

  static Market& getInstance();
  const std::string& getCurrentMarket() const { return _targetMarket; }

  // The store word for an application descriptor and a manufacturer text.
  static std::string storeFor(const std::string& descriptorXml, const std::string& manufacturer);
  // The descriptor's main content file name: the `content` child of its root's first
  // `initialWindow`, each in its parent's namespace; "" when any of them is missing or the
  // descriptor does not parse.
  static std::string contentFileName(const std::string& descriptorXml);

  // Decides again from the present descriptor and device (tests that pretend another device).
  static void reset();

 private:
  Market();
  static std::unique_ptr<Market> _instance;
  std::string _targetMarket = PLAYSTORE;
};
