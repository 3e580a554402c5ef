// Hostile art: small files that describe enormous trees, numbers at the edge of what a double
// holds, flat transforms and shapes far larger than the screen. Each must load, show what it
// sensibly can and cost a bounded amount.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/art/svg_document.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/temp_dir.h"
#include "platform/display/bitmap.h"
#include "platform/display/clip.h"
#include "platform/log.h"

using namespace pf;

namespace {

std::string svg(const std::string& body) {
  return R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )~"
         R"~(width="100" height="100">)~" +
         body + "</svg>";
}

// Counts the object itself plus everything below it, so a clip without children counts as 1.
long countNodes(const DisplayObject& o) {
  long n = 1;
  if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
    for (auto& k : c->children()) n += countNodes(*k);
  return n;
}

// Each test gets a fresh library and an empty log, because several tests look for particular log
// lines and an older one would satisfy them.
class ArtLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogEcho(false);
    clearLog();
  }
  void TearDown() override { setLogEcho(true); }
  SymbolLibrary lib;
};

// Ten of the next level on each level: a million nodes from a few hundred bytes, six levels of
// symbols or six of <use>.
std::string exponentialSymbols() {
  // L0 to L5 each hold ten instances of the next level, which makes 10^6 copies of L6. L6 is
  // defined last, so each instance names a symbol that comes later in the file.
  std::string body;
  for (int level = 0; level < 6; ++level) {
    body += "<g data-symbol=\"L" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i)
      body += "<g data-instance=\"L" + std::to_string(level + 1) + "\"/>";
    body += "</g>";
  }
  return body + "<g data-symbol=\"L6\"><rect width=\"1\" height=\"1\"/></g>";
}

std::string exponentialUses() {
  // The same growth through <use>, written from the innermost level outwards so that each
  // reference points to an id already defined. The symbol is called L0 here too, which lets one
  // test body create both.
  std::string body = "<defs><rect id=\"u6\" width=\"1\" height=\"1\"/>";
  for (int level = 5; level >= 0; --level) {
    body += "<g id=\"u" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) body += "<use href=\"#u" + std::to_string(level + 1) + "\"/>";
    body += "</g>";
  }
  return body + "</defs><g data-symbol=\"L0\"><use href=\"#u0\"/></g>";
}

int refusals() {
  int lines = 0;
  for (auto& l : logLines()) lines += l.find("nodes; it is refused") != l.npos;
  return lines;
}

TEST_F(ArtLimits, ACreationPastItsNodeBudgetIsRefusedWithOneLine) {
  for (auto* make : {&exponentialSymbols, &exponentialUses}) {
    clearLog();
    lib.clear();
    lib.loadText(svg(make()), "/art/exponential.svg");
    auto clip = lib.createClip("L0");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(countNodes(*clip), 1);
    EXPECT_EQ(refusals(), 1);
    // The next creation is refused too, with at most its own line (none when the refused part
    // was a placed symbol, which is then refused at once).
    EXPECT_EQ(countNodes(*lib.createClip("L0")), 1);
    EXPECT_LE(refusals(), 2);
  }
}

// Symbols whose instances of the next level sit on the second frame: nothing is made until
// the frames are entered. Each entry once had a budget of its own, so the levels multiplied
// (3.4 GB from a few kilobytes); they share the budget of the creation they belong to.
std::string symbolsOnFrames(int levels, int fanOut) {
  std::string body;
  for (int level = 0; level < levels; ++level) {
    body += "<g data-symbol=\"F" + std::to_string(level) + "\"><rect width=\"1\" height=\"1\"/>";
    body += "<g data-frame=\"2\">";
    for (int i = 0; i < fanOut; ++i)
      body += "<g data-instance=\"F" + std::to_string(level + 1) + "\"/>";
    body += "</g></g>";
  }
  return body + "<g data-symbol=\"F" + std::to_string(levels) +
         "\"><rect width=\"1\" height=\"1\"/></g>";
}

