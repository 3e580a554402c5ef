// The colouring canvas at a 1920 x 1080 window: a frame while the zoomed picture pans against a
// full redraw of the zoomed picture; a pencil frame late in a long stroke against one early in
// it; and the bytes the allocator holds for pencil undo steps against a whole copy of the
// layer.
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench_game.h"
#include "bench_report.h"
#include "canvas/BasePen.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "platform/display/renderer.h"

namespace {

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

// A frame of one long pencil stroke, timed at segments 5..15 and at 595..605 of the same
// stroke: the cost of a frame must not grow with the length of the line already drawn. Each
// segment is 9 units long and the stroke zig-zags over the picture, as a child scribbling.
double g_early = -1, g_late = -1;
void BM_PencilFrameAlongAStroke(benchmark::State& state) {
  Game g;
  g.run("tap controlBar.cBar.penBtn\nwait 200\n");
  PublicData::penId = 2;
  std::vector<double> early, late;
  for (auto _ : state) {
    g.stage().pointerDownStage(300, 250);
    std::vector<double> e, l;
    for (int s = 1; s <= 610; ++s) {
      double x = 300 + (s % 80) * 9, y = 250 + (s / 80) * 60 + (s % 2) * 5;
      double ms = g.frame([&] { g.stage().pointerMoveStage(x, y); });
      if (s >= 5 && s <= 15) e.push_back(ms);
      if (s >= 595 && s <= 605) l.push_back(ms);
    }
    g.frame([&] { g.stage().pointerUpStage(300, 250); });
    early.push_back(bench::median(e));
    late.push_back(bench::median(l));
    state.PauseTiming();
    if (auto* pen = PublicData::pen.get()) pen->readRecored();
    g.framesFor(300);
    state.ResumeTiming();
  }
  g_early = bench::median(early);
  g_late = bench::median(late);
  state.counters["segment10Ms"] = g_early;
  state.counters["segment600Ms"] = g_late;
}
BENCHMARK(BM_PencilFrameAlongAStroke)->Unit(benchmark::kMillisecond)->Iterations(5);

// Bytes the allocator holds for the pencil's undo steps (what the process really keeps, not
// what a step says): 40 different typical strokes (12 segments, about 300 units, size 6), each
// on a layer that already holds the others, then all of them undone (which makes the redo
// steps) and redone. Against one whole copy of the layer.
double g_heldPerStep = -1;
size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks;
}
// The window's kept layers are the renderer's, not the history's: let them go before counting.
void dropLayers(Game& g) {
  g.backend->runtime().renderer().setLayersEnabled(false);
  g.backend->runtime().renderer().setLayersEnabled(true);
}
void BM_PencilUndoHeld(benchmark::State& state) {
  Game g;
  g.run("tap smallBtn\ntap smallBtn\ntap smallBtn\ntap smallBtn\ntap smallBtn\n");
  g.run("tap controlBar.cBar.penBtn\nwait 200\n");
  PublicData::penId = 2;
  PublicData::curSize = 6;
  constexpr int kStrokes = 40;
  std::vector<double> perStep;
  for (auto _ : state) {
    state.PauseTiming();
    PublicData::penRecords.clear();
    PublicData::penNextRecords.clear();
    if (auto* pen = PublicData::pen.get()) pen->clearWrite();
    g.framesFor(300);
    dropLayers(g);
    malloc_trim(0);
    size_t before = heapInUse();
    state.ResumeTiming();
    for (int k = 0; k < kStrokes; ++k) {
      double x0 = 80 + (k * 53) % 300, y0 = 120 + (k * 97) % 450;
      g.stage().pointerDownStage(x0, y0);
      for (int s = 1; s <= 12; ++s)
        g.frame([&] { g.stage().pointerMoveStage(x0 + 25 * s, y0 + (s % 2 ? 6 : -6) + s * 2); });
      g.frame([&] { g.stage().pointerUpStage(x0 + 300, y0 + 24); });
    }
    for (int k = 0; k < kStrokes; ++k) PublicData::pen.get()->readRecored();
    for (int k = 0; k < kStrokes; ++k) PublicData::pen.get()->readNextRecored();
    state.PauseTiming();
    g.framesFor(300);
    dropLayers(g);
    size_t after = heapInUse();
    perStep.push_back(double(after > before ? after - before : 0) / kStrokes);
    state.ResumeTiming();
  }
  g_heldPerStep = bench::median(perStep);
  size_t reported = 0;
  for (auto& s : PublicData::penRecords) reported += s->bytes();
  state.counters["heldPerStep"] = g_heldPerStep;
  state.counters["reportedPerStep"] = double(reported) / kStrokes;
}
BENCHMARK(BM_PencilUndoHeld)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    bench::printRatio(rep, "pan frame / zoomed full redraw", "BM_PanFrame", "BM_ZoomedFullRedraw",
                      "target <= 0.15");
    if (g_early > 0 && g_late > 0) {
      bench::figure("pencil_600_vs_10", g_late / g_early, "<= 1.5");
      std::printf("  pencil frame at segment 10: %.3f ms, at segment 600: %.3f ms\n", g_early,
                  g_late);
    }
    const double full = 850.0 * 850.0 * 4;
    if (g_heldPerStep >= 0) {
      bench::figure("undo_held_vs_copy", g_heldPerStep / full, "<= 0.02");
      std::printf("  bytes held per pencil step: %.0f of a %.0f-byte layer copy\n", g_heldPerStep,
                  full);
    }
  });
}
