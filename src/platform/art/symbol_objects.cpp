// The display objects the symbol library makes from the nodes of an art file: groups, uses,
// shapes with their fills and strokes, and text fields placed on their baselines.

// Index of this file:
// [SECTION] Nodes to display objects
// [SECTION] Shapes and fills
// [SECTION] Text fields

#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/art/svg_document.h"
#include "platform/art/symbol_library_internal.h"
#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/text/text_field.h"

namespace pf {

namespace {

// Where the first baseline of a field's text lies below the top of its layout, and how tall one
// line is, measured the way text fields lay out (no hinting, unhinted metrics).
struct LineMetrics {
  double baseline = 0;
  double height = 0;
};

// Lays the text out once in a throwaway layout and divides Pango's integer units by PANGO_SCALE,
// so both results are in the same units as the font size. makeTextField relies on the baseline to
// work back from where the drawing puts the text to the top of the field.
LineMetrics measureLine(const TextFormat& f, const std::string& text) {
  // Built on the first call and kept for the life of the process, so the font options set here
  // hold for every later measurement.
  static PangoContext* ctx = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(c, fo);
    cairo_font_options_destroy(fo);
    pango_context_set_round_glyph_positions(c, FALSE);
    pango_context_set_language(c, pango_language_from_string("en"));
    return c;
  }();
  PangoLayout* layout = pango_layout_new(ctx);
  // Pango takes a comma-separated family list, so a font named "Foo" becomes "Foo,Noto Sans" and
  // falls back when Foo is not installed.
  std::string family =
      f.font.empty() || f.font == "Noto Sans" ? "Noto Sans" : f.font + ",Noto Sans";
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  // An absolute size is given in Pango units: 12 becomes 12 * 1024 = 12288. The clamp keeps a
  // zero, negative or huge size from reaching Pango.
  pango_font_description_set_absolute_size(d, std::clamp(f.size, 1.0, 2000.0) * PANGO_SCALE);
  pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  // An empty line is measured as "x", so a field without text still gets a baseline and line
  // height from its font. The const reference keeps the temporary string alive until the function
  // ends.
  const std::string& t = text.empty() ? std::string("x") : text;
  pango_layout_set_text(layout, t.data(), int(t.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  LineMetrics m{pango_layout_get_baseline(layout) / double(PANGO_SCALE),
                logical.height / double(PANGO_SCALE)};
  g_object_unref(layout);
  return m;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Nodes to display objects
//-----------------------------------------------------------------------------

// Builds the display object of one node. Clips come back not started: whoever places them
// starts them once they are in place.
DisplayObjectPtr SymbolLibrary::Impl::make(const FilePtr& f, const Node& n,
                                           const ComputedStyle& inherited, const Placement& pl,
                                           const Chain& chain) {
  const svg::File& file = *f;
  // Tested before the node is charged or the depth raised, so a cut node changes neither count.
  // Callers must expect null from here.
  if (makeDepth >= kMaxMakeDepth) {
    file.logOnce("make-depth", &n,
                 "nested more than " + std::to_string(kMaxMakeDepth) + " levels deep; cut here");
    return nullptr;
  }
  // Lowers makeDepth on every way out of make(), including the early returns below. The member is
  // a reference to the counter itself, since ++makeDepth yields the variable.
  struct Depth {
    int& d;
    ~Depth() { --d; }
  } depth{++makeDepth};
  if (!takeNode(file, n)) return nullptr;
  ComputedStyle cs = svg::cascade(inherited, n.style, file.viewportDiagonal());
  // Opacity is read from the node's own style, not the cascaded one. It acts on the finished
  // object, children included, so inheriting it would apply it again at each level.
  double alpha = n.style.opacity.value_or(1);
  Matrix m = n.transform;
  bool leaf = false;
  DisplayObjectPtr obj;
  // Each case produces the unplaced object and may adjust m, alpha and leaf; the code after the
  // switch then applies the placement in one place. Use is the exception and returns directly.
  switch (n.kind) {
    case Node::Kind::Root:
    case Node::Kind::Defs:
    case Node::Kind::Template:
      return nullptr;
    case Node::Kind::Group:
      // Only a group that is a symbol or is marked as a clip gets a MovieClip; any other group
      // becomes a plain Sprite with no timeline of its own.
      if (!n.symbol.empty() || n.clip) {
        auto clip = n.symbol.empty() ? std::make_shared<MovieClip>() : newClipFor(n.symbol);
        // A <use> of this clip has entered it already.
        auto inner = chain && chain->node == &n ? std::optional(chain) : enter(chain, &n);
        if (inner) {
          // The clip's content gets a blank Placement because pl is applied to the clip itself
          // below; passing it on would move and fade the children twice.
          populate(*clip, f, n, cs, Placement{}, *inner);
        } else {
          file.logOnce("loop:" + n.symbol, &n, "this clip contains itself; left empty");
        }
        obj = clip;
      } else {
        obj = makeSprite(f, n, cs, chain);
      }
      break;
    case Node::Kind::Shape:
      obj = makeShape(file, n, cs, alpha);
      // Resetting this keeps the opacity from counting twice: 0.5 on the path and 0.5 again on the
      // object would show as 0.25.
      alpha = 1;  // drawn as the path's own opacity
      leaf = true;
      break;
    case Node::Kind::Image: {
      auto bmp = std::make_shared<Bitmap>(n.bitmap, true);
      bmp->setPixelSnapping(false);
      m = m * n.imageMatrix;
      obj = bmp;
      leaf = true;
      break;
    }
    case Node::Kind::Text:
    case Node::Kind::TextField:
      obj = makeTextField(file, n, cs, m, alpha);
      leaf = true;
      break;
    case Node::Kind::Use:
      // makeUse folds pl into the placement it hands to its target, so the shared code below must
      // not apply it again.
      return makeUse(f, n, cs, pl, chain);
    case Node::Kind::Instance: {
      auto clip = instanceOf(n.instanceOf, &file, &n, chain);
      // The new instance may already carry an alpha of its own. It is multiplied in here so that
      // the setAlpha below keeps its share.
      alpha *= clip->alpha();
      m = m * Matrix::translate(n.x, n.y);
      obj = clip;
      break;
    }
  }
  if (!obj) return nullptr;
  obj->setName(!pl.name.empty() ? pl.name : n.name());
  // The right-hand matrix acts first: the node's own transform, then whatever the outer element
  // adds around it.
  Matrix full = pl.pre * m;
  if (!isIdentity(full)) obj->setMatrix(full);
  if (alpha * pl.alpha != 1) obj->setAlpha(alpha * pl.alpha);
  // ignoreDisplay silences only the node's own display value; hiding from an outer element still
  // counts. Inherited cs.hidden is applied to leaves alone, because making a container invisible
  // would also hide descendants whose own style shows them again. A hidden object is still created
  // and keeps its name.
  bool hidden = pl.hidden || (!pl.ignoreDisplay && n.style.displayNone.value_or(false)) ||
                (leaf && cs.hidden);
  if (hidden) obj->setVisible(false);
  return obj;
}

// Children are added in file order, so later ones draw on top, and nodes that yield null are
// skipped. They inherit cs but get a blank Placement, as the caller places the sprite as a whole.
DisplayObjectPtr SymbolLibrary::Impl::makeSprite(const FilePtr& f, const Node& n,
                                                 const ComputedStyle& cs, const Chain& chain) {
  auto sprite = std::make_shared<Sprite>();
  for (auto& c : n.children) {
    auto child = make(f, *c, cs, Placement{}, chain);
    if (!child) continue;
    sprite->addChild(child);
    // Started only after addChild, so the clip already has its parent when its timeline begins.
    // Clips deeper down were started the same way by the makeSprite call that added them.
    if (auto clip = std::dynamic_pointer_cast<MovieClip>(child)) clip->startTimeline();
  }
  return sprite;
}

// Usually adds no wrapper: the transform, opacity, hiding and name of the use are packed into a
// Placement and the target is made with it, taking the place of the use. A target that cannot be
// shown gives an empty sprite.
DisplayObjectPtr SymbolLibrary::Impl::makeUse(const FilePtr& f, const Node& n,
                                              const ComputedStyle& cs, const Placement& pl,
                                              const Chain& chain) {
  const svg::File& file = *f;
  Placement inner;
  // The x/y offset lies inside the transform of the use: with a scale of 2 and x = 10, the
  // target's origin lands at 20.
  inner.pre = pl.pre * n.transform * Matrix::translate(n.x, n.y);
  inner.alpha = pl.alpha * n.style.opacity.value_or(1);
  inner.hidden = pl.hidden || (!pl.ignoreDisplay && n.style.displayNone.value_or(false));
  inner.name = !pl.name.empty() ? pl.name : n.name();
  // The placeholder carries the name, so a lookup by name still finds an object. It gets no matrix
  // or alpha, having nothing to draw.
  auto empty = [&]() -> DisplayObjectPtr {
    auto s = std::make_shared<Sprite>();
    s->setName(inner.name);
    return s;
  };
  if (n.href.empty()) return empty();
  auto it = file.ids.find(n.href);
  if (it == file.ids.end()) {
    file.logOnce("use:" + n.href, &n, "#" + n.href + " not found");
    return empty();
  }
  const Node* target = it->second;
  // Yields no chain when the target is already being expanded further out, which stops endless
  // recursion. Otherwise the new chain starts with the target, which is how make() knows not to
  // enter the same clip a second time.
  auto inner2 = enter(chain, target);
  if (!inner2) {
    file.logOnce("use-loop:" + n.href, &n, "#" + n.href + " contains this use; left empty");
    return empty();
  }
  if (target->kind == Node::Kind::Defs) return empty();
  // make() returns null for this kind, so its cascade, matrix, alpha and visibility are all worked
  // out here by hand.
  if (target->kind == Node::Kind::Template) {
    // A <symbol> shows as a group where it is used.
    ComputedStyle tcs = svg::cascade(cs, target->style, file.viewportDiagonal());
    auto s = makeSprite(f, *target, tcs, *inner2);
    s->setName(inner.name);
    if (!isIdentity(inner.pre)) s->setMatrix(inner.pre);
    double a = inner.alpha * target->style.opacity.value_or(1);
    if (a != 1) s->setAlpha(a);
    if (inner.hidden || target->style.displayNone.value_or(false)) s->setVisible(false);
    return s;
  }
  // The target inherits cs, the style at the use, and not that of the place where it is defined.
  // ignoreDisplay is not passed on, so the target's own display value counts. A null result, such
  // as a refused node, becomes the placeholder.
  auto obj = make(f, *target, cs, inner, *inner2);
  return obj ? obj : empty();
}

//-----------------------------------------------------------------------------
// [SECTION] Shapes and fills
//-----------------------------------------------------------------------------

std::optional<FillStyle> SymbolLibrary::Impl::fillOf(const svg::File& file, const Node& n,
                                                     const svg::Paint& p, double opacity,
                                                     const ComputedStyle& cs) {
  using K = svg::Paint::Kind;
  // Combines the colour's own alpha with the fill or stroke opacity: 0.5 and 0.5 give 0.25.
  auto solid = [&](svg::Color c) {
    FillStyle fs;
    fs.kind = FillStyle::Kind::Solid;
    fs.rgb = c.rgb;
    fs.alpha = c.alpha * opacity;
    fs.rule = cs.fillRule;
    return fs;
  };
  switch (p.kind) {
    case K::None:
      return std::nullopt;
    case K::Color:
      return solid(p.color);
    case K::CurrentColor:
      return solid(cs.color);
    case K::Url: {
      // The opacity goes into the resolver, so the gradient it returns is used as it is, without
      // multiplying again.
      auto r = svg::resolveGradient(file, p.url, n.bbox, opacity, &n);
      if (r.gradient) {
        FillStyle fs;
        fs.kind = FillStyle::Kind::Gradient;
        fs.gradient = r.gradient;
        fs.rule = cs.fillRule;
        return fs;
      }
      if (r.solid) {  // a single stop: its colour, the opacity already applied
        FillStyle fs = solid(*r.solid);
        // Replaces the alpha that solid() just computed, which had the opacity multiplied in a
        // second time.
        fs.alpha = r.solid->alpha;
        return fs;
      }
      if (r.found) return std::nullopt;  // a gradient that paints nothing here
      // The fallback applies only when the reference did not resolve to a gradient, and then
      // nothing is logged.
      if (p.fallbackKind) {
        if (*p.fallbackKind == K::Color) return solid(p.fallbackColor);
        if (*p.fallbackKind == K::CurrentColor) return solid(cs.color);
        return std::nullopt;
      }
      if (file.ids.count(p.url))
        file.logOnce("paint-kind:" + p.url, &n, "paint #" + p.url + " is not a gradient");
      else
        file.logOnce("paint:" + p.url, &n, "paint #" + p.url + " not found");
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Returns a Shape even when there is nothing to draw, so the node keeps its name and place in the
// tree. The node's opacity is stored on the path, apart from the fill and stroke opacities, which
// go into their own paints.
DisplayObjectPtr SymbolLibrary::Impl::makeShape(const svg::File& file, const Node& n,
                                                const ComputedStyle& cs, double opacity) {
  auto shape = std::make_shared<Shape>();
  if (n.path.empty()) return shape;
  GraphicsPath gp;
  gp.commands = n.path;
  if (n.fillable) gp.fill = fillOf(file, n, cs.fill, cs.fillOpacity, cs);
  if (cs.strokeWidth > 0) {
    // Strokes resolve their paint through the same function as fills; the fill rule it sets is
    // simply not carried over to the line.
    if (auto s = fillOf(file, n, cs.stroke, cs.strokeOpacity, cs)) {
      LineStyle ls;
      ls.thickness = cs.strokeWidth;
      ls.caps = cs.lineCap;
      ls.joints = cs.lineJoin;
      ls.miterLimit = cs.miterLimit;
      ls.scaleMode = cs.nonScalingStroke ? LineScaleMode::None : LineScaleMode::Normal;
      if (s->kind == FillStyle::Kind::Gradient) {
        ls.gradient = s->gradient;
      } else {
        ls.rgb = s->rgb;
        ls.alpha = s->alpha;
      }
      gp.line = ls;
    }
  }
  gp.opacity = opacity;
  if (gp.fill || gp.line) shape->graphics().addPath(std::move(gp));
  return shape;
}

//-----------------------------------------------------------------------------
// [SECTION] Text fields
//-----------------------------------------------------------------------------

// A text field (or a lone <text>) placed so that its first baseline and its alignment edge
// land where the drawing has them. `m` comes in as the group's transform and goes out with
// the field's position.
DisplayObjectPtr SymbolLibrary::Impl::makeTextField(const svg::File& file, const Node& n,
                                                    const ComputedStyle& cs, Matrix& m,
                                                    double& alpha) {
  auto tf = std::make_shared<TextField>();
  // May be null when a field has no text child, so every later use of t is guarded and has a
  // default.
  const Node* t = n.kind == Node::Kind::Text ? &n : n.textChild();
  ComputedStyle tcs = cs;
  // For a lone text node, cs already includes its style, so only a separate text child is cascaded
  // here. The span style comes last and wins over both.
  if (t && t != &n) tcs = svg::cascade(tcs, t->style, file.viewportDiagonal());
  if (t) tcs = svg::cascade(tcs, t->spanStyle, file.viewportDiagonal());
  if (t && t != &n && t->textHasTransform)
    file.logOnce("text-transform:" + n.name(), t, "transform on a text field's text is ignored");

  TextFormat fmt;
  fmt.font = tcs.fontFamily;
  fmt.size = tcs.fontSize;
  fmt.bold = tcs.bold;
  fmt.italic = tcs.italic;
  fmt.underline = tcs.underline;
  fmt.letterSpacing = tcs.letterSpacing;
  fmt.align = tcs.textAnchor == svg::TextAnchor::Middle ? TextAlign::Center
              : tcs.textAnchor == svg::TextAnchor::End  ? TextAlign::Right
                                                        : TextAlign::Left;
  using K = svg::Paint::Kind;
  switch (tcs.fill.kind) {
    case K::Color:
      fmt.color = tcs.fill.color.rgb;
      // Only the rgb part goes into the format, so transparency moves to the whole field: a colour
      // alpha of 0.5 with fill opacity 0.8 multiplies the caller's alpha by 0.4.
      alpha *= tcs.fill.color.alpha * tcs.fillOpacity;
      break;
    case K::CurrentColor:
      fmt.color = tcs.color.rgb;
      alpha *= tcs.color.alpha * tcs.fillOpacity;
      break;
    case K::None:
      // With no fill the field still exists with its text and layout, but is fully transparent.
      alpha = 0;
      break;
    case K::Url:
      file.logOnce("text-paint:" + n.name(), t ? t : &n, "text is drawn in one solid colour");
      // Resolved against a unit box at full opacity because only the colour of the first stop is
      // wanted. If no gradient results, the format keeps its default colour.
      if (auto g = svg::resolveGradient(file, tcs.fill.url, {0, 0, 1, 1}, 1, &n); g.gradient)
        fmt.color = g.gradient->stops.front().rgb;
      break;
  }

  std::string text;
  std::vector<std::string> lines = t ? t->lines : std::vector<std::string>{};
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  // Measured after the format's font, size and style are set, and on the first line alone, since
  // that is the baseline the field is placed by.
  LineMetrics lm = measureLine(fmt, lines.empty() ? std::string() : lines[0]);
  // Leading is the gap beyond the natural line height: baselines at 100 and 120 with a height of
  // 17 give 3. It is negative when the drawing sets lines tighter, and the first pair decides for
  // all lines.
  if (t && t->lineBaselines.size() >= 2)
    fmt.leading = (t->lineBaselines[1] - t->lineBaselines[0]) - lm.height;

  tf->setDefaultTextFormat(fmt);
  tf->setMultiline(lines.size() > 1);
  tf->setWordWrap(false);
  const double g = TextField::kGutter;
  Rect box;
  if (n.box) {
    box = *n.box;
    tf->setBoxSize(box.w, box.h);
    tf->setText(text);
  } else {
    // Without a drawn box, the text is laid out in a huge one first so that its size does not
    // limit the measurement, then the field shrinks to the text plus a gutter on each side.
    tf->setBoxSize(100000, 100000);
    tf->setText(text);
    box.w = tf->textWidth() + 2 * g;
    box.h = tf->textHeight() + 2 * g;
    tf->setBoxSize(box.w, box.h);
  }
  // Without a recorded baseline, this value makes y below come out as exactly box.y, so the field
  // sits at the top of its box.
  double baseline = t && !t->lineBaselines.empty() ? t->lineBaselines[0] : box.y + g + lm.baseline;
  double anchorX = t ? t->textX : box.x + g;
  // The gutter is taken out so that the text, not the field's edge, meets the anchor. With a
  // gutter of 2, width 54 and anchor 100, left gives x = 98, centre 73 and right 48, where the
  // text ends at 48 + 54 - 2 = 100.
  double x = fmt.align == TextAlign::Center  ? anchorX - box.w / 2
             : fmt.align == TextAlign::Right ? anchorX - box.w + g
                                             : anchorX - g;
  double y = baseline - g - lm.baseline;
  // Multiplied on the right, so the offset is in the text's own coordinates and the group's
  // transform scales or rotates it too. make() picks up the changed m when it places the field.
  m = m * Matrix::translate(x, y);
  return tf;
}

}  // namespace pf
