#include "platform/art/symbol_library.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/art/svg_document.h"
#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/text/text_field.h"

namespace pf {

using svg::ComputedStyle;
using svg::FilePtr;
using svg::Node;

namespace {

// What an outer element adds around a node when it is instantiated: a frame group's or a
// <use>'s transform and opacity, and whether its display counts.
struct Placement {
  Matrix pre;
  double alpha = 1;
  bool hidden = false;         // an outer element hides it
  bool ignoreDisplay = false;  // display on frame placements only tells viewers the frame
  std::string name;            // overrides the node's own name when set
};

bool isIdentity(const Matrix& m) { return m == Matrix{}; }

std::string canonical(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  return ec ? path : p.string();
}

// Where the first baseline of a field's text lies below the top of its layout, and how tall one
// line is, measured the way text fields lay out (no hinting, unhinted metrics).
struct LineMetrics {
  double baseline = 0;
  double height = 0;
};

LineMetrics measureLine(const TextFormat& f, const std::string& text) {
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
  std::string family =
      f.font.empty() || f.font == "Noto Sans" ? "Noto Sans" : f.font + ",Noto Sans";
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_absolute_size(d, std::clamp(f.size, 1.0, 2000.0) * PANGO_SCALE);
  pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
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

struct SymbolLibrary::Impl : std::enable_shared_from_this<SymbolLibrary::Impl> {
  struct SymbolRef {
    FilePtr file;
    const Node* node = nullptr;
  };
  std::map<std::string, FilePtr> files;  // by canonical path
  std::unordered_map<std::string, SymbolRef> symbols;
  std::unordered_map<std::string, Factory> classes;

  // --- the node budget of one creation
  //
  // Art can describe far more than it takes to write: ten instances of a symbol that holds ten
  // instances of the next, six levels deep, is a million nodes from two kilobytes. Everything
  // one call makes (create, build, a document, or a timeline child made when a frame is
  // entered), nested instances included, shares one budget; past it the rest is skipped.
  long budgetLeft = 0;
  int creationDepth = 0;
  bool budgetLogged = false;
  struct Creation {
    Impl& impl;
    explicit Creation(Impl& i) : impl(i) {
      if (impl.creationDepth++ == 0) {
        impl.budgetLeft = kNodeBudget;
        impl.budgetLogged = false;
      }
    }
    ~Creation() { --impl.creationDepth; }
    Creation(const Creation&) = delete;
    Creation& operator=(const Creation&) = delete;
  };
  // Takes one node from the budget; false (logged once per creation) when it is spent.
  bool takeNode(const svg::File& f, const Node& n) {
    if (creationDepth == 0) return true;  // not inside a creation (cannot happen; be lenient)
    if (budgetLeft > 0) {
      --budgetLeft;
      return true;
    }
    if (!budgetLogged) {
      budgetLogged = true;
      f.log(&n, "this creation makes more than " + std::to_string(kNodeBudget) +
                    " nodes; the rest of it is skipped");
    }
    return false;
  }

  // --- loading

  bool load(const std::string& path, const std::string& displayName,
            const std::string* text = nullptr) {
    std::string key = canonical(path);
    FilePtr f = text ? svg::parseFile(*text, path, displayName) : svg::loadFile(path, displayName);
    // Loading a file again replaces its symbols.
    if (auto old = files.find(key); old != files.end()) {
      for (auto it = symbols.begin(); it != symbols.end();)
        it = it->second.file == old->second ? symbols.erase(it) : std::next(it);
    }
    files[key] = f;
    for (const Node* s : f->symbols) {
      auto [it, inserted] = symbols.emplace(s->symbol, SymbolRef{f, s});
      if (!inserted && it->second.file != f) {
        f->log(s, "symbol " + s->symbol + " is already defined in " + it->second.file->name +
                      "; this one is ignored");
      } else if (!inserted) {
        f->log(s, "symbol " + s->symbol + " is defined twice in this file; the first is used");
      }
    }
    return f->root && (f->width > 0 || !f->root->children.empty());
  }

  // --- instantiation

  // The symbols and <use> targets being expanded around an instance, innermost first. Timeline
  // children are made later than their clip (when the play head enters their span), so the
  // chain travels with them instead of living on the call stack.
  struct Link {
    const Node* node;
    std::shared_ptr<const Link> up;
    int depth;
  };
  using Chain = std::shared_ptr<const Link>;

  // The chain with `n` added, or null when `n` is already being expanded (art that contains
  // itself) or the nesting is absurdly deep.
  static std::optional<Chain> enter(const Chain& chain, const Node* n) {
    for (const Link* l = chain.get(); l; l = l->up.get())
      if (l->node == n) return std::nullopt;
    int depth = chain ? chain->depth + 1 : 1;
    if (depth > 64) return std::nullopt;
    return std::make_shared<const Link>(Link{n, chain, depth});
  }

  // The computed style of `n` where it stands in its file: its ancestors' styles and its own.
  static ComputedStyle naturalStyle(const svg::File& f, const Node* n) {
    std::vector<const Node*> chain;
    for (const Node* p = n; p; p = p->parent) chain.push_back(p);
    ComputedStyle cs;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      cs = svg::cascade(cs, (*it)->style, f.viewportDiagonal());
    return cs;
  }

  std::shared_ptr<MovieClip> newClipFor(const std::string& symbol) {
    auto it = classes.find(symbol);
    if (it == classes.end()) return std::make_shared<MovieClip>();
    std::shared_ptr<MovieClip> clip = it->second();
    if (!clip) {
      devLog("[Art] the class registered for " + symbol + " made no clip");
      clip = std::make_shared<MovieClip>();
    }
    return clip;
  }

  // A fresh symbol instance as create() gives it: not started.
  std::shared_ptr<MovieClip> instanceOf(const std::string& symbol, const svg::File* from,
                                        const Node* user, const Chain& chain) {
    auto it = symbols.find(symbol);
    if (it == symbols.end()) {
      if (from)
        from->logOnce("unknown-symbol:" + symbol, user, "unknown symbol " + symbol);
      else
        devLog("[Art] unknown symbol " + symbol);
      return std::make_shared<MovieClip>();
    }
    SymbolRef ref = it->second;  // the map may change while the factory runs
    auto clip = newClipFor(symbol);
    fill(*clip, ref, user, chain);
    return clip;
  }

  // Fills `clip` with the timeline of a symbol in its own file's context.
  void fill(MovieClip& clip, const SymbolRef& ref, const Node* user, const Chain& chain) {
    auto inner = enter(chain, ref.node);
    if (!inner) {
      ref.file->logOnce("loop:" + ref.node->symbol, user ? user : ref.node,
                        "symbol " + ref.node->symbol + " contains itself; left empty");
      return;
    }
    ComputedStyle cs = naturalStyle(*ref.file, ref.node);
    Placement pl;
    if (ref.node->origin) pl.pre = Matrix::translate(-ref.node->origin->x, -ref.node->origin->y);
    populate(clip, ref.file, *ref.node, cs, pl, *inner);
    clip.setAlpha(ref.node->style.opacity.value_or(1));
  }

  // Defines the timeline of a clip from the children of `n` (whose computed style is `cs`);
  // `outer` wraps every child (the document's viewBox).
  void populate(MovieClip& clip, const FilePtr& f, const Node& n, const ComputedStyle& cs,
                const Placement& outer, const Chain& chain) {
    int total = std::max(1, n.totalFrames);
    for (auto& c : n.children) {
      total = std::max(total, c->frame);
      total = std::max(total, c->lastFrame);
    }
    clip.setTotalFrames(total);
    auto self = shared_from_this();
    auto add = [&](const Node& child, int first, int last, const ComputedStyle& inherited,
                   Placement pl) {
      if (child.kind == Node::Kind::Defs || child.kind == Node::Kind::Template) return;
      TimelineChild tc;
      tc.name = child.name();
      tc.firstFrame = first;
      tc.lastFrame = last;
      const Node* node = &child;
      tc.make = [self, f, node, inherited, pl, chain]() -> DisplayObjectPtr {
        Creation creation(*self);
        return self->make(f, *node, inherited, pl, chain);
      };
      clip.addTimelineChild(std::move(tc));
    };
    for (auto& cp : n.children) {
      const Node& c = *cp;
      if (c.frame > 0 && c.kind == Node::Kind::Group) {
        if (!c.frameLabel.empty()) clip.addFrameLabel(c.frame, c.frameLabel);
        ComputedStyle fcs = svg::cascade(cs, c.style, f->viewportDiagonal());
        Placement pl = outer;
        pl.pre = outer.pre * c.transform;
        pl.alpha = outer.alpha * c.style.opacity.value_or(1);
        for (auto& gc : c.children) add(*gc, c.frame, c.frame, fcs, pl);
      } else if (c.firstFrame > 0) {
        Placement pl = outer;
        pl.ignoreDisplay = true;
        add(c, c.firstFrame, c.lastFrame, cs, pl);
      } else {
        add(c, 1, total, cs, outer);
      }
    }
    if (n.play) clip.play();
  }

  // Builds the display object of one node. Clips come back not started: whoever places them
  // starts them once they are in place.
  DisplayObjectPtr make(const FilePtr& f, const Node& n, const ComputedStyle& inherited,
                        const Placement& pl, const Chain& chain) {
    const svg::File& file = *f;
    if (!takeNode(file, n)) return nullptr;
    ComputedStyle cs = svg::cascade(inherited, n.style, file.viewportDiagonal());
    double alpha = n.style.opacity.value_or(1);
    Matrix m = n.transform;
    bool leaf = false;
    DisplayObjectPtr obj;
    switch (n.kind) {
      case Node::Kind::Root:
      case Node::Kind::Defs:
      case Node::Kind::Template:
        return nullptr;
      case Node::Kind::Group:
        if (!n.symbol.empty() || n.clip) {
          auto clip = n.symbol.empty() ? std::make_shared<MovieClip>() : newClipFor(n.symbol);
          // A <use> of this clip has entered it already.
          auto inner = chain && chain->node == &n ? std::optional(chain) : enter(chain, &n);
          if (inner) {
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
        return makeUse(f, n, cs, pl, chain);
      case Node::Kind::Instance: {
        auto clip = instanceOf(n.instanceOf, &file, &n, chain);
        alpha *= clip->alpha();
        m = m * Matrix::translate(n.x, n.y);
        obj = clip;
        break;
      }
    }
    if (!obj) return nullptr;
    obj->setName(!pl.name.empty() ? pl.name : n.name());
    Matrix full = pl.pre * m;
    if (!isIdentity(full)) obj->setMatrix(full);
    if (alpha * pl.alpha != 1) obj->setAlpha(alpha * pl.alpha);
    bool hidden = pl.hidden || (!pl.ignoreDisplay && n.style.displayNone.value_or(false)) ||
                  (leaf && cs.hidden);
    if (hidden) obj->setVisible(false);
    return obj;
  }

  DisplayObjectPtr makeSprite(const FilePtr& f, const Node& n, const ComputedStyle& cs,
                              const Chain& chain) {
    auto sprite = std::make_shared<Sprite>();
    for (auto& c : n.children) {
      auto child = make(f, *c, cs, Placement{}, chain);
      if (!child) continue;
      sprite->addChild(child);
      if (auto clip = std::dynamic_pointer_cast<MovieClip>(child)) clip->startTimeline();
    }
    return sprite;
  }

  DisplayObjectPtr makeUse(const FilePtr& f, const Node& n, const ComputedStyle& cs,
                           const Placement& pl, const Chain& chain) {
    const svg::File& file = *f;
    Placement inner;
    inner.pre = pl.pre * n.transform * Matrix::translate(n.x, n.y);
    inner.alpha = pl.alpha * n.style.opacity.value_or(1);
    inner.hidden = pl.hidden || (!pl.ignoreDisplay && n.style.displayNone.value_or(false));
    inner.name = !pl.name.empty() ? pl.name : n.name();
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
    auto inner2 = enter(chain, target);
    if (!inner2) {
      file.logOnce("use-loop:" + n.href, &n, "#" + n.href + " contains this use; left empty");
      return empty();
    }
    if (target->kind == Node::Kind::Defs) return empty();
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
    auto obj = make(f, *target, cs, inner, *inner2);
    return obj ? obj : empty();
  }

  std::optional<FillStyle> fillOf(const svg::File& file, const Node& n, const svg::Paint& p,
                                  double opacity, const ComputedStyle& cs) {
    using K = svg::Paint::Kind;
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
          fs.alpha = r.solid->alpha;
          return fs;
        }
        if (r.found) return std::nullopt;  // a gradient that paints nothing here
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

  DisplayObjectPtr makeShape(const svg::File& file, const Node& n, const ComputedStyle& cs,
                             double opacity) {
    auto shape = std::make_shared<Shape>();
    if (n.path.empty()) return shape;
    GraphicsPath gp;
    gp.commands = n.path;
    if (n.fillable) gp.fill = fillOf(file, n, cs.fill, cs.fillOpacity, cs);
    if (cs.strokeWidth > 0) {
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

  // A text field (or a lone <text>) placed so that its first baseline and its alignment edge
  // land where the drawing has them. `m` comes in as the group's transform and goes out with
  // the field's position.
  DisplayObjectPtr makeTextField(const svg::File& file, const Node& n, const ComputedStyle& cs,
                                 Matrix& m, double& alpha) {
    auto tf = std::make_shared<TextField>();
    const Node* t = n.kind == Node::Kind::Text ? &n : n.textChild();
    ComputedStyle tcs = cs;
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
        alpha *= tcs.fill.color.alpha * tcs.fillOpacity;
        break;
      case K::CurrentColor:
        fmt.color = tcs.color.rgb;
        alpha *= tcs.color.alpha * tcs.fillOpacity;
        break;
      case K::None:
        alpha = 0;
        break;
      case K::Url:
        file.logOnce("text-paint:" + n.name(), t ? t : &n, "text is drawn in one solid colour");
        if (auto g = svg::resolveGradient(file, tcs.fill.url, {0, 0, 1, 1}, 1, &n); g.gradient)
          fmt.color = g.gradient->stops.front().rgb;
        break;
    }

    std::string text;
    std::vector<std::string> lines = t ? t->lines : std::vector<std::string>{};
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    LineMetrics lm = measureLine(fmt, lines.empty() ? std::string() : lines[0]);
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
      tf->setBoxSize(100000, 100000);
      tf->setText(text);
      box.w = tf->textWidth() + 2 * g;
      box.h = tf->textHeight() + 2 * g;
      tf->setBoxSize(box.w, box.h);
    }
    double baseline =
        t && !t->lineBaselines.empty() ? t->lineBaselines[0] : box.y + g + lm.baseline;
    double anchorX = t ? t->textX : box.x + g;
    double x = fmt.align == TextAlign::Center  ? anchorX - box.w / 2
               : fmt.align == TextAlign::Right ? anchorX - box.w + g
                                               : anchorX - g;
    double y = baseline - g - lm.baseline;
    m = m * Matrix::translate(x, y);
    return tf;
  }

  std::shared_ptr<MovieClip> document(const FilePtr& f) {
    auto clip = std::make_shared<MovieClip>();
    if (!f->root) return clip;
    ComputedStyle cs = svg::cascade(ComputedStyle{}, f->root->style, f->viewportDiagonal());
    Placement outer;
    outer.pre = f->viewMatrix;
    outer.alpha = f->root->style.opacity.value_or(1);
    populate(*clip, f, *f->root, cs, outer, nullptr);
    clip->setName(f->name);
    return clip;
  }
};

// ---------------------------------------------------------------------------------------------

SymbolLibrary::SymbolLibrary() : impl_(std::make_shared<Impl>()) {}
SymbolLibrary::~SymbolLibrary() = default;

SymbolLibrary& SymbolLibrary::instance() {
  static SymbolLibrary lib;
  return lib;
}

int SymbolLibrary::loadDirectory(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    devLog("[Art] cannot read the folder " + path);
    return 0;
  }
  std::vector<fs::path> found;
  // Folders are followed through symbolic links (an installed tree may link its art in); a
  // link back up the tree would loop, so each real folder is entered once.
  fs::recursive_directory_iterator it(path,
                                      fs::directory_options::skip_permission_denied |
                                          fs::directory_options::follow_directory_symlink,
                                      ec);
  std::set<fs::path> entered;
  if (auto real = fs::canonical(path, ec); !ec) entered.insert(real);
  ec.clear();
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) {
      auto real = fs::canonical(it->path(), ec);
      if (ec || !entered.insert(real).second) {
        devLog("[Art] " + it->path().string() + " was read already (a link loop?); skipped");
        it.disable_recursion_pending();
        ec.clear();
      }
      continue;
    }
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".svg" && it->is_regular_file(ec)) found.push_back(it->path());
  }
  if (ec) devLog("[Art] error while reading the folder " + path + ": " + ec.message());
  std::sort(found.begin(), found.end());
  int n = 0;
  for (auto& p : found) {
    impl_->load(p.string(), fs::relative(p, path, ec).generic_string());
    ++n;
  }
  return n;
}

bool SymbolLibrary::loadFile(const std::string& path) {
  return impl_->load(path, std::filesystem::path(path).filename().string());
}

bool SymbolLibrary::loadText(const std::string& text, const std::string& path) {
  return impl_->load(path, std::filesystem::path(path).filename().string(), &text);
}

void SymbolLibrary::clear() {
  impl_->files.clear();
  impl_->symbols.clear();
}

bool SymbolLibrary::has(const std::string& name) const { return impl_->symbols.count(name) != 0; }

std::vector<std::string> SymbolLibrary::symbolNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : impl_->symbols) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<DisplayObject> SymbolLibrary::create(const std::string& name) {
  return createClip(name);
}