// Enters frame 2 of every clip, level by level, as a player's taps or a timeline would.
// Clips taken off the tree on the way are still entered (they are held here).
void enterEveryFrame(const std::shared_ptr<MovieClip>& top) {
  std::vector<std::shared_ptr<MovieClip>> level = {top};
  while (!level.empty()) {
    std::vector<std::shared_ptr<MovieClip>> next;
    for (auto& c : level) {
      if (c->totalFrames() > 1) c->gotoAndStop(2);
      for (auto& k : c->children())
        if (auto m = std::dynamic_pointer_cast<MovieClip>(k)) next.push_back(m);
    }
    level = std::move(next);
  }
}

TEST_F(ArtLimits, FrameEntriesShareTheBudgetOfTheirPicture) {
  // A holder with three pictures, one per frame: the middle one is the bomb.
  lib.loadText(svg(symbolsOnFrames(7, 8) +
                   R"(<g data-symbol="Small"><rect width="3" height="3"/><circle r="2"/></g>)"
                   R"(<g data-symbol="Holder"><g data-frame="1"><g data-instance="Small"/></g>)"
                   R"(<g data-frame="2"><g data-instance="F0"/></g>)"
                   R"(<g data-frame="3"><g data-instance="Small"/></g></g>)"),
               "/art/frames.svg");
  auto holder = lib.createClip("Holder");
  ASSERT_EQ(holder->numChildren(), 1);
  holder->gotoAndStop(2);
  ASSERT_EQ(holder->numChildren(), 1);
  enterEveryFrame(holder);
  EXPECT_LE(countNodes(*holder), SymbolLibrary::kNodeBudget + 2);
  EXPECT_EQ(refusals(), 1);
  // The bomb is gone from its frame and stays refused; the other pictures keep working.
  EXPECT_EQ(holder->numChildren(), 0);
  holder->gotoAndStop(3);
  EXPECT_EQ(countNodes(*holder), 4);
  holder->gotoAndStop(2);
  enterEveryFrame(holder);
  EXPECT_EQ(holder->numChildren(), 0);
  EXPECT_EQ(refusals(), 1);
  holder->gotoAndStop(1);
  EXPECT_EQ(countNodes(*holder), 4);
}

TEST_F(ArtLimits, FramesEnteredAgainGiveTheirNodesBack) {
  // 30,000 nodes on each of two frames: entered a hundred times, three million nodes made in
  // all, never more than one frame's worth alive.
  std::string body = "<g data-symbol=\"Big\">";
  for (int i = 0; i < 30000; ++i) body += "<rect width=\"1\" height=\"1\"/>";
  body += "</g>";
  lib.loadText(svg(body + R"(<g data-symbol="Flip"><g data-frame="1"><g data-instance="Big"/></g>)"
                          R"(<g data-frame="2"><g data-instance="Big"/></g></g>)"),
               "/art/flip.svg");
  auto flip = lib.createClip("Flip");
  for (int i = 0; i < 100; ++i) flip->gotoAndStop(i % 2 + 1);
  EXPECT_EQ(countNodes(*flip), 30002);
  EXPECT_EQ(refusals(), 0);
}

TEST_F(ArtLimits, AFileWithTooManyElementsKeepsTheFirstOnes) {
  std::string body = "<g data-symbol=\"Many\">";
  for (long i = 0; i < svg::kMaxNodes + 10; ++i) body += "<g/>";
  lib.loadText(svg(body + "</g>"), "/art/many.svg");
  EXPECT_TRUE(logContains("elements; the rest is skipped"));
  // The limit leaves room for one element besides the children, the symbol's own <g>, hence the
  // minus one. The local function svg() does not get in the way of svg::kMaxNodes, because a name
  // before :: is looked up among namespaces and types.
  EXPECT_EQ(lib.createClip("Many")->numChildren(), svg::kMaxNodes - 1);
}

