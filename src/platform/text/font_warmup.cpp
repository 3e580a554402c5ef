#include "platform/text/font_warmup.h"

#include <pango/pango.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "platform/text/pango_text.h"

namespace pf::text {

FontWarmup::FontWarmup(const std::vector<std::string>& languages,
                       const std::vector<TextFormat>& formats, int steps) {
  std::vector<LanguageFonts> fonts;
  for (const std::string& lang : languages) fonts.push_back(languageFonts(lang));
  int total = 0;
  std::set<std::tuple<std::string, std::string, std::string, double, bool, bool>> seen;
  for (const TextFormat& f : formats) {
    TextFormat key = f;
    key.size = clampFontSize(f.size);
    for (const LanguageFonts& lf : fonts) {
      // Languages that share a Pango language and face share their fonts; only what selects a
      // font makes a lookup of its own (not the colour or the alignment).
      if (!seen.emplace(lf.pangoLanguage, lf.face, key.font, key.size, key.bold, key.italic).second)
        continue;
      Lookup l{lf.pangoLanguage, lf.face, key};
      lookups_.push_back(l);
      total += l.weight();
    }
  }
  const int n = std::max(1, steps);
  perStep_ = std::max(1, (total + n - 1) / n);
}

FontWarmup::~FontWarmup() {
  for (void* fs : kept_) g_object_unref(fs);
}

void FontWarmup::step() {
  for (int spent = 0; spent < perStep_ && !done();) {
    const Lookup& l = lookups_[next_++];
    perform(l);
    spent += l.weight();
  }
}

void FontWarmup::perform(const Lookup& l) {
  PangoContext* ctx = contextFor(l.pangoLanguage, true);
  PangoLanguage* language = pango_language_from_string(l.pangoLanguage.c_str());
  // The language's own sample, with the Latin letters and digits that its texts mix in (the
  // percentages, the names), so that the fallback fonts are sorted too, as a field's text needs.
  std::string sample = pango_language_get_sample_string(language);
  sample += " Aa 0123456789%";
  PangoFontDescription* d = fontDescription(l.format, l.face);
  PangoLayout* layout = pango_layout_new(ctx);
  pango_layout_set_text(layout, sample.data(), int(sample.size()));
  pango_layout_set_font_description(layout, d);
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_language_new(language));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  (void)pango_layout_get_line_count(layout);  // itemises and shapes: the fonts are found here
  if (PangoFontset* fs = pango_context_load_fontset(ctx, d, language)) kept_.push_back(fs);
  // Labels of these faces take the designed family's line height, measured once per size.
  if (keepsDesignedLineHeight(l.face)) (void)designedLineHeight(ctx, l.format);
  g_object_unref(layout);
  pango_font_description_free(d);
}

}  // namespace pf::text
