// Switching language on the start screen as the player does it, cold: the first switch of the
// run to each of the other 26 languages (its file read, every localised text of the screen
// placed again) and the frame that shows it; against the 16.7 ms of one frame at 60 Hz. The
// flag can only be pressed after the loading bar, so the run goes through it first, frame by
// frame as the window does, and the fonts found during it (the preloader's warm-up) count as
// the player finds them; its slowest frame is a figure too. Warm switches (back to a language
// already used) are timed for comparison.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_report.h"
#include "localization/LocalizationGAMETITLE.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;

double g_worstPreloaderFrame = -1, g_firstPreloaderFrame = -1;

struct Game : bench::BenchGame {
  Game() {
    // The loading bar lasts 5 s; the start screen comes a second later. The first frame builds
    // the shell (the loading screen, the adverts, the promotion client); the warm-up runs on
    // the frames after it.
    double first = frame(), worst = 0;
    for (double until = backend->runtime().now() + 5000; backend->runtime().now() < until;)
      worst = std::max(worst, frame());
    if (g_worstPreloaderFrame < 0) g_worstPreloaderFrame = worst, g_firstPreloaderFrame = first;
    framesFor(2000);
    run("tick 1\n");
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
      bench::figure("preloader_worst_frame_frames", g_worstPreloaderFrame / kFrameMs, "<= 1");
      std::printf("  first switch: worst %.2f ms (%s), median %.2f ms; warm %.2f ms\n", g_worstCold,
                  g_worstLanguage.c_str(), g_medianCold, rep.time("BM_WarmSwitch"));
      std::printf("  loading bar: first frame %.2f ms, slowest after it (fonts found) %.2f ms\n",
                  g_firstPreloaderFrame, g_worstPreloaderFrame);
    }
  });
}
