// A driver script: parsed with the built-in commands (nothing runs).
#include "fuzz_util.h"
#include "platform/backend/script_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  static const pf::ScriptLanguage language = pf::ScriptLanguage::builtin();
  auto parsed = pf::parseScript(std::string_view(reinterpret_cast<const char*>(data), size),
                                "fuzz.txt", language);
  if (parsed.error) parsed.error->toString();
  return 0;
}
