// Native extensions: services of the device that the game reaches by an identifier
// ("com.lumiroute.Plugin", the advert network, the rate prompt...). Each extension is an
// interface; the desktop build registers honest stand-ins, tests register scripted fakes.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/events/event.h"

namespace pf {

// An open extension context. `call` runs a named operation with JSON arguments and answers
// JSON (null when the operation gives nothing). An unknown operation or a failure throws
// std::runtime_error. Status notices from the extension arrive as StatusEvent ("status").
class ExtensionContext : public EventDispatcher {
 public:
  virtual ~ExtensionContext() = default;
  virtual nlohmann::json call(const std::string& name, const nlohmann::json& args = {}) = 0;
  virtual void dispose() {}
};

class StatusEvent : public Event {
 public:
  static constexpr const char* STATUS = "status";
  StatusEvent(std::string code, std::string level)
      : Event(STATUS), code(std::move(code)), level(std::move(level)) {}
  std::string code, level;
};

using ExtensionFactory = std::function<std::shared_ptr<ExtensionContext>()>;

// Registers (or, with an empty factory, removes) the extension of an identifier.
void registerExtension(const std::string& id, ExtensionFactory factory);
// Opens a context for the identifier; null when no extension of that identifier exists or its
// factory gave none (the device does not have it).
std::shared_ptr<ExtensionContext> createExtensionContext(const std::string& id);
// Registers the desktop stand-ins (called once at start by the launcher). `publisherKey` keys
// the device identity; the game hands it down from its build settings.
void registerDesktopExtensions(const std::string& publisherKey = {});

}  // namespace pf
