// A settings file of a computer's administrator or user: parsed as the system file (locks
// allowed) and as the user's file, every value it gives a key the game knows.
#include "fuzz_util.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (bool system : {true, false}) {
    settings::FileValues f = settings::parseFile(text, "settings.conf", system);
    for (auto [key, value] : f.values) (void)settings::keyName(key), (void)value;
    if (!system && !f.locked.empty()) __builtin_trap();  // only the system file locks
  }
  return 0;
}
