// The real game on the headless backend for a benchmark: a fresh English device whose storage
// lives in a temporary folder (never the player's own), driven by scripts.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Main.h"
#include "app/game_entry.h"
#include "platform/backend/headless.h"
#include "platform/backend/launch.h"
#include "platform/backend/script_driver.h"
#include "platform/device/language.h"
#include "platform/display/renderer.h"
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
    // To see what the kept layers bring: COLOURING_BENCH_NO_LAYERS=1 draws without them.
    if (std::getenv("COLOURING_BENCH_NO_LAYERS"))
      backend->runtime().renderer().setLayersEnabled(false);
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

  // What the window loop does for each frame: the input (`input`, if any), the frame tick with
  // the timers that fall due before it, then the repaint. Returns the wall-clock milliseconds
  // of all of it: what the player waits for.
  template <class Input>
  double frame(Input&& input) {
    auto t0 = std::chrono::steady_clock::now();
    input();
    backend->frames(1);
    backend->render();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  double frame() {
    return frame([] {});
  }
  // Frames until `ms` of game time have passed; returns the slowest.
  double framesFor(double ms) {
    double worst = 0, until = backend->runtime().now() + ms;
    while (backend->runtime().now() < until) worst = std::max(worst, frame());
    return worst;
  }
  // A stage point inside region `index` of the open picture, away from its lines.
  pf::Point regionPoint(int index) {
    auto r = driver->dump({})["regions"][size_t(index)]["hit"];
    return {r["x"].get<double>(), r["y"].get<double>()};
  }
};

// Milliseconds of wall-clock time that `fn` takes.
template <class Fn>
double timeMs(Fn&& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench
