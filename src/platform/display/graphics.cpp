/*
 * Records drawing calls as a list of paths, each with its own copy of the fill and line in force,
 * and uses cairo to measure, hit test and paint them. The drawing methods append commands through
 * current(), which opens a path when a style call, clear() or addPath() has ended the previous
 * one, then move the pen and report the change. Bounds are worked out on demand and cached per
 * path and in total; changes drop them, except that a growing round line extends them. Hit testing
 * and painting use the per-path boxes to skip paths before building them in cairo, and cut very
 * large paths down first.
 */
#include "platform/display/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/display/bitmap.h"
#include "platform/display/path_clip.h"

namespace pf {

namespace {

// Replaces the context's current path. cairo converts each point with the matrix set at that
// moment, so the caller sets the matrix first. A list that does not begin with a Move starts at
// (0, 0).
void buildPath(cairo_t* cr, const std::vector<PathCommand>& cmds) {
  cairo_new_path(cr);
  double cx = 0, cy = 0;
  bool have = false;
  for (auto& c : cmds) {
    switch (c.op) {
      case PathCommand::Op::Move:
        cairo_move_to(cr, c.x1, c.y1);
        cx = c.x1, cy = c.y1, have = true;
        break;
      case PathCommand::Op::Line:
        if (!have) cairo_move_to(cr, cx, cy), have = true;
        cairo_line_to(cr, c.x1, c.y1);
        cx = c.x1, cy = c.y1;
        break;
      case PathCommand::Op::Curve: {  // quadratic: control (x1, y1), end (x2, y2)
        if (!have) cairo_move_to(cr, cx, cy), have = true;
        // cairo has only cubic curves, so each control point is placed two thirds of the way from
        // an end point to the quadratic's control. From (0, 0) with control (3, 3) and end (6, 0),
        // they become (2, 2) and (4, 2), which gives the same curve.
        double q1x = cx + 2.0 / 3.0 * (c.x1 - cx), q1y = cy + 2.0 / 3.0 * (c.y1 - cy);
        double q2x = c.x2 + 2.0 / 3.0 * (c.x1 - c.x2), q2y = c.y2 + 2.0 / 3.0 * (c.y1 - c.y2);
        cairo_curve_to(cr, q1x, q1y, q2x, q2y, c.x2, c.y2);
        cx = c.x2, cy = c.y2;
        break;
      }
      case PathCommand::Op::Cubic:
        if (!have) cairo_move_to(cr, cx, cy), have = true;
        cairo_curve_to(cr, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
        cx = c.x3, cy = c.y3;
        break;
      case PathCommand::Op::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

cairo_line_cap_t capOf(CapsStyle c) {
  switch (c) {
    case CapsStyle::Round:
      return CAIRO_LINE_CAP_ROUND;
    case CapsStyle::Square:
      return CAIRO_LINE_CAP_SQUARE;
    case CapsStyle::None:
      return CAIRO_LINE_CAP_BUTT;
  }
  // Reached only by a value outside the enum, which is then drawn round; joinOf ends the same way.
  return CAIRO_LINE_CAP_ROUND;
}
cairo_line_join_t joinOf(JointStyle j) {
  switch (j) {
    case JointStyle::Round:
      return CAIRO_LINE_JOIN_ROUND;
    case JointStyle::Miter:
      return CAIRO_LINE_JOIN_MITER;
    case JointStyle::Bevel:
      return CAIRO_LINE_JOIN_BEVEL;
  }
  return CAIRO_LINE_JOIN_ROUND;
}

// Sets every stroke property anew, because the context keeps those of the path drawn before. A
// zero, negative, NaN or infinite thickness becomes width 1; render() sets its own width
// afterwards for lines measured in device pixels.
void applyLine(cairo_t* cr, const LineStyle& l) {
  bool usable = std::isfinite(l.thickness) && l.thickness > 0;
  cairo_set_line_width(cr, usable ? l.thickness : 1.0);
  cairo_set_line_cap(cr, capOf(l.caps));
  cairo_set_line_join(cr, joinOf(l.joints));
  cairo_set_miter_limit(cr, std::isfinite(l.miterLimit) ? l.miterLimit : 4);
  if (l.dashes.empty()) {
    // Without this, a plain line would inherit the dashes of an earlier one.
    cairo_set_dash(cr, nullptr, 0, 0);
  } else {
    cairo_set_dash(cr, l.dashes.data(), int(l.dashes.size()),
                   std::isfinite(l.dashOffset) ? l.dashOffset : 0);
  }
}

// Returns a pattern that the caller must destroy, or null when the gradient cannot be painted. The
// colour transform is applied to the stops, so the pattern needs no further colouring.
cairo_pattern_t* gradientPattern(const Gradient& g, const ColorTransform& ct) {
  cairo_pattern_t* p;
  if (g.type == Gradient::Type::Linear)
    p = cairo_pattern_create_linear(g.x1, g.y1, g.x2, g.y2);
  else
    p = cairo_pattern_create_radial(g.fx, g.fy, 0, g.x1, g.y1, g.r);
  for (auto& s : g.stops) {
    Rgba c = ct.apply(Rgba::fromRgb(s.rgb, s.alpha));
    // Rgba channels run from 0 to 255 and cairo's from 0 to 1, so 51 becomes 0.2.
    cairo_pattern_add_color_stop_rgba(p, s.offset, c.r / 255, c.g / 255, c.b / 255, c.a / 255);
  }
  switch (g.spread) {
    case Gradient::Spread::Pad:
      cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
      break;
    case Gradient::Spread::Reflect:
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT);
      break;
    case Gradient::Spread::Repeat:
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
      break;
  }
  // The pattern matrix maps user space to pattern space: the inverse of gradient -> local.
  // A gradient squashed flat has no inverse and paints nothing.
  if (g.matrix.invertible()) {
    Matrix inv = g.matrix.inverted();
    cairo_matrix_t cm{inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
    cairo_pattern_set_matrix(p, &cm);
  }
  // A pattern in its error state would put the whole context into it, losing everything drawn
  // after: such a gradient (bad numbers, flat matrix) is left out instead.
  if (!g.matrix.invertible() || cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(p);
    return nullptr;
  }
  return p;
}

void setSolid(cairo_t* cr, uint32_t rgb, double alpha, const ColorTransform& ct) {
  Rgba c = ct.apply(Rgba::fromRgb(rgb, alpha));
  cairo_set_source_rgba(cr, c.r / 255, c.g / 255, c.b / 255, c.a / 255);
}

// A copy of `src` with the colour transform applied to every pixel.
cairo_surface_t* transformedCopy(const BitmapData& src, const ColorTransform& ct) {
  // The caller owns the returned surface and destroys it.
  int w = src.width(), h = src.height();
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // cairo requires a flush before the pixels are touched directly, and the mark_dirty call after
  // the loop tells it that they changed.
  cairo_surface_flush(out);
  const uint8_t* sp = src.data();
  uint8_t* dp = cairo_image_surface_get_data(out);
  int ss = src.stride(), ds = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    auto* s = reinterpret_cast<const uint32_t*>(sp + y * ss);
    auto* d = reinterpret_cast<uint32_t*>(dp + y * ds);
    for (int x = 0; x < w; ++x) {
      uint32_t p = s[x];
      // Stored colours are premultiplied by alpha, while the transform works on plain ones. With
      // alpha 128, a stored red of 64 becomes 64 * 255 / 128 = 127.5 here. A fully transparent
      // pixel has no colour to recover and would divide by zero, so it stays black.
      double a = (p >> 24) & 0xFF;
      Rgba c{0, 0, 0, a};
      if (a > 0) {
        c.r = ((p >> 16) & 0xFF) * 255.0 / a;
        c.g = ((p >> 8) & 0xFF) * 255.0 / a;
        c.b = (p & 0xFF) * 255.0 / a;
      }
      c = ct.apply(c);
      // Premultiplies again with the new alpha: 127.5 * 128 / 255 gives back 64. The packing below
      // relies on channels between 0 and 255, since a larger one would spill into its neighbour's
      // bits.
      double f = c.a / 255.0;
      d[x] = (uint32_t(std::lround(c.a)) << 24) | (uint32_t(std::lround(c.r * f)) << 16) |
             (uint32_t(std::lround(c.g * f)) << 8) | uint32_t(std::lround(c.b * f));
    }
  }
  cairo_surface_mark_dirty(out);
  return out;
}

// How far a stroke reaches beyond its path, in device pixels through `m`.
double strokeReach(const LineStyle& l, const Matrix& m) {
  // A generous estimate: it takes the full thickness, the larger of the two axis scales and the
  // miter limit held between 1 and 100. Thickness 10 at scale 2 with miter limit 4 gives 10 * 2 *
  // 4 + 4 = 84. A line that does not scale counts with a factor of 1.
  double t = std::isfinite(l.thickness) && l.thickness > 0 ? l.thickness : 1;
  double k = l.scaleMode == LineScaleMode::None
                 ? 1
                 : std::sqrt(std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d));
  double miter = std::isfinite(l.miterLimit) ? std::clamp(l.miterLimit, 1.0, 100.0) : 4;
  return t * k * miter + 4;
}

// The paths to fill and to stroke for `p` when it is far larger than the visible area of `cr`
// (see path_clip.h); false when it goes to the context as it is.
bool hugePathFor(cairo_t* cr, const GraphicsPath& p, const Rect* visible,
                 std::vector<PathCommand>& fillCmds, std::vector<PathCommand>& strokeCmds) {
  cairo_matrix_t cm;
  cairo_get_matrix(cr, &cm);
  Matrix toDevice{cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0};
  if (!reachesBeyondSafeRange(p.commands, toDevice)) return false;  // the usual case
  Rect area;
  if (visible) {
    area = *visible;
  } else {
    // Clip extents come back in user space, so the identity matrix is set to get them in device
    // pixels. The save and restore give the caller its own matrix back.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    area = {x1, y1, x2 - x1, y2 - y1};
  }
  if (!clipHugePath(p.commands, toDevice, area, 2, false, fillCmds)) return false;
  // The stroke is cut separately with its own reach, because a line whose path lies outside the
  // area can still show inside it. Without a line, strokeCmds stays as it was passed in.
  if (p.line)
    clipHugePath(p.commands, toDevice, area, strokeReach(*p.line, toDevice), true, strokeCmds);
  return true;
}

// A context used only for measuring and hit testing, which depend on the path and not on the
// surface's size, so one pixel is enough. It is made once and shared, so it must not be used from
// two threads at once, and its users empty its path when they finish.
cairo_t* scratch() {
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  static cairo_t* cr = cairo_create(s);
  cairo_identity_matrix(cr);
  return cr;
}

}  // namespace

// Must follow any edit of paths_ that does not update the caches itself. pathBounds() judges its
// cache by the number of entries alone, so a command added to an existing path would otherwise go
// unnoticed.
void Graphics::changed() {
  boundsCache_.reset();
  pathBounds_.clear();
  if (owner_) owner_->markDirty();
}

void Graphics::clear() {
  paths_.clear();
  fill_.reset();
  line_.reset();
  open_ = false;
  penX_ = penY_ = 0;
  changed();
}

// Only ends the current path; the next drawing call creates the new one. Several style calls in a
// row therefore leave no empty paths behind and need no repaint.
void Graphics::startNewPath() { open_ = false; }

// Styles are copied into the path when it opens, so later style calls leave earlier paths alone.
// The path begins with a Move to the pen, which is why callers update the pen only after calling
// this. The reference is good until paths_ next grows.
GraphicsPath& Graphics::current() {
  if (!open_ || paths_.empty()) {
    GraphicsPath p;
    p.fill = fill_;
    p.line = line_;
    p.commands.push_back({PathCommand::Op::Move, penX_, penY_});
    paths_.push_back(std::move(p));
    open_ = true;
  }
  return paths_.back();
}

void Graphics::lineStyle(double thickness, uint32_t rgb, double alpha, bool pixelHinting,
                         LineScaleMode scale, CapsStyle caps, JointStyle joints,
                         double miterLimit) {
  // A NaN thickness means no line at all, whereas 0 is kept and drawn as a hairline.
  if (std::isnan(thickness)) {
    noLineStyle();
    return;
  }
  line_ = LineStyle{thickness, rgb, alpha, pixelHinting, scale, caps, joints, miterLimit, {}};
  startNewPath();
}
void Graphics::noLineStyle() {
  line_.reset();
  startNewPath();
}
void Graphics::beginFill(uint32_t rgb, double alpha) {
  FillStyle f;
  // Keeps the low 24 bits, so 0xFF336699 is stored as 0x336699; opacity comes from alpha alone.
  f.rgb = rgb & 0xFFFFFF;
  f.alpha = alpha;
  fill_ = f;
  startNewPath();
}
void Graphics::beginGradientFill(std::shared_ptr<Gradient> g) {
  FillStyle f;
  f.kind = FillStyle::Kind::Gradient;
  f.gradient = std::move(g);
  fill_ = f;
  startNewPath();
}
void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bmp, const Matrix& m, bool repeat,
                               bool smooth) {
  FillStyle f;
  f.kind = FillStyle::Kind::Bitmap;
  // The bitmap is shared, not copied, so later changes to its pixels show when the path is next
  // painted.
  f.bitmap = std::move(bmp);
  f.bitmapMatrix = m;
  f.bitmapRepeat = repeat;
  f.bitmapSmooth = smooth;
  fill_ = f;
  startNewPath();
}
void Graphics::endFill() {
  fill_.reset();
  startNewPath();
}
void Graphics::moveTo(double x, double y) {
  current().commands.push_back({PathCommand::Op::Move, x, y});
  penX_ = x, penY_ = y;
  changed();
}
void Graphics::lineTo(double x, double y) {
  // A round line growing by one segment (a pencil stroke) only adds that segment's box: the
  // rest of what it covers stays as it was, and so do its bounds.
  bool grows = open_ && !paths_.empty() && line_ && !fill_ && line_->caps == CapsStyle::Round &&
               line_->joints == JointStyle::Round && line_->scaleMode == LineScaleMode::Normal &&
               line_->thickness > 0 && boundsCache_ && pathBounds_.size() == paths_.size();
  double fromX = penX_, fromY = penY_;
  current().commands.push_back({PathCommand::Op::Line, x, y});
  penX_ = x, penY_ = y;
  if (!grows) {
    changed();
    return;
  }
  double h = line_->thickness / 2;
  // With thickness 4, a segment from (10, 10) to (20, 10) gives the box at (8, 8) that is 14 wide
  // and 4 high.
  Rect seg{std::min(fromX, x) - h, std::min(fromY, y) - h, std::abs(x - fromX) + 2 * h,
           std::abs(y - fromY) + 2 * h};
  // Extending both caches instead of dropping them lets the next segment take this short way too.
  pathBounds_.back() = pathBounds_.back().unite(seg);
  boundsCache_ = boundsCache_->unite(seg);
  if (owner_) owner_->markDirtyArea(seg);
}
void Graphics::curveTo(double cx, double cy, double x, double y) {
  current().commands.push_back({PathCommand::Op::Curve, cx, cy, x, y});
  penX_ = x, penY_ = y;
  changed();
}
void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  current().commands.push_back({PathCommand::Op::Cubic, c1x, c1y, c2x, c2y, x, y});
  penX_ = x, penY_ = y;
  changed();
}
// The rectangle joins the open path, so several drawn under one style share one fill and one fill
// rule. The pen ends at the corner (x, y).
void Graphics::drawRect(double x, double y, double w, double h) {
  auto& p = current();
  p.commands.push_back({PathCommand::Op::Move, x, y});
  p.commands.push_back({PathCommand::Op::Line, x + w, y});
  p.commands.push_back({PathCommand::Op::Line, x + w, y + h});
  p.commands.push_back({PathCommand::Op::Line, x, y + h});
  p.commands.push_back({PathCommand::Op::Close});
  penX_ = x, penY_ = y;
  changed();
}
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
  if (eh < 0) eh = ew;
  // ew and eh are full corner diameters, and a negative eh copies ew. Each radius is limited to
  // half its side: for a 100 by 40 box with ew 60 and eh -1, rx is 30 and ry is 20.
  double rx = std::min(ew / 2, w / 2), ry = std::min(eh / 2, h / 2);
  if (rx <= 0 || ry <= 0) {
    drawRect(x, y, w, h);
    return;
  }
  // The usual factor for approximating a quarter ellipse with one cubic: control points lie this
  // fraction of the radius along the tangents, 5.52 for a radius of 10.
  constexpr double k = 0.5522847498;
  auto& p = current();
  using Op = PathCommand::Op;
  p.commands.push_back({Op::Move, x + rx, y});
  p.commands.push_back({Op::Line, x + w - rx, y});
  p.commands.push_back({Op::Cubic, x + w - rx + k * rx, y, x + w, y + ry - k * ry, x + w, y + ry});
  p.commands.push_back({Op::Line, x + w, y + h - ry});
  p.commands.push_back(
      {Op::Cubic, x + w, y + h - ry + k * ry, x + w - rx + k * rx, y + h, x + w - rx, y + h});
  p.commands.push_back({Op::Line, x + rx, y + h});
  p.commands.push_back({Op::Cubic, x + rx - k * rx, y + h, x, y + h - ry + k * ry, x, y + h - ry});
  p.commands.push_back({Op::Line, x, y + ry});
  p.commands.push_back({Op::Cubic, x, y + ry - k * ry, x + rx - k * rx, y, x + rx, y});
  p.commands.push_back({Op::Close});
  penX_ = x, penY_ = y;
  changed();
}
void Graphics::drawEllipse(double x, double y, double w, double h) {
  constexpr double k = 0.5522847498;
  double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  auto& p = current();
  using Op = PathCommand::Op;
  p.commands.push_back({Op::Move, cx + rx, cy});
  p.commands.push_back({Op::Cubic, cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry});
  p.commands.push_back({Op::Cubic, cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy});
  p.commands.push_back({Op::Cubic, cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry});
  p.commands.push_back({Op::Cubic, cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy});
  p.commands.push_back({Op::Close});
  penX_ = cx + rx, penY_ = cy;
  changed();
}
// The ellipse takes the top left corner of its box, so a circle at (50, 50) with radius 10 becomes
// the box (40, 40, 20, 20), and the pen ends at (60, 50).
void Graphics::drawCircle(double x, double y, double r) { drawEllipse(x - r, y - r, 2 * r, 2 * r); }

