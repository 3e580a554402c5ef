// Switching language at run time: re-parsing the language file and re-placing every localised
// text of a screen (start screen; colouring screen with the picture overlay), against the 16.7 ms
// of one frame at 60 Hz.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/game_entry.h"
#include "bench_report.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/backend/headless.h"
#include "platform/backend/launch.h"
#include "platform/backend/script_driver.h"
#include "platform/device/language.h"
#include "platform/log.h"
#include "platform/storage/paths.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;

struct Game {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "colouring-locale-bench";
  std::unique_ptr<pf::HeadlessBackend> backend;
  std::unique_ptr<pf::ScriptDriver> driver;
  explicit Game(bool colouring) {
    pf::setStorageRoot(dir);
    pf::setDeviceLanguageOverride("en_US");
    backend = std::make_unique<pf::HeadlessBackend>();
    pf::GameHooks hooks;
    hooks.createRoot = app::createRoot;
    backend->installRoot(hooks);
    driver = std::make_unique<pf::ScriptDriver>(*backend, dir, "bench.txt");
    std::string script = "wait 7000\ntick 1\n";
    if (colouring) script += "tap startUI.playBtn\ntick 1\n";
    if (auto err = driver->runText(script)) std::fprintf(stderr, "%s\n", err->toString().c_str());
  }
  ~Game() {
    driver.reset();
    backend.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_SwitchLanguage(benchmark::State& state) {
  pf::setLogEcho(false);
  Game game(state.range(0) == 1);
  auto* loc = LocalizationGAMETITLE::instance;
  if (!loc) {
    state.SkipWithError("no catalogue");
    return;
  }
  const char* langs[] = {"fr", "de", "ar", "zh"};
  size_t i = 0;
  for (auto _ : state) loc->changeLangByIconLabel(langs[i++ % 4]);
  state.counters["fields"] = double(loc->placedFieldCount() + loc->areaFieldCount());
}
BENCHMARK(BM_SwitchLanguage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (auto [name, label] : {std::pair{"BM_SwitchLanguage/0", "start screen"},
                             std::pair{"BM_SwitchLanguage/1", "colouring screen"}}) {
    double t = rep.time(name);
    if (t >= 0)
      std::printf("language switch, %-18s / 60 Hz frame %10.4f  (target < 1)\n", label,
                  t / kFrameMs);
  }
  benchmark::Shutdown();
  return 0;
}
