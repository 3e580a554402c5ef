// A page's cache file as the page worker finds it on disk (it may be cut short or damaged).
// What it accepts must write back to the same bytes and build a picture container.
#include <cstdlib>

#include "fuzz_util.h"
#include "pages/PageLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  auto a = pages::deserialise(bytes);
  if (!a) return 0;
  if (a->regions.size() != a->stats.size()) abort();
  if (a->outside < 0 || a->outside > int(a->regions.size())) abort();
  if (pages::serialise(*a) != bytes) abort();
  auto picture = pages::PageLibrary::buildPicture(*a);
  if (!picture || !picture->getChildByName("baseMC")) abort();
  return 0;
}
