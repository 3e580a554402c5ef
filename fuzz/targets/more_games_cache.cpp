// The more-games cache as MoreGamesApp finds it at start: the list file ("list_KEY.jsn", the
// text before the first NUL byte) and, for the entry keys it names in order, their info files
// ("C/G/info.jsn", the following NUL-separated texts), all single-string files. The screen is
// made from them, opened, and its rows read back.
#include <filesystem>

#include "com/lumiroute/GameInfo.h"
#include "com/lumiroute/MoreGamesApp.h"
#include "config/BuildSettings.h"
#include "fuzz_game.h"
#include "fuzz_util.h"
#include "platform/storage/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Game& g = fuzz::game();
  fuzz::freshStorage();
  fuzz::Input in(data, size);
  const std::string key = config::gameKey();
  const std::filesystem::path dir = pf::placePath(pf::Place::Documents, MoreGamesApp::DIRECTORY);
  const std::string list = in.text();
  pf::writeStringFile(dir / ("list_" + key + ".jsn"), list, "[fuzz] ");
  // The info files go where the keys of the list point (a key that names no folder gets none).
  size_t from = 0;
  while (!in.empty() && from <= list.size()) {
    size_t comma = list.find(',', from);
    std::string k =
        list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    from = comma == std::string::npos ? list.size() + 1 : comma + 1;
    if (!isEntryKey(k)) continue;
    size_t us = k.find('_');
    pf::writeStringFile(dir / k.substr(0, us) / k.substr(us + 1) / "info.jsn", in.text(),
                        "[fuzz] ");
  }
  {
    MoreGamesApp app(key, [](const GameInfo&) {});
    app.show(g.root.get());
    fuzz::settle(3);
    for (int i = 0; i < int(app.viewList().size()); ++i)
      if (auto gi = app.getGameInfo(i)) (void)gi->toJson().dump();
    app.hide();
  }
  fuzz::settle();
  return 0;
}
