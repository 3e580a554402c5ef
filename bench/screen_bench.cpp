// The colouring screen at a 1024 x 768 window: an idle frame (the tick and the repaint of a
// screen where nothing moves) against a full redraw of the same screen; and a tap that fills a
// region of a 1,550-region picture against the same tap on a 62-region one. The large picture
// is one of ours tiled 5 x 5: it replaces the train (pic04) in the art for this run.
#include <cmath>
#include <cstdio>
#include <fstream>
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

// One tap on a region in the middle of the picture: press, release (the hit test and the
// fill), and the frame that shows it. The colour alternates so that every tap changes it.
void BM_TapRegion(benchmark::State& state) {
  bool tiled = state.range(0) == 1;
  Game g(tiled);
  auto& regions = PublicData::drawUI.get()->regions();
  g_regions[tiled] = int(regions.size());
  // A region in the middle of the picture: the first whose box's centre hits the region itself
  // (the driver's dump would search every region's inside, too slow for 1,550 of them).
  pf::Point mid = PublicData::drawUI.get()->mc()->localToGlobal({0, 0}), p = mid;
  double best = 1e9;
  for (auto& r : regions) {
    auto mc = r.mc.lock();
    if (!mc) continue;
    pf::Rect b = mc->getBounds(nullptr);
    pf::Point c{b.x + b.w / 2, b.y + b.h / 2};
    double d = std::hypot(c.x - mid.x, c.y - mid.y);
    if (d >= best) continue;
    pf::DisplayObject* t = g.stage().hitTarget(c);
    if (t == mc.get()) best = d, p = c;
  }
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    ColorBar::currColor = flip ? 0x34C759 : 0xFF3B30;
    g.frame([&] {
      g.stage().pointerDownStage(p.x, p.y);
      g.stage().pointerUpStage(p.x, p.y);
    });
    state.PauseTiming();
    g.framesFor(250);  // the preview's refresh, outside the tap's own frame
    state.ResumeTiming();
  }
  state.counters["regions"] = double(regions.size());
}
BENCHMARK(BM_TapRegion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A frame where nothing moves: the tick and the repaint (which finds nothing to paint).
void BM_IdleFrame(benchmark::State& state) {
  Game g(false);
  g.framesFor(500);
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
    double small = rep.time("BM_TapRegion/0"), large = rep.time("BM_TapRegion/1");
    if (small > 0 && large > 0) {
      bench::figure("tap_1550_vs_60", large / small, "<= 2");
      std::printf("  tap on %d regions %.3f ms, on %d regions %.3f ms\n", g_regions[1], large,
                  g_regions[0], small);
    }
    double idle = rep.time("BM_IdleFrame"), full = rep.time("BM_FullRedraw");
    if (idle >= 0 && full > 0) bench::figure("idle_vs_full", idle / full, "<= 0.01");
  });
}
