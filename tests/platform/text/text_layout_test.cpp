// Measuring, fonts by language, scales and drawing of text fields.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/display/bitmap.h"
#include "platform/display/renderer.h"
#include "platform/runtime.h"
#include "platform/text/text_field.h"

namespace pf {
namespace {

// Lays out fields in many languages and checks what they measure, which faces they use and which
// pixels they draw. Most tests build a field with one helper, change a property and compare
// numbers taken before and after. Pixel tests draw into a white bitmap and count ink inside and
// outside the text box. Tests of the runtime language, the window stretch and repainting create a
// Runtime first, as they need its language, stage or renderer. The helper's box is far wider than
// the phrases, so a test that needs wrapping or clipping sets a smaller one.
std::shared_ptr<TextField> makeField(const std::string& text, const std::string& lang,
                                     double size = 20) {
  auto f = std::make_shared<TextField>();
  TextFormat fmt;
  fmt.size = size;
  f->setDefaultTextFormat(fmt);
  f->setLanguage(lang);
  f->setBoxSize(2000, 400);
  f->setText(text);
  return f;
}

// ------------------------------------------------------------------ measuring across scripts

struct ScriptCase {
  const char* lang;
  const char* phrase;  // three words
};

// A test name in GoogleTest may hold letters, digits and underscores, so "zh-CN" becomes "zh_CN".
std::string scriptCaseName(const ::testing::TestParamInfo<ScriptCase>& p) {
  std::string s = p.param.lang;
  for (auto& ch : s)
    if (ch == '-') ch = '_';
  return s;
}

// Carries the parameter and nothing else; each case builds its own fields.
class TextMeasureScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(TextMeasureScripts, WidthGrowsAndWrappingFollowsTheBox) {
  const ScriptCase& c = GetParam();
  const std::string phrase = c.phrase;
  auto one = makeField(phrase, c.lang);
  auto two = makeField(phrase + " " + phrase, c.lang);
  // Taken before word wrap is turned on, so both are widths of a single line.
  const double w1 = one->textWidth(), w2 = two->textWidth();
  EXPECT_GT(w1, 10);
  // The factor is below 2 to leave room for shaping where the two copies meet.
  EXPECT_GT(w2, w1 * 1.8) << "twice the text should be about twice as wide";
  EXPECT_EQ(two->numLines(), 1) << "without word wrap a line is never broken";
  EXPECT_GT(two->textHeight(), 0);

