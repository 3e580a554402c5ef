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

#include "platform/log.h"

namespace pf::svg {

namespace {

constexpr const char* kSvgNs = "http://www.w3.org/2000/svg";
constexpr const char* kXlinkNs = "http://www.w3.org/1999/xlink";
constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";
constexpr const char* kSodipodiNs = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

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

bool isSvgElement(xmlNode* n) {
  if (n->type != XML_ELEMENT_NODE) return false;
  return !n->ns || !n->ns->href ||
         std::strcmp(reinterpret_cast<const char*>(n->ns->href), kSvgNs) == 0;
}

std::string elementName(xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

std::string clip(std::string_view s, size_t n = 24) {
  if (s.size() <= n) return std::string(s);
  return std::string(s.substr(0, n)) + "...";
}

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
    auto end = s.find(s[0], 1);
    if (end != std::string_view::npos) return std::string(s.substr(1, end - 1));
  }
  if (comma != std::string_view::npos) s = trim(s.substr(0, comma));
  return std::string(s);
}

struct PreserveAspect {
  bool none = false;
  double ax = 0.5, ay = 0.5;  // 0 min, 0.5 mid, 1 max
  bool slice = false;
};

std::optional<PreserveAspect> parsePreserveAspect(std::string_view v) {
  PreserveAspect p;
  std::istringstream in{std::string(trim(v))};
  std::string align, mode;
  in >> align >> mode;
  if (align == "defer") in >> align >> mode;
  if (align.empty()) return p;
  if (align == "none") {
    p.none = true;
  } else {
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
  if (w <= 0 || h <= 0) return {};
  double sx = vw / w, sy = vh / h;
  if (!p.none) {
    double s = p.slice ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = s;
  }
  double ox = p.none ? 0 : (vw - w * sx) * p.ax;
  double oy = p.none ? 0 : (vh - h * sy) * p.ay;
  return Matrix::translate(ox, oy) * Matrix::scale(sx, sy) * Matrix::translate(-x, -y);
}

void circlePath(double cx, double cy, double rx, double ry, std::vector<PathCommand>& out) {
  using Op = PathCommand::Op;
  out.push_back({Op::Move, cx + rx, cy});
  arcToCubics(cx + rx, cy, rx, ry, 0, false, true, cx, cy + ry, out);
  arcToCubics(cx, cy + ry, rx, ry, 0, false, true, cx - rx, cy, out);
  arcToCubics(cx - rx, cy, rx, ry, 0, false, true, cx, cy - ry, out);
  arcToCubics(cx, cy - ry, rx, ry, 0, false, true, cx + rx, cy, out);
  out.push_back({Op::Close});
}

// --- PNG decoding into a BitmapData

struct ByteReader {
  const unsigned char* data;
  size_t size;
  size_t pos = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<ByteReader*>(closure);
  if (r->pos + length > r->size) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Images in art are small; a PNG header may claim a size whose pixels alone would take
// gigabytes. The size is read from the header before anything is decoded.
constexpr uint32_t kMaxImageSide = 8192;
constexpr uint64_t kMaxImagePixels = uint64_t(4096) * 4096;

std::optional<std::string> oversizedPng(const unsigned char* b, size_t n) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!b || n < 24 || std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
    return std::nullopt;  // not a PNG header: the decoder says what is wrong
  auto be32 = [&](size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
  };
  uint32_t w = be32(16), h = be32(20);
  if (w > kMaxImageSide || h > kMaxImageSide || uint64_t(w) * h > kMaxImagePixels)
    return "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
           std::to_string(kMaxImagePixels / 1000000) + " million pixels, " +
           std::to_string(kMaxImageSide) + " a side)";
  return std::nullopt;
}

BitmapDataPtr bitmapFromSurface(cairo_surface_t* s, std::string* error) {
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  auto fmt = cairo_image_surface_get_format(s);
  if (w <= 0 || h <= 0 || (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24)) {
    *error = "unsupported pixel format";
    cairo_surface_destroy(s);
    return nullptr;
  }
  auto bd = std::make_shared<BitmapData>(w, h, true, 0);
  const unsigned char* src = cairo_image_surface_get_data(s);
  int sstride = cairo_image_surface_get_stride(s);
  uint8_t* dst = bd->data();
  int dstride = bd->stride();
  for (int y = 0; y < h; ++y) {
    auto* drow = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstride);
    const auto* srow = reinterpret_cast<const uint32_t*>(src + size_t(y) * sstride);
    if (fmt == CAIRO_FORMAT_ARGB32) {
      std::memcpy(drow, srow, size_t(w) * 4);
    } else {
      for (int x = 0; x < w; ++x) drow[x] = srow[x] | 0xFF000000u;
    }
  }
  bd->changed();
  cairo_surface_destroy(s);
  return bd;
}

class Parser {
 public:
  Parser(File& f, std::string dir) : f_(f), dir_(std::move(dir)) {}

  void parseDocument(xmlNode* svg) {
    auto root = std::make_unique<Node>();
    root->kind = Node::Kind::Root;
    root->tag = "svg";
    root->line = int(xmlGetLineNo(svg));
    root->clip = true;
    readViewport(svg, *root);
    readCommon(svg, *root);
    parseChildren(svg, *root);
    f_.root = std::move(root);
  }

 private:
  void log(const Node& n, const std::string& msg) { f_.log(&n, msg); }

