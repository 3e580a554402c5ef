/*
 * Turns a language code and a text format into what Pango needs to lay out text: a context, a font
 * description and, for some faces, a line height. A code is normalised first, then its primary
 * subtag picks the language's own face, if it has one, and the Pango language. The face heads the
 * family list of the description, and the Pango language selects the context. Contexts and line
 * heights are kept in static maps that grow on first use and have no lock, so calls must not
 * overlap across threads.
 */
#include "platform/text/pango_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace pf {

namespace text {

// White space is dropped wherever it stands, so " zh_CN " gives "zh-cn". The other functions
// compare lower-case codes and rely on this form.
std::string normalizeLanguage(const std::string& lang) {
  std::string out;
  out.reserve(lang.size());
  for (char c : lang) {
    if (c == '_') c = '-';
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

namespace {

// Without a hyphen find gives npos and substr takes the whole string: "zh-hant-tw" gives "zh",
// "ja" stays "ja".
std::string primarySubtag(const std::string& norm) { return norm.substr(0, norm.find('-')); }

// Compares whole subtags, so "mo" is found in "zh-mo" but not in "zh-mong".
bool hasSubtag(const std::string& norm, const std::string& sub) {
  size_t pos = 0;
  while (pos <= norm.size()) {
    size_t end = norm.find('-', pos);
    if (end == std::string::npos) end = norm.size();
    if (norm.compare(pos, end - pos, sub) == 0) return true;
    pos = end + 1;
  }
  return false;
}

}  // namespace

bool isRightToLeft(const std::string& lang) {
  static const char* const kRtl[] = {"ar", "he", "iw", "fa", "ur", "yi", "ps", "sd", "ug", "dv"};
  std::string p = primarySubtag(normalizeLanguage(lang));
  return std::any_of(std::begin(kRtl), std::end(kRtl), [&](const char* r) { return p == r; });
}

// The map owns the context; callers borrow it and must not unref it. The key is the string as
// given, so two spellings of one language would get two contexts.
PangoContext* contextFor(const std::string& pangoLanguage, bool antialias) {
  static std::map<std::pair<std::string, bool>, PangoContext*> contexts;
  auto key = std::make_pair(pangoLanguage, antialias);
  auto it = contexts.find(key);
  if (it != contexts.end()) return it->second;

  PangoFontMap* fontMap = pango_cairo_font_map_get_default();
  PangoContext* ctx = pango_font_map_create_context(fontMap);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(fo, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  pango_cairo_context_set_font_options(ctx, fo);
  cairo_font_options_destroy(fo);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  pango_context_set_language(ctx, pango_language_from_string(pangoLanguage.c_str()));
  pango_context_set_base_dir(
      ctx, isRightToLeft(pangoLanguage) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  contexts.emplace(key, ctx);  // lives for the whole run
  return ctx;
}

// NaN passes through std::clamp unchanged, so non-finite sizes take the default size of TextFormat
// first. Otherwise -3 gives 1 and 5000 gives 2000.
double clampFontSize(double size) {
  if (!std::isfinite(size)) return TextFormat{}.size;
  return std::clamp(size, kMinFontSize, kMaxFontSize);
}

std::string familyList(const std::string& languageFace, const std::string& runFamily) {
  std::vector<std::string> fams;
  auto add = [&](const std::string& f) {
    if (!f.empty() && std::find(fams.begin(), fams.end(), f) == fams.end()) fams.push_back(f);
  };
  // The language's own face leads; a designed family may still give Latin letters their look
  // when the language face lacks them (Pango falls back per character along the list).
  add(languageFace);
  add(runFamily);
  add("Noto Sans");
  std::string out;
  for (auto& f : fams) {
    if (!out.empty()) out += ',';
    out += f;
  }
  return out;
}

PangoFontDescription* fontDescription(const TextFormat& f, const std::string& languageFace) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, familyList(languageFace, f.font).c_str());
  // An absolute size is in device units and ignores the font map's resolution. Pango counts in
  // 1/PANGO_SCALE, so size 14 is passed as 14 * 1024 = 14336.
  pango_font_description_set_absolute_size(d, clampFontSize(f.size) * PANGO_SCALE);
  pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// These names must match the ones languageOwnFont returns, letter for letter.
bool keepsDesignedLineHeight(const std::string& languageFace) {
  return languageFace == "Noto Sans Arabic" || languageFace == "Noto Sans Thai" ||
         languageFace == "Noto Sans Devanagari";
}

int designedLineHeight(PangoContext* ctx, const TextFormat& f) {
  using Key = std::tuple<PangoContext*, std::string, double, bool, bool>;
  static std::map<Key, int> heights;  // a few dozen sizes, for the whole run
  // The clamped size makes all sizes below the minimum share one entry and keeps NaN, which has no
  // order, out of the map's key.
  Key key{ctx, f.font, clampFontSize(f.size), f.bold, f.italic};
  auto it = heights.find(key);
  if (it != heights.end()) return it->second;
  PangoFontDescription* d = fontDescription(f, "");
  PangoFontMetrics* m = pango_context_get_metrics(ctx, d, pango_language_from_string("en"));
  int h = pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m);
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  heights.emplace(key, h);
  return h;
}

std::optional<FontChoice> languageOwnFont(const std::string& lang) {
  const std::string norm = normalizeLanguage(lang);
  const std::string p = primarySubtag(norm);
  if (p == "zh" || p == "cn" || p == "zho" || p == "chi") {
    // Traditional where the region or script says so; Simplified otherwise (plain "zh" too).
    if (hasSubtag(norm, "hk") || hasSubtag(norm, "mo"))
      return FontChoice{"Noto Sans CJK HK", "zh-hk"};
    // Tested after hk and mo, because "zh-hant-hk" holds both subtags and must get the HK face.
    if (hasSubtag(norm, "tw") || hasSubtag(norm, "hant"))
      return FontChoice{"Noto Sans CJK TC", "zh-tw"};
    return FontChoice{"Noto Sans CJK SC", "zh-cn"};
  }
  if (p == "ja" || p == "jp") return FontChoice{"Noto Sans CJK JP", "ja"};
  if (p == "ko" || p == "kr") return FontChoice{"Noto Sans CJK KR", "ko"};
  if (p == "ar" || p == "fa" || p == "ur" || p == "ps" || p == "sd" || p == "ug")
    return FontChoice{"Noto Sans Arabic", p};
  if (p == "th") return FontChoice{"Noto Sans Thai", "th"};
  if (p == "hi" || p == "mr" || p == "ne" || p == "sa")
    return FontChoice{"Noto Sans Devanagari", p};
  if (p == "he" || p == "iw") return FontChoice{"Noto Sans Hebrew", "he"};
  if (p == "yi") return FontChoice{"Noto Sans Hebrew", "yi"};
  return std::nullopt;
}

LanguageFonts languageFonts(const std::string& lang) {
  auto own = languageOwnFont(lang);
  if (own) return {own->family, own->pangoLanguage};
  // Only the Pango language is taken from this call, so the empty designed family has no effect:
  // "pt_BR" gives "pt-br", an empty code "en".
  return {std::string(), fontForLanguage(lang, "").pangoLanguage};
}

}  // namespace text

// A language's own face wins over the designed family; familyList can still put that family behind
// it.
FontChoice fontForLanguage(const std::string& lang, const std::string& designedFamily) {
  if (auto own = text::languageOwnFont(lang)) return *own;
  const std::string norm = text::normalizeLanguage(lang);
  return {designedFamily.empty() ? std::string("Noto Sans") : designedFamily,
          norm.empty() ? std::string("en") : norm};
}

}  // namespace pf
