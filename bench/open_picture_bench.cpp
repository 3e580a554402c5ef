// Opening a picture as the player feels it, at a 1024 x 768 and a 2560 x 1600 window: each of
// the ten pictures opened once, in a game that has opened none before (so the run's first
// opening, with everything it finds and builds for the first time, is among them), timed from
// the tap on its thumbnail to the last frame that changes a pixel (every frame between
// included, whatever it does: the wait message, the picture built from the art, the preview and
// its refresh, layers), a repaint after every frame as the window loop does. Against librsvg
// reading the same file and drawing it over the same pixels of a window of the same size
// (stretched like the game's picture), and against librsvg's drawing alone.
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

constexpr int kPictures = 10;
// After the tap, frames are run this long (game time); the opening is over well before.
constexpr double kWatchMs = 2000;

std::string fileOf(int picture) {
  char name[32];
  std::snprintf(name, sizeof name, "/pictures/pic%02d.svg", picture + 1);
  return std::string(COLOURING_SOURCE_ASSETS) + name;
}
std::string thumbOf(int picture) {
  return "selectUI.selectMC.baseMC.btn" + std::to_string(picture);
}

struct Size {
  int w, h;
};
const Size kSizes[] = {{1024, 768}, {2560, 1600}};

struct Game : bench::BenchGame {
  explicit Game(Size s) : BenchGame(s.w, s.h) {
    run("wait 7000\ntap startUI.playBtn\ntick 1\n");
    framesFor(500);
  }
  // The thumbnail's point, once the strip is slid to it.
  pf::Point thumb(int picture) {
    for (int i = 0; i < 12; ++i) {
      if (auto* o = driver->resolve(thumbOf(picture)))
        if (auto p = driver->findTapPoint(*o)) return *p;
      run(std::string("tap selectUI.") + (i < 6 ? "rBtn" : "lBtn") + "\nwait 1000\n");
      framesFor(100);
    }
    std::fprintf(stderr, "thumbnail %d cannot be reached\n", picture);
    std::abort();
  }
};

struct Opening {
  double ms = 0;       // the tap to the last frame that changed a pixel
  double worstMs = 0;  // its slowest frame
  pf::Rect box;        // the picture's box on the window
};

// Opens `picture` from the pictures' screen and goes back to it.
Opening open(Game& g, int picture) {
  pf::Point t = g.thumb(picture);
  Opening o;
  double sum = 0;
  auto& r = g.backend->runtime().renderer();
  double until = g.backend->runtime().now() + kWatchMs;
  bool first = true;
  while (g.backend->runtime().now() < until) {
    double ms = first ? g.frame([&] {
      g.stage().pointerDownStage(t.x, t.y);
      g.stage().pointerUpStage(t.x, t.y);
    })
                      : g.frame();
    first = false;
    sum += ms;
    if (r.lastPaintedArea() > 0) {
      o.ms = sum;
      o.worstMs = std::max(o.worstMs, ms);
    }
  }
  o.box = g.stage().windowMatrix().mapRect(PublicData::drawUI.get()->mc()->getBounds(nullptr));
  g.run("tap menuBtn\nwait 300\n");
  g.framesFor(300);
  return o;
}

struct Peer {
  double parseAndRender = 0, render = 0;
};

// librsvg on the same file and box: the median of a few readings and drawings, and of drawings
// alone.
Peer peer(int picture, Size s, const pf::Rect& box) {
  std::string file = fileOf(picture);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.w, s.h);
  std::vector<double> both, drawing;
  for (int i = 0; i < 5; ++i) {
    RsvgHandle* h = nullptr;
    both.push_back(bench::timeMs([&] {
      GError* err = nullptr;
      h = rsvg_handle_new_from_file(file.c_str(), &err);
      if (h) bench::librsvgDraw(h, surface, box);
    }));
    if (!h) {
      std::fprintf(stderr, "librsvg could not read %s\n", file.c_str());
      std::abort();
    }
    drawing.push_back(bench::timeMs([&] { bench::librsvgDraw(h, surface, box); }));
    g_object_unref(h);
  }
  cairo_surface_destroy(surface);
  return {bench::median(both), bench::median(drawing)};
}

struct Result {
  double game = 0, parseAndRender = 0, render = 0, first = 0, firstPeer = 0, worstFrame = 0,
         worstRatio = 0;
  int worstPicture = 0;
};
Result g_result[2];

void BM_OpenEveryPictureOnce(benchmark::State& state) {
  int k = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Result res;
    {
      Game g(kSizes[k]);
      for (int p = 0; p < kPictures; ++p) {
        Opening o = open(g, p);
        Peer pe = peer(p, kSizes[k], o.box);
        res.game += o.ms;
        res.parseAndRender += pe.parseAndRender;
        res.render += pe.render;
        res.worstFrame = std::max(res.worstFrame, o.worstMs);
        if (p == 0) res.first = o.ms, res.firstPeer = pe.parseAndRender;
        double ratio = o.ms / pe.parseAndRender;
        if (ratio > res.worstRatio) res.worstRatio = ratio, res.worstPicture = p + 1;
      }
    }
    g_result[k] = res;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenEveryPictureOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter&) {
    const char* keys[] = {"open_1024", "open_2560"};
    for (int k = 0; k < 2; ++k) {
      const Result& r = g_result[k];
      if (r.game <= 0 || r.parseAndRender <= 0) continue;
      bench::figure(keys[k], r.game / r.parseAndRender, "<= 1.5");
      std::printf(
          "  ten openings %.1f ms against librsvg's parse + render %.1f ms; "
          "against its render alone %.2f\n",
          r.game, r.parseAndRender, r.game / r.render);
      std::printf(
          "  the run's first opening %.1f ms (%.2f of librsvg's); the worst ratio %.2f "
          "(pic%02d); the slowest frame of all openings %.1f ms\n",
          r.first, r.first / r.firstPeer, r.worstRatio, r.worstPicture, r.worstFrame);
    }
  });
}