void Graphics::addPath(GraphicsPath p) {
  paths_.push_back(std::move(p));
  // Keeps the next drawing call from appending to the added path, which brings its own styles. The
  // pen stays where it was.
  open_ = false;
  changed();
}

// Gives one box per path in the same order, in local coordinates. The returned reference is to the
// cache itself, so a later change to the drawing alters what it shows.
const std::vector<Rect>& Graphics::pathBounds() const {
  if (pathBounds_.size() == paths_.size()) return pathBounds_;
  pathBounds_.clear();
  pathBounds_.reserve(paths_.size());
  cairo_t* cr = scratch();
  for (auto& p : paths_) {
    Rect r;
    if (p.commands.size() >= 2 || (p.commands.size() == 1 && p.line)) {
      Rect huge;
      if (hugePathBounds(p.commands, huge)) {
        // Beyond the graphics library's range: the points' own bounds (a little generous).
        r = p.line ? huge.outset(strokeReach(*p.line, Matrix{}) / 2) : huge;
      } else {
        buildPath(cr, p.commands);
        double x1, y1, x2, y2;
        if (p.line) {
          // The style has to be set before measuring, since width, caps, joins and dashes all
          // affect the stroke's extents.
          applyLine(cr, *p.line);
          cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
          r = r.unite({x1, y1, x2 - x1, y2 - y1});
        }
        if (p.fill || !p.line) {
          cairo_path_extents(cr, &x1, &y1, &x2, &y2);
          r = r.unite({x1, y1, x2 - x1, y2 - y1});
        }
      }
    }
    // A path with nothing to measure still gets an entry, which keeps the indexes aligned with
    // paths_ and the size check above true.
    pathBounds_.push_back(r);
  }
  cairo_new_path(cr);
  return pathBounds_;
}

