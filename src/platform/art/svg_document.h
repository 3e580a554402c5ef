// An art file parsed once into memory: a tree of nodes with their specified styles, parsed
// geometry, decoded images and gradient definitions. Display trees are instantiated from it
// (symbol_library.cpp) as often as needed without touching the file again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/art/svg_parse.h"
#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"

namespace pf::svg {

enum class TextAnchor { Start, Middle, End };

// Properties as written on one element (attributes and style=""), unset where not written.
struct StyleSpec {
  std::optional<Paint> fill, stroke;
  std::optional<Length> strokeWidth;
  std::optional<CapsStyle> lineCap;
  std::optional<JointStyle> lineJoin;
  std::optional<double> miterLimit;
  std::optional<FillRule> fillRule;
  std::optional<double> fillOpacity, strokeOpacity;
  std::optional<double> opacity;    // not inherited
  std::optional<bool> displayNone;  // not inherited
  std::optional<bool> hidden;       // visibility
  std::optional<Color> color;
  std::optional<std::string> fontFamily;
  std::optional<Length> fontSize;
  std::optional<bool> bold, italic, underline;
  std::optional<TextAnchor> textAnchor;
  std::optional<Length> letterSpacing;
  std::optional<bool> nonScalingStroke;
  // stroke-dasharray: an empty list is "none" (solid); stroke-dashoffset.
  std::optional<std::vector<Length>> dashArray;
  std::optional<Length> dashOffset;
};

// Inherited properties after the cascade, with SVG's initial values.
struct ComputedStyle {
  Paint fill{Paint::Kind::Color, Color{0x000000, 1}};
  Paint stroke{Paint::Kind::None};
  double strokeWidth = 1;
  CapsStyle lineCap = CapsStyle::None;  // butt
  JointStyle lineJoin = JointStyle::Miter;
  double miterLimit = 4;
  FillRule fillRule = FillRule::NonZero;
  double fillOpacity = 1, strokeOpacity = 1;
  bool hidden = false;
  Color color{0x000000, 1};
  std::string fontFamily = "Noto Sans";
  double fontSize = 16;
  bool bold = false, italic = false, underline = false;
  TextAnchor textAnchor = TextAnchor::Start;
  double letterSpacing = 0;
  bool nonScalingStroke = false;
  // Dash and gap lengths in user units, an even count (empty: solid), and where they start.
  std::vector<double> dashArray;
  double dashOffset = 0;
};

// `parent` with the properties of `declared` laid over it (percentages of stroke-width against
// `viewportDiagonal`).
ComputedStyle cascade(const ComputedStyle& parent, const StyleSpec& declared,
                      double viewportDiagonal);

struct Node {
  enum class Kind {
    Root,       // the <svg> element
    Group,      // <g>, <a>: a sprite, a clip (data-clip) or a symbol (data-symbol)
    Template,   // <symbol>: shown only through <use>
    Defs,       // <defs>: holds referenced content, shows nothing
    Shape,      // path, rect, circle, ellipse, line, polyline, polygon
    Image,      // <image>
    Text,       // <text> (inside a text field or on its own)
    TextField,  // <g data-textfield>
    Use,        // <use href="#id">
    Instance,   // <g data-instance="Symbol">
  };
  Kind kind = Kind::Group;
  std::string tag;
  std::string id;
  std::string label;  // inkscape:label
  int line = 0;

  // Clip and timeline roles.
  std::string symbol;      // data-symbol
  bool clip = false;       // a clip: data-clip, or any symbol
  int frame = 0;           // data-frame="N" on a direct child of a clip
  std::string frameLabel;  // data-label on a frame group
  int firstFrame = 0;      // data-frames="A-B" on a direct child of a clip
  int lastFrame = 0;
  int totalFrames = 0;  // data-totalframes
  bool play = false;    // data-play: the clip plays by itself
  // data-origin="X Y" on a symbol: the point of its drawing that becomes the origin of every
  // instance (the page itself still shows the drawing where it is).
  std::optional<Point> origin;
  std::string instanceOf;  // data-instance

  Matrix transform;
  StyleSpec style;

  // Shape
  std::vector<PathCommand> path;
  Rect bbox;             // geometry bounds (object bounding box)
  bool fillable = true;  // <line> has no inside

  // Use and Instance
  std::string href;
  double x = 0, y = 0;

  // Image
  BitmapDataPtr bitmap;
  Matrix imageMatrix;  // image pixels -> element space

  // Text: the designed lines and the baseline of each; the first tspan's style on top.
  std::vector<std::string> lines;
  std::vector<double> lineBaselines;
  double textX = 0;
  StyleSpec spanStyle;
  bool textHasTransform = false;

  // TextField: the box from the <rect>; the text is the Text child, if any.
  std::optional<Rect> box;

  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;

  // The instance name: the label, else the id.
  const std::string& name() const { return label.empty() ? id : label; }
  // "<path id=x>" for log lines.
  std::string describe() const;
  const Node* textChild() const;
};

struct GradientDef {
  bool radial = false;
  std::string id, href;
  int line = 0;
  std::optional<Length> x1, y1, x2, y2, cx, cy, r, fx, fy;
  std::optional<bool> userSpace;
  std::optional<Matrix> transform;
  std::optional<Gradient::Spread> spread;
  bool hasStops = false;
  std::vector<GradientStop> stops;
};

struct File {
  std::string path;                  // as loaded
  std::string name;                  // for log lines
  double width = 0, height = 0;      // viewport in px
  Matrix viewMatrix;                 // viewBox -> viewport
  double vbWidth = 0, vbHeight = 0;  // what 100% means in user units
  std::unique_ptr<Node> root;
  std::unordered_map<std::string, const Node*> ids;
  std::unordered_map<std::string, GradientDef> gradients;
  std::vector<const Node*> symbols;  // every data-symbol group, document order

  double viewportDiagonal() const;
  // Logs "[Art] <name>: <element>: <message>".
  void log(const Node* n, const std::string& message) const;
  // The same, once per file and key.
  void logOnce(const std::string& key, const Node* n, const std::string& message) const;

 private:
  mutable std::set<std::string> logged_;
};

using FilePtr = std::shared_ptr<const File>;

// The most elements one art file may hold; the rest of a larger file is skipped (logged).
constexpr long kMaxNodes = 200000;
// The most style-sheet text (all <style> elements together) and rules one art file may hold.
constexpr size_t kMaxStyleBytes = 1u << 20;
constexpr size_t kMaxStyleRules = 20000;
// The largest art file read (the game's largest picture is a few hundred kilobytes).
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// Reads and parses an art file. Never fails: a missing or broken file logs and gives a file
// with whatever parsed (possibly nothing).
FilePtr loadFile(const std::string& path, const std::string& displayName);
// Parses SVG text held in memory; `path` resolves relative image references.
FilePtr parseFile(const std::string& text, const std::string& path, const std::string& displayName);

// A gradient paint resolved for a shape: href chains followed, units and transform applied,
// `opacity` folded into the stops. Null when the reference does not resolve or paints
// nothing; `solid` is set instead when the gradient has a single stop.
struct ResolvedPaint {
  std::shared_ptr<Gradient> gradient;
  std::optional<Color> solid;
  bool found = false;
};
ResolvedPaint resolveGradient(const File& f, const std::string& id, const Rect& bbox,
                              double opacity, const Node* user);

}  // namespace pf::svg
