// Decoding PNG and JPEG with size limits checked from the header, and the image loader on the
// game loop (from bytes, and from the local publisher services).
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/media/image_decode.h"
#include "platform/media/image_encode.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "support/publisher_server.h"

namespace {

std::string asString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The left half is red and the right half keeps the background colour. At 40 wide the fill covers
// x 0 to 19, so a probe at x 5 is red and one at x 35 is background. With `transparent` the red is
// also half see-through, which lets a test check alpha.
pf::BitmapDataPtr sample(int w, int h, bool transparent) {
  auto b = std::make_shared<pf::BitmapData>(w, h, transparent, 0xFF3366CC);
  b->fillRect({0, 0, double(w) / 2, double(h)}, transparent ? 0x80FF0000 : 0xFFFF0000);
  return b;
}

// A PNG signature and header chunk claiming `w` x `h`, with no pixels after it.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  // PNG numbers are big-endian, so the highest byte goes first: 100000 is 0x000186A0 and is
  // written 00 01 86 A0.
  auto be = [&](uint32_t v) {
    for (int k = 3; k >= 0; --k) s += char((v >> (8 * k)) & 0xFF);
  };
  // The chunk's length counts its data only: 4 bytes of width, 4 of height and the 5 that follow
  // them.
  be(13);
  s += "IHDR";
  be(w);
  be(h);
  // The explicit length is needed because the text holds zero bytes; without it the string would
  // end after the second byte and the header would be too short.
  s += std::string("\x08\x06\x00\x00\x00", 5);
  be(0);  // CRC (not checked before the size)
  return s;
}

TEST(ImageDecode, PngAndJpegDecode) {
  std::string error;
  auto png = pf::decodeImage(asString(pf::encodePng(*sample(40, 30, true))), {}, &error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->width(), 40);
  EXPECT_EQ(png->height(), 30);
  // PNG is lossless, so colours and alpha are compared exactly; the JPEG below needs tolerances.
  EXPECT_EQ(png->getPixel32(5, 5), 0x80FF0000u);
  EXPECT_EQ(png->getPixel32(35, 5), 0xFF3366CCu);

  auto jpg = pf::decodeImage(asString(pf::encodeJpeg(*sample(64, 48, false), 95)), {}, &error);
  ASSERT_TRUE(jpg) << error;
  EXPECT_EQ(jpg->width(), 64);
  EXPECT_FALSE(jpg->transparent());
  // The colours meet at x 32. Both probes lie 24 pixels from that edge, outside the compression
  // blocks next to it, so neither colour bleeds into the other.
  uint32_t left = jpg->getPixel(8, 20), right = jpg->getPixel(56, 20);
  EXPECT_GT(left >> 16, 0xF0u) << "red stays red";
  EXPECT_NEAR(double(right & 0xFF), 0xCC, 12) << "blue side stays blue";
}

