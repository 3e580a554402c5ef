// For the targets that need the game around a parser: one runtime (virtual clock, headless),
// the game's art, the network switched off (every request fails at once, on the loop, and no
// worker thread is started) and the storage in a temporary folder that each input starts
// empty, so that no input sees what an earlier one wrote.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "com/lumiroute/BannerSlot.h"
#include "platform/art/symbol_library.h"
#include "platform/display/clip.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"

namespace fuzz {

struct Game {
  pf::Runtime* runtime = nullptr;
  std::filesystem::path storage;
  std::shared_ptr<pf::MovieClip> root;  // on the stage, where screens and bars are shown
};

inline Game& game() {
  static Game g = [] {
    Game made;
    // In memory where the system has a memory file system (the game flushes what it writes,
    // which on a disk costs more than the parsing), else in /tmp. Plain storage, so that the
    // clean-up at exit does not depend on the order of destruction.
    static char folder[] = "/dev/shm/colouring-fuzz-XXXXXX";
    if (!mkdtemp(folder)) {
      std::strcpy(folder, "/tmp/colouring-fuzz-XXXXXX");  // shorter than the first name
      if (!mkdtemp(folder)) abort();
    }
    made.storage = std::filesystem::path(folder) / "data";
    pf::setStorageRoot(made.storage);
    pf::net::setOnline(false);
    pf::SymbolLibrary::instance().loadDirectory(pf::assetsDirectory().string());
    registerLumirouteClasses();
    // Kept to the end of the process: the game's class-level state points into it.
    made.runtime = new pf::Runtime();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    made.root = std::make_shared<pf::MovieClip>();
    made.runtime->stage().addChild(made.root);
    return made;
  }();
  return g;
}

// An empty storage folder for the next input.
inline void freshStorage() {
  std::error_code ec;
  std::filesystem::remove_all(game().storage, ec);
  std::filesystem::create_directories(game().storage, ec);
}

// Delivers what the input left on the loop (failed requests, decodes) and runs `frames` frames.
inline void settle(int frames = 1) {
  game().runtime->runPosted();
  game().runtime->runFrames(frames);
  game().runtime->runPosted();
}

}  // namespace fuzz