std::shared_ptr<MovieClip> SymbolLibrary::createClip(const std::string& name) {
  Impl::Creation creation(*impl_);
  auto clip = impl_->instanceOf(name, nullptr, nullptr, nullptr);
  clip->startTimeline();
  return clip;
}

void SymbolLibrary::build(const std::string& name, MovieClip& into, bool start) {
  Impl::Creation creation(*impl_);
  auto it = impl_->symbols.find(name);
  if (it == impl_->symbols.end()) {
    devLog("[Art] unknown symbol " + name);
  } else {
    Impl::SymbolRef ref = it->second;
    impl_->fill(into, ref, nullptr, nullptr);
  }
  if (start) into.startTimeline();
}

void SymbolLibrary::registerClass(const std::string& name, Factory factory) {
  if (factory)
    impl_->classes[name] = std::move(factory);
  else
    impl_->classes.erase(name);
}

std::shared_ptr<MovieClip> SymbolLibrary::createDocument(const std::string& path) {
  std::string key = canonical(path);
  auto it = impl_->files.find(key);
  if (it == impl_->files.end()) {
    loadFile(path);
    it = impl_->files.find(key);
  }
  Impl::Creation creation(*impl_);
  auto clip = impl_->document(it->second);
  clip->startTimeline();
  return clip;
}

std::optional<SymbolLibrary::DocumentSize> SymbolLibrary::documentSize(
    const std::string& path) const {
  auto it = impl_->files.find(canonical(path));
  if (it == impl_->files.end()) return std::nullopt;
  return DocumentSize{it->second->width, it->second->height};
}

}  // namespace pf
