// The family's own pages.
//
// page_analysis_a4: analysing an A4 page scanned at 150 dpi (1240 x 1754 pixels, a PNG), as
// the worker does it (decode, grey, ink, gap closing, regions, specks, outlines of every
// region and of the ink), in ms; against one decode and one full flood-fill labelling pass of
// the same raster (fixed threshold, 4-connected), which is the least any region finder does.
//
// page_open_vs_librsvg: opening an analysed page as the player feels it, from the tap on its
// card to the last frame of the opening (as the ten pictures' benchmark measures it); against
// librsvg reading the page's SVG and drawing it over the same box of the same window.
//
// Quality figures (printed, and in figures.json): on the test pages (a drawing exported as SVG
// in millimetres, rendered to PNG and JPEG, and a scanned-looking copy with noise, rotation and
// breaks in its lines), the regions found against an independent simple segmentation of the
// clean drawing (threshold and flood fill, nothing closed, nothing folded).
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_report.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "librsvg_peer.h"
#include "pages/PageLibrary.h"
#include "platform/display/renderer.h"
#include "platform/image/line_art.h"
#include "platform/media/image_decode.h"
#include "platform/media/image_encode.h"
#include "platform/storage/files.h"

namespace {

const std::string kPages = std::string(COLOURING_SOURCE_ASSETS) + "/../tests/data/pages/";

// The test drawing, drawn by librsvg onto an A4 raster at 150 dpi, as a PNG file's bytes.
std::string a4Png() {
  static std::string bytes = [] {
    const int w = 1240, h = 1754;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    GError* err = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file((kPages + "house.svg").c_str(), &err);
    RsvgRectangle vp{0, 0, double(w), double(h)};
    if (svg) rsvg_handle_render_document(svg, cr, &vp, nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto bmp = pf::BitmapData::fromPixels(cairo_image_surface_get_data(s),
                                          cairo_image_surface_get_stride(s), w, h, false);
    cairo_surface_destroy(s);
    if (svg) g_object_unref(svg);
    auto png = pf::encodePng(*bmp);
    return std::string(png.begin(), png.end());
  }();
  return bytes;
}

pf::ImageLimits bigLimits() {
  pf::ImageLimits l;
  l.maxWidth = l.maxHeight = 16000;
  l.maxBytes = size_t(64) << 20;
  return l;
}

pf::image::GrayImage decodeGray(const std::string& bytes) {
  auto bmp = pf::decodeImage(bytes, bigLimits());
  if (!bmp) return {};
  return pf::image::grayFromArgb(bmp->data(), bmp->stride(), bmp->width(), bmp->height());
}

pf::image::Mask fixedThreshold(const pf::image::GrayImage& g) {
  pf::image::Mask m;
  m.width = g.width;
  m.height = g.height;
  m.bits.resize(g.pixels.size());
  for (size_t i = 0; i < g.pixels.size(); ++i) m.bits[i] = g.pixels[i] < 128;
  return m;
}

int g_regionsA4 = 0;

void BM_PageAnalysisA4(benchmark::State& state) {
  std::string png = a4Png();
  for (auto _ : state) {
    pf::image::GrayImage g =
        pf::image::downscale(decodeGray(png), pages::PageLibrary::WORKING_SIDE);
    pf::image::Analysis a = pf::image::analyse(g);
    benchmark::DoNotOptimize(a.regions.data());
    g_regionsA4 = int(a.regions.size());
  }
  state.counters["regions"] = g_regionsA4;
}
BENCHMARK(BM_PageAnalysisA4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DecodeAndFloodFillA4(benchmark::State& state) {
  std::string png = a4Png();
  for (auto _ : state) {
    pf::image::Labels l = pf::image::floodFillLabels(fixedThreshold(decodeGray(png)));
    benchmark::DoNotOptimize(l.ids.data());
  }
}
BENCHMARK(BM_DecodeAndFloodFillA4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The game on the strip with the test drawing added as a page.
struct Game : bench::BenchGame {
  Game() {
    run("wait 7000\ntap startUI.playBtn\ntick 1\nadd-page " + kPages + "house.svg\nsettle\n");
    for (int i = 0; i < 9; ++i) run("tap selectUI.rBtn\n");
    backend->render();
  }
  pf::Point card() {
    auto p = driver->findTapPoint(*driver->resolve("selectUI.selectMC.baseMC.btn10"));
    if (!p) {
      std::fprintf(stderr, "the page's card cannot be reached\n");
      std::abort();
    }
    return *p;
  }
  pf::Rect pictureBox() {
    pf::Point t = card();
    run("tap " + std::to_string(t.x) + " " + std::to_string(t.y) + "\nwait 400\n");
    auto* mc = PublicData::drawUI.get()->mc();
    pf::Rect box = stage().windowMatrix().mapRect(mc->getBounds(nullptr));
    run("tap menuBtn\nwait 150\n");
    return box;
  }
};

void BM_OpenPage(benchmark::State& state) {
  Game g;
  for (auto _ : state) {
    state.PauseTiming();
    pf::Point t = g.card();
    state.ResumeTiming();
    g.frame([&] {
      g.stage().pointerDownStage(t.x, t.y);
      g.stage().pointerUpStage(t.x, t.y);
    });
    g.framesFor(400);
    state.PauseTiming();
    g.run("tap menuBtn\nwait 150\n");
    g.framesFor(100);
    state.ResumeTiming();
  }
  state.counters["regions"] = double(PublicData::drawUI.get()->regions().size());
}
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_LibrsvgParseAndRenderPage(benchmark::State& state) {
  pf::Rect box;
  {
    Game g;
    box = g.pictureBox();
  }
  // The page keeps its aspect inside the square: librsvg draws it into the same place.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
  for (auto _ : state) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file((kPages + "house.svg").c_str(), &err);
    if (!h) {
      state.SkipWithError("librsvg could not read the page");
      break;
    }
    bench::librsvgDraw(h, surface, box);
    g_object_unref(h);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_LibrsvgParseAndRenderPage)->Unit(benchmark::kMillisecond);

// The page's own part of the opening: the cached analysis read back, the picture built from
// it and drawn once into its box (no screen around it), against the same librsvg peer.
void BM_BuildAndDrawPage(benchmark::State& state) {
  pf::Rect box;
  {
    Game g;
    box = g.pictureBox();
  }
  std::string svg = pf::readFile(kPages + "house.svg", 64 << 20).bytes;
  auto gray = pages::rasteriseSvg(svg, kPages + "house.svg", pages::PageLibrary::WORKING_SIDE);
  std::string cached = pages::serialise(pf::image::analyse(gray));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
  for (auto _ : state) {
    auto a = pages::deserialise(cached);
    auto picture = pages::PageLibrary::buildPicture(*a);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    double k = box.w / 655;
    pf::Renderer::drawTree(cr, *picture,
                           pf::Matrix{k, 0, 0, k, box.x + box.w / 2, box.y + box.h / 2}, {},
                           pf::Quality::High);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_BuildAndDrawPage)->Unit(benchmark::kMillisecond);

// Regions of a simple segmentation: fixed threshold, 4-connected paper, areas of 50 pixels and
// more (the smallest a finger can find at 150 dpi).
int simpleRegions(const pf::image::GrayImage& g) {
  pf::image::Labels l = pf::image::floodFillLabels(fixedThreshold(g));
  std::vector<int> area(size_t(l.count) + 1, 0);
  for (int32_t id : l.ids) ++area[size_t(id)];
  int n = 0;
  for (int id = 1; id <= l.count; ++id) n += area[size_t(id)] >= 50;
  return n;
}

void qualityFigures() {
  std::string clean = pf::readFile(kPages + "house.png", 64 << 20).bytes;
  int truth = simpleRegions(decodeGray(clean));
  std::printf("  simple segmentation of the clean drawing: %d regions\n", truth);
  struct Page {
    const char* file;
    const char* key;
  } list[] = {{"house.png", "page_regions_png"},
              {"house.jpg", "page_regions_jpeg"},
              {"house_scan.jpg", "page_regions_scan"}};
  for (const auto& p : list) {
    auto g = pf::image::downscale(decodeGray(pf::readFile(kPages + p.file, 64 << 20).bytes),
                                  pages::PageLibrary::WORKING_SIDE);
    int ours = int(pf::image::analyse(g).regions.size());
    std::printf("  %s: %d regions\n", p.file, ours);
    bench::figure(p.key, double(ours) / truth, "0.9 .. 1.1");
  }
  std::string svg = pf::readFile(kPages + "house.svg", 64 << 20).bytes;
  auto g = pages::rasteriseSvg(svg, kPages + "house.svg", pages::PageLibrary::WORKING_SIDE);
  int ours = int(pf::image::analyse(g).regions.size());
  std::printf("  house.svg (mm units): %d regions\n", ours);
  bench::figure("page_regions_svg", double(ours) / truth, "0.9 .. 1.1");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    double analysis = rep.time("BM_PageAnalysisA4/min_time:2.000");
    double peer = rep.time("BM_DecodeAndFloodFillA4/min_time:2.000");
    if (analysis > 0) bench::figure("page_analysis_a4_ms", analysis, "<= 1500");
    if (analysis > 0 && peer > 0)
      bench::figure("page_analysis_a4_vs_decode_floodfill", analysis / peer, "(reported)");
    double open = rep.time("BM_OpenPage/iterations:15");
    double rsvg = rep.time("BM_LibrsvgParseAndRenderPage");
    if (open > 0 && rsvg > 0) bench::figure("page_open_vs_librsvg", open / rsvg, "<= 1.5");
    double build = rep.time("BM_BuildAndDrawPage");
    if (build > 0 && rsvg > 0)
      bench::figure("page_build_draw_vs_librsvg", build / rsvg, "(the page's own part)");
    qualityFigures();
  });
}
