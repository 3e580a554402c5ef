// An application descriptor (the package's XML manifest): its identifier and version read
// the way the game reads them (the root's children in the root's namespace).
#include "fuzz_util.h"
#include "platform/device/app_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  pf::setApplicationDescriptorOverride(std::string(reinterpret_cast<const char*>(data), size));
  (void)pf::applicationId().size();
  (void)pf::applicationVersion().size();
  pf::setApplicationDescriptorOverride(std::nullopt);
  return 0;
}
