// The gameplay service's answer (an XML document) as it comes off the socket, applied to a
// fresh service; then every link and switch it may have replaced is read.
#include "ads/Service.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  Service::release();
  Service& s = Service::getInstance();
  s.applyAnswer(std::string(reinterpret_cast<const char*>(data), size));
  (void)s.hide_more();
  (void)s.isServiceAvaiable();
  (void)s.getTextLink().size();
  (void)s.getFaceBookLink().size();
  (void)s.getBtnLink().size();
  (void)s.getBtnLink("https://example.invalid/").size();
  Service::release();
  return 0;
}
