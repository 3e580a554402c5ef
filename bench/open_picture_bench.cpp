// Opening a picture: the holder moves to the picture's frame (which builds it from the art),
// initDraw, and the first frame drawn; against librsvg drawing the same file once at the same
// size.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <string>

#include "app/registry.h"
#include "bench_report.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "platform/art/symbol_library.h"
#include "platform/display/renderer.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace {

// The picture with the most regions.
constexpr int kPicture = 4;  // pic04: 62 regions
const std::string kFile = std::string(COLOURING_SOURCE_ASSETS) + "/pictures/pic04.svg";

void BM_OpenPicture(benchmark::State& state) {
  pf::setLogEcho(false);
  pf::Runtime rt;
  auto& lib = pf::SymbolLibrary::instance();
  lib.loadDirectory(COLOURING_SOURCE_ASSETS);
  registerGameClasses();
  auto holder = lib.createClip("DrawUI");
  auto* drawUI = dynamic_cast<DrawUI*>(holder.get());
  if (!drawUI) {
    state.SkipWithError("no DrawUI art");
    return;
  }
  holder->setPosition(24, 64);
  rt.stage().addChild(holder);
  rt.renderer().render(rt.stage());
  for (auto _ : state) {
    state.PauseTiming();
    drawUI->gotoAndStop(kPicture == 1 ? 2 : 1);  // leave the picture so that it is made anew
    rt.renderer().render(rt.stage());
    state.ResumeTiming();
    drawUI->gotoAndStop(kPicture);
    PublicData::curRecordObj = std::make_shared<SlotRecord>();
    drawUI->initDraw();
    rt.renderer().render(rt.stage());
  }
  state.counters["regions"] = double(drawUI->regions().size());
}
BENCHMARK(BM_OpenPicture)->Unit(benchmark::kMillisecond);

void BM_LibrsvgPicture(benchmark::State& state) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(kFile.c_str(), &err);
  if (!h) {
    state.SkipWithError("librsvg could not read the picture");
    return;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
  RsvgRectangle vp{24, 64, 655, 655};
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
BENCHMARK(BM_LibrsvgPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    bench::printRatio(rep, "open picture / librsvg draw", "BM_OpenPicture", "BM_LibrsvgPicture",
                      "peer measured in the same run");
  });
}
