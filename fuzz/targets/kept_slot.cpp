// A kept save slot's file: decoded as the next start does; what it accepts is a whole slot
// (a picture number, colours in range, a 655-unit snapshot) and encodes again.
#include "app/SlotStore.h"
#include "canvas/PublicData.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<SlotRecord> rec = slotstore::decode(bytes, "slot-0.cbor");
  if (!rec) return 0;
  if (!rec->btData || rec->btData->width() != 655 || !rec->curDrawId || !rec->colorArr)
    __builtin_trap();
  if (slotstore::encode(*rec).empty()) __builtin_trap();
  return 0;
}
