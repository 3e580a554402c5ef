// Vector drawing: a list of paths, each with an optional fill and an optional line style.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/display_object.h"

namespace pf {

class BitmapData;

enum class CapsStyle { Round, None, Square };
enum class JointStyle { Round, Miter, Bevel };
enum class FillRule { NonZero, EvenOdd };
enum class LineScaleMode { Normal, None };  // Normal: the thickness scales with the object

struct GradientStop {
  double offset;  // 0..1
  uint32_t rgb;
  double alpha;  // 0..1
};

struct Gradient {
  enum class Type { Linear, Radial } type = Type::Linear;
  enum class Spread { Pad, Reflect, Repeat } spread = Spread::Pad;
  // Linear: from (x1, y1) to (x2, y2). Radial: centre (x1, y1), radius r, focus (fx, fy).
  double x1 = 0, y1 = 0, x2 = 1, y2 = 0, r = 1, fx = 0, fy = 0;
  Matrix matrix;  // gradient space -> local space
  std::vector<GradientStop> stops;
};

struct FillStyle {
  enum class Kind { Solid, Gradient, Bitmap } kind = Kind::Solid;
  uint32_t rgb = 0;
  double alpha = 1;
  std::shared_ptr<Gradient> gradient;
  std::shared_ptr<BitmapData> bitmap;
  Matrix bitmapMatrix;
  bool bitmapRepeat = true;
  bool bitmapSmooth = false;
  FillRule rule = FillRule::NonZero;
};

struct LineStyle {
  double thickness = 1;
  uint32_t rgb = 0;
  double alpha = 1;
  bool pixelHinting = false;
  LineScaleMode scaleMode = LineScaleMode::Normal;
  CapsStyle caps = CapsStyle::Round;
  JointStyle joints = JointStyle::Round;
  double miterLimit = 3;
  std::shared_ptr<Gradient> gradient;  // stroke paint, when not solid
  // Dash and gap lengths along the line (an even count; empty: solid), and where the pattern
  // starts, in the line's own units.
  std::vector<double> dashes;
  double dashOffset = 0;
};

struct PathCommand {
  enum class Op { Move, Line, Curve, Cubic, Close } op;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // end point is the last pair used
};

struct GraphicsPath {
  std::vector<PathCommand> commands;
  std::optional<FillStyle> fill;
  std::optional<LineStyle> line;
  double opacity = 1;  // group opacity of this path (fill and stroke together)
};

class Graphics {
 public:
  explicit Graphics(DisplayObject* owner) : owner_(owner) {}

  // Flash-style drawing API: styles apply to the commands that follow.
  void clear();
  void lineStyle(double thickness, uint32_t rgb = 0, double alpha = 1, bool pixelHinting = false,
                 LineScaleMode scale = LineScaleMode::Normal, CapsStyle caps = CapsStyle::Round,
                 JointStyle joints = JointStyle::Round, double miterLimit = 3);
  void noLineStyle();
  void beginFill(uint32_t rgb, double alpha = 1);
  void beginGradientFill(std::shared_ptr<Gradient> g);
  void beginBitmapFill(std::shared_ptr<BitmapData> bmp, const Matrix& m = {}, bool repeat = true,
                       bool smooth = false);
  void endFill();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);
  void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void drawRect(double x, double y, double w, double h);
  void drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH = -1);
  void drawCircle(double x, double y, double r);
  void drawEllipse(double x, double y, double w, double h);

  // Adds a complete path (the art loader builds shapes this way).
  void addPath(GraphicsPath p);

  const std::vector<GraphicsPath>& paths() const { return paths_; }
  bool empty() const { return paths_.empty(); }

  Rect bounds() const;  // local bounds including half the line thickness
  bool hitTest(Point local, bool shapeFlag) const;
  void render(RenderContext& rc) const;

 private:
  GraphicsPath& current();
  void startNewPath();
  void changed();
  const std::vector<Rect>& pathBounds() const;

  DisplayObject* owner_;
  std::vector<GraphicsPath> paths_;
  std::optional<FillStyle> fill_;
  std::optional<LineStyle> line_;
  bool open_ = false;  // the last path takes further commands
  double penX_ = 0, penY_ = 0;
  mutable std::optional<Rect> boundsCache_;
  // Local bounds of each path (same order as paths_), so that drawing a small box and hit
  // testing a point only build the paths that can touch it.
  mutable std::vector<Rect> pathBounds_;
};

// A display object that is only vector drawing (not interactive).
class Shape : public DisplayObject {
 public:
  Shape();
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }
  Rect contentBounds() const override { return graphics_.bounds(); }
  void renderContent(RenderContext& rc) const override { graphics_.render(rc); }
  bool hitContent(Point local, bool shapeFlag) const override {
    return graphics_.hitTest(local, shapeFlag);
  }

 private:
  Graphics graphics_;
};

}  // namespace pf