// The red square after the hostile element must still be drawn.
uint32_t redSquareAfter(SymbolLibrary& lib, const std::string& hostile) {
  // Each call defines the symbol S again, so the previous one is dropped first.
  lib.clear();
  lib.loadText(svg("<g data-symbol=\"S\">" + hostile +
                   "<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></g>"),
               "/art/hostile.svg");
  auto clip = lib.createClip("S");
  // Opaque white, so a square that was not drawn reads as white and cannot pass for red.
  BitmapData out(40, 40, false, 0xFFFFFFFF);
  out.draw(*clip);
  // The results of the hit test and the bounds are not used. They are called so that the hostile
  // shape goes through those paths as well as through drawing.
  clip->hitTestPoint(20, 20, true);
  clip->getBounds(nullptr);
  // The centre of the red square, which covers 10 to 30 both ways. It comes after the hostile
  // element and so lies on top of whatever that one draws.
  return out.getPixel32(20, 20);
}

TEST_F(ArtLimits, HugeNumbersAndFlatTransformsLeaveTheRestOfThePicture) {
  // The cases reach their limits in different ways. For the circle, cy + r is 2e308, more than a
  // double holds; two scales of 1e200 multiply to 1e400, which overflows; matrix(1 2 2 4) has the
  // determinant 1×4 - 2×2 = 0 and cannot be inverted, though none of its entries is zero.
  const char* cases[] = {
      R"~(<circle cy="1e308" r="1e308"/>)~",
      R"~(<ellipse cx="1e308" cy="-1e308" rx="1e308" ry="1e308"/>)~",
      R"~(<rect width="1e308" height="1e308" rx="1e308"/>)~",
      R"~(<path d="M0 0 A 1e300 1e300 0 1 1 2e222 2e222"/>)~",
      R"~(<path d="M1e308 1e308 l1e308 1e308 c1e308 0 1e308 1e308 0 0 z"/>)~",
      R"~(<polygon points="1e308,1e308 -1e308,1e308 0,-1e308"/>)~",
      R"~(<g transform="scale(1e200) scale(1e200)"><rect width="5" height="5"/></g>)~",
      R"~(<g transform="scale(0)"><rect width="50" height="50"/></g>)~",
      R"~(<g transform="matrix(1 2 2 4 0 0)"><rect width="50" height="50"/></g>)~",
      R"~(<g transform="scale(1e-200)"><rect width="50" height="50"/></g>)~",
      R"~(<rect width="50" height="50" stroke="#00f" stroke-width="1e308" fill="none"/>)~",
      R"~(<defs><linearGradient id="g" gradientTransform="scale(0)"><stop offset="0" stop-color="#0f0"/><stop offset="1"/></linearGradient></defs><rect width="50" height="50" fill="url(#g)"/>)~",
      R"~(<defs><radialGradient id="r" r="-5"><stop offset="0" stop-color="#0f0"/><stop offset="1"/></radialGradient></defs><rect width="50" height="50" fill="url(#r)"/>)~",
  };
  for (const char* c : cases) EXPECT_EQ(redSquareAfter(lib, c), 0xFFFF0000u) << c;
}

TEST_F(ArtLimits, CoordinatesOutOfRangeAreLoggedAndTheShapeSkipped) {
  redSquareAfter(lib, R"~(<circle id="big" cy="1e308" r="1e308"/>)~");
  // The message names the element and its id, so the shape can be found in the art file.
  EXPECT_TRUE(logContains("<circle id=big>: coordinates out of range"));
}

