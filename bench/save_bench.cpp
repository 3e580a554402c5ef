// Saving the show screen as a file: the capture of the 1024 x 768 stage without its buttons
// plus our JPEG encoding, against libjpeg-turbo encoding the same pixels alone (quality 85,
// the same settings), in the same run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "app/Main.h"
#include "app/SaveUI.h"
#include "app/game_entry.h"
#include "bench_game.h"
#include "bench_report.h"
#include "platform/backend/headless.h"
#include "platform/backend/launch.h"
#include "platform/backend/script_driver.h"
#include "platform/log.h"
#include "platform/media/image_encode.h"

namespace {

// The real game on the show screen with picture 1 and one fill.
struct ShowScreen : bench::BenchGame {
  ShowScreen() {
    run("wait 7000\ntap startUI.playBtn\ntick 1\ntap selectUI.selectMC.baseMC.btn0\nwait 300\n"
        "tap 200 300\ntap showBtn\ntick 1\n");
  }
};

ShowScreen& scene() {
  static ShowScreen s;
  return s;
}

void BM_CaptureAndEncode(benchmark::State& state) {
  Main& root = scene().main();
  for (auto _ : state) {
    pf::BitmapDataPtr shot = captureShowScreen(root);
    std::vector<uint8_t> jpeg = pf::encodeJpeg(*shot, 85);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_CaptureAndEncode)->Unit(benchmark::kMillisecond);

void BM_EncodeOnly(benchmark::State& state) {
  pf::BitmapDataPtr shot = captureShowScreen(scene().main());
  for (auto _ : state) {
    std::vector<uint8_t> jpeg = pf::encodeJpeg(*shot, 85);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);

// The peer: libjpeg-turbo on the same pixels, as packed RGB rows (its most common input).
void BM_LibjpegTurboAlone(benchmark::State& state) {
  pf::BitmapDataPtr shot = captureShowScreen(scene().main());
  const int w = shot->width(), h = shot->height();
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = shot->getPixel(x, y);
      uint8_t* o = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      o[0] = uint8_t(p >> 16);
      o[1] = uint8_t(p >> 8);
      o[2] = uint8_t(p);
    }
  for (auto _ : state) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = &rgb[size_t(c.next_scanline) * size_t(w) * 3];
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
}
BENCHMARK(BM_LibjpegTurboAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    bench::printRatio(rep, "capture + encode / libjpeg-turbo alone", "BM_CaptureAndEncode",
                      "BM_LibjpegTurboAlone", "target <= 1.5");
    bench::printRatio(rep, "our encode / libjpeg-turbo alone", "BM_EncodeOnly",
                      "BM_LibjpegTurboAlone", "target <= 1.05");
  });
}
