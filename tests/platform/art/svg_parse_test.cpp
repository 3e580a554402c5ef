/*
 * Checks the SVG text parsers on their own, without files or drawing: path data, transforms,
 * colours, paints, style declarations and lengths. Most tests run a table of inputs through one
 * parser and compare the result with a hand-worked value, where nullopt marks text that must be
 * refused. Path results are first turned back into text by str() and num(), so a mismatch reads as
 * path data. Path parsing differs from the other parsers in that it reports an error and still
 * hands over the commands completed before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/art/svg_parse.h"

using namespace pf;
using namespace pf::svg;

namespace {

// Rounds to three decimals and trims what is not needed, so 4.4772 becomes "4.477" and 10 stays
// "10". Expected strings in the tables must use this form.
std::string num(double v) {
  // Rounding noise such as -1e-17 would otherwise print as "-0.000" and be trimmed to "-0", which
  // matches no expected string.
  if (std::fabs(v) < 5e-4) v = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // The point is always printed, so trimming zeros stops there: "100.000" becomes "100." and then
  // "100", not "1".
  if (s.back() == '.') s.pop_back();
  return s;
}

// "M 0 0 L 10 0 C ... Q ... Z": the commands in a form a failure message shows plainly.
std::string str(const std::vector<PathCommand>& cmds) {
  std::string out;
  for (auto& c : cmds) {
    if (!out.empty()) out += ' ';
    // The end point sits in a different pair for each kind: x1, y1 for moves and lines, x2, y2 for
    // the quadratic Curve, x3, y3 for Cubic. The earlier pairs are control points.
    switch (c.op) {
      case PathCommand::Op::Move:
        out += "M " + num(c.x1) + " " + num(c.y1);
        break;
      case PathCommand::Op::Line:
        out += "L " + num(c.x1) + " " + num(c.y1);
        break;
      case PathCommand::Op::Curve:
        out += "Q " + num(c.x1) + " " + num(c.y1) + " " + num(c.x2) + " " + num(c.y2);
        break;
      case PathCommand::Op::Cubic:
        out += "C " + num(c.x1) + " " + num(c.y1) + " " + num(c.x2) + " " + num(c.y2) + " " +
               num(c.x3) + " " + num(c.y3);
        break;
      case PathCommand::Op::Close:
        out += "Z";
        break;
    }
  }
  return out;
}

// A half circle of radius 10 from (0, 0) to (20, 0) bulging to negative y.
const char* kHalfCircle = "M 0 0 C 0 -5.523 4.477 -10 10 -10 C 15.523 -10 20 -5.523 20 0";

// The expected text shows the reduced form: relative coordinates become absolute, H and V become
// lines, S becomes a cubic, T a quadratic, and arcs become cubics.
TEST(SvgPath, ParsesEveryCommand) {
  struct Case {
    const char* d;
    std::string expected;
  };
  // S and T mirror the previous control point about the pen: (10, 10) about (10, 0) gives (10,
  // -10). In "0120 0" the two flags take one digit each, leaving 0, 1, 20, 0. Radii of 1 cannot
  // span a chord of 20, so they grow to 10, and a quarter arc then has handles of 10 * 0.5523 =
  // 5.523.
  const Case cases[] = {
      {"", ""},
      {"  ", ""},
      {"M10 20L30 40z", "M 10 20 L 30 40 Z"},
      {"M1 2 3 4 5 6", "M 1 2 L 3 4 L 5 6"},  // pairs after M are lines
      {"m1 2 3 4", "M 1 2 L 4 6"},            // ... relative after m
      {"m10 20 l5 5 5 5", "M 10 20 L 15 25 L 20 30"},
      {"M0 0H10V10h-5v-5", "M 0 0 L 10 0 L 10 10 L 5 10 L 5 5"},
      {"M0,0 C1,2 3,4 5,6 c1 1 2 2 3 3", "M 0 0 C 1 2 3 4 5 6 C 6 7 7 8 8 9"},
      {"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0"},
      {"M0 0 c 0 10 10 10 10 0 s 10 -10 10 0", "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0"},
      {"M0 0 S 5 5 10 0", "M 0 0 C 0 0 5 5 10 0"},  // no curve before: first control = pen
      {"M0 0 L 5 5 S 5 5 10 0", "M 0 0 L 5 5 C 5 5 5 5 10 0"},
      {"M0 0 Q 5 10 10 0 T 20 0", "M 0 0 Q 5 10 10 0 Q 15 -10 20 0"},
      {"m0 0 q5 10 10 0 t10 0", "M 0 0 Q 5 10 10 0 Q 15 -10 20 0"},
      {"M0 0 T 10 0", "M 0 0 Q 0 0 10 0"},
      {"M0 0 C 0 10 10 10 10 0 T 20 0", "M 0 0 C 0 10 10 10 10 0 Q 10 0 20 0"},
      {"M-.5.5L1e1-1E-1", "M -0.5 0.5 L 10 -0.1"},
      {"M0,0L.5.5.5.5", "M 0 0 L 0.5 0.5 L 0.5 0.5"},
      {"M+1 -2e+1 L 1.5.5", "M 1 -20 L 1.5 0.5"},
      {"M0 0\n\tL 1,\n 1", "M 0 0 L 1 1"},
      {"M 1 2 Z L 5 5", "M 1 2 Z M 1 2 L 5 5"},  // after Z the pen is back at the start
      {"M 1 2 l 1 0 z m 1 1 l 1 0", "M 1 2 L 2 2 Z M 2 3 L 3 3"},
      {"M 1 2 z z", "M 1 2 Z Z"},
      {"M0 0 A 10 10 0 0 1 20 0", kHalfCircle},
      {"M0 0a10 10 0 0120 0", kHalfCircle},        // flags need no separators
      {"M0 0 A 1 1 0 0 1 20 0", kHalfCircle},      // radii too small are scaled up
      {"M0 0 A -10 -10 0 0 1 20 0", kHalfCircle},  // negative radii count as positive
      {"M20 0 A 10 10 0 0 0 0 0", "M 20 0 C 20 -5.523 15.523 -10 10 -10 C 4.477 -10 0 -5.523 0 0"},
      {"M0 0 A0 5 0 0 1 10 10", "M 0 0 L 10 10"},  // a zero radius is a line
      {"M5 5 A 3 3 0 0 1 5 5", "M 5 5"},           // to its own start: nothing
  };
  for (const Case& c : cases) {
    std::vector<PathCommand> out;
    // A result that tests true is an error, so success is the false case here.
    auto err = parsePath(c.d, out);
    EXPECT_FALSE(err) << c.d << ": " << (err ? err->message : "");
    EXPECT_EQ(str(out), c.expected) << "d=\"" << c.d << "\"";
  }
}

TEST(SvgPath, LargeArcsSplitIntoQuartersThatStayOnTheEllipse) {
  std::vector<PathCommand> out;
  // Start and end are 0.001 apart with the large-arc flag set, so the arc runs almost the whole
  // way round and needs four pieces of about 90 degrees.
  ASSERT_FALSE(parsePath("M10 0 A 10 5 0 1 1 10 0.001", out));
  ASSERT_EQ(out.size(), 5u) << str(out);  // the move and four quarters
  for (size_t i = 1; i < out.size(); ++i) {
    ASSERT_EQ(out[i].op, PathCommand::Op::Cubic);
    // Every end point lies on the ellipse ((x - cx)/10)^2 + ((y - cy)/5)^2 = 1.
    double cx = 20, cy = 0.0005;  // the large arc runs round the centre on the right
    double e = std::pow((out[i].x3 - cx) / 10, 2) + std::pow((out[i].y3 - cy) / 5, 2);
    EXPECT_NEAR(e, 1, 1e-3) << str(out);
  }
  // The last point is held to a far tighter tolerance than the ellipse check, since the next
  // command in a path would start from it.
  EXPECT_NEAR(out.back().x3, 10, 1e-12);
  EXPECT_NEAR(out.back().y3, 0.001, 1e-12);
}

// `kept` lists the commands finished before the error, and `errorAt` is a zero-based offset into
// the text. "M 10 10 L 20" is 12 characters long and lacks a number at its end, hence 12; in "M
// 10,,10" the second comma is at 5.
TEST(SvgPath, KeepsWhatParsedBeforeAnError) {
  struct Case {
    const char* d;
    std::string kept;
    size_t errorAt;
  };
  const Case cases[] = {
      {"M 10 10 L 20", "M 10 10", 12},                   // an incomplete pair
      {"L 10 10", "", 0},                                // must start with a move
      {"M 10 10 L 20 20 X 5 5", "M 10 10 L 20 20", 16},  // unknown command
      {"M 10 10 L 20 20 30", "M 10 10 L 20 20", 18},     // repeat with half a pair
      {"M 10,,10", "", 5},
      {"M 10 10 L 5 5,", "M 10 10 L 5 5", 13},   // dangling comma
      {"M 0 0 A 10 10 0 2 1 5 5", "M 0 0", 16},  // a flag must be 0 or 1
      {"M 1e 2", "", 3},                         // "1e" is 1, then 'e'
      {"M 0 0 L 1 1 L x 2", "M 0 0 L 1 1", 14},
      {"M 0 0 L 1 1 --5 2", "M 0 0 L 1 1", 12},
      {"M 0 0 L 10 0 Z 5 5", "M 0 0 L 10 0 Z", 15},  // Z takes no numbers
      {"M 0 0 L 1e999 0", "M 0 0", 8},               // out of range
  };
  for (const Case& c : cases) {
    std::vector<PathCommand> out;
    auto err = parsePath(c.d, out);
    // This must stop the test on failure, because the lines below read through `err`.
    ASSERT_TRUE(err) << "d=\"" << c.d << "\" parsed as " << str(out);
    EXPECT_EQ(str(out), c.kept) << "d=\"" << c.d << "\"";
    EXPECT_EQ(err->offset, c.errorAt) << "d=\"" << c.d << "\": " << err->message;
    EXPECT_FALSE(err->message.empty());
  }
}

TEST(SvgPath, BoundsFollowCurveExtremaNotControlPoints) {
  std::vector<PathCommand> out;
  // At t = 0.5 the two inner points weigh 3/8 each, so y is 0.75 * -20 = -15. For the quadratic
  // further down the middle point weighs 1/2, giving 0.5 * 20 = 10.
  ASSERT_FALSE(parsePath("M0 0 C 0 -20 20 -20 20 0", out));
  Rect b = pathBounds(out);
  EXPECT_NEAR(b.x, 0, 1e-9);
  EXPECT_NEAR(b.w, 20, 1e-9);
  EXPECT_NEAR(b.y, -15, 1e-9);  // the curve peaks at 3/4 of its control polygon
  EXPECT_NEAR(b.h, 15, 1e-9);
  out.clear();
  ASSERT_FALSE(parsePath("M0 0 Q 10 20 20 0", out));
  b = pathBounds(out);
  EXPECT_NEAR(b.h, 10, 1e-9);
}

// The matrix order is a, b, c, d, tx, ty, with x' = a*x + c*y + tx. For rotate(90 10 10) the
// centre must map to itself: tx = 10 - (0*10 - 1*10) = 20 and ty = 10 - (1*10 + 0*10) = 0.
TEST(SvgTransform, ParsesListsAndEveryKind) {
  struct Case {
    const char* text;
    std::optional<Matrix> expected;
  };
  const Case cases[] = {
      {"", Matrix{}},
      {"   ", Matrix{}},
      {"translate(10)", Matrix{1, 0, 0, 1, 10, 0}},
      {"translate(10,20)", Matrix{1, 0, 0, 1, 10, 20}},
      {"translate(-.5.5)", Matrix{1, 0, 0, 1, -0.5, 0.5}},
      {"scale(2)", Matrix{2, 0, 0, 2, 0, 0}},
      {"scale(2 3)", Matrix{2, 0, 0, 3, 0, 0}},
      {"rotate(90)", Matrix{0, 1, -1, 0, 0, 0}},
      {"rotate(90 10 10)", Matrix{0, 1, -1, 0, 20, 0}},  // turns about (10, 10)
      {"skewX(45)", Matrix{1, 0, 1, 1, 0, 0}},
      {"skewY(45)", Matrix{1, 1, 0, 1, 0, 0}},
      {"matrix(1 2 3 4 5 6)", Matrix{1, 2, 3, 4, 5, 6}},
      {"matrix(1,2,3,4,5,6)", Matrix{1, 2, 3, 4, 5, 6}},
      {"translate(10,0) scale(2)", Matrix{2, 0, 0, 2, 10, 0}},  // the right one applies first
      {"scale(2),translate(10,0)", Matrix{2, 0, 0, 2, 20, 0}},
      {"  rotate( 180 ) ", Matrix{-1, 0, 0, -1, 0, 0}},
      {"translate(1e1 0)scale(1)", Matrix{1, 0, 0, 1, 10, 0}},
      {"translate(10", std::nullopt},
      {"scale()", std::nullopt},
      {"rotate(1,2)", std::nullopt},
      {"foo(1)", std::nullopt},
      {"matrix(1 2 3)", std::nullopt},
      {"translate(1 2) x", std::nullopt},
      {"translate(a)", std::nullopt},
  };
  for (const Case& c : cases) {
    ParseError err;
    auto m = parseTransform(c.text, &err);
    ASSERT_EQ(m.has_value(), c.expected.has_value()) << "\"" << c.text << "\" " << err.message;
    // Both sides are known to agree here, so an empty result is an expected refusal with no matrix
    // to compare.
    if (!m) continue;
    const Matrix& e = *c.expected;
    double got[] = {m->a, m->b, m->c, m->d, m->tx, m->ty};
    double want[] = {e.a, e.b, e.c, e.d, e.tx, e.ty};
    // Sines and cosines of 90 or 180 degrees are not exact in floating point, so the entries get a
    // small tolerance.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << c.text << " [" << i << "]";
  }
}

TEST(SvgColor, ParsesEveryNotation) {
  struct Case {
    const char* text;
    std::optional<Color> expected;
  };
  // Short hex doubles each digit, so the alpha 8 in #0f08 is 0x88, or 136/255. A channel of 50% is
  // 127.5 and rounds up to 128, which is 0x80.
  const Case cases[] = {
      {"#f00", Color{0xff0000, 1}},
      {"#FF8000", Color{0xff8000, 1}},
      {"  #ff8000 ", Color{0xff8000, 1}},
      {"#0f08", Color{0x00ff00, 0x88 / 255.0}},
      {"#ff800080", Color{0xff8000, 0x80 / 255.0}},
      {"rgb(255, 128, 0)", Color{0xff8000, 1}},
      {"rgb(100%,50%,0%)", Color{0xff8000, 1}},
      {"rgba(0,0,255,0.5)", Color{0x0000ff, 0.5}},
      {"rgb(0 0 255 / 50%)", Color{0x0000ff, 0.5}},
      {"rgb(300, -5, 0)", Color{0xff0000, 1}},  // clamped
      {"hsl(120, 100%, 50%)", Color{0x00ff00, 1}},
      {"cornflowerblue", Color{0x6495ed, 1}},
      {"RED", Color{0xff0000, 1}},
      {"grey", Color{0x808080, 1}},
      {"rebeccapurple", Color{0x663399, 1}},
      {"transparent", Color{0, 0}},
      {"#ff", std::nullopt},
      {"#ggg", std::nullopt},
      {"blurple", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"rgb(1,2,3", std::nullopt},
      {"", std::nullopt},
      {"none", std::nullopt},  // a paint, not a colour
  };
  for (const Case& c : cases) {
    auto got = parseColor(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << "\"" << c.text << "\"";
    if (!got) continue;
    EXPECT_EQ(got->rgb, c.expected->rgb) << c.text;
    EXPECT_NEAR(got->alpha, c.expected->alpha, 1e-9) << c.text;
  }
}

TEST(SvgColor, ParsesPaints) {
  using K = Paint::Kind;
  auto p = parsePaint("none");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, K::None);
  p = parsePaint("currentColor");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, K::CurrentColor);
  p = parsePaint("url(#g1)");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, K::Url);
  EXPECT_EQ(p->url, "g1");
  // An empty fallbackKind tells "no fallback given" apart from a fallback of none.
  EXPECT_FALSE(p->fallbackKind);
  p = parsePaint("url('#g2') #00f");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->url, "g2");
  ASSERT_TRUE(p->fallbackKind);
  EXPECT_EQ(*p->fallbackKind, K::Color);
  EXPECT_EQ(p->fallbackColor.rgb, 0x0000ffu);
  EXPECT_FALSE(parsePaint("url(g1)"));  // only references within the file
  // A fallback that cannot be parsed makes the whole paint invalid, even though the reference
  // before it is well formed.
  EXPECT_FALSE(parsePaint("url(#g1) blurple"));
  EXPECT_FALSE(parsePaint("blurple"));
}

TEST(SvgStyle, SplitsDeclarations) {
  // Covers names in capitals, an empty declaration between two semicolons, a comment, !important,
  // and a semicolon inside url() that must not split the value. Both fill entries are kept in
  // order, which leaves it to the reader of the list to let the later one win.
  auto d = parseStyleDeclarations(
      "fill:red; STROKE : blue;;font-family:'Noto Sans', serif;/* note */opacity:0.5 !important;"
      "fill:url(#a;b)");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0], (std::pair<std::string, std::string>{"fill", "red"}));
  EXPECT_EQ(d[1], (std::pair<std::string, std::string>{"stroke", "blue"}));
  EXPECT_EQ(d[2], (std::pair<std::string, std::string>{"font-family", "'Noto Sans', serif"}));
  EXPECT_EQ(d[3], (std::pair<std::string, std::string>{"opacity", "0.5"}));
  EXPECT_EQ(d[4], (std::pair<std::string, std::string>{"fill", "url(#a;b)"}));
}

TEST(SvgLength, ParsesUnits) {
  struct Case {
    const char* text;
    std::optional<double> px;  // resolved with 100% = 200, 1em = 10
  };
  // An e counts as an exponent only when digits follow: "1e1" is 10, while "1em" is one em, here
  // also 10. One inch is 96 pixels, so 25.4mm and 72pt give the same.
  const Case cases[] = {
      {"12", 12},
      {"12px", 12},
      {"1in", 96},
      {"25.4mm", 96},
      {"72pt", 96},
      {"50%", 100},
      {"2em", 20},
      {"1e1", 10},
      {"1em", 10},
      {"-3", -3},
      {"12 px", std::nullopt},
      {"12qq", std::nullopt},
      {"", std::nullopt},
      {"px", std::nullopt},
  };
  for (const Case& c : cases) {
    auto l = parseLength(c.text);
    ASSERT_EQ(l.has_value(), c.px.has_value()) << "\"" << c.text << "\"";
    if (l) {
      // The first argument is what 100% stands for and the second the em size, so 50% gives 100
      // and 2em gives 20.
      EXPECT_NEAR(l->resolve(200, 10), *c.px, 1e-9) << c.text;
    }
  }
}

}  // namespace
