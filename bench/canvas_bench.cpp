// The colouring canvas at a 1920 x 1080 window: a frame while the zoomed picture pans and a
// frame of a pencil stroke's live segment, each against a full redraw of the zoomed picture;
// and the bytes one pencil undo step holds against a whole copy of the layer.
#include <cstdio>
#include <memory>

#include "bench_game.h"
#include "bench_report.h"
#include "canvas/BasePen.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "platform/display/renderer.h"

namespace {

size_t g_stepBytes = 0;

// Picture 2 open and zoomed to step 50, at a 1920 x 1080 window.
struct Game : bench::BenchGame {
  Game() : BenchGame(1920, 1080) {
    run("wait 7000\ntap startUI.playBtn\ntick 1\ntap selectUI.selectMC.baseMC.btn1\nwait 300\n");
    for (int i = 0; i < 5; ++i) run("tap largeBtn\n");  // zoom step 50
    backend->render();
  }
};

void BM_ZoomedFullRedraw(benchmark::State& state) {
  Game g;
  for (auto _ : state) g.backend->runtime().renderer().renderFull(g.stage());
}
BENCHMARK(BM_ZoomedFullRedraw)->Unit(benchmark::kMillisecond);

// One frame of a one-finger drag of the zoomed picture: the pointer moves, the frame runs the
// pan step (which shows the stand-in image), and what changed is drawn.
void BM_PanFrame(benchmark::State& state) {
  Game g;
  g.stage().pointerDownStage(300, 300);
  double x = 300;
  int dir = 1;
  for (auto _ : state) {
    x += 20 * dir;
    if (x > 600 || x < 100) dir = -dir;
    g.stage().pointerMoveStage(x, 300);
    g.backend->frames(1);
    g.backend->render();
  }
  g.stage().pointerUpStage(x, 300);
}
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);

// One frame of a pencil stroke in progress: one more live segment, then the repaint.
void BM_PencilSegmentFrame(benchmark::State& state) {
  Game g;
  PublicData::penId = 2;
  g.stage().pointerDownStage(200, 200);
  double x = 200, y = 200;
  int i = 0;
  for (auto _ : state) {
    x = 200 + (i % 40) * 8;
    y = 200 + ((i / 40) % 40) * 8;
    ++i;
    g.stage().pointerMoveStage(x, y);
    g.backend->frames(1);
    g.backend->render();
  }
  g.stage().pointerUpStage(x, y);
}
BENCHMARK(BM_PencilSegmentFrame)->Unit(benchmark::kMillisecond);

// A typical stroke: 12 segments, 300 units long, size 6. Reports the bytes its undo step
// keeps.
void BM_PencilStepBytes(benchmark::State& state) {
  Game g;
  g.run("tap smallBtn\ntap smallBtn\ntap smallBtn\ntap smallBtn\ntap smallBtn\n");
  PublicData::penId = 2;
  PublicData::curSize = 6;
  for (auto _ : state) {
    state.PauseTiming();
    PublicData::penRecords.clear();
    state.ResumeTiming();
    g.stage().pointerDownStage(150, 300);
    for (int s = 1; s <= 12; ++s) {
      g.stage().pointerMoveStage(150 + 25 * s, 300 + (s % 2 ? 6 : -6));
      g.backend->frames(1);
    }
    g.stage().pointerUpStage(450, 300);
    g.backend->frames(1);
  }
  g_stepBytes = PublicData::penRecords.empty() ? 0 : PublicData::penRecords.back()->bytes();
  state.counters["stepBytes"] = double(g_stepBytes);
}
BENCHMARK(BM_PencilStepBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    bench::printRatio(rep, "pan frame / zoomed full redraw", "BM_PanFrame", "BM_ZoomedFullRedraw",
                      "target <= 0.15");
    bench::printRatio(rep, "pencil segment frame / zoomed full redraw", "BM_PencilSegmentFrame",
                      "BM_ZoomedFullRedraw", "measured");
    const double full = 850.0 * 850.0 * 4;
    if (g_stepBytes > 0)
      std::printf("%-44s %10.4f  (%zu of %.0f bytes; target <= 0.02)\n",
                  "pencil undo step / whole layer copy", g_stepBytes / full, g_stepBytes, full);
  });
}
