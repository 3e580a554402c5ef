// A more-games list ("campaign/viewMoreapps") as it comes off the socket: taken by a client
// that asked for it (which hands it to MoreGamesApp::newGamesListFromServer), written to the
// cache, the screen opened and every row read back.
#include "com/lumiroute/LumiRoute.h"
#include "com/lumiroute/MoreGamesApp.h"
#include "config/BuildSettings.h"
#include "fuzz_game.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Game& g = fuzz::game();
  fuzz::freshStorage();
  LumiRoute::reset();
  LumiRoute::init(config::gameKey());
  LumiRoute::moreGameListloaded = -1;  // the request is out
  std::string body(reinterpret_cast<const char*>(data), size);
  LumiRoute::moreGamesAnswer(body);
  // A second list on top of the first: what changed is written, what is gone dropped.
  LumiRoute::moreGamesAnswer(body);
  LumiRoute::showMoreGamesApp(g.root.get());
  fuzz::settle(3);
  if (MoreGamesApp* app = LumiRoute::moreGamesApp()) {
    for (int i = 0; i < int(app->viewList().size()); ++i)
      if (auto gi = app->getGameInfo(i)) (void)gi->toJson().dump();
  }
  LumiRoute::hide();
  LumiRoute::reset();
  fuzz::settle();
  return 0;
}
