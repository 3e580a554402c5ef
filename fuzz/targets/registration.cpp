// The promotion registration answer ("getAuth") as it comes off the socket: taken by a client
// that has just asked for it, then the banner shown (a carousel, or three thumbnails when the
// answer says so) and the more-games screen opened, so every part of the answer is read.
#include "com/lumiroute/LumiRoute.h"
#include "config/BuildSettings.h"
#include "fuzz_game.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Game& g = fuzz::game();
  fuzz::freshStorage();
  LumiRoute::reset();
  LumiRoute::init(config::gameKey());
  LumiRoute::getAuthLoaded = -1;  // the request is out
  LumiRoute::registrationAnswer(std::string(reinterpret_cast<const char*>(data), size));
  const char* type = size % 2 ? "vertical" : "horizontal";
  LumiRoute::show(type, 0, 600, 1024, 168, g.root.get(), 10, 10, 1000, 150);
  g.runtime->advanceBy(150);
  LumiRoute::showMoreGamesApp(g.root.get());
  fuzz::settle(3);
  LumiRoute::hide();
  LumiRoute::reset();
  fuzz::settle();
  return 0;
}