  void readViewport(xmlNode* x, Node& n) {
    std::optional<std::vector<double>> vb;
    if (auto v = attr(x, "viewBox")) {
      vb = parseNumberList(*v);
      if (!vb || vb->size() != 4 || (*vb)[2] <= 0 || (*vb)[3] <= 0) {
        log(n, "bad viewBox '" + clip(*v) + "'");
        vb.reset();
      }
    }
    auto size = [&](const char* name, double fallback) {
      auto v = attr(x, name);
      if (!v) return fallback;
      auto l = parseLength(*v);
      if (!l || l->value < 0) {
        log(n, std::string("bad ") + name + " '" + clip(*v) + "'");
        return fallback;
      }
      return l->resolve(fallback);
    };
    double vbw = vb ? (*vb)[2] : 100, vbh = vb ? (*vb)[3] : 100;
    f_.width = size("width", vbw);
    f_.height = size("height", vbh);
    f_.vbWidth = vb ? vbw : f_.width;
    f_.vbHeight = vb ? vbh : f_.height;
    if (vb) {
      PreserveAspect par;
      if (auto p = attr(x, "preserveAspectRatio")) {
        auto pp = parsePreserveAspect(*p);
        if (pp)
          par = *pp;
        else
          log(n, "bad preserveAspectRatio '" + clip(*p) + "'");
      }
      f_.viewMatrix = fitMatrix((*vb)[0], (*vb)[1], vbw, vbh, f_.width, f_.height, par);
    }
  }

  void parseChildren(xmlNode* x, Node& parent) {
    for (xmlNode* c = x->children; c; c = c->next) {
      auto n = parseElement(c, parent);
      if (n) parent.children.push_back(std::move(n));
    }
  }

  void unsupportedElement(xmlNode* x, const std::string& name, const char* what) {
    Node tmp;
    tmp.tag = name;
    tmp.line = int(xmlGetLineNo(x));
    if (auto id = attr(x, "id")) tmp.id = *id;
    f_.logOnce("element:" + name, &tmp, what);
  }

  std::unique_ptr<Node> parseElement(xmlNode* x, Node& parent) {
    if (x->type != XML_ELEMENT_NODE) return nullptr;
    if (!isSvgElement(x)) return nullptr;  // editor metadata (sodipodi:namedview, ...)
    std::string name = elementName(x);
    if (name == "title" || name == "desc" || name == "metadata") return nullptr;
    if (name == "linearGradient" || name == "radialGradient") {
      parseGradient(x, name == "radialGradient");
      return nullptr;
    }

    if (++elements_ > kMaxNodes) {
      f_.logOnce("budget", &parent,
                 "more than " + std::to_string(kMaxNodes) + " elements; the rest is skipped");
      return nullptr;
    }
    auto n = std::make_unique<Node>();
    n->tag = name;
    n->line = int(xmlGetLineNo(x));
    n->parent = &parent;

    if (name == "g" || name == "a") {
      n->kind = Node::Kind::Group;
    } else if (name == "defs") {
      n->kind = Node::Kind::Defs;
    } else if (name == "symbol") {
      n->kind = Node::Kind::Template;
    } else if (name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
               name == "line" || name == "polyline" || name == "polygon") {
      n->kind = Node::Kind::Shape;
    } else if (name == "image") {
      n->kind = Node::Kind::Image;
    } else if (name == "text") {
      n->kind = Node::Kind::Text;
    } else if (name == "use") {
      n->kind = Node::Kind::Use;
    } else if (name == "style" || name == "clipPath" || name == "mask" || name == "pattern" ||
               name == "filter" || name == "marker" || name == "switch" || name == "svg" ||
               name == "foreignObject" || name == "script" || name == "view" ||
               name == "textPath" || name == "animate" || name == "set" ||
               name == "animateTransform" || name == "animateMotion") {
      unsupportedElement(x, name, "element not supported, skipped");
      return nullptr;
    } else {
      unsupportedElement(x, name, "unknown element, skipped");
      return nullptr;
    }

    readCommon(x, *n);
    readRoles(x, *n, parent);

    switch (n->kind) {
      case Node::Kind::Shape:
        readShape(x, *n);
        break;
      case Node::Kind::Image:
        readImage(x, *n);
        break;
      case Node::Kind::Text:
        readText(x, *n);
        break;
      case Node::Kind::Use:
        readUse(x, *n);
        break;
      case Node::Kind::Instance:
        readXY(x, *n);
        break;
      case Node::Kind::TextField:
        readTextField(x, *n);
        break;
      case Node::Kind::Group:
      case Node::Kind::Defs:
      case Node::Kind::Template:
      case Node::Kind::Root:
        parseChildren(x, *n);
        break;
    }
    if (!n->id.empty()) {
      if (!f_.ids.emplace(n->id, n.get()).second) log(*n, "duplicate id (the first one is used)");
    }
    if (!n->symbol.empty()) f_.symbols.push_back(n.get());
    return n;
  }

  void readCommon(xmlNode* x, Node& n) {
    if (auto id = attr(x, "id")) n.id = *id;
    if (auto l = nsAttr(x, "label", kInkscapeNs)) n.label = *l;
    if (auto t = attr(x, "transform")) {
      ParseError err;
      auto m = parseTransform(*t, &err);
      if (m) {
        n.transform = *m;
      } else {
        log(n, "bad transform '" + clip(*t, 40) + "' at " + std::to_string(err.offset) + ": " +
                   err.message);
      }
    }
    readStyle(x, n, n.style);
  }

