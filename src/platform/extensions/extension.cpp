/*
 * Keeps the map from identifier to factory and opens contexts from it, turning a factory's
 * standard exception into a logged null.
 */
#include "platform/extensions/extension.h"

#include <exception>
#include <map>

#include "platform/log.h"

namespace pf {
namespace {

// A function-local static is built on first use, so registration works even during static
// initialisation.
std::map<std::string, ExtensionFactory>& registry() {
  static std::map<std::string, ExtensionFactory> r;
  return r;
}

}  // namespace

void registerExtension(const std::string& id, ExtensionFactory factory) {
  if (factory)
    registry()[id] = std::move(factory);
  else
    registry().erase(id);
}

std::shared_ptr<ExtensionContext> createExtensionContext(const std::string& id) {
  auto it = registry().find(id);
  if (it == registry().end()) return nullptr;
  try {
    return it->second();
  } catch (const std::exception& e) {
    devLog("[Extension] " + id + " could not be opened: " + e.what());
    return nullptr;
  }
}

}  // namespace pf
