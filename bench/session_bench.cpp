// The slowest frame of a colouring session, played as a player would at a 1024 x 768 and a
// 2560 x 1600 window: fills, a 600-segment pencil stroke, undo and redo of both, zooming in
// with the buttons, a pan of the enlarged picture and zooming out again. Every frame is timed
// with its input, its tick and its repaint, as the window loop runs them. The peer is librsvg
// drawing the same picture over the same pixels of a window of the same size.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_report.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "librsvg_peer.h"

namespace {

const std::string kFile = std::string(COLOURING_SOURCE_ASSETS) + "/pictures/pic02.svg";
const char* kThumb = "selectUI.selectMC.baseMC.btn1";  // pic02, 54 regions

struct Size {
  int w, h;
};
const Size kSizes[] = {{1024, 768}, {2560, 1600}};

struct Game : bench::BenchGame {
  explicit Game(Size s) : BenchGame(s.w, s.h) {
    run(std::string("wait 7000\ntap startUI.playBtn\ntick 1\ntap ") + kThumb + "\nwait 400\n");
    framesFor(300);
  }
  pf::Point at(const std::string& path) { return *driver->findTapPoint(*driver->resolve(path)); }
  pf::Rect pictureBox() {
    return stage().windowMatrix().mapRect(PublicData::drawUI.get()->mc()->getBounds(nullptr));
  }
};

struct Session {
  Game& g;
  double worst = 0;
  std::string worstStep;
  std::map<std::string, double>* byStep = nullptr;
  void note(double ms, const char* step) {
    if (ms > worst) worst = ms, worstStep = step;
    if (byStep) (*byStep)[step] = std::max((*byStep)[step], ms);
  }
  void tap(pf::Point p, const char* step) {
    note(g.frame([&] {
      g.stage().pointerDownStage(p.x, p.y);
      g.stage().pointerUpStage(p.x, p.y);
    }),
         step);
  }
  void settle(double ms, const char* step) { note(g.framesFor(ms), step); }

  void play() {
    // Fills, each seen through to the preview's refresh 200 ms later.
    const uint32_t colours[] = {0xFF3B30, 0x34C759, 0x007AFF, 0xFFCC00, 0xAF52DE, 0xFF9500};
    for (int i = 0; i < 6; ++i) {
      ColorBar::currColor = colours[i];
      tap(g.regionPoint(3 + i * 7), "fill");
      settle(250, "fill");
    }
    // The pencil: a 600-segment stroke, a frame for each segment.
    tap(g.at("controlBar.cBar.penBtn"), "pencil tool");
    settle(150, "pencil tool");
    tap(g.at("controlBar.cBar.writtenMC.btn1"), "pencil size");
    settle(150, "pencil size");
    pf::Point a{120, 150};
    g.stage().pointerDownStage(a.x, a.y);
    for (int s = 1; s <= 600; ++s) {
      double x = 120 + (s % 100) * 4.5, y = 150 + (s / 100) * 80 + (s % 2) * 6;
      note(g.frame([&] { g.stage().pointerMoveStage(x, y); }), "pencil segment");
    }
    note(g.frame([&] { g.stage().pointerUpStage(570, 630); }), "pencil release");
    settle(250, "pencil release");
    // Undo and redo of the fills and of the stroke.
    for (const char* b : {"controlBar.penBar.leftBtn", "controlBar.penBar.rightBtn",
                          "controlBar.penBar.penLeftBtn", "controlBar.penBar.penRightBtn"}) {
      tap(g.at(b), "undo or redo");
      settle(250, "undo or redo");
    }
    // Back to filling; zoom in, pan, zoom out.
    tap(g.at("controlBar.cBar.tongBtn"), "fill tool");
    settle(150, "fill tool");
    pf::Point large = g.at("largeBtn"), small = g.at("smallBtn");
    for (int i = 0; i < 5; ++i) {
      tap(large, "zoom in");
      settle(100, "zoom in");
    }
    g.stage().pointerDownStage(350, 400);
    for (int s = 1; s <= 20; ++s)
      note(g.frame([&] { g.stage().pointerMoveStage(350 + 20 * s, 400 + 8 * s); }), "pan");
    note(g.frame([&] { g.stage().pointerUpStage(750, 560); }), "pan end");
    settle(150, "pan end");
    for (int i = 0; i < 5; ++i) {
      tap(small, "zoom out");
      settle(100, "zoom out");
    }
  }
};

double g_worst[2] = {-1, -1};
std::string g_worstStep[2];
std::map<std::string, double> g_byStep[2];  // the slowest frame of each kind of step

void BM_SessionWorstFrame(benchmark::State& state) {
  int k = int(state.range(0));
  Game g(kSizes[k]);
  std::vector<double> worst;
  for (auto _ : state) {
    Session s{g};
    s.byStep = &g_byStep[k];
    s.play();
    worst.push_back(s.worst);
    g_worstStep[k] = s.worstStep;
    state.PauseTiming();
    g.run("tap resetBtn\ntick 1\ntap pointMC.replayBtn\nwait 300\n");
    g.framesFor(200);
    state.ResumeTiming();
  }
  g_worst[k] = bench::median(worst);
  state.counters["worstFrameMs"] = g_worst[k];
}
BENCHMARK(BM_SessionWorstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: librsvg's full render of the picture over its pixels on the window.
void BM_LibrsvgFullRender(benchmark::State& state) {
  Size s = kSizes[state.range(0)];
  pf::Rect box;
  {
    Game g(s);
    box = g.pictureBox();
  }
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(kFile.c_str(), &err);
  if (!h) {
    state.SkipWithError("librsvg could not read the picture");
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.w, s.h);
  for (auto _ : state) {
    bench::librsvgDraw(h, surface, box);
  }
  cairo_surface_destroy(surface);
  g_object_unref(h);
}
BENCHMARK(BM_LibrsvgFullRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    const char* keys[] = {"worst_frame_1024", "worst_frame_2560"};
    for (int k = 0; k < 2; ++k) {
      double peer = rep.time("BM_LibrsvgFullRender/" + std::to_string(k));
      if (g_worst[k] < 0 || peer <= 0) continue;
      bench::figure(keys[k], g_worst[k] / peer, "<= 0.5");
      std::printf("  worst frame %.2f ms (%s), librsvg full render %.2f ms; by step:", g_worst[k],
                  g_worstStep[k].c_str(), peer);
      for (auto& [step, ms] : g_byStep[k]) std::printf(" %s %.1f,", step.c_str(), ms);
      std::printf("\n");
    }
  });
}