  // A box as wide as the text keeps one line; narrower boxes wrap sooner and sooner.
  two->setWordWrap(true);
  // The gutter is on both sides, so the room for text is the box less two gutters. The extra unit
  // keeps rounding from breaking the line.
  two->setBoxSize(w2 + 2 * TextField::kGutter + 1, 400);
  EXPECT_EQ(two->numLines(), 1);
  const double h1 = two->textHeight();
  // Room for 60 percent of the line: at least two lines are needed.
  two->setBoxSize(w2 * 0.6 + 2 * TextField::kGutter, 400);
  const int wide = two->numLines();
  EXPECT_GE(wide, 2);
  EXPECT_GT(two->textHeight(), h1 * 1.5);
  EXPECT_LE(two->textWidth(), w2 * 0.6 + 0.01) << "no line is wider than the box";
  // A quarter of the width must give more lines than 60 percent did.
  two->setBoxSize(w2 * 0.25 + 2 * TextField::kGutter, 400);
  EXPECT_GT(two->numLines(), wide);
}

INSTANTIATE_TEST_SUITE_P(TextScripts, TextMeasureScripts,
                         ::testing::Values(ScriptCase{"en", "Colour the happy dinosaur"},
                                           ScriptCase{"zh-CN", "给快乐的 恐龙涂上 漂亮颜色"},
                                           ScriptCase{"ar", "لون الديناصور السعيد"},
                                           ScriptCase{"th", "ระบายสี ไดโนเสาร์ ที่มีความสุข"},
                                           ScriptCase{"ru", "Раскрась весёлого динозавра"},
                                           ScriptCase{"el", "Χρωμάτισε τον χαρούμενο δεινόσαυρο"},
                                           ScriptCase{"ja",
                                                      "しあわせな きょうりゅうに いろをぬろう"}),
                         scriptCaseName);

TEST(TextMeasure, MeasuresInFieldUnitsWhateverTheScale) {
  auto f = makeField("Colour the happy dinosaur", "en", 12);
  const double w12 = f->textWidth(), h12 = f->textHeight();
  // The offset counts from the top of the box. The gutter does not grow with the font, so it is
  // taken off before comparing sizes.
  const double b12 = f->baselineOffset() - TextField::kGutter;
  EXPECT_GT(b12, 0.5 * h12);
  EXPECT_LT(b12, h12);
  // Scaling the field on screen must leave its measures alone, or code that fits text to a box
  // would depend on where the field is placed.
  f->setScale(3.7);
  EXPECT_DOUBLE_EQ(f->textWidth(), w12);
  // Unhinted metrics: widths scale with the size exactly enough for fitting by size.
  TextFormat fmt = f->getTextFormat();
  fmt.size = 24;
  f->setTextFormat(fmt);
  // The tolerance is 1 percent of the old width: a line of 100 units must come out between 199 and
  // 201.
  EXPECT_NEAR(f->textWidth(), 2 * w12, 0.01 * w12);
  EXPECT_NEAR(f->textHeight(), 2 * h12, 0.02 * h12);
  EXPECT_NEAR(f->baselineOffset() - TextField::kGutter, 2 * b12, 0.02 * b12);
}

TEST(TextMeasure, EmptyLinesAndLeading) {
  auto f = makeField("one\ntwo\nthree", "en");
  EXPECT_EQ(f->numLines(), 3);
  const double h = f->textHeight();
  TextFormat fmt = f->getTextFormat();
  fmt.leading = 10;
  f->setTextFormat(fmt);
  // Three lines have two gaps, and 2 * 10 makes 20; the last line adds nothing below it.
  EXPECT_NEAR(f->textHeight(), h + 20, 0.01) << "leading goes between lines";
  f->setText("");
  // Empty text has no width but still counts as one line.
  EXPECT_EQ(f->textWidth(), 0);
  EXPECT_EQ(f->numLines(), 1);
  // CR LF must count as one break: as two it would give four lines.
  f->setText("one\r\ntwo\rthree");
  EXPECT_EQ(f->numLines(), 3) << "CR LF and CR break lines too";
}

TEST(TextMeasure, BoldIsWiderThanRegular) {
  auto f = makeField("Colour the happy dinosaur", "en");
  const double regular = f->textWidth();
  TextFormat fmt = f->getTextFormat();
  fmt.bold = true;
  f->setTextFormat(fmt);
  // Asks for 3 percent more, so that a bold setting which never reached the font would fail.
  EXPECT_GT(f->textWidth(), regular * 1.03);
}

TEST(TextMeasure, CharBoundariesRunAlongTheLine) {
  // Bytes 0 to 15 are the first line, byte 16 is the break and "next" starts at 17.
  const std::string s = "Hello wide world\nnext";
  auto f = makeField(s, "en");
  auto first = f->getCharBoundaries(0);
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->x, TextField::kGutter) << "text starts inside the gutter";
  EXPECT_DOUBLE_EQ(first->y, TextField::kGutter);
  // Starts left of the gutter, so the first character passes the same test as the others.
  double lastX = -1;
  for (int i = 0; i < 16; ++i) {
    auto r = f->getCharBoundaries(i);
    ASSERT_TRUE(r) << i;
    // Each character starts strictly to the right of the one before, spaces included.
    EXPECT_GT(r->x, lastX) << i;
    EXPECT_GT(r->w, 0) << i;
    EXPECT_DOUBLE_EQ(r->y, first->y) << i;
    lastX = r->x;
  }
  auto next = f->getCharBoundaries(17);
  ASSERT_TRUE(next);
  // Nearly a full character box lower, which puts it on the next line.
  EXPECT_GT(next->y, first->y + first->h * 0.9);
  EXPECT_DOUBLE_EQ(next->x, first->x);
  EXPECT_FALSE(f->getCharBoundaries(-1));
  // The text's length is already past the last byte, so there is no box, just as for a negative
  // offset.
  EXPECT_FALSE(f->getCharBoundaries(int(s.size())));