// The left edge lies at 655000010 - 655000000 = 10. Near 655 million a 32-bit float moves in steps
// of 64, so the edge would be lost if the coordinates went through single precision.
TEST_F(ArtLimits, AShapeFarLargerThanTheScreenDrawsAndHitsWhereItIs) {
  // An ellipse six hundred million units across whose left edge runs through the square.
  lib.loadText(svg(R"~(<g data-symbol="G"><ellipse cx="655000010" cy="20" rx="655000000" )~"
                   R"~(ry="655000000" fill="#0000ff"/></g>)~"),
               "/art/giant.svg");
  auto clip = lib.createClip("G");
  BitmapData out(40, 40, false, 0xFFFFFFFF);
  out.draw(*clip);
  EXPECT_EQ(out.getPixel32(5, 20), 0xFFFFFFFFu) << "left of the edge";
  EXPECT_EQ(out.getPixel32(20, 20), 0xFF0000FFu) << "inside";
  EXPECT_FALSE(clip->hitTestPoint(5, 20, true));
  EXPECT_TRUE(clip->hitTestPoint(20, 20, true));
  Rect b = clip->getBounds(nullptr);
  EXPECT_NEAR(b.x, 10, 1);
  // The width is twice the radius, 1.31e9. The tolerance is loose here, while the left edge above
  // must be right to within one unit.
  EXPECT_NEAR(b.w, 1.31e9, 1e6);
  // Zoomed a million times around the edge, it is still drawn where it is.
  BitmapData zoomed(40, 40, false, 0xFFFFFFFF);
  // The rightmost matrix applies first: the edge point (10, 20) moves to the origin, is scaled
  // there and lands on (20, 20). The edge therefore crosses the middle of the bitmap, with white
  // at x = 10 and blue at x = 30.
  zoomed.draw(*clip,
              Matrix::translate(20, 20) * Matrix::scale(1e6, 1e6) * Matrix::translate(-10, -20));
  EXPECT_EQ(zoomed.getPixel32(10, 20), 0xFFFFFFFFu);
  EXPECT_EQ(zoomed.getPixel32(30, 20), 0xFF0000FFu);
}

// A PNG header claiming 30000 x 30000 pixels (3.6 GB once decoded) is refused before decoding.
TEST_F(ArtLimits, AnImageClaimingGigabytesOfPixelsIsRefusedUnread) {
  const unsigned char head[33] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                  13,   'I',  'H', 'D', 'R',  0,    0,    0x75, 0x30, 0, 0,
                                  0x75, 0x30, 8,   6,   0,    0,    0,    0,    0,    0, 0};
  gchar* b64 = g_base64_encode(head, sizeof head);
  std::string image =
      "<image width=\"10\" height=\"10\" href=\"data:image/png;base64," + std::string(b64) + "\"/>";
  // GLib allocated the text and the caller has to free it; by now the string above holds its own
  // copy.
  g_free(b64);
  // Refusing the image must not cost the rest of the symbol: the square after it is still drawn.
  EXPECT_EQ(redSquareAfter(lib, image), 0xFFFF0000u);
  EXPECT_TRUE(logContains("cannot load image: the image is 30000 x 30000 pixels"));
}

TEST_F(ArtLimits, AnArtFileOver64MBIsNotRead) {
  pf::testing::TempDir tmp;
  std::ofstream(tmp / "big.svg") << svg(R"~(<g data-symbol="Big"/>)~");
  // One byte past the limit, 67108864 + 1. The file begins with a valid symbol, so the missing
  // "Big" below shows that its contents were not taken in. The temporary stream above is closed at
  // the end of its statement, before the size changes.
  std::filesystem::resize_file(tmp / "big.svg", (64u << 20) + 1);  // sparse: no disk used
  EXPECT_FALSE(lib.loadFile((tmp / "big.svg").string()));
  EXPECT_FALSE(lib.has("Big"));
  EXPECT_TRUE(logContains("[Art] big.svg: larger than 64 MB; not loaded"));
}

// The links form a ring: assets/screens leads to real, and real/loop leads back to assets. The
// walk has to end, and screen.svg must count once although endless paths reach it, such as
// screens/loop/screens/screen.svg.
TEST_F(ArtLimits, ArtFoldersAreFollowedThroughLinksAndLinkLoopsEnd) {
  pf::testing::TempDir tmp;
  namespace fs = std::filesystem;
  fs::create_directories(tmp / "real");
  std::ofstream(tmp / "real" / "screen.svg")
      << svg(R"~(<g data-symbol="Linked"><rect width="1" height="1"/></g>)~");
  fs::create_directories(tmp / "assets");
  fs::create_directory_symlink(tmp / "real", tmp / "assets" / "screens");
  fs::create_directory_symlink(tmp / "assets", tmp / "real" / "loop");  // back up the tree
  EXPECT_EQ(lib.loadDirectory((tmp / "assets").string()), 1);
  EXPECT_TRUE(lib.has("Linked"));
}

}  // namespace
