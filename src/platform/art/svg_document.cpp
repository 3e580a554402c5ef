// Art files in memory: the attribute helpers the parser shares, the style cascade, nodes and
// files, reading a file (the parser itself is in svg_elements.cpp, svg_styles.cpp and
// svg_shapes.cpp) and resolving gradients for a shape.
//
// Index of this file:
// [SECTION] Attributes and small values
// [SECTION] Cascading styles
// [SECTION] Nodes and files
// [SECTION] Reading a file
// [SECTION] Resolving gradients

#include "platform/art/svg_document.h"

#include <cairo.h>
#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/art/svg_document_internal.h"
#include "platform/log.h"

namespace pf::svg {

namespace detail {

//-----------------------------------------------------------------------------
// [SECTION] Attributes and small values
//-----------------------------------------------------------------------------

std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// An absent attribute gives nullopt and a present but empty one gives "", so callers can tell them
// apart. libxml2 hands out its own allocation, hence the copy followed by xmlFree.
std::optional<std::string> attr(xmlNode* n, const char* name) {
  xmlChar* v = xmlGetNoNsProp(n, BAD_CAST name);
  if (!v) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

std::optional<std::string> nsAttr(xmlNode* n, const char* name, const char* ns) {
  xmlChar* v = xmlGetNsProp(n, BAD_CAST name, BAD_CAST ns);
  if (!v) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

std::optional<std::string> hrefAttr(xmlNode* n) {
  if (auto h = nsAttr(n, "href", kXlinkNs)) return h;
  return attr(n, "href");
}

// Elements without a namespace are accepted too, so a drawing that leaves out its xmlns
// declaration still loads; elements of foreign namespaces are not.
bool isSvgElement(xmlNode* n) {
  if (n->type != XML_ELEMENT_NODE) return false;
  return !n->ns || !n->ns->href ||
         std::strcmp(reinterpret_cast<const char*>(n->ns->href), kSvgNs) == 0;
}

// libxml2 keeps a bound prefix in the namespace, not in the name, so <svg:rect> gives "rect".
std::string elementName(xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// The mark comes on top of the limit, so the result can be n + 3 bytes long.
std::string clip(std::string_view s, size_t n) {
  if (s.size() <= n) return std::string(s);
  return std::string(s.substr(0, n)) + "...";
}

// Takes a number or a percentage and clamps it: "50%" gives 0.5 and "1.7" gives 1. Text that is
// not a number gives nullopt rather than a default.
std::optional<double> parseOpacity(std::string_view v) {
  auto t = trim(v);
  if (!t.empty() && t.back() == '%') {
    auto n = parseNumber(t.substr(0, t.size() - 1));
    if (!n) return std::nullopt;
    return std::clamp(*n / 100, 0.0, 1.0);
  }
  auto n = parseNumber(t);
  if (!n) return std::nullopt;
  return std::clamp(*n, 0.0, 1.0);
}

std::string firstFamily(std::string_view v) {
  std::string_view s = trim(v);
  auto comma = s.find(',');
  // A quoted family may hold commas only inside its quotes.
  if (!s.empty() && (s[0] == '\'' || s[0] == '"')) {
    // 'A, B', serif gives A, B: the search for the closing quote has to come before the comma is
    // used.
    auto end = s.find(s[0], 1);
    if (end != std::string_view::npos) return std::string(s.substr(1, end - 1));
  }
  if (comma != std::string_view::npos) s = trim(s.substr(0, comma));
  return std::string(s);
}

std::optional<PreserveAspect> parsePreserveAspect(std::string_view v) {
  PreserveAspect p;
  std::istringstream in{std::string(trim(v))};
  std::string align, mode;
  in >> align >> mode;
  if (align == "defer") in >> align >> mode;
  // An empty value keeps the defaults of PreserveAspect; it is not an error.
  if (align.empty()) return p;
  if (align == "none") {
    p.none = true;
  } else {
    // The form is fixed at eight characters, such as xMinYMax: x, three letters, Y, three letters.
    // That one gives ax = 0 and ay = 1.
    if (align.size() != 8 || align[0] != 'x' || align[4] != 'Y') return std::nullopt;
    auto part = [](std::string_view s) -> std::optional<double> {
      if (s == "Min") return 0.0;
      if (s == "Mid") return 0.5;
      if (s == "Max") return 1.0;
      return std::nullopt;
    };
    auto ax = part(std::string_view(align).substr(1, 3));
    auto ay = part(std::string_view(align).substr(5, 3));
    if (!ax || !ay) return std::nullopt;
    p.ax = *ax;
    p.ay = *ay;
  }
  if (mode == "slice")
    p.slice = true;
  else if (!mode.empty() && mode != "meet")
    return std::nullopt;
  return p;
}

// Maps a w x h box at (x, y) onto the viewport vw x vh.
Matrix fitMatrix(double x, double y, double w, double h, double vw, double vh,
                 const PreserveAspect& p) {
  // A box without area cannot be scaled to anything; the identity avoids dividing by zero.
  if (w <= 0 || h <= 0) return {};
  double sx = vw / w, sy = vh / h;
  if (!p.none) {
    // "meet" takes the smaller scale so the whole box shows, "slice" the larger so the viewport is
    // covered. A 100 x 50 box in 200 x 200 gets 2 or 4.
    double s = p.slice ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = s;
  }
  // Shares out the space left over by the uniform scale. In that example meet leaves 200 - 50 * 2
  // = 100 of height, so ay = 0.5 shifts by 50; slice gives a negative rest in width, (200 - 400) *
  // 0.5 = -100, which crops both sides evenly.
  double ox = p.none ? 0 : (vw - w * sx) * p.ax;
  double oy = p.none ? 0 : (vh - h * sy) * p.ay;
  // Read right to left: the box's corner goes to the origin, is scaled, then moved into place.
  return Matrix::translate(ox, oy) * Matrix::scale(sx, sy) * Matrix::translate(-x, -y);
}

// Draws the ellipse as four quarter arcs, each starting where the last one ended. A single arc
// back to its own start point would have no defined course and draw nothing.
void circlePath(double cx, double cy, double rx, double ry, std::vector<PathCommand>& out) {
  using Op = PathCommand::Op;
  out.push_back({Op::Move, cx + rx, cy});
  arcToCubics(cx + rx, cy, rx, ry, 0, false, true, cx, cy + ry, out);
  arcToCubics(cx, cy + ry, rx, ry, 0, false, true, cx - rx, cy, out);
  arcToCubics(cx - rx, cy, rx, ry, 0, false, true, cx, cy - ry, out);
  arcToCubics(cx, cy - ry, rx, ry, 0, false, true, cx + rx, cy, out);
  out.push_back({Op::Close});
}

}  // namespace detail

using namespace detail;

namespace {

struct XmlDocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Cascading styles
//-----------------------------------------------------------------------------

ComputedStyle cascade(const ComputedStyle& parent, const StyleSpec& s, double viewportDiagonal) {
  // Starting from a copy of the parent is what makes values inherit: whatever the spec leaves
  // unset stays as the parent had it.
  ComputedStyle c = parent;
  if (s.color) c.color = *s.color;
  if (s.fill) c.fill = *s.fill;
  if (s.stroke) c.stroke = *s.stroke;
  // Font size is relative to the parent's: 150% under a parent of 20 gives 30. It has to be
  // settled before the lengths below, which are resolved against the element's own new size in
  // c.fontSize.
  if (s.fontSize) c.fontSize = s.fontSize->resolve(parent.fontSize, parent.fontSize);
  if (s.strokeWidth) c.strokeWidth = s.strokeWidth->resolve(viewportDiagonal, c.fontSize);
  if (s.lineCap) c.lineCap = *s.lineCap;
  if (s.lineJoin) c.lineJoin = *s.lineJoin;
  if (s.miterLimit) c.miterLimit = *s.miterLimit;
  if (s.fillRule) c.fillRule = *s.fillRule;
  if (s.fillOpacity) c.fillOpacity = *s.fillOpacity;
  if (s.strokeOpacity) c.strokeOpacity = *s.strokeOpacity;
  if (s.hidden) c.hidden = *s.hidden;
  if (s.fontFamily) c.fontFamily = *s.fontFamily;
  if (s.bold) c.bold = *s.bold;
  if (s.italic) c.italic = *s.italic;
  if (s.underline) c.underline = *s.underline;
  if (s.textAnchor) c.textAnchor = *s.textAnchor;
  if (s.letterSpacing) c.letterSpacing = s.letterSpacing->resolve(c.fontSize, c.fontSize);
  if (s.nonScalingStroke) c.nonScalingStroke = *s.nonScalingStroke;
  if (s.dashArray) {
    // A list given here replaces the inherited pattern entirely; an empty one adds up to nothing
    // and so turns the parent's dashes off.
    c.dashArray.clear();
    double total = 0;
    bool negative = false;
    for (const Length& l : *s.dashArray) {
      double d = l.resolve(viewportDiagonal, c.fontSize);
      // Written as !(d >= 0) so that NaN counts as negative as well; the total is tested the same
      // way.
      negative = negative || !(d >= 0);
      total += d;
      c.dashArray.push_back(d);
    }
    // A list with a negative entry, or whose entries add up to nothing, draws a solid line; an
    // odd list is repeated to make it even.
    if (negative || !(total > 0)) {
      c.dashArray.clear();
    } else if (c.dashArray.size() % 2 == 1) {
      // The count is taken before the list grows: 5, 3, 2 becomes 5, 3, 2, 5, 3, 2, so dashes and
      // gaps keep alternating across the repeat.
      size_t n = c.dashArray.size();
      for (size_t i = 0; i < n; ++i) c.dashArray.push_back(c.dashArray[i]);
    }
  }
  if (s.dashOffset) c.dashOffset = s.dashOffset->resolve(viewportDiagonal, c.fontSize);
  return c;
}

//-----------------------------------------------------------------------------
// [SECTION] Nodes and files
//-----------------------------------------------------------------------------

std::string Node::describe() const {
  // Names the node for log lines by the best handle it has: id, then label, then source line, as
  // in "<rect id=a>".
  std::string s = "<" + tag;
  if (!id.empty())
    s += " id=" + id;
  else if (!label.empty())
    s += " label=" + label;
  else if (line > 0)
    s += " line " + std::to_string(line);
  return s + ">";
}

// Looks at direct children only and returns the first text node. The pointer is borrowed, as the
// node keeps ownership.
const Node* Node::textChild() const {
  for (auto& c : children)
    if (c->kind == Kind::Text) return c.get();
  return nullptr;
}

double File::viewportDiagonal() const {
  // The base for percentages that belong to neither axis, such as stroke widths. Dividing by 2
  // makes a square of side 100 give exactly 100; 300 x 400 gives about 353.6.
  return std::sqrt((vbWidth * vbWidth + vbHeight * vbHeight) / 2);
}

void File::log(const Node* n, const std::string& message) const {
  std::string line = "[Art] " + name + ": ";
  if (n) line += n->describe() + ": ";
  devLog(line + message);
}

void File::logOnce(const std::string& key, const Node* n, const std::string& message) const {
  // The key alone decides whether the line was seen before, so the same key with another node or
  // message stays quiet.
  if (logged_.insert(key).second) log(n, message);
}

//-----------------------------------------------------------------------------
// [SECTION] Reading a file
//-----------------------------------------------------------------------------

FilePtr parseFile(const std::string& text, const std::string& path,
                  const std::string& displayName) {
  auto f = std::make_shared<File>();
  f->path = path;
  f->name = displayName;
  // The sizes start at zero and stay so on the early returns below, where the parser never runs.
  f->width = f->height = f->vbWidth = f->vbHeight = 0;
  // On failure the caller still gets a File with an empty clipped root, not a null pointer, so it
  // can walk the tree as usual.
  auto emptyRoot = [&] {
    f->root = std::make_unique<Node>();
    f->root->kind = Node::Kind::Root;
    f->root->tag = "svg";
    f->root->clip = true;
  };

  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    f->log(nullptr, "cannot create an XML parser");
    emptyRoot();
    return f;
  }
  // RECOVER keeps whatever could be read of a damaged file, NONET stops libxml2 from fetching
  // anything over the network, and the last two silence its own printing because the error is
  // logged below.
  int opts = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, XmlDocDeleter> doc(
      xmlCtxtReadMemory(ctxt, text.data(), int(text.size()), path.c_str(), nullptr, opts));
  // The error belongs to the context, so it has to be read before the context is freed. The
  // document is separate and lives on until this function returns; pointers into it must not be
  // kept beyond that.
  if (!ctxt->wellFormed) {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    std::string msg = e && e->message ? std::string(trim(e->message)) : "unknown error";
    int line = e ? e->line : 0;
    f->log(nullptr, "malformed XML at line " + std::to_string(line) + ": " + msg +
                        (doc ? " (loading what parsed)" : ""));
  }
  xmlFreeParserCtxt(ctxt);

  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root || !isSvgElement(root) || elementName(root) != "svg") {
    if (root)
      f->log(nullptr, "the root element is <" + elementName(root) + ">, not <svg>");
    else if (doc)
      f->log(nullptr, "no root element");
    emptyRoot();
    return f;
  }
  Parser parser(*f, std::filesystem::path(path).parent_path().string());
  parser.parseDocument(root);
  return f;
}

FilePtr loadFile(const std::string& path, const std::string& displayName) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A size that cannot be read does not count as too large; opening the file is then tried, and
  // its failure is reported instead.
  bool tooLarge = !ec && size > kMaxFileBytes;
  std::ifstream in;
  std::ostringstream ss;
  if (!tooLarge) {
    in.open(path, std::ios::binary);
    if (in) ss << in.rdbuf();
  }
  // When the file is too large the stream was never opened and still reports good, so both
  // conditions are needed.
  if (tooLarge || !in) {
    auto f = std::make_shared<File>();
    f->path = path;
    f->name = displayName;
    f->root = std::make_unique<Node>();
    f->root->kind = Node::Kind::Root;
    f->root->tag = "svg";
    f->root->clip = true;
    f->log(nullptr, tooLarge
                        ? "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB; not loaded"
                        : std::string("cannot read the file"));
    return f;
  }
  return parseFile(ss.str(), path, displayName);
}

//-----------------------------------------------------------------------------
// [SECTION] Resolving gradients
//-----------------------------------------------------------------------------

ResolvedPaint resolveGradient(const File& f, const std::string& id, const Rect& bbox,
                              double opacity, const Node* user) {
  // Three outcomes: found is false for an unknown id; found without a solid or a gradient means
  // nothing is painted; otherwise one of the two is set.
  ResolvedPaint out;
  auto it = f.gradients.find(id);
  if (it == f.gradients.end()) return out;
  out.found = true;

  // Follow the href chain: each attribute from the first gradient that sets it.
  GradientDef g = it->second;
  const GradientDef* stopsFrom = g.hasStops ? &it->second : nullptr;
  // Starting with the gradient's own id catches a self-reference too. For a -> b -> a, b is added,
  // then a is refused and the walk stops with what it has gathered.
  std::set<std::string> seen{id};
  std::string next = g.href;
  while (!next.empty()) {
    if (!seen.insert(next).second) {
      f.logOnce("gradient-cycle:" + id, user, "gradient references form a loop at #" + next);
      break;
    }
    auto jt = f.gradients.find(next);
    if (jt == f.gradients.end()) {
      f.logOnce("gradient-href:" + next, user, "gradient #" + next + " not found");
      break;
    }
    const GradientDef& h = jt->second;
    auto take = [](auto& slot, const auto& from) {
      if (!slot && from) slot = from;
    };
    // Coordinates mean something only between gradients of the same kind; a linear one that refers
    // to a radial one still takes its units, transform, spread and stops.
    if (h.radial == g.radial) {
      take(g.x1, h.x1), take(g.y1, h.y1), take(g.x2, h.x2), take(g.y2, h.y2);
      take(g.cx, h.cx), take(g.cy, h.cy), take(g.r, h.r), take(g.fx, h.fx), take(g.fy, h.fy);
    }
    take(g.userSpace, h.userSpace);
    take(g.transform, h.transform);
    take(g.spread, h.spread);
    // Stops come as a whole list from the nearest gradient that has them and are never merged.
    if (!stopsFrom && h.hasStops) stopsFrom = &h;
    next = h.href;
  }
  if (!stopsFrom || stopsFrom->stops.empty()) return out;  // no stops: paints nothing
  const auto& stops = stopsFrom->stops;
  // One stop is a flat colour. This comes before the box check, so it also paints a shape whose
  // box has no width or height.
  if (stops.size() == 1) {
    out.solid = Color{stops[0].rgb, stops[0].alpha * opacity};
    return out;
  }
  bool user_space = g.userSpace.value_or(false);
  // Box units would be scaled by zero here; user space coordinates do not depend on the box and
  // carry on.
  if (!user_space && (bbox.w <= 0 || bbox.h <= 0)) return out;  // nothing to span

  // Defaults are fractions. In user space they are multiplied out, so 0.5 of a width of 200 is
  // 100; in box units they stay 0.5, and 25% becomes 0.25.
  auto resolve = [&](const std::optional<Length>& l, double def, double percentOf) {
    if (!l) return user_space ? def * percentOf : def;
    if (!user_space) return l->unit == Length::Unit::Percent ? l->value / 100 : l->value;
    return l->resolve(percentOf);
  };
  auto gr = std::make_shared<Gradient>();
  const double W = f.vbWidth, H = f.vbHeight, D = f.viewportDiagonal();
  if (g.radial) {
    gr->type = Gradient::Type::Radial;
    gr->x1 = resolve(g.cx, 0.5, W);
    gr->y1 = resolve(g.cy, 0.5, H);
    gr->r = resolve(g.r, 0.5, D);
    // Without a focus of its own the gradient is centred, taking the centre already resolved.
    gr->fx = g.fx ? resolve(g.fx, 0.5, W) : gr->x1;
    gr->fy = g.fy ? resolve(g.fy, 0.5, H) : gr->y1;
  } else {
    gr->type = Gradient::Type::Linear;
    gr->x1 = resolve(g.x1, 0, W);
    gr->y1 = resolve(g.y1, 0, H);
    gr->x2 = resolve(g.x2, 1, W);
    gr->y2 = resolve(g.y2, 0, H);
  }
  gr->spread = g.spread.value_or(Gradient::Spread::Pad);
  Matrix gt = g.transform.value_or(Matrix{});
  // Box units are stretched over the shape: for a box at (10, 20) of 100 x 50, the point (0.5,
  // 0.5) lands on (60, 45). The gradient's own transform applies first, still in unit space.
  gr->matrix =
      user_space ? gt : Matrix::translate(bbox.x, bbox.y) * Matrix::scale(bbox.w, bbox.h) * gt;
  gr->stops = stops;
  // Changes the copy made just above: a stop of alpha 0.8 under opacity 0.5 becomes 0.4 for this
  // shape alone.
  for (auto& s : gr->stops) s.alpha *= opacity;
  out.gradient = gr;
  return out;
}

}  // namespace pf::svg