  // A byte inside a multi-byte character gives that character's box.
  auto cyr = makeField("Жук", "ru");
  // Each of these Cyrillic letters takes two bytes: 0 and 1 are the first letter, 2 starts the
  // second.
  EXPECT_EQ(cyr->getCharBoundaries(1), cyr->getCharBoundaries(0));
  EXPECT_GT(cyr->getCharBoundaries(2)->x, cyr->getCharBoundaries(0)->x);
}

TEST(TextMeasure, AlignmentPlacesLinesInTheBox) {
  auto f = makeField("abc", "en");
  f->setBoxSize(300, 50);
  const double w = f->textWidth();
  struct Case {
    TextAlign align;
    // Where the first letter must start. Of 300 units 296 lie between the gutters of 2, so a text
    // 30 wide starts at 2, 135 or 268.
    double x;
  } cases[] = {
      {TextAlign::Left, 2}, {TextAlign::Center, 2 + (296 - w) / 2}, {TextAlign::Right, 298 - w}};
  // Alignment must place the line alike with and without wrapping.
  for (bool wrap : {false, true}) {
    f->setWordWrap(wrap);
    for (const auto& c : cases) {
      TextFormat fmt = f->getTextFormat();
      fmt.align = c.align;
      f->setTextFormat(fmt);
      EXPECT_NEAR(f->getCharBoundaries(0)->x, c.x, 0.01) << int(c.align) << " wrap " << wrap;
      // The width is that of the text alone and does not change with its place in the box.
      EXPECT_DOUBLE_EQ(f->textWidth(), w);
    }
  }
}

// ------------------------------------------------------------------ fonts by language

TEST(TextFonts, FontForLanguage) {
  struct Case {
    const char* lang;
    const char* family;
    const char* pango;
  } cases[] = {
      {"zh", "Noto Sans CJK SC", "zh-cn"},      {"zh-CN", "Noto Sans CJK SC", "zh-cn"},
      {"zh_CN", "Noto Sans CJK SC", "zh-cn"},   {"cn", "Noto Sans CJK SC", "zh-cn"},
      {"zh-Hans", "Noto Sans CJK SC", "zh-cn"}, {"zh-TW", "Noto Sans CJK TC", "zh-tw"},
      {"zh-Hant", "Noto Sans CJK TC", "zh-tw"}, {"ja", "Noto Sans CJK JP", "ja"},
      {"ko", "Noto Sans CJK KR", "ko"},         {"ar", "Noto Sans Arabic", "ar"},
      {"th", "Noto Sans Thai", "th"},           {"hi", "Noto Sans Devanagari", "hi"},
      {"he", "Noto Sans Hebrew", "he"},         {"fr", "Noto Serif", "fr"},
      {"pt_BR", "Noto Serif", "pt-br"},         {"", "Noto Serif", "en"},
  };
  for (const auto& c : cases) {
    // "Noto Serif" is the family asked for. French, Portuguese and the empty language keep it,
    // while languages with a face of their own replace it. Case and underscores in the language do
    // not matter: "zh_CN" and "zh-CN" give the same choice.
    FontChoice fc = fontForLanguage(c.lang, "Noto Serif");
    EXPECT_EQ(fc.family, c.family) << c.lang;
    // The language handed to Pango is in lower case with a hyphen, and an empty one becomes "en".
    EXPECT_EQ(fc.pangoLanguage, c.pango) << c.lang;
  }
}

TEST(TextFonts, EachLanguageGetsItsFace) {
  struct Case {
    const char* lang;
    const char* text;
    const char* familyPart;
  } cases[] = {
      {"zh-CN", "直接涂色", "CJK SC"},    {"zh", "直接涂色", "CJK SC"},
      {"zh-TW", "直接塗色", "CJK TC"},    {"ja", "直接ぬりえ", "CJK JP"},
      {"ko", "색칠하기", "CJK KR"},       {"ar", "مرحبا", "Noto Sans Arabic"},
      {"th", "สวัสดี", "Noto Sans Thai"},   {"hi", "नमस्ते", "Noto Sans Devanagari"},
      {"he", "שלום", "Noto Sans Hebrew"}, {"en", "Hello", "Noto Sans"},
  };
  for (const auto& c : cases) {
    auto f = makeField(c.text, c.lang);
    // Asks the field which family its first character has, so this covers the layout and not just
    // the table of choices.
    EXPECT_NE(f->fontFamilyAt(0).find(c.familyPart), std::string::npos)
        << c.lang << " got " << f->fontFamilyAt(0);
  }
}

// Emoji take the colour face and keep their colours on screen, in any language's field.
TEST(TextFonts, EmojiShowInColour) {
  for (const char* lang : {"en", "ar", "ja"}) {
    auto f = makeField("Farm 2026 \xF0\x9F\x90\xAE", lang);  // a cow's face
    // "Farm 2026 " is ten bytes, so the emoji starts at 10, and byte 5 is the first digit.
    EXPECT_EQ(f->fontFamilyAt(10), "Noto Color Emoji") << lang;
    // Digits, which emoji can be made of, stay in the text's face.
    EXPECT_NE(f->fontFamilyAt(5), "Noto Color Emoji") << lang;
  }
  auto f = makeField("\xF0\x9F\x8D\x93", "en");  // a strawberry
  TextFormat fmt = f->defaultTextFormat();
  fmt.size = 40;
  // The text colour is black, so red pixels can come only from the colours in the face itself.
  fmt.color = 0x000000;
  f->setDefaultTextFormat(fmt);
  f->setBoxSize(80, 80);
  auto bd = std::make_shared<BitmapData>(80, 80, false, 0xFFFFFFFF);
  bd->draw(*f);
  int red = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      uint32_t p = bd->getPixel(x, y);
      int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
      // Adds 1 for a pixel with strong red and weak green and blue; white and black both fail.
      red += r > 150 && g < 100 && b < 100;
    }
  EXPECT_GT(red, 50) << "the strawberry is red, not a black shape";
}