TEST(ImageDecode, RefusesWhatIsNotAPictureOrTooBig) {
  struct Case {
    const char* name;
    std::string bytes;
    pf::ImageLimits limits;
    const char* why;  // a fragment of the reason
  };
  pf::ImageLimits icon{1024, 1024, 2 << 20};
  // Only the width is over the 256 limit used below; with a height of 10, one side too long must
  // be enough for a refusal.
  std::string png300 = asString(pf::encodePng(*sample(300, 10, true)));
  std::string jpg300 = asString(pf::encodeJpeg(*sample(300, 10, false)));
  // The huge header is a 33-byte string claiming 100000 x 100000 pixels, about 40 GB at four bytes
  // each, so it must be refused before any pixel memory is set aside. The half PNG keeps its
  // header and passes the size check, so it fails only while its pixels are read. Matching the
  // reason catches a case refused on other grounds.
  const Case cases[] = {
      {"text", "<html>not a picture</html>", {}, "neither PNG nor JPEG"},
      {"empty", "", {}, "neither PNG nor JPEG"},
      {"huge PNG header", pngHeaderOnly(100000, 100000), icon, "over the limit"},
      {"zero PNG size", pngHeaderOnly(0, 10), icon, "without pixels"},
      {"PNG wider than allowed", png300, {256, 256, 2 << 20}, "over the limit"},
      {"JPEG wider than allowed", jpg300, {256, 256, 2 << 20}, "over the limit"},
      {"too many bytes", png300, {2048, 2048, 100}, "bytes over the limit"},
      {"truncated PNG", png300.substr(0, png300.size() / 2), {}, "PNG not readable"},
      {"truncated JPEG header", jpg300.substr(0, 20), {}, "JPEG not readable"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(pf::decodeImage(c.bytes, c.limits, &why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

class Loader : public ::testing::Test {
 protected:
  pf::testing::PublisherServer server;
  pf::Runtime rt;
  void SetUp() override {
    ASSERT_TRUE(server.running());
    pf::setLogEcho(false);
  }
  // The echo switch is global, so it is turned on again here even when a test stops at an ASSERT.
  void TearDown() override { pf::setLogEcho(true); }
};

TEST_F(Loader, BytesDecodeOnTheNextTurnOfTheLoop) {
  pf::ImageLoader loader;
  pf::BitmapDataPtr got;
  loader.loadBytes(asString(pf::encodePng(*sample(8, 8, true))),
                   [&](pf::BitmapDataPtr b) { got = b; });
  // The callback must not run inside loadBytes(); the loader stays busy until runPosted() delivers
  // the picture.
  EXPECT_FALSE(got);
  EXPECT_TRUE(loader.busy());
  rt.runPosted();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width(), 8);
  EXPECT_FALSE(loader.busy());
}

TEST_F(Loader, UrlFetchesAndDecodesOrSaysWhyNot) {
  pf::ImageLoader loader;
  pf::BitmapDataPtr got;
  std::string failure;
  loader.loadUrl(
      server.base() + "/images/uploads/bubble_farm.png", [&](pf::BitmapDataPtr b) { got = b; },
      [&](const std::string& w) { failure = w; });
  ASSERT_TRUE(pf::net::settle());
  ASSERT_TRUE(got) << failure;
  EXPECT_EQ(got->width(), 256);

  struct Case {
    std::string url;
    pf::ImageLimits limits;
  };
  const Case cases[] = {
      {server.base() + "/images/uploads/no_such_game.png", {}},                  // 404
      {server.base() + "/privacy/", {}},                                         // not a picture
      {server.base() + "/images/uploads/banner_bg_h.png", {512, 512, 2 << 20}},  // 780 wide
      {"http://example.com/icon.png", {}},                                       // refused address
  };
  // One loader serves all the cases in turn, so a failed load must leave it usable. Checking both
  // flags shows that a failure is reported and that no picture is delivered with it.
  for (const auto& c : cases) {
    bool failed = false, done = false;
    loader.loadUrl(
        c.url, [&](pf::BitmapDataPtr) { done = true; }, [&](const std::string&) { failed = true; },
        c.limits);
    ASSERT_TRUE(pf::net::settle());
    EXPECT_TRUE(failed) << c.url;
    EXPECT_FALSE(done) << c.url;
  }
}

TEST_F(Loader, ANewLoadOrTheLoadersEndDropsTheOldOne) {
  // The delay keeps the two fetches below unanswered while one loses its loader and the other is
  // replaced.
  ASSERT_TRUE(server.control({{"route", "images"}, {"delay_ms", 200}}));
  int calls = 0;
  pf::BitmapDataPtr got;
  {
    pf::ImageLoader gone;
    gone.loadUrl(
        server.base() + "/images/uploads/moon_puzzles.png", [&](pf::BitmapDataPtr) { ++calls; },
        [&](const std::string&) { ++calls; });
  }
  pf::ImageLoader loader;
  loader.loadUrl(server.base() + "/images/uploads/moon_puzzles.png",
                 [&](pf::BitmapDataPtr) { ++calls; });
  // This replaces the fetch just started on the same loader. Of the three loads only this one may
  // call back, so the count must end at 1, and the width of 4 tells whose picture came.
  loader.loadBytes(asString(pf::encodePng(*sample(4, 4, true))), [&](pf::BitmapDataPtr b) {
    got = b;
    ++calls;
  });
  // Waiting for the network first gives the dropped fetches time to answer; checking the count
  // earlier would pass even if their callbacks still ran later.
  ASSERT_TRUE(pf::net::settle());
  rt.runPosted();
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width(), 4);
}

}  // namespace
