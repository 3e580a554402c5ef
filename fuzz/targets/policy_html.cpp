// The privacy policy page as it comes off the socket: cleaned to its body by
// PrivacyPolicy::cleanHtml and shown by the screen's text step (rich text laid out, cached),
// exactly as a fetched page is; the cached copy is then read back as the next start does.
#include "fuzz_game.h"
#include "fuzz_util.h"
#include "privacy/PrivacyPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::game();
  fuzz::freshStorage();
  const std::string page(reinterpret_cast<const char*>(data), size);
  const std::string body = PrivacyPolicy::cleanHtml(page);
  if (body.size() > page.size()) abort();  // cleaning only ever removes
  PrivacyPolicy* policy = PrivacyPolicy::INS();
  policy->updText(page, true);
  (void)policy->scrollFraction();
  // What was cached is what the next start shows.
  policy->updText(PrivacyPolicy::loadString(PrivacyPolicy::POLICY_FILE), false);
  fuzz::settle();
  return 0;
}