Rect Graphics::bounds() const {
  if (boundsCache_) return *boundsCache_;
  Rect r;
  for (const Rect& b : pathBounds()) r = r.unite(b);
  boundsCache_ = r;
  return r;
}

bool Graphics::hitTest(Point local, bool shapeFlag) const {
  Rect b = bounds();
  if (!b.contains(local.x, local.y)) return false;
  if (!shapeFlag) return true;
  cairo_t* cr = scratch();
  const std::vector<Rect>& boxes = pathBounds();
  // Walk top-most first: a later path lies above an earlier one.
  for (size_t i = paths_.size(); i-- > 0;) {
    auto& p = paths_[i];
    if (p.commands.size() < 2) continue;
    // Hairlines keep their width on screen whatever the scale, so their box says nothing here.
    bool hairline = p.line && (p.line->scaleMode == LineScaleMode::None || p.line->thickness <= 0);
    if (!hairline && !boxes[i].contains(local.x, local.y)) continue;
    std::vector<PathCommand> fillCmds, strokeCmds;
    // The scratch matrix is the identity, so local coordinates serve as device ones, and a huge
    // path need only be right near the point: for (100, 50) that is 99 to 101 by 49 to 51.
    Rect around{local.x - 1, local.y - 1, 2, 2};
    bool huge = hugePathFor(cr, p, &around, fillCmds, strokeCmds);
    if (p.line) {
      buildPath(cr, huge ? strokeCmds : p.commands);
      applyLine(cr, *p.line);
      // The comma empties the shared scratch path before returning true.
      if (cairo_in_stroke(cr, local.x, local.y)) return cairo_new_path(cr), true;
    }
    if (p.fill) {
      buildPath(cr, huge ? fillCmds : p.commands);
      cairo_set_fill_rule(cr, p.fill->rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                : CAIRO_FILL_RULE_WINDING);
      if (cairo_in_fill(cr, local.x, local.y)) return cairo_new_path(cr), true;
    }
  }
  cairo_new_path(cr);
  return false;
}

