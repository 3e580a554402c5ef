// Rendering costs at a 1920 x 1080 window: full redraws of a 100-region picture, an idle
// frame with its tick, the repaint after one region's colour changes, and librsvg drawing the
// same SVG, in full and clipped to the same region's box.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_report.h"
#include "platform/art/symbol_library.h"
#include "platform/display/renderer.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace {

constexpr int kWinW = 1920, kWinH = 1080;

// A 655 x 655 picture of 100 regions: a 10 x 10 grid of rounded cells with curved edges, each
// a white region clip, and the black line work over them.
std::string pictureSvg() {
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
       "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"655\" "
       "height=\"655\" viewBox=\"0 0 655 655\">\n<g data-symbol=\"BenchPicture\">\n";
  std::ostringstream lines;
  const double cell = 65.5;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      double x = c * cell, y = r * cell, w = cell, k = 10 + (r * 7 + c * 3) % 12;
      std::ostringstream d;
      d << "M" << x << "," << y + k << " C" << x << "," << y << " " << x + k << "," << y << " "
        << x + w / 2 << "," << y << " S" << x + w << "," << y + k << " " << x + w << ","
        << y + w / 2 << " L" << x + w << "," << y + w - k << " Q" << x + w << "," << y + w << " "
        << x + w - k << "," << y + w << " L" << x + k << "," << y + w << " Q" << x << "," << y + w
        << " " << x << "," << y + w - k << " Z";
      s << "<g data-clip=\"\" inkscape:label=\"r" << (r * 10 + c) << "\"><path d=\"" << d.str()
        << "\" fill=\"#ffffff\"/></g>\n";
      lines << "<path d=\"" << d.str() << "\"/>\n";
    }
  s << "<g inkscape:label=\"lines\" fill=\"none\" stroke=\"#1a1a1a\" stroke-width=\"4\" "
       "stroke-linejoin=\"round\">\n"
    << lines.str() << "</g>\n</g>\n</svg>\n";
  return s.str();
}

const std::string& picturePath() {
  static std::string path = [] {
    std::string p = "/tmp/colouring-bench-picture.svg";
    std::ofstream(p) << pictureSvg();
    return p;
  }();
  return path;
}

struct Scene {
  std::unique_ptr<pf::Runtime> rt;
  std::shared_ptr<pf::MovieClip> picture;
  Scene(double scale) {
    pf::setLogEcho(false);
    pf::RuntimeOptions o;
    o.windowWidth = kWinW;
    o.windowHeight = kWinH;
    rt = std::make_unique<pf::Runtime>(o);
    pf::SymbolLibrary::instance().loadFile(picturePath());
    picture = pf::SymbolLibrary::instance().createClip("BenchPicture");
    // As on the colouring screen: the picture's centre at its home, scaled about it.
    auto holder = std::make_shared<pf::Sprite>();
    holder->setPosition(20 + 327.5, 56 + 327.5);
    picture->setPosition(-327.5 * scale, -327.5 * scale);
    picture->setScale(scale);
    holder->addChild(picture);
    rt->stage().addChild(holder);
    rt->renderer().render(rt->stage());
  }
  pf::Rect screenBox() const {
    return rt->stage().windowMatrix().mapRect(picture->getBounds(nullptr));
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Scene scene(double(state.range(0)));
  for (auto _ : state) scene.rt->renderer().renderFull(scene.rt->stage());
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
  Scene scene(1);
  for (auto _ : state) {
    scene.rt->runFrames(1);
    auto& painted = scene.rt->renderer().render(scene.rt->stage());
    benchmark::DoNotOptimize(painted.size());
  }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

void BM_OneRegionRepaint(benchmark::State& state) {
  Scene scene(1);
  auto* region = scene.picture->getChildByName("r44");
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    region->setColorTransform({flip ? 0.5 : 1.0, flip ? 0.2 : 1.0, 1, 1, 0, 0, 0, 0});
    scene.rt->renderer().render(scene.rt->stage());
  }
}
BENCHMARK(BM_OneRegionRepaint)->Unit(benchmark::kMillisecond);

// The peer: librsvg drawing the same file over the same screen box of a 1920 x 1080 surface.
void BM_LibrsvgFull(benchmark::State& state) {
  Scene scene(double(state.range(0)));
  pf::Rect box = scene.screenBox();
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(picturePath().c_str(), &err);
  if (!h) {
    state.SkipWithError("librsvg could not read the picture");
    return;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWinW, kWinH);
  RsvgRectangle vp{box.x, box.y, box.w, box.h};
  for (auto _ : state) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    rsvg_handle_render_document(h, cr, &vp, nullptr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(s);
  g_object_unref(h);
}
BENCHMARK(BM_LibrsvgFull)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The peer of the one-region repaint: librsvg drawing the same file over the same window,
// clipped to the box that the repaint covers (it has to go through the whole file to find
// what falls inside, as the repaint goes through the tree).
void BM_LibrsvgRegionBox(benchmark::State& state) {
  Scene scene(1);
  auto* region = scene.picture->getChildByName("r44");
  pf::Rect clip = pf::Renderer::drawnBoundsOf(*region).outset(1);
  pf::Rect box = scene.screenBox();
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(picturePath().c_str(), &err);
  if (!h) {
    state.SkipWithError("librsvg could not read the picture");
    return;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWinW, kWinH);
  RsvgRectangle vp{box.x, box.y, box.w, box.h};
  for (auto _ : state) {
    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    rsvg_handle_render_document(h, cr, &vp, nullptr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(s);
  g_object_unref(h);
}
BENCHMARK(BM_LibrsvgRegionBox)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    bench::printRatio(rep, "idle frame / full redraw", "BM_IdleFrame", "BM_FullRedraw/1",
                      "target <= 0.01");
    bench::printRatio(rep, "one-region repaint / librsvg, same box", "BM_OneRegionRepaint",
                      "BM_LibrsvgRegionBox", "the same work on both sides");
    bench::printRatio(rep, "full redraw / librsvg, scale 1", "BM_FullRedraw/1", "BM_LibrsvgFull/1",
                      "target <= 1");
    bench::printRatio(rep, "full redraw / librsvg, scale 5", "BM_FullRedraw/5", "BM_LibrsvgFull/5",
                      "target <= 1");
  });
}
