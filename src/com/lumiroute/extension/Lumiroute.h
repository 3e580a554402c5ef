// The device-identity extension wrapper: asks the native extension "com.lumiroute.Plugin"
// for the device's publisher-scoped identifier. One instance, made on first use.
//
// The banner slot clip of the screens is also called Lumiroute; it lives at the top level
// (com/lumiroute/BannerSlot.h), this wrapper in com::lumiroute::extension.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace pf {
class ExtensionContext;
}

namespace com::lumiroute::extension {

class Lumiroute {
 public:
  static constexpr const char* EXT_CONTEXT_ID = "com.lumiroute.Plugin";
  static constexpr const char* VERSION = "1";
  static constexpr const char* VERSION_DEFAULT = "0";
  static constexpr const char* IMPLEMENTATION_DEFAULT = "unknown";
  static constexpr const char* ERROR_CREATION = "The native extension context could not be created";
  static constexpr const char* ERROR_SINGLETON =
      "The singleton has already been created. Use Lumiroute.service to access the "
      "functionality";
  static constexpr const char* VENDOR = "vendor";

  // The instance, made on first use. Throws std::runtime_error(ERROR_CREATION) when the
  // extension cannot be opened (no instance remains; the next access tries again).
  static Lumiroute& service();
  // Makes the instance if there is none (the key is not used).
  static void init(const std::string& key = "");
  // Makes the instance if needed and asks the extension "isSupported".
  static bool isSupported();
  // Whether an instance exists (tests).
  static bool exists();

  // Construction other than through service() fails with ERROR_SINGLETON.
  Lumiroute();
  ~Lumiroute();
  Lumiroute(const Lumiroute&) = delete;
  Lumiroute& operator=(const Lumiroute&) = delete;

  // Closes the extension context and forgets the instance.
  void dispose();
  // "1." + implementation + "." + native version.
  std::string version();
  // The identifier of the scope (default "vendor"). Throws when the extension fails.
  std::string uniqueId(const std::string& type = VENDOR);

 private:
  static std::unique_ptr<Lumiroute> _instance;
  static bool _allowInstantiation;
  std::shared_ptr<pf::ExtensionContext> _context;
};

}  // namespace com::lumiroute::extension