  std::optional<int> positiveInt(Node& n, const char* what, const std::string& v) {
    auto d = parseNumber(v);
    if (!d || *d < 1 || *d != std::floor(*d) || *d > 1e6) {
      log(n, std::string("bad number '") + clip(v) + "' in " + what);
      return std::nullopt;
    }
    return int(*d);
  }

  void readRoles(xmlNode* x, Node& n, Node& parent) {
    bool parentIsClip = parent.clip;
    bool isGroup = n.kind == Node::Kind::Group;
    if (isGroup) {
      if (auto s = attr(x, "data-symbol")) {
        if (trim(*s).empty()) {
          log(n, "empty data-symbol");
        } else {
          n.symbol = std::string(trim(*s));
          n.clip = true;
        }
      }
      if (attr(x, "data-clip")) n.clip = true;
      if (attr(x, "data-play")) n.play = true;
      if (auto o = attr(x, "data-origin")) {
        auto v = parseNumberList(*o);
        if (v && v->size() == 2)
          n.origin = Point{(*v)[0], (*v)[1]};
        else
          log(n, "data-origin needs two numbers");
      }
      if (auto s = attr(x, "data-instance")) {
        if (trim(*s).empty()) {
          log(n, "empty data-instance");
        } else {
          n.kind = Node::Kind::Instance;
          n.instanceOf = std::string(trim(*s));
          n.clip = false;
          if (xmlFirstElementChild(x)) log(n, "content inside an instance is ignored");
        }
      }
      if (attr(x, "data-textfield") && n.kind == Node::Kind::Group) {
        n.kind = Node::Kind::TextField;
        n.clip = false;
      }
      if (auto f = attr(x, "data-frame")) {
        if (!parentIsClip) {
          log(n, "data-frame outside a clip is ignored");
        } else if (auto v = positiveInt(n, "data-frame", *f)) {
          n.frame = *v;
          if (auto l = attr(x, "data-label")) n.frameLabel = std::string(trim(*l));
        }
      }
    }
    if (auto t = attr(x, "data-totalframes")) {
      if (!n.clip)
        log(n, "data-totalframes outside a clip is ignored");
      else if (auto v = positiveInt(n, "data-totalframes", *t))
        n.totalFrames = *v;
    }
    if (auto fr = attr(x, "data-frames")) {
      if (!parentIsClip) {
        log(n, "data-frames outside a clip is ignored");
      } else if (n.frame) {
        log(n, "data-frames on a frame group is ignored");
      } else {
        auto dash = fr->find('-');
        std::optional<int> a, b;
        if (dash == std::string::npos) {
          a = b = positiveInt(n, "data-frames", *fr);
        } else {
          a = positiveInt(n, "data-frames", fr->substr(0, dash));
          if (a) b = positiveInt(n, "data-frames", fr->substr(dash + 1));
        }
        if (a && b && *a > *b) {
          log(n, "data-frames '" + clip(*fr) + "' ends before it starts");
        } else if (a && b) {
          n.firstFrame = *a;
          n.lastFrame = *b;
        }
      }
    }
  }

  // --- styles

  void readStyle(xmlNode* x, Node& n, StyleSpec& declared) {
    static const char* kPresentation[] = {"fill",
                                          "stroke",
                                          "stroke-width",
                                          "stroke-linecap",
                                          "stroke-linejoin",
                                          "stroke-miterlimit",
                                          "fill-rule",
                                          "fill-opacity",
                                          "stroke-opacity",
                                          "opacity",
                                          "display",
                                          "visibility",
                                          "color",
                                          "font-family",
                                          "font-size",
                                          "font-weight",
                                          "font-style",
                                          "text-anchor",
                                          "text-decoration",
                                          "letter-spacing",
                                          "vector-effect",
                                          "stroke-dasharray",
                                          "clip-path",
                                          "mask",
                                          "filter",
                                          "marker-start",
                                          "marker-mid",
                                          "marker-end",
                                          "paint-order",
                                          "mix-blend-mode"};
    for (const char* p : kPresentation)
      if (auto v = attr(x, p)) applyProperty(n, declared, p, *v);
    if (auto s = attr(x, "style"))
      for (auto& [k, v] : parseStyleDeclarations(*s)) applyProperty(n, declared, k, v);
  }

  void bad(Node& n, const std::string& prop, const std::string& v, const char* what = "value") {
    log(n, std::string("bad ") + what + " '" + clip(v) + "' for " + prop);
  }