void Graphics::render(RenderContext& rc) const {
  cairo_t* cr = rc.cr;
  const ColorTransform& ct = rc.colorTransform;
  cairo_set_antialias(cr,
                      rc.quality == Quality::Low ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  // Paths that lie wholly outside the area being painted are not built at all.
  cairo_matrix_t userToDevice;
  cairo_get_matrix(cr, &userToDevice);
  const cairo_matrix_t& um = userToDevice;
  Matrix toDevice{um.xx, um.yx, um.xy, um.yy, um.x0, um.y0};
  double cx1, cy1, cx2, cy2;
  // Reads the clip in device pixels, then puts the object's matrix back, which the paths below are
  // built with.
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_set_matrix(cr, &userToDevice);
  Rect clipBox{cx1, cy1, cx2 - cx1, cy2 - cy1};
  const std::vector<Rect>& boxes = pathBounds();
  for (size_t i = 0; i < paths_.size(); ++i) {
    auto& p = paths_[i];
    if (p.commands.size() < 2) continue;
    if (!p.fill && !p.line) continue;
    bool hairline = p.line && (p.line->scaleMode == LineScaleMode::None || p.line->thickness <= 0);
    // The box is mapped to device pixels, with 2 pixels to spare. Hairlines are exempt because
    // their boxes were measured in local units: at scale 0.1, a width of 4 would count as 0.4
    // pixels although it is painted 4 wide.
    if (!hairline && !toDevice.mapRect(boxes[i]).outset(2).intersects(clipBox)) continue;
    // With both fill and line, opacity must apply to the finished picture. Painted one by one at
    // 0.5, they would add up to 0.75 where the line overlaps the fill, and the fill would show
    // through.
    bool group = p.opacity < 1 && p.fill && p.line;
    if (p.opacity <= 0) continue;
    // Comes after the last early continue, so each pushed group reaches its pop below.
    if (group) cairo_push_group(cr);
    double pathAlpha = group ? 1.0 : p.opacity;
    ColorTransform pct = ct;
    // Scaling the multiplier and the offset together scales the resulting alpha: at opacity 0.5, a
    // multiplier of 0.8 and an offset of 20 become 0.4 and 10.
    pct.alphaMultiplier *= pathAlpha;
    pct.alphaOffset *= pathAlpha;
    // A shape far larger than the screen is cut to what can show first.
    std::vector<PathCommand> fillCmds, strokeCmds;
    bool huge = hugePathFor(cr, p, nullptr, fillCmds, strokeCmds);
    buildPath(cr, huge ? fillCmds : p.commands);
    if (p.fill) {
      const FillStyle& f = *p.fill;
      cairo_set_fill_rule(
          cr, f.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_surface_t* tmp = nullptr;
      cairo_pattern_t* pat = nullptr;
      if (f.kind == FillStyle::Kind::Solid) {
        setSolid(cr, f.rgb, f.alpha, pct);
      } else if (f.kind == FillStyle::Kind::Gradient && f.gradient) {
        pat = gradientPattern(*f.gradient, pct);
      } else if (f.kind == FillStyle::Kind::Bitmap && f.bitmap && f.bitmap->width() > 0) {
        if (rc.layerRoot) rc.layerUnsafe = true;  // its pixels change without telling us
        if (pct.isIdentity()) {
          pat = cairo_pattern_create_for_surface(f.bitmap->surface());
        } else {
          // Goes through the whole bitmap on each paint, which the identity case avoids.
          tmp = transformedCopy(*f.bitmap, pct);
          pat = cairo_pattern_create_for_surface(tmp);
        }
        if (f.bitmapMatrix.invertible()) {
          Matrix inv = f.bitmapMatrix.inverted();
          cairo_matrix_t cm{inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
          cairo_pattern_set_matrix(pat, &cm);
          cairo_pattern_set_extend(pat, f.bitmapRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
          cairo_pattern_set_filter(pat, f.bitmapSmooth && rc.quality != Quality::Low
                                            ? CAIRO_FILTER_GOOD
                                            : CAIRO_FILTER_NEAREST);
        } else {  // a flat fill shows nothing
          cairo_pattern_destroy(pat);
          pat = nullptr;
        }
      }
      if (pat) cairo_set_source(cr, pat);
      // Without a pattern the source would still be the one set earlier, so a gradient or bitmap
      // that cannot be painted is skipped. The path is preserved for the stroke.
      if (pat || f.kind == FillStyle::Kind::Solid) cairo_fill_preserve(cr);
      // The context holds its own reference to the pattern, and the pattern one to the surface, so
      // these calls only give up ours.
      if (pat) cairo_pattern_destroy(pat);
      if (tmp) cairo_surface_destroy(tmp);
    }
    if (p.line) {
      const LineStyle& l = *p.line;
      // The preserved path is the one cut for the fill, so the stroke's own version replaces it.
      if (huge) buildPath(cr, strokeCmds);
      applyLine(cr, l);
      cairo_pattern_t* pat = nullptr;
      if (l.gradient) {
        pat = gradientPattern(*l.gradient, pct);
        if (pat) cairo_set_source(cr, pat);
      } else {
        setSolid(cr, l.rgb, l.alpha, pct);
      }
      if (l.gradient && !pat) {
        // Nothing to stroke with.
      } else if (l.scaleMode == LineScaleMode::None || l.thickness <= 0) {
        // Thickness in device pixels whatever the object's scale (0 is a hairline).
        cairo_save(cr);
        // The path's points are already fixed in device space, while the pen is shaped by the
        // matrix in force when stroking. Switching to the identity now changes the width and
        // dashes to pixels without moving the line.
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, l.thickness <= 0 ? 1.0 : l.thickness);
        cairo_stroke_preserve(cr);
        cairo_restore(cr);
      } else {
        cairo_stroke_preserve(cr);
      }
      if (pat) cairo_pattern_destroy(pat);
    }
    cairo_new_path(cr);
    if (group) {
      // Ends the group and paints fill and line together, applying the opacity once.
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, p.opacity);
    }
  }
}

Shape::Shape() : graphics_(this) {}

}  // namespace pf
