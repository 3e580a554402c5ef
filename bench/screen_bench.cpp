// The colouring screen at a 1024 x 768 window: an idle frame (the tick and the repaint of a
// screen where nothing moves) against a full redraw of the same screen; and a tap that fills a
// region of a 1,550-region picture against the same tap on a 62-region one (the medians over 50
// regions picked at random, the slowest reported too). The large picture is one of ours tiled
// 5 x 5: it replaces the train (pic04) in the art for this run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_report.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "platform/art/symbol_library.h"
#include "platform/display/renderer.h"

namespace {

const std::string kTrain = std::string(COLOURING_SOURCE_ASSETS) + "/pictures/pic04.svg";
const char* kThumb = "selectUI.selectMC.baseMC.btn3";

// pic04 tiled 5 x 5 at a fifth of its size: every region and every piece of line work of each
// tile stays a child of the picture, so the picture has 25 times the regions.
std::string tiledTrain() {
  std::ifstream in(kTrain);
  std::string line;
  std::vector<std::string> body;
  bool inside = false, done = false;
  std::string head, tail;
  while (std::getline(in, line)) {
    if (!inside && !done) {
      head += line + "\n";
      if (line.find("data-symbol=\"Picture4\"") != std::string::npos) inside = true;
      continue;
    }
    if (line.find("inkscape:label=\"baseMC\"") != std::string::npos) {
      tail = line + "\n";
      inside = false;
      done = true;
      continue;
    }
    if (done) {
      tail += line + "\n";
      continue;
    }
    body.push_back(line);
  }
  std::ostringstream s;
  s << head;
  for (int ty = 0; ty < 5; ++ty)
    for (int tx = 0; tx < 5; ++tx)
      for (const std::string& l : body) {
        std::string t = l;
        for (size_t at = t.find("id=\"pic04-"); at != std::string::npos;
             at = t.find("id=\"pic04-", at + 1))
          t.replace(at, 10, "id=\"t" + std::to_string(ty * 5 + tx) + "-");
        if (t.rfind("    <g", 0) == 0)
          t.insert(6, " transform=\"translate(" + std::to_string(tx * 131) + " " +
                          std::to_string(ty * 131) + ") scale(0.2)\"");
        s << t << "\n";
      }
  s << tail;
  return s.str();
}

struct Game : bench::BenchGame {
  explicit Game(bool tiled) {
    if (tiled) {
      // The first file to define a symbol keeps it: the tiled train goes in before the art.
      std::string path = (dir / "tiled-train.svg").string();
      std::filesystem::create_directories(dir);
      std::ofstream(path) << tiledTrain();
      auto& lib = pf::SymbolLibrary::instance();
      lib.clear();
      lib.loadFile(path);
      lib.loadDirectory(COLOURING_SOURCE_ASSETS);
    }
    run("wait 7000\ntap startUI.playBtn\ntick 1\ntap selectUI.rBtn\nwait 1000\n"
        "tap selectUI.rBtn\nwait 1000\n");
    run(std::string("tap ") + kThumb + "\nwait 400\n");
    framesFor(300);
  }
  ~Game() {
    // The next game reads the train as it is.
    auto& lib = pf::SymbolLibrary::instance();
    lib.clear();
    lib.loadDirectory(COLOURING_SOURCE_ASSETS);
  }
};

int g_regions[2] = {0, 0};
double g_tapMedian[2] = {-1, -1}, g_tapMax[2] = {-1, -1};
constexpr int kTaps = 50;

// Taps that fill 50 regions of the picture picked at random (the same ones in every run): press,
// release (the hit test and the fill), and the frame that shows it, each timed on its own; the
// preview's refresh 250 ms later is outside the tap's frame. The colour alternates so that
// every tap changes it.
void BM_TapRandomRegions(benchmark::State& state) {
  bool tiled = state.range(0) == 1;
  Game g(tiled);
  auto& regions = PublicData::drawUI.get()->regions();
  g_regions[tiled] = int(regions.size());
  // A point of each picked region that a hit test gives to that region (the driver's dump
  // would search every region's inside, too slow for 1,550 of them): the middle of its box, or
  // else points of its box picked at random.
  std::mt19937 random(24);
  std::vector<pf::Point> points;
  for (int tries = 0; int(points.size()) < kTaps && tries < kTaps * 20; ++tries) {
    auto mc = regions[random() % regions.size()].mc.lock();
    if (!mc) continue;
    pf::Rect b = mc->getBounds(nullptr);
    for (int k = 0; k < 20; ++k) {
      pf::Point c{b.x + b.w / 2, b.y + b.h / 2};
      if (k > 0)
        c = {b.x + b.w * double(random() % 1000) / 1000,
             b.y + b.h * double(random() % 1000) / 1000};
      if (g.stage().hitTarget(c) == mc.get()) {
        points.push_back(c);
        break;
      }
    }
  }
  std::vector<double> taps;
  for (auto _ : state) {
    for (size_t i = 0; i < points.size(); ++i) {
      ColorBar::currColor = i % 2 ? 0x34C759 : 0xFF3B30;
      pf::Point p = points[i];
      taps.push_back(g.frame([&] {
        g.stage().pointerDownStage(p.x, p.y);
        g.stage().pointerUpStage(p.x, p.y);
      }));
      state.PauseTiming();
      g.framesFor(250);
      state.ResumeTiming();
    }
  }
  g_tapMedian[tiled] = bench::median(taps);
  g_tapMax[tiled] = taps.empty() ? -1 : *std::max_element(taps.begin(), taps.end());
  state.counters["regions"] = double(regions.size());
  state.counters["taps"] = double(taps.size());
}
BENCHMARK(BM_TapRandomRegions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A frame where nothing moves: the tick and the repaint (which finds nothing to paint).
void BM_IdleFrame(benchmark::State& state) {
  Game g(false);
  g.framesFor(500);
  // Once the screen has rested: the layers made after the last input are done (each of those
  // frames drew a band of one, within the idle frames' budget).
  for (int i = 0; i < 2000 && g.backend->runtime().renderer().layersPending(); ++i) g.frame();
  for (auto _ : state) g.frame();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
  Game g(false);
  g.framesFor(500);
  for (auto _ : state) g.backend->runtime().renderer().renderFull(g.stage());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    double small = g_tapMedian[0], large = g_tapMedian[1];
    if (small > 0 && large > 0) {
      bench::figure("tap_1550_vs_60", large / small, "<= 2");
      std::printf(
          "  median tap on %d regions %.3f ms (slowest %.3f ms, %.2f of the median on "
          "%d), on %d regions %.3f ms (slowest %.3f ms)\n",
          g_regions[1], large, g_tapMax[1], g_tapMax[1] / small, g_regions[0], g_regions[0], small,
          g_tapMax[0]);
    }
    double idle = rep.time("BM_IdleFrame"), full = rep.time("BM_FullRedraw");
    if (idle >= 0 && full > 0) bench::figure("idle_vs_full", idle / full, "<= 0.01");
  });
}