  void applyProperty(Node& n, StyleSpec& s, const std::string& prop, const std::string& raw) {
    std::string v(trim(raw));
    std::string lv = lower(v);
    bool inherit = lv == "inherit";
    auto paint = [&](std::optional<Paint>& slot) {
      if (inherit) return slot.reset();
      auto p = parsePaint(v);
      if (!p) return bad(n, prop, v, "colour");
      slot = *p;
    };
    auto opacity = [&](std::optional<double>& slot) {
      if (inherit) return slot.reset();
      auto o = parseOpacity(v);
      if (!o) return bad(n, prop, v, "number");
      slot = *o;
    };
    auto unsupportedUnless = [&](std::initializer_list<const char*> fine) {
      for (const char* f : fine)
        if (lv == f) return;
      f_.logOnce("property:" + prop, &n, prop + " is not supported, ignored");
    };
    if (prop == "fill") {
      paint(s.fill);
    } else if (prop == "stroke") {
      paint(s.stroke);
    } else if (prop == "stroke-width") {
      if (inherit) return s.strokeWidth.reset();
      auto l = parseLength(v);
      if (!l || l->value < 0) return bad(n, prop, v, "number");
      s.strokeWidth = *l;
    } else if (prop == "stroke-linecap") {
      if (lv == "butt")
        s.lineCap = CapsStyle::None;
      else if (lv == "round")
        s.lineCap = CapsStyle::Round;
      else if (lv == "square")
        s.lineCap = CapsStyle::Square;
      else if (inherit)
        s.lineCap.reset();
      else
        bad(n, prop, v);
    } else if (prop == "stroke-linejoin") {
      if (lv == "miter" || lv == "miter-clip" || lv == "arcs")
        s.lineJoin = JointStyle::Miter;
      else if (lv == "round")
        s.lineJoin = JointStyle::Round;
      else if (lv == "bevel")
        s.lineJoin = JointStyle::Bevel;
      else if (inherit)
        s.lineJoin.reset();
      else
        bad(n, prop, v);
    } else if (prop == "stroke-miterlimit") {
      if (inherit) return s.miterLimit.reset();
      auto d = parseNumber(v);
      if (!d || *d < 1) return bad(n, prop, v, "number");
      s.miterLimit = *d;
    } else if (prop == "fill-rule") {
      if (lv == "nonzero")
        s.fillRule = FillRule::NonZero;
      else if (lv == "evenodd")
        s.fillRule = FillRule::EvenOdd;
      else if (inherit)
        s.fillRule.reset();
      else
        bad(n, prop, v);
    } else if (prop == "fill-opacity") {
      opacity(s.fillOpacity);
    } else if (prop == "stroke-opacity") {
      opacity(s.strokeOpacity);
    } else if (prop == "opacity") {
      opacity(s.opacity);
    } else if (prop == "display") {
      if (inherit)
        s.displayNone.reset();
      else
        s.displayNone = lv == "none";
    } else if (prop == "visibility") {
      if (lv == "visible")
        s.hidden = false;
      else if (lv == "hidden" || lv == "collapse")
        s.hidden = true;
      else if (inherit)
        s.hidden.reset();
      else
        bad(n, prop, v);
    } else if (prop == "color") {
      if (inherit) return s.color.reset();
      auto c = parseColor(v);
      if (!c) return bad(n, prop, v, "colour");
      s.color = *c;
    } else if (prop == "font-family") {
      if (inherit) return s.fontFamily.reset();
      auto fam = firstFamily(v);
      if (fam.empty()) return bad(n, prop, v);
      s.fontFamily = fam;
    } else if (prop == "font-size") {
      if (inherit) return s.fontSize.reset();
      static const std::map<std::string, double> keywords = {
          {"xx-small", 9}, {"x-small", 10}, {"small", 13},   {"medium", 16},
          {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
      if (auto it = keywords.find(lv); it != keywords.end()) {
        s.fontSize = Length{it->second, Length::Unit::Px};
      } else if (lv == "larger") {
        s.fontSize = Length{1.2, Length::Unit::Em};
      } else if (lv == "smaller") {
        s.fontSize = Length{1 / 1.2, Length::Unit::Em};
      } else {
        auto l = parseLength(v);
        if (!l || l->value < 0) return bad(n, prop, v, "number");
        s.fontSize = *l;
      }
    } else if (prop == "font-weight") {
      if (lv == "normal" || lv == "lighter")
        s.bold = false;
      else if (lv == "bold" || lv == "bolder")
        s.bold = true;
      else if (inherit)
        s.bold.reset();
      else if (auto d = parseNumber(v))
        s.bold = *d >= 600;
      else
        bad(n, prop, v);
    } else if (prop == "font-style") {
      if (lv == "normal")
        s.italic = false;
      else if (lv == "italic" || lv == "oblique")
        s.italic = true;
      else if (inherit)
        s.italic.reset();
      else
        bad(n, prop, v);
    } else if (prop == "text-anchor") {
      if (lv == "start")
        s.textAnchor = TextAnchor::Start;
      else if (lv == "middle")
        s.textAnchor = TextAnchor::Middle;
      else if (lv == "end")
        s.textAnchor = TextAnchor::End;
      else if (inherit)
        s.textAnchor.reset();
      else
        bad(n, prop, v);
    } else if (prop == "text-decoration") {
      s.underline = lv.find("underline") != std::string::npos;
    } else if (prop == "letter-spacing") {
      if (inherit) return s.letterSpacing.reset();
      if (lv == "normal") {
        s.letterSpacing = Length{0, Length::Unit::None};
        return;
      }
      auto l = parseLength(v);
      if (!l) return bad(n, prop, v, "number");
      s.letterSpacing = *l;
    } else if (prop == "vector-effect") {
      s.nonScalingStroke = lv == "non-scaling-stroke";
    } else if (prop == "stroke-dasharray") {
      unsupportedUnless({"none", "inherit"});
    } else if (prop == "clip-path" || prop == "mask" || prop == "filter" ||
               prop == "marker-start" || prop == "marker-mid" || prop == "marker-end" ||
               prop == "marker") {
      unsupportedUnless({"none", "inherit"});
    } else if (prop == "paint-order") {
      unsupportedUnless({"normal", "fill", "fill stroke", "fill stroke markers", "inherit"});
    } else if (prop == "mix-blend-mode") {
      unsupportedUnless({"normal", "inherit"});
    }
    // Everything else (editor bookkeeping, line-height, font-variant, ...) does not change
    // what is drawn here.
  }

  // --- geometry

  double length(xmlNode* x, Node& n, const char* name, double percentOf, double fallback,
                bool* present = nullptr) {
    auto v = attr(x, name);
    if (present) *present = v.has_value();
    if (!v) return fallback;
    auto l = parseLength(*v);
    if (!l) {
      log(n, std::string("bad number '") + clip(*v) + "' in " + name);
      if (present) *present = false;
      return fallback;
    }
    return l->resolve(percentOf);
  }

  void readShape(xmlNode* x, Node& n) {
    using Op = PathCommand::Op;
    const double W = f_.vbWidth, H = f_.vbHeight, D = f_.viewportDiagonal();
    auto& p = n.path;
    const std::string& t = n.tag;
    if (t == "path") {
      auto d = attr(x, "d");
      if (!d) return;
      auto err = parsePath(*d, p);
      if (err) {
        // Show the text around the failure: "... near '10 10 L 5|'".
        size_t at = std::min(err->offset, d->size());
        size_t from = at > 16 ? at - 16 : 0;
        std::string near = d->substr(from, at - from) + "|" + clip(d->substr(at), 16);
        log(n, "bad path data at " + std::to_string(err->offset) + " near '" + near +
                   "': " + err->message);
      }
    } else if (t == "rect") {
      double rx0 = length(x, n, "x", W, 0), ry0 = length(x, n, "y", H, 0);
      double w = length(x, n, "width", W, 0), h = length(x, n, "height", H, 0);
      bool hasRx = false, hasRy = false;
      double rx = length(x, n, "rx", W, 0, &hasRx), ry = length(x, n, "ry", H, 0, &hasRy);
      if (w < 0 || h < 0) {
        log(n, "negative width or height");
        return;
      }
      if (w == 0 || h == 0) return;
      if (rx < 0 || ry < 0) {
        log(n, "negative corner radius");
        rx = ry = 0;
      }
      if (hasRx && !hasRy) ry = rx;
      if (hasRy && !hasRx) rx = ry;
      rx = std::min(rx, w / 2);
      ry = std::min(ry, h / 2);
      if (rx > 0 && ry > 0) {
        p.push_back({Op::Move, rx0 + rx, ry0});
        p.push_back({Op::Line, rx0 + w - rx, ry0});
        arcToCubics(rx0 + w - rx, ry0, rx, ry, 0, false, true, rx0 + w, ry0 + ry, p);
        p.push_back({Op::Line, rx0 + w, ry0 + h - ry});
        arcToCubics(rx0 + w, ry0 + h - ry, rx, ry, 0, false, true, rx0 + w - rx, ry0 + h, p);
        p.push_back({Op::Line, rx0 + rx, ry0 + h});
        arcToCubics(rx0 + rx, ry0 + h, rx, ry, 0, false, true, rx0, ry0 + h - ry, p);
        p.push_back({Op::Line, rx0, ry0 + ry});
        arcToCubics(rx0, ry0 + ry, rx, ry, 0, false, true, rx0 + rx, ry0, p);
        p.push_back({Op::Close});
      } else {
        p.push_back({Op::Move, rx0, ry0});
        p.push_back({Op::Line, rx0 + w, ry0});
        p.push_back({Op::Line, rx0 + w, ry0 + h});
        p.push_back({Op::Line, rx0, ry0 + h});
        p.push_back({Op::Close});
      }
    } else if (t == "circle" || t == "ellipse") {
      double cx = length(x, n, "cx", W, 0), cy = length(x, n, "cy", H, 0);
      double rx, ry;
      if (t == "circle") {
        rx = ry = length(x, n, "r", D, 0);
      } else {
        bool hasRx = false, hasRy = false;
        rx = length(x, n, "rx", W, 0, &hasRx);
        ry = length(x, n, "ry", H, 0, &hasRy);
        if (hasRx && !hasRy) ry = rx;
        if (hasRy && !hasRx) rx = ry;
      }
      if (rx < 0 || ry < 0) {
        log(n, "negative radius");
        return;
      }
      if (rx == 0 || ry == 0) return;
      circlePath(cx, cy, rx, ry, p);
    } else if (t == "line") {
      n.fillable = false;
      p.push_back({Op::Move, length(x, n, "x1", W, 0), length(x, n, "y1", H, 0)});
      p.push_back({Op::Line, length(x, n, "x2", W, 0), length(x, n, "y2", H, 0)});
    } else {  // polyline, polygon
      auto pts = attr(x, "points");
      if (!pts) return;
      auto nums = parseNumberList(*pts);
      if (!nums) {
        // Keep the pairs before the faulty number.
        log(n, "bad points '" + clip(*pts) + "'");
        nums.emplace();
        std::string norm = *pts, tok;
        std::replace(norm.begin(), norm.end(), ',', ' ');
        std::istringstream in(norm);
        while (in >> tok) {
          auto v = parseNumber(tok);
          if (!v) break;
          nums->push_back(*v);
        }
      }
      if (nums->size() % 2) {
        log(n, "odd number of coordinates in points");
        nums->pop_back();
      }
      for (size_t i = 0; i + 1 < nums->size(); i += 2)
        p.push_back({i == 0 ? Op::Move : Op::Line, (*nums)[i], (*nums)[i + 1]});
      if (t == "polygon" && !p.empty()) p.push_back({Op::Close});
    }
    if (!withinRange(p)) {
      log(n, "coordinates out of range (beyond " + std::to_string(int64_t(kMaxCoordinate)) +
                 "); the shape is skipped");
      p.clear();
    }
    n.bbox = pathBounds(p);
  }

  void readXY(xmlNode* x, Node& n) {
    n.x = length(x, n, "x", f_.vbWidth, 0);
    n.y = length(x, n, "y", f_.vbHeight, 0);
  }

  void readUse(xmlNode* x, Node& n) {
    readXY(x, n);
    auto h = hrefAttr(x);
    if (!h || h->empty()) {
      log(n, "use without href");
      return;
    }
    if ((*h)[0] != '#') {
      log(n, "references into other files are not supported ('" + clip(*h) + "')");
      return;
    }
    n.href = h->substr(1);
  }

  void readImage(xmlNode* x, Node& n) {
    double ix = length(x, n, "x", f_.vbWidth, 0), iy = length(x, n, "y", f_.vbHeight, 0);
    bool hasW = false, hasH = false;
    double w = length(x, n, "width", f_.vbWidth, 0, &hasW);
    double h = length(x, n, "height", f_.vbHeight, 0, &hasH);
    auto href = hrefAttr(x);
    if (!href || href->empty()) {
      log(n, "image without href");
      return;
    }
    std::string error;
    BitmapDataPtr bd;
    if (href->rfind("data:", 0) == 0) {
      auto comma = href->find(',');
      std::string meta = lower(href->substr(5, comma == std::string::npos ? 0 : comma - 5));
      if (comma == std::string::npos || meta.find("base64") == std::string::npos) {
        error = "data URI is not base64";
      } else if (meta.find("image/png") == std::string::npos) {
        error = "only PNG images are supported (" + clip(meta) + ")";
      } else {
        std::string b64 = href->substr(comma + 1);
        b64.erase(
            std::remove_if(b64.begin(), b64.end(),
                           [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
            b64.end());
        gsize len = 0;
        guchar* bytes = g_base64_decode(b64.c_str(), &len);
        if (auto big = oversizedPng(bytes, len)) {
          error = *big;
        } else {
          ByteReader rd{bytes, len};
          bd =
              bitmapFromSurface(cairo_image_surface_create_from_png_stream(readBytes, &rd), &error);
        }
        g_free(bytes);
      }
    } else {
      std::string ref = *href;
      if (ref.rfind("file://", 0) == 0) ref = ref.substr(7);
      std::filesystem::path p(ref);
      if (p.is_relative()) p = std::filesystem::path(dir_) / p;
      std::string ext = lower(p.extension().string());
      if (ext != ".png") {
        error = "only PNG images are supported ('" + clip(ref) + "')";
      } else {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p, ec)) {
          error = "image file not found: " + p.string();
        } else {
          unsigned char head[24] = {};
          std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(head), sizeof head);
          if (auto big = oversizedPng(head, sizeof head))
            error = *big;
          else
            bd = bitmapFromSurface(cairo_image_surface_create_from_png(p.c_str()), &error);
        }
      }
    }
    if (!bd) {
      log(n, "cannot load image: " + error);
      return;
    }
    double iw = bd->width(), ih = bd->height();
    if (!hasW) w = iw;
    if (!hasH) h = ih;
    if (w <= 0 || h <= 0) return;
    PreserveAspect par;
    if (auto pa = attr(x, "preserveAspectRatio")) {
      if (auto pp = parsePreserveAspect(*pa))
        par = *pp;
      else
        log(n, "bad preserveAspectRatio '" + clip(*pa) + "'");
    }
    if (par.slice) f_.logOnce("slice", &n, "preserveAspectRatio slice is drawn as meet");
    par.slice = false;
    n.bitmap = bd;
    n.imageMatrix = Matrix::translate(ix, iy) * fitMatrix(0, 0, iw, ih, w, h, par);
  }

  static void collectText(xmlNode* x, std::string& out) {
    for (xmlNode* c = x->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        out += reinterpret_cast<const char*>(c->content);
      } else if (c->type == XML_ELEMENT_NODE) {
        collectText(c, out);
      }
    }
  }

