// Text fields on Pango: content (plain or the HTML subset) is turned into one Pango layout in
// field units, measured there and drawn by scaling the cairo context.
#include "platform/text/text_field.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/stage/stage.h"
#include "platform/text/pango_text.h"
#include "platform/text/rich_text.h"

namespace pf {

namespace {

// Whether a text may hold glyphs of the colour emoji face: characters beyond the Basic
// Multilingual Plane, or the dingbats and symbols (U+2600 to U+27BF) that emoji share.
bool mayHoldColourGlyphs(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) return true;
    if (c == 0xE2 && i + 1 < text.size()) {
      auto d = static_cast<unsigned char>(text[i + 1]);
      if (d >= 0x98 && d <= 0x9E) return true;
    }
  }
  return false;
}

// Longer texts are cut: a field is for reading, and laying out megabytes would stall the game.
constexpr size_t kMaxTextBytes = 1'000'000;

// One handler serves all fields. The function-local static is built on first use, and the returned
// reference is what setOpenUrlHandler() assigns through. An empty handler makes onTap() log the
// link instead.
TextField::OpenUrlHandler& openUrlHandler() {
  static TextField::OpenUrlHandler h;
  return h;
}

// Has to run before std::clamp, which passes NaN straight through because each of its comparisons
// with NaN is false.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Applied to formats coming in through the setters, before they are stored or compared. The mask
// on the colour drops everything above 24 bits, so 0xFF112233 becomes 0x112233.
TextFormat sanitized(TextFormat f) {
  TextFormat d;
  f.size = finiteOr(f.size, d.size);
  // Pango keeps lengths in 32-bit integers of 1/1024 unit: keep spacings far inside that.
  f.leading = std::clamp(finiteOr(f.leading, 0), -1000.0, 10000.0);
  f.letterSpacing = std::clamp(finiteOr(f.letterSpacing, 0), -1000.0, 1000.0);
  f.color &= 0xFFFFFF;
  return f;
}

// Cuts `s` to at most `max` bytes at a character boundary. Returns whether it cut.
bool capLength(std::string& s, size_t max) {
  if (s.size() <= max) return false;
  // s[n] is the first byte to be dropped, and it exists because the size exceeds max. If it
  // continues a character, the cut moves back to that character's lead byte: "aé" is 3 bytes, and
  // with max 2 the cut goes from 2 to 1 and leaves "a".
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return true;
}

// The cut comes first, so the UTF-8 pass has a bounded amount to read. As the cut falls on a
// character boundary, it does not itself break a character of valid input.
std::string cleanInput(const std::string& in, const char* what) {
  std::string s = in;
  if (capLength(s, kMaxTextBytes))
    devLog("[Text] " + std::string(what) + " of " + std::to_string(in.size()) + " bytes cut to " +
           std::to_string(s.size()));
  if (text::makeValidUtf8(s))
    devLog("[Text] invalid UTF-8 in " + std::string(what) + ", replaced by U+FFFD");
  return s;
}

// Pango units per field unit (1024). Being a double, it keeps the fractions when Pango's integers
// are divided by it.
constexpr double kUnit = PANGO_SCALE;

}  // namespace

// The state behind the lazy layout. `rich` is rebuilt from the source text on each content change,
// while `ranges` is kept apart so that the formats can be laid over the new runs again. Both
// layouts are caches with validity flags of their own: a non-null pointer may still be stale.
struct TextField::Impl {
  // A half-open range of byte offsets into text_, not of characters.
  struct RangeFormat {
    int begin, end;
    TextFormat format;
  };
  text::RichText rich;
  std::vector<RangeFormat> ranges;

  // The measuring layout (also drawn when no colour transform and full quality apply).
  PangoLayout* layout = nullptr;
  bool layoutValid = false;
  // The language the layout was built for. It is compared at each use because the shared text
  // language can change without any field being told.
  std::string layoutLang;
  std::string languageFace;
  std::string pangoLanguage;
  int layoutWidth = -1;  // Pango units; -1 none
  double textW = 0, textH = 0;
  // Relative to the top left of the logical text rectangle, in field units and without the gutter.
  Rect ink;
  int lines = 1;