// Draws `f` black on white into a fresh buffer and returns it.
std::shared_ptr<BitmapData> drawn(const TextField& f, int w, int h, const Matrix& m = {},
                                  const ColorTransform* ct = nullptr) {
  auto bd = std::make_shared<BitmapData>(w, h, false, 0xFFFFFFFF);
  bd->draw(f, m, ct);
  return bd;
}

TEST(TextFonts, ChineseGetsSimplifiedFormsNotJapanese) {
  // The same characters take other shapes in the Simplified and Japanese faces.
  auto zh = makeField("直骨", "zh-CN", 64);
  // Same characters, size and box: the language is the one difference, so unequal pixels mean
  // another face.
  auto ja = makeField("直骨", "ja", 64);
  zh->setBoxSize(200, 100);
  ja->setBoxSize(200, 100);
  auto a = drawn(*zh, 200, 100), b = drawn(*ja, 200, 100);
  EXPECT_FALSE(a->equals(*b));
}

TEST(TextFonts, FieldsFollowTheRuntimeLanguage) {
  Runtime rt;
  rt.setLanguage("zh-CN");
  // An empty language leaves the choice to the runtime.
  auto f = makeField("直接", "");
  EXPECT_NE(f->fontFamilyAt(0).find("SC"), std::string::npos) << f->fontFamilyAt(0);
  // The field is not touched here; it must notice the new runtime language by itself.
  rt.setLanguage("ja");
  EXPECT_NE(f->fontFamilyAt(0).find("JP"), std::string::npos) << f->fontFamilyAt(0);
  f->setLanguage("ko");
  EXPECT_NE(f->fontFamilyAt(0).find("KR"), std::string::npos) << "the field's own language wins";
}

TEST(TextFonts, RightToLeftScriptsRunRightToLeft) {
  for (const char* lang : {"ar", "he"}) {
    auto f = makeField(std::string(lang) == "ar" ? "مرحبا بكم" : "שלום לכם", lang);
    auto first = f->getCharBoundaries(0);
    // Letters of both scripts take two bytes, so the last one starts two bytes before the end.
    auto last = f->getCharBoundaries(int(f->text().size()) - 2);
    ASSERT_TRUE(first && last);
    // The first letter in memory stands further right than the last.
    EXPECT_GT(first->x, last->x) << lang;
  }
}

// ------------------------------------------------------------------ scales

