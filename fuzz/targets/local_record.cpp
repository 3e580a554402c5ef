// A stored record's bytes: parsed, every value read back as the game reads it, and written
// out again.
#include "fuzz_util.h"
#include "platform/storage/local_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  auto j = pf::parseRecord(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!j) return 0;
  for (auto& [key, value] : j->items()) {
    if (value.is_string()) value.get<std::string>();
  }
  j->dump(1);
  return 0;
}