  // A copy for drawing with transformed colours or without antialiasing.
  PangoLayout* drawLayout = nullptr;
  bool drawValid = false;
  // Together with drawAntialias this is the key of the cached copy: if either differs at drawing
  // time, the copy is rebuilt.
  ColorTransform drawCt;
  bool drawAntialias = true;

  // Each pointer holds one GObject reference of its own, so whoever replaces a layout must release
  // the old one first.
  ~Impl() {
    if (layout) g_object_unref(layout);
    if (drawLayout) g_object_unref(drawLayout);
  }
};

namespace {

// Widens 0..255 to Pango's 0..65535. The factor is 65535 / 255 = 257, so 255 gives exactly 65535
// and 128 gives 32896. The clamp keeps transformed colours from wrapping around in 16 bits.
guint16 channel16(double v255) {
  return guint16(std::lround(std::clamp(v255, 0.0, 255.0) * 257.0));
}

// Takes over `a`: the list frees it. The indices are bytes, end exclusive, and must be set before
// the insertion because the list is sorted by start. An end of G_MAXUINT reaches to the end of the
// text.
void insertAttr(PangoAttrList* list, PangoAttribute* a, size_t begin, size_t end) {
  a->start_index = guint(begin);
  a->end_index = guint(end);
  pango_attr_list_insert(list, a);
}

// Pango re-shapes the rest of an item for every line it breaks off it, which takes minutes for a
// long text without spaces in a wrapping field. Items end where attributes end, so the font of
// a run is given in pieces of at most this many bytes, cut after a space where there is one
// and never before a combining mark.
constexpr size_t kMaxPiece = 256;

// Needs begin < end and returns a value above begin, so the caller's loop always advances. For a
// run 0..1000 the limit is 256: a space at byte 199 gives 200, which keeps the space in the
// earlier piece.
size_t pieceEnd(const std::string& s, size_t begin, size_t end) {
  if (end - begin <= kMaxPiece) return end;
  size_t limit = begin + kMaxPiece;
  // Searches just the back half of the window, so a cut at a space leaves a piece of at least 129
  // bytes rather than a tiny one.
  for (size_t i = limit; i > begin + kMaxPiece / 2; --i)
    if (s[i - 1] == ' ' || s[i - 1] == '\n') return i;
  // No space was found, so cut before the last character that may start a piece. Reading s[i] is
  // in range because limit < end here.
  for (size_t i = limit; i > begin; --i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // inside a character
    gunichar c = g_utf8_get_char(s.data() + i);
    // The zero width joiner and non-joiner act on their neighbours like marks do, so they too must
    // stay with the character before them.
    if (g_unichar_ismark(c) || c == 0x200D || c == 0x200C) continue;
    return i;
  }
  // The whole window is marks or joiners: give up splitting and take the rest of the run as one
  // piece.
  return end;
}

// Returns a list owned by the caller. The colour transform is baked into the attributes, which is
// why drawing under another transform needs another layout.
PangoAttrList* buildAttributes(const text::RichText& rt, const std::string& languageFace,
                               const std::string& pangoLanguage, const ColorTransform& ct) {
  PangoAttrList* list = pango_attr_list_new();
  PangoAttribute* lang = pango_attr_language_new(pango_language_from_string(pangoLanguage.c_str()));
  insertAttr(list, lang, 0, G_MAXUINT);
  for (const auto& r : rt.runs) {
    if (r.end <= r.begin) continue;
    const TextFormat& f = r.format;
    PangoFontDescription* d = text::fontDescription(f, languageFace);
    for (size_t b = r.begin; b < r.end;) {
      size_t e = pieceEnd(rt.text, b, r.end);
      // Neighbouring pieces carry equal fonts but must stay separate attributes.
      // pango_attr_list_insert keeps them apart, where pango_attr_list_change would merge them and
      // undo the split. The attribute copies the description, so `d` is freed once after the loop.
      insertAttr(list, pango_attr_font_desc_new(d), b, e);
      b = e;
    }
    pango_font_description_free(d);
    // A solid colour under a colour transform is drawn in the transformed colour directly.
    Rgba c = ct.apply(Rgba::fromRgb(f.color));
    insertAttr(list, pango_attr_foreground_new(channel16(c.r), channel16(c.g), channel16(c.b)),
               r.begin, r.end);
    if (c.a < 255)
      insertAttr(list, pango_attr_foreground_alpha_new(channel16(c.a)), r.begin, r.end);
    if (f.underline)
      insertAttr(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), r.begin, r.end);
    if (f.letterSpacing != 0)
      insertAttr(list, pango_attr_letter_spacing_new(int(std::lround(f.letterSpacing * kUnit))),
                 r.begin, r.end);
  }
  return list;
}