  void readText(xmlNode* x, Node& n) {
    bool preserve = xmlNodeGetSpacePreserve(x) == 1;
    auto first = [&](xmlNode* e, const char* name, double percentOf) -> std::optional<double> {
      auto v = attr(e, name);
      if (!v) return std::nullopt;
      auto nums = parseNumberList(*v);
      if (nums && !nums->empty()) return (*nums)[0];
      // Lengths with units ("10px").
      std::string firstTok(trim(*v).substr(0, trim(*v).find_first_of(" ,")));
      if (auto l = parseLength(firstTok)) return l->resolve(percentOf);
      log(n, std::string("bad number '") + clip(*v) + "' in " + name);
      return std::nullopt;
    };
    n.textX = first(x, "x", f_.vbWidth).value_or(0);
    n.lines.assign(1, "");
    n.lineBaselines.assign(1, first(x, "y", f_.vbHeight).value_or(0));
    n.textHasTransform = !(n.transform == Matrix{});
    bool firstSpan = true;
    bool lineHasContent = false;
    for (xmlNode* c = x->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        std::string t = reinterpret_cast<const char*>(c->content);
        n.lines.back() += t;
        if (!trim(t).empty()) lineHasContent = true;
      } else if (c->type == XML_ELEMENT_NODE && isSvgElement(c) && elementName(c) == "tspan") {
        auto y = first(c, "y", f_.vbHeight);
        bool role = nsAttr(c, "role", kSodipodiNs).value_or("") == "line";
        if (y || role) {
          if (lineHasContent) {
            n.lines.emplace_back();
            n.lineBaselines.push_back(y.value_or(n.lineBaselines.back()));
          } else {
            n.lines.back().clear();
            if (y) n.lineBaselines.back() = *y;
            if (auto sx = first(c, "x", f_.vbWidth); sx && n.lines.size() == 1) n.textX = *sx;
          }
        }
        if (firstSpan) {
          readStyle(c, n, n.spanStyle);
          firstSpan = false;
        }
        std::string t;
        collectText(c, t);
        n.lines.back() += t;
        if (!trim(t).empty()) lineHasContent = true;
      } else if (c->type == XML_ELEMENT_NODE && isSvgElement(c)) {
        unsupportedElement(c, elementName(c), "element inside text not supported, skipped");
      }
    }
    for (auto& l : n.lines) {
      std::string out;
      for (char ch : l) {
        if (ch == '\n' || ch == '\r') {
          if (preserve) out += ' ';
          continue;
        }
        if (ch == '\t') ch = ' ';
        if (!preserve && ch == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += ch;
      }
      while (!out.empty() && out.back() == ' ') out.pop_back();
      l = out;
    }
  }

