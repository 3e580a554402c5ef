// Text fields laid out with Pango: plain text and a small HTML subset with a style sheet.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/display_object.h"

namespace pf {

enum class TextAlign { Left, Center, Right, Justify };

// One format for the whole field (or for a rule of a style sheet).
struct TextFormat {
  std::string font = "Noto Sans";  // family; the field's language may pick another face
  double size = 12;                // points = stage units
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint32_t color = 0x000000;
  TextAlign align = TextAlign::Left;
  double leading = 0;  // extra space between lines, stage units
  double letterSpacing = 0;
  bool operator==(const TextFormat&) const = default;
};

// Style sheet of an HTML field: rules by tag ("p", "a", "b") or class (".note"), each a partial
// format written in CSS ("color: #FF0000; font-size: 14px; font-weight: bold; ...").
class StyleSheet {
 public:
  void parseCSS(const std::string& css);
  void setStyle(const std::string& selector, const std::string& declarations);
  bool has(const std::string& selector) const { return rules_.count(selector) != 0; }
  const std::map<std::string, std::map<std::string, std::string>>& rules() const { return rules_; }

 private:
  std::map<std::string, std::map<std::string, std::string>> rules_;
};

class TextField : public DisplayObject {
 public:
  TextField();
  ~TextField() override;
  bool isInteractive() const override { return true; }

  // The field's box (its own width and height; its scale comes from DisplayObject).
  double boxWidth() const { return boxW_; }
  double boxHeight() const { return boxH_; }
  void setBoxSize(double w, double h);

  // Plain text; "\n" (and "\r") break lines.
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  // HTML subset: <p>, <br>, <b>, <i>, <u>, <a href target>, <font color size face>, <span
  // class>; entities &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric ones (docs/text.md has
  // the whole subset). Setting it also sets text() to the plain text, LF for each break.
  const std::string& htmlText() const { return html_; }
  void setHtmlText(const std::string& h);
  void setStyleSheet(std::shared_ptr<StyleSheet> s);

  const TextFormat& defaultTextFormat() const { return format_; }
  void setDefaultTextFormat(const TextFormat& f);
  TextFormat getTextFormat() const { return format_; }
  // The format of the character at beginIndex (byte index into text()) as the markup and any
  // range formats made it; the field's format when out of range. endIndex is accepted for
  // symmetry with setTextFormat and not otherwise used.
  TextFormat getTextFormat(int beginIndex, int endIndex) const;
  // Applies one format to the whole text (there is one format per field). In an HTML field
  // what the markup and the style sheet change stays on top of it. Same as the default format.
  void setTextFormat(const TextFormat& f);
  // Gives the characters in [beginIndex, endIndex) (byte indexes into text()) the character
  // properties of `f` (font, size, bold, italic, underline, colour, letter spacing) over
  // whatever the markup gave them. Kept until the text is set again.
  void setTextFormat(const TextFormat& f, int beginIndex, int endIndex);

  // A field's width and height are its box: setting them resizes the box (so that width() and
  // height() read back the value set) instead of scaling the field.
  void setWidth(double w);
  void setHeight(double h);

  // Fields draw their text inside a gutter of this many field units on every side; the
  // measured textWidth()/textHeight() do not include it.
  static constexpr double kGutter = 2;

  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  bool multiline() const { return multiline_; }
  void setMultiline(bool v) { multiline_ = v; }
  bool selectable() const { return selectable_; }
  void setSelectable(bool v) { selectable_ = v; }

  // BCP-47-ish language of the text ("zh-CN", "ar", "ja"); chooses faces and shaping. Empty:
  // the runtime's current language.
  const std::string& language() const { return language_; }
  void setLanguage(const std::string& lang);

  // Labels in scripts whose face has a line box far from its letters (Arabic and Thai faces
  // carry a much taller one for stacked marks, Devanagari sets its letters high in it): on,
  // each line of such a field is as tall as a line of the designed family, the extra trimmed
  // equally above and below, so that a label fitted to a box reads as large as a Latin one.
  // Other languages are not affected. Off by default.
  bool labelLineBox() const { return labelLineBox_; }
  void setLabelLineBox(bool v);
  // Whether this field's language is one of those scripts and the option is on.
  bool labelLineBoxApplies() const;

  // Left and right alignment are the box's own sides whatever the direction of the text: on,
  // a left-aligned field keeps English and Arabic lines alike at its left side (a row that is
  // not mirrored). Off (the default), a line that runs against the direction of the field's
  // language is aligned to the other side. Centred and justified fields are not affected.
  bool physicalAlignment() const { return physicalAlignment_; }
  void setPhysicalAlignment(bool v);

  // Measured size of the laid-out text (widest line, total height), in field units.
  double textWidth() const;
  double textHeight() const;
  // The ink of the laid-out text (what its glyphs cover), in the coordinates of textWidth() /
  // textHeight(): relative to the top left of the text, without the gutter.
  Rect textInkBounds() const;
  int numLines() const;
  // Distance from the top of the box to the baseline of the first line (gutter included).
  double baselineOffset() const;
  // Box of the character at `index` (byte index into text()), field coordinates; none when
  // out of range.
  std::optional<Rect> getCharBoundaries(int index) const;

  // Product of the scales from this field up to the stage, the window stretch included.
  double screenScaleX() const;
  double screenScaleY() const;

  Rect contentBounds() const override;
  void renderContent(RenderContext& rc) const override;
  bool hitContent(Point local, bool shapeFlag) const override;

  // Link activation (a tap on an "event:" link dispatches a TextEvent "link" with the rest of
  // the target). Called by the field's own tap handling.
  std::optional<std::string> linkAt(Point local) const;

  // Where taps on links other than "event:" ones go (the href and the target attribute, such
  // as "_blank"). The default only logs "[Text] link ..."; the game sets the opener of outside
  // addresses. Process-wide; an empty function restores the default.
  using OpenUrlHandler = std::function<void(const std::string& url, const std::string& target)>;
  static void setOpenUrlHandler(OpenUrlHandler fn);

  // Family of the face Pango chose for the character at byte `index` ("" when out of range):
  // which face a language really got.
  std::string fontFamilyAt(int index) const;
  // The language the field is laid out in: its own, else the runtime's, else "en".
  std::string effectiveLanguage() const;

  struct Impl;

 private:
  void relayout();
  void contentChanged(bool logProblems);
  void ensureLayout() const;
  void onTap(Event& e);
  std::unique_ptr<Impl> impl_;
  double boxW_ = 100, boxH_ = 100;
  std::string text_;
  std::string html_;
  bool isHtml_ = false;
  TextFormat format_;
  std::shared_ptr<StyleSheet> style_;
  bool wordWrap_ = false;
  bool labelLineBox_ = false;
  bool physicalAlignment_ = false;
  bool multiline_ = true;
  bool selectable_ = false;
  std::string language_;
};

// Font family and Pango language for a language code ("zh" gives Simplified Chinese forms,
// "ar" a Noto Arabic face, "ja" and "ko" their own Noto CJK faces, "th", "hi" theirs).
struct FontChoice {
  std::string family;
  std::string pangoLanguage;
};
FontChoice fontForLanguage(const std::string& lang, const std::string& designedFamily);

// The language of the fields that name none (the runtime's, which it installs when it starts
// and puts back when it ends); without one it is "en". Returns the one it replaces.
const std::string* setTextLanguage(const std::string* language);
// That language ("en" when none is installed).
std::string currentTextLanguage();

// Whether text of this language runs right to left ("ar", "he", ...): screens mirror their
// reading order for it.
bool languageRunsRightToLeft(const std::string& language);

}  // namespace pf