// Justify falls to the default and becomes left; newLayout() turns justification on separately.
PangoAlignment pangoAlign(TextAlign a) {
  switch (a) {
    case TextAlign::Center:
      return PANGO_ALIGN_CENTER;
    case TextAlign::Right:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

// Takes the width of each line by itself, regardless of where alignment puts it. The result is in
// Pango units, and callers divide by kUnit.
double widestLine(PangoLayout* layout) {
  int widest = 0;
  int n = pango_layout_get_line_count(layout);
  for (int i = 0; i < n; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    widest = std::max(widest, logical.width);
  }
  return widest;
}

}  // namespace

// ------------------------------------------------------------------ life

TextField::TextField() : impl_(std::make_unique<Impl>()) {
  impl_->rich = text::plainRichText("", format_);
}

TextField::~TextField() = default;

void TextField::setOpenUrlHandler(OpenUrlHandler fn) { openUrlHandler() = std::move(fn); }

// ------------------------------------------------------------------ setters

void TextField::setBoxSize(double w, double h) {
  // Far beyond any screen, and far inside what Cairo's and Pango's fixed-point numbers hold.
  constexpr double kMaxBox = 1e6;
  w = std::clamp(finiteOr(w, 0), 0.0, kMaxBox);
  h = std::clamp(finiteOr(h, 0), 0.0, kMaxBox);
  if (w == boxW_ && h == boxH_) return;
  // Must be worked out before boxW_ is overwritten below.
  const bool widthChanged = w != boxW_;
  boxW_ = w;
  boxH_ = h;
  if (widthChanged)
    relayout();  // the width wraps and aligns the lines; the height only clips them
  else
    markDirty();
}

// `w` is the width after the field's own scale, while the box is stored before it: 100 at scale 2
// gives a box of 50. A mirrored field counts by its absolute scale, and at scale 0 `w` is taken as
// it is to avoid dividing by zero.
void TextField::setWidth(double w) {
  double s = std::abs(scaleX());
  setBoxSize(s > 0 ? w / s : w, boxH_);
}

void TextField::setHeight(double h) {
  double s = std::abs(scaleY());
  setBoxSize(boxW_, s > 0 ? h / s : h);
}

void TextField::setText(const std::string& t) {
  std::string s = cleanInput(t, "text");
  // Equal text is skipped just when no range formats exist, since setting the text must also drop
  // those. After HTML the call goes through even if the visible text is the same, because the runs
  // may be styled.
  if (!isHtml_ && s == text_ && impl_->ranges.empty()) return;
  text_ = std::move(s);
  html_ = text::escapeHtml(text_);
  isHtml_ = false;
  impl_->ranges.clear();
  contentChanged(false);
}

// Stores the markup in html_; text_ is filled with the parsed text by contentChanged(). Parser
// problems are logged from here and not when a new style or format makes the same markup be parsed
// again.
void TextField::setHtmlText(const std::string& h) {
  std::string s = cleanInput(h, "HTML text");
  if (isHtml_ && s == html_ && impl_->ranges.empty()) return;
  html_ = std::move(s);
  isHtml_ = true;
  impl_->ranges.clear();
  contentChanged(true);
}

// There is no check for an equal pointer, so setting the same sheet again parses the HTML anew.
// Plain text does not use the sheet.
void TextField::setStyleSheet(std::shared_ptr<StyleSheet> s) {
  style_ = std::move(s);
  if (isHtml_) contentChanged(false);
}

// Compared after sanitizing, as a NaN in the raw format would never equal itself. Range formats
// survive a new default and are laid over it again.
void TextField::setDefaultTextFormat(const TextFormat& f) {
  TextFormat g = sanitized(f);
  if (g == format_) return;
  format_ = g;
  contentChanged(false);
}

void TextField::setTextFormat(const TextFormat& f) { setDefaultTextFormat(f); }

// Indices are bytes and are clamped: -3..50 on a 10-byte text becomes 0..10, and an empty range is
// ignored. Calls add up, applied in the order made, until setText() or setHtmlText() clears them.
void TextField::setTextFormat(const TextFormat& f, int beginIndex, int endIndex) {
  beginIndex = std::max(0, beginIndex);
  endIndex = std::min(endIndex, int(text_.size()));
  if (beginIndex >= endIndex) return;
  impl_->ranges.push_back({beginIndex, endIndex, sanitized(f)});
  contentChanged(false);
}

TextFormat TextField::getTextFormat(int beginIndex, int /*endIndex*/) const {
  if (beginIndex < 0 || size_t(beginIndex) >= text_.size()) return format_;
  for (const auto& r : impl_->rich.runs) {
    if (size_t(beginIndex) >= r.begin && size_t(beginIndex) < r.end) {
      TextFormat f = r.format;
      // Alignment and leading come from the default format because newLayout() applies them to the
      // layout as a whole, whatever the runs say.
      f.align = format_.align;
      f.leading = format_.leading;
      return f;
    }
  }
  return format_;
}

void TextField::setWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  relayout();
}

