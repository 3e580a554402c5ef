// Opening a picture as the player feels it, at a 1024 x 768 and a 2560 x 1600 window: from the
// tap on its thumbnail to the last frame of the opening (the wait message, the picture built
// from the art, the preview and its refresh), a repaint after every frame as the window loop
// does; against librsvg reading the same file and drawing it over the same pixels of a window
// of the same size (stretched like the game's picture, not keeping its aspect).
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_report.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "librsvg_peer.h"
#include "platform/display/renderer.h"

namespace {

// The picture with the most regions: pic04, 62 regions, behind the fourth thumbnail.
const std::string kFile = std::string(COLOURING_SOURCE_ASSETS) + "/pictures/pic04.svg";
const char* kThumb = "selectUI.selectMC.baseMC.btn3";
constexpr double kOpeningMs = 400;  // the 100 ms wait message, the opening, the 200 ms refresh

struct Size {
  int w, h;
};
const Size kSizes[] = {{1024, 768}, {2560, 1600}};

// The game on the picture overlay, at a window size.
struct Game : bench::BenchGame {
  explicit Game(Size s) : BenchGame(s.w, s.h) {
    run("wait 7000\ntap startUI.playBtn\ntick 1\n");
    backend->render();
  }
  // The thumbnail's point, once the strip is slid to it (it is the second pair's).
  pf::Point thumb() {
    for (int i = 0; i < 3; ++i) {
      if (auto p = driver->findTapPoint(*driver->resolve(kThumb))) return *p;
      run("tap selectUI.rBtn\nwait 1000\n");
      framesFor(100);
    }
    std::fprintf(stderr, "the thumbnail cannot be reached\n");
    std::abort();
  }
  // The picture's box on the window, open at zoom step 0.
  pf::Rect pictureBox() {
    pf::Point t = thumb();
    run("tap " + std::to_string(t.x) + " " + std::to_string(t.y) + "\nwait 400\n");
    auto* mc = PublicData::drawUI.get()->mc();
    pf::Rect box = stage().windowMatrix().mapRect(mc->getBounds(nullptr));
    run("tap menuBtn\nwait 150\n");
    return box;
  }
};

double g_worstOpeningFrame[2] = {0, 0};

void BM_OpenPicture(benchmark::State& state) {
  int k = int(state.range(0));
  Game g(kSizes[k]);
  std::vector<double> worst;
  for (auto _ : state) {
    state.PauseTiming();
    pf::Point t = g.thumb();
    state.ResumeTiming();
    double w = g.frame([&] {
      g.stage().pointerDownStage(t.x, t.y);
      g.stage().pointerUpStage(t.x, t.y);
    });
    w = std::max(w, g.framesFor(kOpeningMs));
    worst.push_back(w);
    state.PauseTiming();
    g.run("tap menuBtn\nwait 150\n");
    g.framesFor(100);
    state.ResumeTiming();
  }
  g_worstOpeningFrame[k] = bench::median(worst);
  state.counters["worstFrameMs"] = g_worstOpeningFrame[k];
  state.counters["regions"] = double(PublicData::drawUI.get()->regions().size());
}
BENCHMARK(BM_OpenPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

// The peer: read the file and draw it, once per iteration, over the picture's pixels.
void BM_LibrsvgParseAndRender(benchmark::State& state) {
  Size s = kSizes[state.range(0)];
  pf::Rect box;
  {
    Game g(s);
    box = g.pictureBox();
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.w, s.h);
  for (auto _ : state) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(kFile.c_str(), &err);
    if (!h) {
      state.SkipWithError("librsvg could not read the picture");
      break;
    }
    bench::librsvgDraw(h, surface, box);
    g_object_unref(h);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_LibrsvgParseAndRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    const char* keys[] = {"open_1024", "open_2560"};
    for (int k = 0; k < 2; ++k) {
      double game = rep.time("BM_OpenPicture/" + std::to_string(k) + "/iterations:15");
      double peer = rep.time("BM_LibrsvgParseAndRender/" + std::to_string(k));
      if (game > 0 && peer > 0) bench::figure(keys[k], game / peer, "<= 1.5");
      if (peer > 0)
        std::printf("  worst frame of the opening / librsvg parse + render: %.3f\n",
                    g_worstOpeningFrame[k] / peer);
    }
  });
}
