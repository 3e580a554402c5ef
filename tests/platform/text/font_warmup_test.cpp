// The fonts of many languages found ahead of need: which lookups, spread over how many steps,
// and that finding them changes nothing a field measures or draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/bitmap.h"
#include "platform/text/font_warmup.h"
#include "platform/text/pango_text.h"
#include "platform/text/text_field.h"

namespace pf {
namespace {

using text::FontWarmup;

TextFormat format(double size, bool bold, bool italic = false) {
  TextFormat f;
  f.size = size;
  f.bold = bold;
  f.italic = italic;
  return f;
}

TEST(FontWarmup, OneLookupForEachLanguageAndFormatThatSelectsAFont) {
  struct Case {
    std::vector<std::string> languages;
    std::vector<TextFormat> formats;
    size_t lookups;
  };
  TextFormat red = format(14, true);
  red.color = 0xFF0000;
  red.align = TextAlign::Center;
  const std::vector<Case> cases = {
      {{"en"}, {format(14, true)}, 1},
      {{"en", "fr", "ar", "ja"}, {format(14, true), format(20, false)}, 8},
      // Traditional Chinese by region or by script is one face and one Pango language.
      {{"zh-tw", "zh-hant", "zh_TW"}, {format(14, true)}, 1},
      // Colour and alignment select no font; sizes out of range are drawn at the bounds.
      {{"de"}, {format(14, true), red}, 1},
      {{"de"}, {format(-5, true), format(0.5, true), format(3000, true), format(1e9, true)}, 2},
      {{}, {format(14, true)}, 0},
      {{"th", "ko"}, {}, 0},
  };
  for (const Case& c : cases) {
    FontWarmup w(c.languages, c.formats, 10);
    EXPECT_EQ(w.lookups().size(), c.lookups) << c.languages.size() << " languages";
    EXPECT_EQ(w.done(), c.lookups == 0);
  }
}

TEST(FontWarmup, LooksUpWhatTheFieldsOfEachLanguageUse) {
  const std::vector<std::string> languages = {"en", "fr", "ar", "zh-cn", "ja",   "ko",
                                              "th", "hi", "he", "ru",    "pt-br"};
  FontWarmup w(languages, {format(16, true)}, 4);
  ASSERT_EQ(w.lookups().size(), languages.size());
  for (size_t i = 0; i < languages.size(); ++i) {
    const text::LanguageFonts lf = text::languageFonts(languages[i]);
    const FontWarmup::Lookup& l = w.lookups()[i];
    EXPECT_EQ(l.pangoLanguage, lf.pangoLanguage) << languages[i];
    EXPECT_EQ(l.face, lf.face) << languages[i];
    EXPECT_EQ(l.face.empty(), !text::languageOwnFont(languages[i])) << languages[i];
    EXPECT_EQ(l.format.font, "Noto Sans");
    EXPECT_EQ(l.format.size, 16);
    EXPECT_TRUE(l.format.bold);
  }
}

TEST(FontWarmup, SpreadsItsWeightEvenlyOverTheSteps) {
  const std::vector<std::string> languages = {"en", "fr", "de", "ar", "ja", "th", "es", "zh-cn"};
  std::vector<TextFormat> formats;
  for (int size = 8; size <= 30; ++size) formats.push_back(format(size, true));
  for (int steps : {1, 7, 20, 60, 149, 1000}) {
    FontWarmup w(languages, formats, steps);
    int total = 0, heaviest = 1;
    for (const auto& l : w.lookups())
      total += l.weight(), heaviest = std::max(heaviest, l.weight());
    int calls = 0;
    size_t before = 0;
    while (!w.done()) {
      w.step();
      ++calls;
      int weight = 0;
      for (size_t i = before; i < w.doneCount(); ++i) weight += w.lookups()[i].weight();
      EXPECT_GT(w.doneCount(), before) << "every step does some of the work";
      // A step stops at its share; the lookup that reaches the share may pass it.
      EXPECT_LE(weight, w.weightPerStep() + heaviest - 1) << steps << " steps, call " << calls;
      if (!w.done()) {
        EXPECT_GE(weight, w.weightPerStep()) << steps << " steps, call " << calls;
      }
      before = w.doneCount();
      ASSERT_LE(calls, steps) << "the work ends within the steps it was given";
    }
    EXPECT_EQ(w.keptCount(), w.lookups().size()) << "each lookup keeps the fonts it found";
    if (steps >= 20 && 2 * steps <= total) {
      EXPECT_GT(calls, steps / 2) << "the work is spread, not done at once";
    }
    w.step();  // a step after the end does nothing
    EXPECT_EQ(w.doneCount(), w.lookups().size());
  }
}

TEST(FontWarmup, HeavyLanguagesSpreadOverTheStepsInsteadOfFillingAFewInARow) {
  // Size by size through the languages: the lookups of one language are a whole round apart.
  const std::vector<std::string> languages = {"en", "ar", "fr", "ja"};
  FontWarmup w(languages, {format(10, true), format(11, true), format(12, true)}, 3);
  ASSERT_EQ(w.lookups().size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(w.lookups()[i].pangoLanguage, text::languageFonts(languages[i % 4]).pangoLanguage);
    EXPECT_EQ(w.lookups()[i].format.size, 10 + double(i / 4));
  }
  EXPECT_EQ(w.lookups()[1].weight(), FontWarmup::kOwnFaceWeight);
  EXPECT_EQ(w.lookups()[0].weight(), 1);
}

TEST(FontWarmup, TheKeptLineHeightIsWhatPangoMeasures) {
  struct Case {
    const char* pangoLanguage;
    double size;
    bool bold, italic;
  };
  const Case cases[] = {{"th", 12, true, false},   {"ar", 31, true, false},
                        {"hi", 9, false, false},   {"th", 12, false, true},
                        {"th", 12.5, true, false}, {"en", 0.2, true, false},
                        {"ar", 5000, false, false}};
  for (const Case& c : cases)
    for (bool antialias : {true, false}) {
      PangoContext* ctx = text::contextFor(c.pangoLanguage, antialias);
      const TextFormat f = format(c.size, c.bold, c.italic);
      PangoFontDescription* d = text::fontDescription(f, "");
      PangoFontMetrics* m = pango_context_get_metrics(ctx, d, pango_language_from_string("en"));
      const int direct = pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m);
      pango_font_metrics_unref(m);
      pango_font_description_free(d);
      EXPECT_GT(direct, 0);
      EXPECT_EQ(text::designedLineHeight(ctx, f), direct) << c.pangoLanguage << " " << c.size;
      EXPECT_EQ(text::designedLineHeight(ctx, f), direct) << "asked again";
    }
  EXPECT_TRUE(text::keepsDesignedLineHeight("Noto Sans Thai"));
  EXPECT_FALSE(text::keepsDesignedLineHeight(""));
  EXPECT_FALSE(text::keepsDesignedLineHeight("Noto Sans CJK JP"));
}

struct Measured {
  double width, height;
  int lines;
  std::vector<uint32_t> pixels;
  bool operator==(const Measured&) const = default;
};

Measured measure(const std::string& text, const std::string& lang, double size) {
  auto f = std::make_shared<TextField>();
  TextFormat fmt = format(size, true);
  f->setDefaultTextFormat(fmt);
  f->setLanguage(lang);
  f->setLabelLineBox(true);  // as the game's labels are: Arabic, Thai and Hindi keep a line box
  f->setBoxSize(220, 200);
  f->setWordWrap(true);
  f->setText(text);
  Measured m{f->textWidth(), f->textHeight(), f->numLines(), {}};
  BitmapData bd(240, 200, false, 0xFFFFFFFF);
  bd.draw(*f);
  for (int y = 0; y < bd.height(); ++y)
    for (int x = 0; x < bd.width(); ++x) m.pixels.push_back(bd.getPixel32(x, y));
  return m;
}

TEST(FontWarmup, ChangesNothingAFieldMeasuresOrDraws) {
  // Sizes no other test uses, so that the fields below are the first of them in this run.
  struct Case {
    const char* lang;
    const char* text;
  };
  const Case cases[] = {
      {"en", "Choose a picture 100%"},  {"fr", "Choisis une image à colorier"},
      {"ar", "اختر صورة للتلوين 100%"}, {"ja", "ぬりえを えらんでね OK"},
      {"zh-cn", "选择一张图片 Play"},   {"th", "เลือกภาพเพื่อระบายสี 50%"},
      {"hi", "रंग भरने के लिए चित्र चुनें"},   {"ru", "Выбери картинку"},
  };
  const std::vector<double> sizes = {17.5, 23.25};
  std::vector<Measured> cold;
  auto keep = std::make_shared<TextField>();  // a field laid out before the warm-up
  keep->setLanguage("ar");
  keep->setDefaultTextFormat(format(17.5, true));
  keep->setText(cases[2].text);
  const double keepWidth = keep->textWidth();
  for (double size : sizes)
    for (const Case& c : cases) cold.push_back(measure(c.text, c.lang, size));

  std::vector<std::string> languages;
  for (const Case& c : cases) languages.push_back(c.lang);
  std::vector<TextFormat> formats;
  for (double size : sizes) formats.push_back(format(size, true));
  // More lookups than Pango keeps by itself, so that the fields below find their fonts through
  // what the warm-up kept.
  for (int size = 9; size <= 20; ++size) formats.push_back(format(size, false));
  FontWarmup w(languages, formats, 3);
  while (!w.done()) w.step();

  size_t i = 0;
  for (double size : sizes)
    for (const Case& c : cases) {
      EXPECT_TRUE(measure(c.text, c.lang, size) == cold[i]) << c.lang << " at " << size;
      ++i;
    }
  EXPECT_EQ(keep->text(), cases[2].text);
  EXPECT_EQ(keep->textWidth(), keepWidth);
}

}  // namespace
}  // namespace pf