void TextField::setLanguage(const std::string& lang) {
  if (lang == language_) return;
  language_ = lang;
  relayout();
}

// Only marks things stale. The next measurement or drawing rebuilds through ensureLayout(), so a
// series of setters costs one layout.
void TextField::relayout() {
  impl_->layoutValid = false;
  impl_->drawValid = false;
  markDirty();
}

// Rebuilds the runs from the source, then lays the range formats over them; the order matters
// because the rebuild replaces all runs.
void TextField::contentChanged(bool logProblems) {
  if (isHtml_) {
    std::vector<std::string> problems;
    impl_->rich = text::parseHtml(html_, format_, style_.get(), &problems);
    if (logProblems && !problems.empty()) {
      std::string line = "[Text] HTML repaired:";
      // Lists at most five problems: with seven, the line ends in "(and 2 more)".
      size_t shown = std::min<size_t>(problems.size(), 5);
      for (size_t i = 0; i < shown; ++i) line += (i ? "; " : " ") + problems[i];
      if (problems.size() > shown)
        line += " (and " + std::to_string(problems.size() - shown) + " more)";
      devLog(line);
    }
    // From here on text_ is the visible text, so character indices count its bytes and not those
    // of the markup.
    text_ = impl_->rich.text;
  } else {
    impl_->rich = text::plainRichText(text_, format_);
  }
  for (const auto& r : impl_->ranges)
    text::applyRangeFormat(impl_->rich, size_t(r.begin), size_t(r.end), r.format);
  if (!impl_->rich.links.empty()) on(ev::CLICK, "pf.text.links", [this](Event& e) { onTap(e); });
  relayout();
}

// ------------------------------------------------------------------ layout

namespace {
// Not owned: the string must outlive its use here. Null means that no shared language is set.
const std::string* textLanguage = nullptr;
}

// Returns the earlier pointer so that a caller can put it back afterwards. Fields are not
// notified; they see the change when ensureLayout() next compares languages.
const std::string* setTextLanguage(const std::string* language) {
  const std::string* before = textLanguage;
  textLanguage = language;
  return before;
}

std::string currentTextLanguage() { return textLanguage ? *textLanguage : std::string("en"); }

// The field's own language wins, then the shared one, then English.
std::string TextField::effectiveLanguage() const {
  if (!language_.empty()) return language_;
  if (textLanguage) return *textLanguage;
  return "en";
}

