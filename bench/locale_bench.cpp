// Switching language on the start screen as the player does it, cold: the first switch of the
// run to each of the other 26 languages (its file read, its fonts found, every localised text
// of the screen placed again) and the frame that shows it; against the 16.7 ms of one frame
// at 60 Hz. Warm switches (back to a language already used) are timed too, for comparison.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_report.h"
#include "localization/LocalizationGAMETITLE.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;

struct Game : bench::BenchGame {
  Game() {
    run("wait 7000\ntick 1\n");
    framesFor(200);
  }
};

double g_worstCold = -1, g_medianCold = -1;
std::string g_worstLanguage;

// Each language is cold only once per run: one pass over all of them.
void BM_FirstSwitchToEachLanguage(benchmark::State& state) {
  Game g;
  auto* loc = LocalizationGAMETITLE::instance;
  if (!loc) {
    state.SkipWithError("no catalogue");
    return;
  }
  std::vector<double> cold;
  for (auto _ : state) {
    for (const LanguageRow& row : languageTable()) {
      if (std::string(row.iconLabel) == "en") continue;
      double ms = g.frame([&] { loc->changeLangByIconLabel(row.iconLabel); });
      cold.push_back(ms);
      if (ms > g_worstCold) g_worstCold = ms, g_worstLanguage = row.iconLabel;
    }
  }
  g_medianCold = bench::median(cold);
  state.counters["worstMs"] = g_worstCold;
  state.counters["medianMs"] = g_medianCold;
}
BENCHMARK(BM_FirstSwitchToEachLanguage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WarmSwitch(benchmark::State& state) {
  Game g;
  auto* loc = LocalizationGAMETITLE::instance;
  if (!loc) {
    state.SkipWithError("no catalogue");
    return;
  }
  const char* langs[] = {"fr", "de", "ar", "zh"};
  for (const char* l : langs) g.frame([&] { loc->changeLangByIconLabel(l); });
  size_t i = 0;
  for (auto _ : state) g.frame([&] { loc->changeLangByIconLabel(langs[i++ % 4]); });
}
BENCHMARK(BM_WarmSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    if (g_worstCold >= 0) {
      bench::figure("language_first_switch_frames", g_worstCold / kFrameMs, "<= 1");
      std::printf("  first switch: worst %.2f ms (%s), median %.2f ms; warm %.2f ms\n", g_worstCold,
                  g_worstLanguage.c_str(), g_medianCold, rep.time("BM_WarmSwitch"));
    }
  });
}
