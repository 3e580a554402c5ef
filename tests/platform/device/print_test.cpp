// Printing into a real print queue: a scheduler of the test's own with a PDF printer. The page
// that arrives is read back with pdftoppm.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/device/cups_scheduler.h"
#include "platform/device/print.h"
#include "platform/display/bitmap.h"

namespace {

namespace fs = std::filesystem;

struct Ppm {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  uint32_t at(int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

std::optional<Ppm> readPpm(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string magic;
  Ppm img;
  int maxv = 0;
  in >> magic >> img.w >> img.h >> maxv;
  in.get();
  if (magic != "P6" || maxv != 255) return std::nullopt;
  img.px.resize(size_t(img.w) * size_t(img.h) * 3);
  in.read(reinterpret_cast<char*>(img.px.data()), std::streamsize(img.px.size()));
  if (!in) return std::nullopt;
  return img;
}

int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s <= 16; s += 8)
    d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return d;
}

class Printing : public ::testing::Test {
 protected:
  void TearDown() override { pf::setPrintServer({}); }
};

// A 400 x 300 page: yellow left half, blue right half.
std::shared_ptr<pf::Sprite> page() {
  auto bmp = std::make_shared<pf::BitmapData>(400, 300, true, 0xFFFFE000);
  bmp->fillRect({200, 0, 200, 300}, 0xFF2060E0);
  auto s = std::make_shared<pf::Sprite>();
  s->addChild(std::make_shared<pf::Bitmap>(bmp, true));
  return s;
}

TEST_F(Printing, WithoutADestinationTheJobDoesNotStart) {
  testcups::Scheduler cups("none");
  if (!cups.skipReason().empty()) GTEST_SKIP() << cups.skipReason();
  pf::setPrintServer(cups.socket());
  pf::PrintJob job;
  EXPECT_FALSE(job.start());
  EXPECT_FALSE(job.addPage(*page()));
  EXPECT_FALSE(job.send());
}

TEST_F(Printing, TheBitmapPageArrivesAsAPdfPageOnTheDefaultQueue) {
  testcups::Scheduler cups("pdf");
  if (!cups.skipReason().empty()) GTEST_SKIP() << cups.skipReason();
  if (!cups.addPdfQueue()) GTEST_SKIP() << cups.skipReason();
  if (!fs::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";
  pf::setPrintServer(cups.socket());
  pf::PrintJob job;
  ASSERT_TRUE(job.start());
  EXPECT_EQ(job.destination(), cups.queue());
  pf::Rect area{0, 0, 400, 300};
  ASSERT_TRUE(job.addPage(*page(), &area, true));
  ASSERT_TRUE(job.send()) << cups.log();
  std::vector<fs::path> files = cups.finishedPdfs();
  ASSERT_EQ(files.size(), 1u) << "no PDF arrived; scheduler log:\n" << cups.log();
  fs::path prefix = cups.pdfFolder() / "page";
  std::string cmd =
      "/usr/bin/pdftoppm -r 24 -singlefile '" + files[0].string() + "' '" + prefix.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto img = readPpm(prefix.string() + ".ppm");
  ASSERT_TRUE(img);
  // One page with the picture fitted on it. The queue may turn the landscape page onto upright
  // paper, so the halves lie along the paper's long side, either way round.
  bool upright = img->h > img->w;
  int longSide = upright ? img->h : img->w;
  int cx = img->w / 2, cy = img->h / 2, d = longSide / 5;
  uint32_t a = upright ? img->at(cx, cy - d) : img->at(cx - d, cy);
  uint32_t b = upright ? img->at(cx, cy + d) : img->at(cx + d, cy);
  if (upright && distance(a, 0xFFE000) > 40) std::swap(a, b);
  EXPECT_LE(distance(a, 0xFFE000), 40) << std::hex << a;
  EXPECT_LE(distance(b, 0x2060E0), 40) << std::hex << b;
  // White paper round the picture: its margins.
  EXPECT_LE(distance(img->at(1, 1), 0xFFFFFF), 10);
}

TEST(PrintPdf, EachBitmapIsOnePageFittedToThePaper) {
  auto wide = std::make_shared<pf::BitmapData>(1024, 768, false, 0xFFFF0000);
  auto tall = std::make_shared<pf::BitmapData>(300, 600, false, 0xFF0000FF);
  std::vector<uint8_t> pdf = pf::pagesToPdf({wide, tall}, 595.28, 841.89);
  std::string text(pdf.begin(), pdf.end());
  ASSERT_EQ(text.rfind("%PDF-", 0), 0u);
  size_t pages = 0;
  for (size_t at = text.find("/Type /Page"); at != std::string::npos;
       at = text.find("/Type /Page", at + 1))
    pages += text.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 2u);
  // The wide picture turns the paper to landscape, the tall one keeps it upright.
  EXPECT_NE(text.find("/MediaBox [ 0 0 841.89"), std::string::npos);
  EXPECT_NE(text.find("/MediaBox [ 0 0 595.28"), std::string::npos);
}

}  // namespace