  void readTextField(xmlNode* x, Node& n) {
    bool haveText = false;
    for (xmlNode* c = x->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE || !isSvgElement(c)) continue;
      std::string name = elementName(c);
      if (name == "rect" && !n.box) {
        Node r;
        r.tag = "rect";
        r.line = int(xmlGetLineNo(c));
        if (auto id = attr(c, "id")) r.id = *id;
        double bx = length(c, r, "x", f_.vbWidth, 0), by = length(c, r, "y", f_.vbHeight, 0);
        double bw = length(c, r, "width", f_.vbWidth, 0);
        double bh = length(c, r, "height", f_.vbHeight, 0);
        if (attr(c, "transform")) log(r, "transform on a text field's rect is ignored");
        n.box = Rect{bx, by, std::max(0.0, bw), std::max(0.0, bh)};
      } else if (name == "text" && !haveText) {
        auto t = parseElement(c, n);
        if (t) {
          n.children.push_back(std::move(t));
          haveText = true;
        }
      } else {
        Node tmp;
        tmp.tag = name;
        tmp.line = int(xmlGetLineNo(c));
        log(tmp, "only a rect and a text belong in a text field; ignored");
      }
    }
    if (!n.box) log(n, "text field without a rect: sized to its text");
    if (!haveText) log(n, "text field without a text");
  }