TEST(TextScale, ScreenScaleMultipliesAncestorsAndTheWindowStretch) {
  Runtime rt;
  auto box = std::make_shared<Sprite>();
  auto inner = std::make_shared<Sprite>();
  auto f = std::make_shared<TextField>();
  box->setScaleX(0.5);
  box->setScaleY(3);
  inner->setScaleX(4);
  f->setScaleX(2);
  f->setScaleY(0.25);
  box->addChild(inner);
  inner->addChild(f);
  // Each axis multiplies on its own: 0.5 * 4 * 2 is 4 across, and 3 * 1 * 0.25 is 0.75 down.
  EXPECT_DOUBLE_EQ(f->screenScaleX(), 4);
  EXPECT_DOUBLE_EQ(f->screenScaleY(), 0.75);
  // The window is twice as wide and half as high as the stage, which adds factors of 2 and 0.5.
  // They count for the field once its tree is on the stage: 4 becomes 8 and 0.75 becomes 0.375.
  rt.stage().setWindowSize(rt.stage().stageWidth() * 2, rt.stage().stageHeight() / 2);
  rt.stage().addChild(box);
  EXPECT_DOUBLE_EQ(f->screenScaleX(), 8);
  EXPECT_DOUBLE_EQ(f->screenScaleY(), 0.375);
}

TEST(TextScale, WidthAndHeightSetTheBox) {
  TextField f;
  f.setScaleX(2);
  f.setWidth(300);
  f.setHeight(800);
  // The width is given in the parent's units: 300 at a scale of 2 is a box of 150. The scale stays
  // as it was, so the letters are not stretched.
  EXPECT_DOUBLE_EQ(f.boxWidth(), 150);
  EXPECT_DOUBLE_EQ(f.boxHeight(), 800);
  EXPECT_DOUBLE_EQ(f.scaleX(), 2);
  EXPECT_DOUBLE_EQ(f.width(), 300);
  EXPECT_DOUBLE_EQ(f.height(), 800);
}

// ------------------------------------------------------------------ drawing

struct InkStats {
  int inside = 0, outside = 0;
  int grey = 0;  // neither white nor the darkest ink
};

// Sorts the dark pixels by whether they lie in the box, and counts the in-between shades of the
// whole bitmap.
InkStats inkIn(const BitmapData& bd, const Rect& box) {
  InkStats s;
  for (int y = 0; y < bd.height(); ++y)
    for (int x = 0; x < bd.width(); ++x) {
      uint32_t p = bd.getPixel(x, y);
      int lum = int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
      // Tests the middle of the pixel, so one beside an edge falls clearly on one side: with a box
      // from 40, column 40 is inside at 40.5 and column 39 outside at 39.5.
      if (lum < 128) (box.contains(x + 0.5, y + 0.5) ? s.inside : s.outside)++;
      if (lum > 0 && lum < 255) s.grey++;
    }
  return s;
}

TEST(TextRender, InkStaysInsideTheBox) {
  // The text runs far past the right edge and its box is shorter than a line: both cut.
  auto f = makeField("Colour the happy dinosaur in every colour you like", "en", 24);
  f->setBoxSize(120, 20);
  // The shift leaves empty space on all four sides of the box, where ink that got past the clip
  // would show.
  auto bd = drawn(*f, 220, 120, Matrix::translate(40, 30));
  InkStats s = inkIn(*bd, {40, 30, 120, 20});
  EXPECT_GT(s.inside, 100);
  EXPECT_EQ(s.outside, 0);
  // Ink reaches the right edge: the clip, not the layout, ended the line.
  int nearEdge = 0;
  // The last 20 columns of the box, which runs from x 40 to 160 and y 30 to 50.
  for (int y = 30; y < 50; ++y)
    for (int x = 140; x < 160; ++x) nearEdge += (bd->getPixel(x, y) & 0xFF) < 128;
  EXPECT_GT(nearEdge, 0);
}

TEST(TextRender, DrawsAtDeviceScaleFromTheSameLayout) {
  auto f = makeField("Hi", "en", 20);
  f->setBoxSize(60, 40);
  auto small = drawn(*f, 200, 200);
  auto big = drawn(*f, 200, 200, Matrix::scale(3, 3));
  // The box grows with the matrix, from 60 by 40 to 180 by 120.
  InkStats a = inkIn(*small, {0, 0, 60, 40}), b = inkIn(*big, {0, 0, 180, 120});
  EXPECT_EQ(b.outside, 0);
  // Three times the size in both directions is nine times the area. The margin of 3 allows for
  // edge pixels, which weigh more in small letters; the maximum avoids dividing by zero.
  EXPECT_NEAR(double(b.inside) / std::max(1, a.inside), 9.0, 3.0);
}

