/*
 * Wraps the native extension context in a single lazily made instance. service() opens the
 * context, the instance methods call through it, and dispose() closes it, after which service()
 * makes a new one.
 */
#include "com/lumiroute/extension/Lumiroute.h"

#include "platform/extensions/extension.h"

namespace com::lumiroute::extension {

std::unique_ptr<Lumiroute> Lumiroute::_instance;
bool Lumiroute::_allowInstantiation = false;

Lumiroute::Lumiroute() {
  // The constructor is public so that make_unique can reach it; this flag, raised only inside
  // service(), keeps other callers out.
  if (!_allowInstantiation) throw std::runtime_error(ERROR_SINGLETON);
  _context = pf::createExtensionContext(EXT_CONTEXT_ID);
  if (!_context) throw std::runtime_error(ERROR_CREATION);
  // Status notices carry nothing the game uses.
  _context->addEventListener(pf::StatusEvent::STATUS, [](pf::Event&) {});
}

Lumiroute::~Lumiroute() = default;

Lumiroute& Lumiroute::service() {
  if (!_instance) {
    _allowInstantiation = true;
    try {
      _instance = std::make_unique<Lumiroute>();
    } catch (...) {
      // The flag must drop on failure too, or direct construction would be allowed afterwards.
      _allowInstantiation = false;
      throw;
    }
    _allowInstantiation = false;
  }
  return *_instance;
}

void Lumiroute::init(const std::string&) { service(); }

bool Lumiroute::isSupported() {
  auto r = service()._context->call("isSupported");
  // A reply that is not a boolean counts as unsupported.
  return r.is_boolean() && r.get<bool>();
}

bool Lumiroute::exists() { return _instance != nullptr; }

void Lumiroute::dispose() {
  if (_context) _context->dispose();
  _context.reset();
  // Must stay the last statement, as it destroys this object; references taken from service()
  // dangle afterwards.
  if (_instance.get() == this) _instance.reset();  // this object is gone now
}

std::string Lumiroute::version() {
  std::string native = VERSION_DEFAULT, implementation = IMPLEMENTATION_DEFAULT;
  // If the first call throws, the second is skipped and the result is "1.unknown.0". If only the
  // second throws, the native version is kept.
  try {
    auto v = _context->call("version");
    if (v.is_string()) native = v.get<std::string>();
    auto i = _context->call("implementation");
    if (i.is_string()) implementation = i.get<std::string>();
  } catch (const std::exception&) {
    // The values not obtained keep their defaults.
  }
  return std::string(VERSION) + "." + implementation + "." + native;
}

std::string Lumiroute::uniqueId(const std::string& type) {
  auto r = _context->call("deviceUniqueId", type);
  if (!r.is_string()) throw std::runtime_error("deviceUniqueId gave no text");
  return r.get<std::string>();
}

}  // namespace com::lumiroute::extension
