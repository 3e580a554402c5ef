// The real game on the headless backend for a benchmark: a fresh English device whose storage
// lives in a temporary folder (never the player's own), driven by scripts.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Main.h"
#include "app/game_entry.h"
#include "platform/backend/headless.h"
#include "platform/backend/launch.h"
#include "platform/device/language.h"
#include "platform/log.h"
#include "platform/storage/paths.h"

namespace bench {

struct BenchGame {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("colouring-bench-" + std::to_string(::getpid()));
  std::unique_ptr<pf::HeadlessBackend> backend;
  std::unique_ptr<pf::ScriptDriver> driver;

  explicit BenchGame(int windowWidth = 1024, int windowHeight = 768) {
    pf::setLogEcho(false);
    pf::setStorageRoot(dir / "data");
    pf::setDeviceLanguageOverride("en_US");
    backend = std::make_unique<pf::HeadlessBackend>(windowWidth, windowHeight);
    pf::GameHooks hooks;
    hooks.createRoot = app::createRoot;
    hooks.addDumpState = app::addDumpState;
    backend->setDumpHook(hooks.addDumpState);
    backend->installRoot(hooks);
    pf::ScriptLanguage language = pf::ScriptLanguage::builtin();
    app::addScriptCommands(language);
    driver = std::make_unique<pf::ScriptDriver>(*backend, dir, "bench.txt", std::move(language));
  }
  ~BenchGame() {
    driver.reset();
    backend.reset();
    std::filesystem::remove_all(dir);
  }
  void run(const std::string& script) {
    if (auto e = driver->runText(script)) std::fprintf(stderr, "%s\n", e->toString().c_str());
  }
  pf::Stage& stage() { return backend->stage(); }
  Main& main() { return *static_cast<Main*>(backend->root()); }
};

}  // namespace bench
