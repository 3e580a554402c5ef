// The consent-zone answer as it comes off the socket: taken by a fresh policy screen whose
// check has just asked (EUzone on a root on the stage), so that an answer that asks for the
// bar lays the bar out with the server's texts; then its link and button are read.
#include "fuzz_game.h"
#include "fuzz_util.h"
#include "privacy/PrivacyBottomBar.h"
#include "privacy/PrivacyPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Game& g = fuzz::game();
  fuzz::freshStorage();
  PrivacyPolicy::release();
  PrivacyPolicy* policy = PrivacyPolicy::INS();
  policy->EUzone(g.root.get());
  fuzz::settle();  // the check's own request fails (offline); the answer comes next
  policy->consentAnswer(std::string(reinterpret_cast<const char*>(data), size));
  if (PrivacyBottomBar* bar = policy->bottomBar()) {
    (void)bar->message();
    (void)bar->learnMore();
    (void)bar->learnMoreLink();
    fuzz::settle();
  }
  PrivacyPolicy::release();
  fuzz::settle();
  return 0;
}