  // --- gradients

  void parseGradient(xmlNode* x, bool radial) {
    GradientDef g;
    g.radial = radial;
    g.line = int(xmlGetLineNo(x));
    Node tmp;
    tmp.tag = radial ? "radialGradient" : "linearGradient";
    tmp.line = g.line;
    if (auto id = attr(x, "id")) g.id = tmp.id = *id;
    if (g.id.empty()) return;  // unreferencable
    if (auto h = hrefAttr(x)) {
      if (!h->empty() && (*h)[0] == '#')
        g.href = h->substr(1);
      else
        log(tmp, "bad href '" + clip(*h) + "'");
    }
    auto len = [&](const char* name, std::optional<Length>& slot) {
      if (auto v = attr(x, name)) {
        auto l = parseLength(*v);
        if (l)
          slot = *l;
        else
          log(tmp, std::string("bad number '") + clip(*v) + "' in " + name);
      }
    };
    if (radial) {
      len("cx", g.cx), len("cy", g.cy), len("r", g.r), len("fx", g.fx), len("fy", g.fy);
    } else {
      len("x1", g.x1), len("y1", g.y1), len("x2", g.x2), len("y2", g.y2);
    }
    if (auto u = attr(x, "gradientUnits")) {
      if (*u == "userSpaceOnUse")
        g.userSpace = true;
      else if (*u == "objectBoundingBox")
        g.userSpace = false;
      else
        log(tmp, "bad gradientUnits '" + clip(*u) + "'");
    }
    if (auto t = attr(x, "gradientTransform")) {
      ParseError err;
      if (auto m = parseTransform(*t, &err))
        g.transform = *m;
      else
        log(tmp, "bad gradientTransform '" + clip(*t, 40) + "': " + err.message);
    }
    if (auto s = attr(x, "spreadMethod")) {
      if (*s == "pad")
        g.spread = Gradient::Spread::Pad;
      else if (*s == "reflect")
        g.spread = Gradient::Spread::Reflect;
      else if (*s == "repeat")
        g.spread = Gradient::Spread::Repeat;
      else
        log(tmp, "bad spreadMethod '" + clip(*s) + "'");
    }
    double last = 0;
    for (xmlNode* c = x->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE || !isSvgElement(c) || elementName(c) != "stop") continue;
      g.hasStops = true;
      Node st;
      st.tag = "stop";
      st.line = int(xmlGetLineNo(c));
      if (auto id = attr(c, "id")) st.id = *id;
      double off = 0;
      if (auto o = attr(c, "offset")) {
        auto v = parseOpacity(*o);  // a number or a percentage, clamped to 0..1
        if (v)
          off = *v;
        else
          log(st, "bad number '" + clip(*o) + "' in offset");
      }
      off = std::max(off, last);
      last = off;
      std::optional<std::string> color = attr(c, "stop-color"), opacity = attr(c, "stop-opacity");
      if (auto s = attr(c, "style")) {
        for (auto& [k, v] : parseStyleDeclarations(*s)) {
          if (k == "stop-color") color = v;
          if (k == "stop-opacity") opacity = v;
        }
      }
      GradientStop gs{off, 0x000000, 1};
      if (color) {
        std::string lc = lower(trim(*color));
        if (lc == "currentcolor") {
          if (auto cc = attr(c, "color"); cc && parseColor(*cc)) gs.rgb = parseColor(*cc)->rgb;
        } else if (auto col = parseColor(*color)) {
          gs.rgb = col->rgb;
          gs.alpha = col->alpha;
        } else {
          log(st, "bad colour '" + clip(*color) + "' for stop-color");
        }
      }
      if (opacity) {
        auto o = parseOpacity(*opacity);
        if (o)
          gs.alpha *= *o;
        else
          log(st, "bad number '" + clip(*opacity) + "' for stop-opacity");
      }
      g.stops.push_back(gs);
    }
    if (f_.gradients.count(g.id)) {
      log(tmp, "duplicate id (the first one is used)");
      return;
    }
    std::string id = g.id;
    f_.gradients.emplace(id, std::move(g));
  }

  File& f_;
  std::string dir_;
  long elements_ = 0;  // parsed so far, against kMaxNodes
};