TEST(TextRender, ColourTransformTintsTheTextColour) {
  auto f = makeField("WWWW", "en", 40);
  f->setBoxSize(200, 80);
  ColorTransform toRed;
  toRed.redMultiplier = 0;
  // The red channel becomes 0 * red + 255 everywhere, and green and blue stay, so black ink turns
  // pure red.
  toRed.redOffset = 255;  // black -> red
  auto bd = drawn(*f, 200, 80, {}, &toRed);
  int red = 0, dark = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) {
      uint32_t p = bd->getPixel(x, y);
      if (p == 0xFF0000) ++red;
      // Ink that missed the transform would have a low red channel; the white ground and the red
      // ink both have 255.
      if (((p >> 16) & 0xFF) < 128) ++dark;
    }
  EXPECT_GT(red, 100);
  EXPECT_EQ(dark, 0);
}

TEST(TextRender, LowQualityDrawsWithoutAntialiasing) {
  auto f = makeField("Colour me", "en", 30);
  f->setBoxSize(200, 60);
  // Goes through the renderer because the quality is an argument there.
  auto draw = [&](Quality q) {
    auto bd = std::make_shared<BitmapData>(200, 60, false, 0xFFFFFFFF);
    cairo_t* cr = cairo_create(bd->surface());
    Renderer::drawTree(cr, *f, {}, {}, q);
    cairo_destroy(cr);
    // Finishes pending drawing before the pixels are read straight from the bitmap's memory.
    cairo_surface_flush(bd->surface());
    return inkIn(*bd, {0, 0, 200, 60});
  };
  InkStats low = draw(Quality::Low), high = draw(Quality::High);
  EXPECT_GT(low.inside, 100);
  // Each pixel is either white or full ink; one blended edge pixel would fail this.
  EXPECT_EQ(low.grey, 0);
  EXPECT_GT(high.grey, 50);
}

TEST(TextRender, EveryChangeRepaints) {
  Runtime rt;
  auto f = makeField("Hello", "en");
  f->setBoxSize(200, 50);
  rt.stage().addChild(f);
  auto sheet = std::make_shared<StyleSheet>();
  sheet->setStyle("b", "color: #FF0000");
  // The changes run in order on one field and build on each other: the sheet's rule for <b> has
  // something to colour because the step before it set that markup.
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"text", [&] { f->setText("Hello there"); }},
      {"html", [&] { f->setHtmlText("Hello <b>there</b>"); }},
      {"style sheet", [&] { f->setStyleSheet(sheet); }},
      {"format",
       [&] {
         TextFormat fmt = f->getTextFormat();
         fmt.size = 30;
         f->setTextFormat(fmt);
       }},
      {"range format", [&] { f->setTextFormat(TextFormat{}, 0, 3); }},
      {"box", [&] { f->setBoxSize(150, 60); }},
      {"wrap", [&] { f->setWordWrap(true); }},
      {"language", [&] { f->setLanguage("ru"); }},
  };
  // The first frame paints the new stage, so that the next one can show the idle state.
  rt.renderer().render(rt.stage());
  ASSERT_TRUE(rt.renderer().render(rt.stage()).empty()) << "an idle frame draws nothing";
  for (auto& c : changes) {
    c.apply();
    // The first frame after a change must report a painted area and the second none, so a change
    // is neither missed nor painted again and again.
    EXPECT_FALSE(rt.renderer().render(rt.stage()).empty()) << c.what;
    EXPECT_TRUE(rt.renderer().render(rt.stage()).empty()) << c.what;
  }
  f->setText("plain");
  // Paints the new text first, so that the frame below has only the repeated call to react to.
  rt.renderer().render(rt.stage());
  f->setText("plain");
  EXPECT_TRUE(rt.renderer().render(rt.stage()).empty()) << "setting the same text changes nothing";
}

}  // namespace
}  // namespace pf
