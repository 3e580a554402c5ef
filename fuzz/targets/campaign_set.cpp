// A campaign set ("campaign/view") as it comes off the socket: taken as the pending set, then
// shown as the banner (carousel or three thumbnails, horizontal or vertical, chosen by the
// input's length) and stepped through.
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "fuzz_game.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Game& g = fuzz::game();
  fuzz::freshStorage();
  LumiRoute::reset();
  LumiRoute::init(config::gameKey(), size % 2 ? 1 : 2);
  LumiRoute::campaignAnswer(std::string(reinterpret_cast<const char*>(data), size));
  const char* type = size / 2 % 2 ? "vertical" : "horizontal";
  LumiRoute::show(type, 0, 600, 1024, 168, g.root.get(), 10, 10, 1000, 150);
  g.runtime->advanceBy(150);
  // The carousel's next entry comes every five seconds.
  g.runtime->advanceBy(5100);
  fuzz::settle();
  LumiRoute::hide();
  LumiRoute::reset();
  fuzz::settle();
  return 0;
}
