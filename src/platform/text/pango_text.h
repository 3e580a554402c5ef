// Internals of the text fields: the measuring contexts of Pango and the building of font
// descriptions. Only the text module includes this header.
#pragma once

#include <pango/pango.h>

#include <optional>
#include <string>

#include "platform/text/text_field.h"

namespace pf::text {

// Every field lays out through one process-wide font map, with one context per Pango language
// (Pango itemises and picks faces by the context's language, and a layout re-lays itself out
// whenever its context changes, so fields of different languages must not share one). All
// contexts have the same fixed options: no hinting, unhinted metrics and unrounded glyph
// positions, so that a measurement in field units never depends on how large the field is
// drawn. `antialias` false gives the context used to draw at low quality.
PangoContext* contextFor(const std::string& pangoLanguage, bool antialias = true);

// Whether text of this language runs right to left ("ar", "he", "fa", "ur", ...).
bool isRightToLeft(const std::string& lang);

// Lower-case, '_' -> '-', trimmed: "zh_CN" -> "zh-cn". Empty stays empty.
std::string normalizeLanguage(const std::string& lang);

// Sizes below this are drawn at this size (the fitting loop of the game can go below zero).
inline constexpr double kMinFontSize = 1;
inline constexpr double kMaxFontSize = 2000;
double clampFontSize(double size);

// The face and Pango language of a language that has its own (CJK, Arabic, Thai, ...); none
// for languages written well by the designed family.
std::optional<FontChoice> languageOwnFont(const std::string& lang);

// What a field of language `lang` lays out with: the language's own face (empty when the
// designed family writes it) and the Pango language of its context.
struct LanguageFonts {
  std::string face;
  std::string pangoLanguage;
};
LanguageFonts languageFonts(const std::string& lang);

// The family list Pango gets for a run: the language's own face first (when it has one), then
// the run's designed family, then Noto Sans as the last resort.
std::string familyList(const std::string& languageFace, const std::string& runFamily);

// A new font description (caller frees) for a run of `f`.
PangoFontDescription* fontDescription(const TextFormat& f, const std::string& languageFace);

// Whether a label of this face keeps the designed family's line height (faces whose marks
// reach far above or below the line would otherwise push the lines apart).
bool keepsDesignedLineHeight(const std::string& languageFace);

// The designed family's line height (ascent + descent, Pango units) at `f`'s size, weight and
// style, measured in `ctx` with English metrics. Pango shapes a sample for every such question,
// so the answer is kept for the run (it depends on nothing else).
int designedLineHeight(PangoContext* ctx, const TextFormat& f);

}  // namespace pf::text
