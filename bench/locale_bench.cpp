// Switching language at run time: re-parsing the language file and re-placing every localised
// text of a screen (start screen; colouring screen with the picture overlay), against the 16.7 ms
// of one frame at 60 Hz.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/game_entry.h"
#include "bench_game.h"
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

struct Game : bench::BenchGame {
  explicit Game(bool colouring) {
    std::string script = "wait 7000\ntick 1\n";
    if (colouring) script += "tap startUI.playBtn\ntick 1\n";
    run(script);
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
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    for (auto [name, label] : {std::pair{"BM_SwitchLanguage/0", "start screen"},
                               std::pair{"BM_SwitchLanguage/1", "colouring screen"}}) {
      double t = rep.time(name);
      if (t >= 0)
        std::printf("language switch, %-18s / 60 Hz frame %10.4f  (target < 1)\n", label,
                    t / kFrameMs);
    }
  });
}