namespace {

PangoLayout* newLayout(const TextField& f, const TextField::Impl& im, PangoContext* ctx,
                       const ColorTransform& ct) {
  PangoLayout* layout = pango_layout_new(ctx);
  pango_layout_set_text(layout, im.rich.text.data(), int(im.rich.text.size()));
  const TextFormat& fmt = f.defaultTextFormat();
  PangoFontDescription* base = text::fontDescription(fmt, im.languageFace);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);
  PangoAttrList* attrs = buildAttributes(im.rich, im.languageFace, im.pangoLanguage, ct);
  if (f.labelLineBoxApplies()) {
    // The designed family's line height at this size and weight.
    const int h = text::designedLineHeight(ctx, fmt);
    insertAttr(attrs, pango_attr_line_height_new_absolute(h), 0, G_MAXUINT);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_spacing(layout, int(std::lround(fmt.leading * kUnit)));
  pango_layout_set_alignment(layout, pangoAlign(fmt.align));
  pango_layout_set_justify(layout, fmt.align == TextAlign::Justify);
  pango_layout_set_auto_dir(layout, TRUE);  // right-to-left paragraphs run right to left
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_width(layout, im.layoutWidth);
  if (f.physicalAlignment() && (fmt.align == TextAlign::Left || fmt.align == TextAlign::Right)) {
    // Pango aligns a paragraph that runs against the context's direction to the other side:
    // ask for the other side, and it lands on the one asked.
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    const bool rtlLine = first && first->resolved_dir == PANGO_DIRECTION_RTL;
    const bool rtlBase = pango_context_get_base_dir(ctx) == PANGO_DIRECTION_RTL;
    if (rtlLine != rtlBase)
      pango_layout_set_alignment(
          layout, fmt.align == TextAlign::Left ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
  return layout;
}

}  // namespace

// Const because it only refreshes caches. Every method that reads the layout or its measurements
// calls this first.
void TextField::ensureLayout() const {
  Impl& im = *impl_;
  std::string lang = effectiveLanguage();
  if (im.layout && im.layoutValid && lang == im.layoutLang) return;
  const text::LanguageFonts lf = text::languageFonts(lang);
  im.languageFace = lf.face;
  im.pangoLanguage = lf.pangoLanguage;
  im.layoutLang = lang;
  PangoContext* ctx = text::contextFor(im.pangoLanguage, true);

  // The room between the two gutters, rounded down so that lines never get more than the box has:
  // 96 field units give 98304. A box narrower than its gutters gives 0.
  const int avail = int(std::floor(std::max(0.0, boxW_ - 2 * kGutter) * kUnit));
  im.layoutWidth = wordWrap_ ? avail : -1;
  if (im.layout) g_object_unref(im.layout);
  im.layout = newLayout(*this, im, ctx, ColorTransform{});
  if (!wordWrap_) {
    // Without wrapping each line stays whole; the layout is made as wide as the box (or the
    // widest line, if wider) only so that Pango aligns the lines within the box.
    int widest = int(widestLine(im.layout));
    // With 98304 available, a widest line of 50000 keeps 98304, and one of 120000 gets 120001. The
    // spare unit keeps the width above that of the longest line, so it does not wrap.
    im.layoutWidth = std::max(avail, widest + 1);
    pango_layout_set_width(im.layout, im.layoutWidth);
  }
  im.textW = widestLine(im.layout) / kUnit;
  PangoRectangle ink, logical;
  pango_layout_get_extents(im.layout, &ink, &logical);
  im.textH = logical.height / kUnit;
  // Subtracting the logical origin removes the shift that alignment adds. Values can be negative
  // where a glyph reaches outside its logical box.
  im.ink = {(ink.x - logical.x) / kUnit, (ink.y - logical.y) / kUnit, ink.width / kUnit,
            ink.height / kUnit};
  im.lines = pango_layout_get_line_count(im.layout);
  im.layoutValid = true;
  // Needed although relayout() clears it too: a changed shared language gets here without
  // relayout(), and the drawing copy would keep the old fonts.
  im.drawValid = false;
}

double TextField::textWidth() const {
  ensureLayout();
  return impl_->textW;
}

double TextField::textHeight() const {
  ensureLayout();
  return impl_->textH;
}

Rect TextField::textInkBounds() const {
  ensureLayout();
  return impl_->ink;
}

void TextField::setPhysicalAlignment(bool v) {
  if (physicalAlignment_ == v) return;
  physicalAlignment_ = v;
  relayout();
}

void TextField::setLabelLineBox(bool v) {
  if (labelLineBox_ == v) return;
  labelLineBox_ = v;
  relayout();
}

// Needs the switch, a font belonging to the current language, and that font's family being one
// that keeps the designed height. The answer can therefore change with the language.
bool TextField::labelLineBoxApplies() const {
  if (!labelLineBox_) return false;
  auto own = text::languageOwnFont(effectiveLanguage());
  return own && text::keepsDesignedLineHeight(own->family);
}

// Distance from the top of the field, gutter included, to the baseline of the first line.
double TextField::baselineOffset() const {
  ensureLayout();
  return kGutter + pango_layout_get_baseline(impl_->layout) / kUnit;
}

int TextField::numLines() const {
  ensureLayout();
  return impl_->lines;
}

std::optional<Rect> TextField::getCharBoundaries(int index) const {
  if (index < 0 || size_t(index) >= text_.size()) return std::nullopt;
  ensureLayout();
  while (index > 0 && (static_cast<unsigned char>(text_[size_t(index)]) & 0xC0) == 0x80) --index;
  PangoRectangle r;
  pango_layout_index_to_pos(impl_->layout, index, &r);
  double x = r.x, w = r.width;
  // Pango reports right-to-left characters with a negative width, x being their leading edge. x
  // 5000 and width -600 become x 4400 and width 600.
  if (w < 0) {
    x += w;
    w = -w;
  }
  return Rect{kGutter + x / kUnit, kGutter + r.y / kUnit, w / kUnit, r.height / kUnit};
}

// Names the family Pango really chose, which after font fallback can differ from the one asked
// for. Items are matched by byte range, so an index inside a character works; one that lies in no
// run, such as a line break, gives an empty string.
std::string TextField::fontFamilyAt(int index) const {
  if (index < 0 || size_t(index) >= text_.size()) return {};
  ensureLayout();
  int n = pango_layout_get_line_count(impl_->layout);
  for (int i = 0; i < n; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(impl_->layout, i);
    for (GSList* r = line->runs; r; r = r->next) {
      auto* run = static_cast<PangoGlyphItem*>(r->data);
      PangoItem* item = run->item;
      if (index < item->offset || index >= item->offset + item->length) continue;
      if (!item->analysis.font) return {};
      PangoFontDescription* d = pango_font_describe(item->analysis.font);
      std::string fam =
          pango_font_description_get_family(d) ? pango_font_description_get_family(d) : "";
      pango_font_description_free(d);
      return fam;
    }
  }
  return {};
}

// Multiplies the scales of the field and its ancestors, then that of the window if the field is on
// a stage: 2 * 0.5 * 1.5 = 1.5. Rotation is not taken into account.
double TextField::screenScaleX() const {
  double s = 1;
  for (const DisplayObject* o = this; o; o = o->parent()) s *= std::abs(o->scaleX());
  if (const Stage* st = stage()) s *= std::abs(st->windowMatrix().a);
  return s;
}

double TextField::screenScaleY() const {
  double s = 1;
  for (const DisplayObject* o = this; o; o = o->parent()) s *= std::abs(o->scaleY());
  if (const Stage* st = stage()) s *= std::abs(st->windowMatrix().d);
  return s;
}

// ------------------------------------------------------------------ display

Rect TextField::contentBounds() const { return {0, 0, boxW_, boxH_}; }

// The whole box counts as hit, gaps between the glyphs included.
bool TextField::hitContent(Point local, bool /*shapeFlag*/) const {
  return contentBounds().contains(local.x, local.y);
}

void TextField::renderContent(RenderContext& rc) const {
  if (!rc.cr || boxW_ <= 0 || boxH_ <= 0 || text_.empty()) return;
  const ColorTransform& ct = rc.colorTransform;
  if (ct.apply(Rgba{0, 0, 0, 255}).a <= 0) return;  // fully transparent
  ensureLayout();
  Impl& im = *impl_;
  const bool antialias = rc.quality != Quality::Low;
  PangoLayout* layout = im.layout;
  if (!ct.isIdentity() || !antialias) {
    if (!im.drawLayout || !im.drawValid || !(im.drawCt == ct) || im.drawAntialias != antialias) {
      if (im.drawLayout) g_object_unref(im.drawLayout);
      im.drawLayout = newLayout(*this, im, text::contextFor(im.pangoLanguage, antialias), ct);
      im.drawCt = ct;
      im.drawAntialias = antialias;
      im.drawValid = true;
    }
    layout = im.drawLayout;
  }
  cairo_t* cr = rc.cr;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, boxW_, boxH_);
  cairo_clip(cr);
  cairo_translate(cr, kGutter, kGutter);
  cairo_move_to(cr, 0, 0);
  if (!isHtml_ && impl_->ranges.empty() && !mayHoldColourGlyphs(text_)) {
    // One colour for the whole field: fill the glyph outlines, as SVG renderers draw text, so
    // that a field looks the same here as in the art it was drawn in.
    Rgba c = ct.apply(Rgba::fromRgb(format_.color));
    pango_cairo_layout_path(cr, im.layout);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, c.r / 255, c.g / 255, c.b / 255, c.a / 255);
    cairo_fill(cr);
  } else if (!isHtml_ && impl_->ranges.empty()) {
    // Glyphs drawn as glyphs: colour emoji keep their colours (their outlines would fill as
    // one-colour shapes); the rest takes the field's colour.
    Rgba c = ct.apply(Rgba::fromRgb(format_.color));
    cairo_set_source_rgba(cr, c.r / 255, c.g / 255, c.b / 255, c.a / 255);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    pango_cairo_show_layout(cr, layout);
  } else {
    pango_cairo_show_layout(cr, layout);
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

// ------------------------------------------------------------------ links

namespace {

// `local` is in field coordinates, so the gutter is taken off before asking Pango, which fails for
// points outside the text. The result points into im.rich.links and is valid until the content
// changes.
const text::LinkRun* linkRunAt(const TextField& f, const TextField::Impl& im, PangoLayout* layout,
                               Point local) {
  if (im.rich.links.empty() || !f.contentBounds().contains(local.x, local.y)) return nullptr;
  int index = 0, trailing = 0;
  if (!pango_layout_xy_to_index(layout, int(std::lround((local.x - TextField::kGutter) * kUnit)),
                                int(std::lround((local.y - TextField::kGutter) * kUnit)), &index,
                                &trailing))
    return nullptr;
  for (const auto& l : im.rich.links)
    if (size_t(index) >= l.begin && size_t(index) < l.end) return &l;
  return nullptr;
}

}  // namespace

std::optional<std::string> TextField::linkAt(Point local) const {
  ensureLayout();
  if (const text::LinkRun* l = linkRunAt(*this, *impl_, impl_->layout, local)) return l->href;
  return std::nullopt;
}

void TextField::onTap(Event& e) {
  auto* me = dynamic_cast<MouseEvent*>(&e);
  if (!me) return;
  ensureLayout();
  const text::LinkRun* l =
      linkRunAt(*this, *impl_, impl_->layout, globalToLocal({me->stageX, me->stageY}));
  if (!l) return;
  static const std::string kEvent = "event:";
  // "event:next" sends a LINK event with the text "next" and opens nothing. The prefix is matched
  // case-sensitively.
  if (l->href.compare(0, kEvent.size(), kEvent) == 0) {
    // Copied first: a listener may change the field's text (and so its links).
    std::string rest = l->href.substr(kEvent.size());
    dispatchEvent(TextEvent(ev::LINK, rest));
    return;
  }
  // Copied for the same reason as above: the opener may change the field, which would leave `l`
  // dangling.
  std::string href = l->href, target = l->target;
  if (href.empty()) return;
  if (openUrlHandler())
    openUrlHandler()(href, target);
  else
    devLog("[Text] link " + href + (target.empty() ? "" : " (" + target + ")") +
           " tapped; no opener is set");
}

bool languageRunsRightToLeft(const std::string& language) { return text::isRightToLeft(language); }

}  // namespace pf
