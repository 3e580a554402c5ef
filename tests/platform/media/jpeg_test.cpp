// The JPEG encoder: baseline with the standard tables at IJG quality scaling, read back by an
// independent decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/media/djpeg.h"
#include "platform/media/image_encode.h"

namespace {

namespace fs = std::filesystem;

// The example tables of the JPEG standard (Annex K), in natural order.
constexpr int kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                           14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                           18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                           49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kChroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                             24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                             99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                             99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Zig-zag position k -> natural index.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Adding 50 rounds to the nearest whole number. At quality 85 the scale is 200 - 170 = 30, so a
// base of 16 gives (480 + 50) / 100 = 5 and 99 gives 30. The lower bound matters at quality 100,
// where the scale is 0 and each entry would otherwise become a divisor of 0. Quality must be at
// least 1, as it divides below 50.
int ijgScaled(int base, int quality) {
  int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  return std::clamp((base * scale + 50) / 100, 1, 255);
}

// The segments of a JPEG: marker -> payloads (without the length), up to the scan.
std::vector<std::pair<int, std::vector<uint8_t>>> segments(const std::vector<uint8_t>& j) {
  std::vector<std::pair<int, std::vector<uint8_t>>> out;
  // Skips the two-byte start marker, which carries no length.
  size_t i = 2;
  while (i + 4 <= j.size() && j[i] == 0xFF) {
    int marker = j[i + 1];
    size_t len = size_t(j[i + 2]) << 8 | j[i + 3];
    // The stored length counts its own two bytes but not the marker. A segment with one 8-bit
    // quantisation table has length 67, so its payload is 65 bytes and the next marker lies 69
    // bytes on.
    out.push_back(
        {marker, std::vector<uint8_t>(j.begin() + long(i + 4), j.begin() + long(i + 2 + len))});
    // Compressed data follows the scan header without a length of its own, so the walk cannot go
    // on past it.
    if (marker == 0xDA) break;
    i += 2 + len;
  }
  return out;
}

const pf::BitmapData& blocks() {
  // Built on first use and shared by the tests; the static pointer keeps the bitmap alive, so the
  // returned reference stays valid.
  static auto b = [] {
    auto bmp = std::make_shared<pf::BitmapData>(320, 200, true, 0xFFFF0000);  // red
    bmp->fillRect({160, 0, 160, 100}, 0xFF00A0FF);                            // blue
    bmp->fillRect({0, 100, 160, 100}, 0xFFFFFF00);                            // yellow
    bmp->fillRect({160, 100, 160, 100}, 0x00000000);                          // transparent
    return bmp;
  }();
  return *b;
}

TEST(Jpeg, BaselineWithTheStandardTablesScaledForQuality85) {
  std::vector<uint8_t> j = pf::encodeJpeg(blocks(), 85);
  ASSERT_GT(j.size(), 4u);
  EXPECT_EQ(j[0], 0xFF);
  EXPECT_EQ(j[1], 0xD8);
  bool sof0 = false, other = false;
  std::vector<std::vector<uint8_t>> dqt, dht;
  for (auto& [m, p] : segments(j)) {
    if (m == 0xC0) sof0 = true;
    // Markers C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC
    // (arithmetic coding conditions).
    if (m >= 0xC1 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) other = true;
    if (m == 0xDB) dqt.push_back(p);
    if (m == 0xC4) dht.push_back(p);
  }
  EXPECT_TRUE(sof0) << "no baseline frame header";
  EXPECT_FALSE(other) << "a progressive or extended frame";
  // Two 8-bit tables, each in zig-zag order.
  std::vector<uint8_t> tables;
  // An encoder may put both tables in one segment or in two; joining the payloads accepts either.
  // Each table is one byte of precision and number followed by 64 entries.
  for (auto& p : dqt) tables.insert(tables.end(), p.begin(), p.end());
  ASSERT_EQ(tables.size(), 2u * 65u);
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(tables[size_t(t) * 65], t) << "precision 8, table " << t;
    for (int k = 0; k < 64; ++k) {
      // The file's order is turned back into the natural one: position 2 maps to index 8, where
      // the luminance base is 12, so the file must hold (360 + 50) / 100 = 4.
      int base = (t == 0 ? kLuma : kChroma)[kZigzag[k]];
      ASSERT_EQ(tables[size_t(t) * 65 + 1 + size_t(k)], ijgScaled(base, 85))
          << "table " << t << " position " << k;
    }
  }
  // The standard luminance DC Huffman table (Annex K.3): code counts 0 1 5 1 1 1 1 1 1.
  std::vector<uint8_t> huff;
  for (auto& p : dht) huff.insert(huff.end(), p.begin(), p.end());
  ASSERT_GE(huff.size(), 17u);
  // The high half of this byte is the class, 0 for DC, and the low half the table number. The 16
  // code counts by length follow it, hence the minimum of 17 bytes.
  EXPECT_EQ(huff[0], 0x00);
  const uint8_t dcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(huff[size_t(1 + k)], dcLumaBits[k]) << k;
}

TEST(Jpeg, DecodesToTheSameSizeAndColoursWithTransparencyOverWhite) {
  if (!testimg::haveDjpeg()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  fs::path dir = fs::temp_directory_path() / ("colouring-jpeg-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<uint8_t> j = pf::encodeJpeg(blocks(), 85);
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // djpeg opens it.
  std::ofstream(dir / "b.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(j.data()), std::streamsize(j.size()));
  auto img = testimg::djpeg(dir / "b.jpg");
  // The pixels are in memory by now, and removing the folder before the ASSERT cleans up after a
  // failed decode too.
  fs::remove_all(dir);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w, 320);
  EXPECT_EQ(img->h, 200);
  struct Probe {
    int x, y;
    uint32_t rgb;
  } probes[] = {{80, 50, 0xFF0000}, {240, 50, 0x00A0FF}, {80, 150, 0xFFFF00}, {240, 150, 0xFFFFFF}};
  // The probes are the centres of the four quadrants, far from any colour edge. The last was fully
  // transparent black and must come out white. The 6 is the largest difference allowed in any one
  // channel, since JPEG is lossy.
  for (const Probe& p : probes)
    EXPECT_LE(testimg::channelDistance(img->at(p.x, p.y), p.rgb), 6)
        << p.x << "," << p.y << ": " << std::hex << img->at(p.x, p.y);
}

TEST(Jpeg, AnEmptyBitmapGivesNoBytes) {
  EXPECT_TRUE(pf::encodeJpeg(pf::BitmapData(0, 0)).empty());
  EXPECT_TRUE(pf::encodePng(pf::BitmapData(0, 0)).empty());
}

TEST(Png, StartsWithTheSignatureAndKeepsTheSize) {
  std::vector<uint8_t> p = pf::encodePng(blocks());
  // The size fields read below end at byte 23, so this guards those reads.
  ASSERT_GT(p.size(), 24u);
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[size_t(i)], sig[i]);
  auto be32 = [&](size_t at) {
    return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
  };
  // The width follows 8 bytes of signature, 4 of chunk length and 4 of chunk name; the height
  // comes right after it.
  EXPECT_EQ(be32(16), 320u);
  EXPECT_EQ(be32(20), 200u);
}

}  // namespace