struct XmlDocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

ComputedStyle cascade(const ComputedStyle& parent, const StyleSpec& s, double viewportDiagonal) {
  ComputedStyle c = parent;
  if (s.color) c.color = *s.color;
  if (s.fill) c.fill = *s.fill;
  if (s.stroke) c.stroke = *s.stroke;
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
  return c;
}

std::string Node::describe() const {
  std::string s = "<" + tag;
  if (!id.empty())
    s += " id=" + id;
  else if (!label.empty())
    s += " label=" + label;
  else if (line > 0)
    s += " line " + std::to_string(line);
  return s + ">";
}

const Node* Node::textChild() const {
  for (auto& c : children)
    if (c->kind == Kind::Text) return c.get();
  return nullptr;
}

double File::viewportDiagonal() const {
  return std::sqrt((vbWidth * vbWidth + vbHeight * vbHeight) / 2);
}

void File::log(const Node* n, const std::string& message) const {
  std::string line = "[Art] " + name + ": ";
  if (n) line += n->describe() + ": ";
  devLog(line + message);
}

void File::logOnce(const std::string& key, const Node* n, const std::string& message) const {
  if (logged_.insert(key).second) log(n, message);
}

FilePtr parseFile(const std::string& text, const std::string& path,
                  const std::string& displayName) {
  auto f = std::make_shared<File>();
  f->path = path;
  f->name = displayName;
  f->width = f->height = f->vbWidth = f->vbHeight = 0;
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
  int opts = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, XmlDocDeleter> doc(
      xmlCtxtReadMemory(ctxt, text.data(), int(text.size()), path.c_str(), nullptr, opts));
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
  bool tooLarge = !ec && size > kMaxFileBytes;
  std::ifstream in;
  std::ostringstream ss;
  if (!tooLarge) {
    in.open(path, std::ios::binary);
    if (in) ss << in.rdbuf();
  }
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

// ---------------------------------------------------------------------------------------------

ResolvedPaint resolveGradient(const File& f, const std::string& id, const Rect& bbox,
                              double opacity, const Node* user) {
  ResolvedPaint out;
  auto it = f.gradients.find(id);
  if (it == f.gradients.end()) return out;
  out.found = true;

  // Follow the href chain: each attribute from the first gradient that sets it.
  GradientDef g = it->second;
  const GradientDef* stopsFrom = g.hasStops ? &it->second : nullptr;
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
    if (h.radial == g.radial) {
      take(g.x1, h.x1), take(g.y1, h.y1), take(g.x2, h.x2), take(g.y2, h.y2);
      take(g.cx, h.cx), take(g.cy, h.cy), take(g.r, h.r), take(g.fx, h.fx), take(g.fy, h.fy);
    }
    take(g.userSpace, h.userSpace);
    take(g.transform, h.transform);
    take(g.spread, h.spread);
    if (!stopsFrom && h.hasStops) stopsFrom = &h;
    next = h.href;
  }
  if (!stopsFrom || stopsFrom->stops.empty()) return out;  // no stops: paints nothing
  const auto& stops = stopsFrom->stops;
  if (stops.size() == 1) {
    out.solid = Color{stops[0].rgb, stops[0].alpha * opacity};
    return out;
  }
  bool user_space = g.userSpace.value_or(false);
  if (!user_space && (bbox.w <= 0 || bbox.h <= 0)) return out;  // nothing to span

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
  gr->matrix =
      user_space ? gt : Matrix::translate(bbox.x, bbox.y) * Matrix::scale(bbox.w, bbox.h) * gt;
  gr->stops = stops;
  for (auto& s : gr->stops) s.alpha *= opacity;
  out.gradient = gr;
  return out;
}

}  // namespace pf::svg
