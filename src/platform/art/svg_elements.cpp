// The art-file parser's walk over the XML tree: the viewport, which elements become which
// nodes, and the attributes every node reads (ids, roles, timeline spans).

// Index of this file:
// [SECTION] The document and its viewport
// [SECTION] Elements
// [SECTION] Common attributes and roles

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
#include "platform/text/text_field.h"

namespace pf::svg::detail {

//-----------------------------------------------------------------------------
// [SECTION] The document and its viewport
//-----------------------------------------------------------------------------

void Parser::parseDocument(xmlNode* svg) {
  // The root is built by hand because parseElement treats an <svg> tag as unsupported. It also
  // does not count against kMaxNodes, since elements_ grows only in parseElement.
  auto root = std::make_unique<Node>();
  root->kind = Node::Kind::Root;
  root->tag = "svg";
  root->line = int(xmlGetLineNo(svg));
  // Marking the root as a clip lets its direct children carry data-frame and data-frames, which
  // readRoles accepts only under a clip parent.
  root->clip = true;
  // The order matters. The sheets come first because readCommon reads styles node by node and the
  // walk skips <style> elements. The viewport comes before the children because f_.vbWidth and
  // f_.vbHeight are what their percentages refer to.
  collectStyleSheets(svg);
  readViewport(svg, *root);
  readCommon(svg, *root);
  parseChildren(svg, *root);
  f_.root = std::move(root);
}

// Sets the file's size, its percentage base and the view matrix. With viewBox "0 0 200 100",
// width="50%" and no height, the file is 100 x 100 px while 100% still means 200 x 100 user units.
// Without a usable viewBox the size falls back to 100 x 100, the percentage base equals the size
// and viewMatrix keeps its default.
void Parser::readViewport(xmlNode* x, Node& n) {
  std::optional<std::vector<double>> vb;
  if (auto v = attr(x, "viewBox")) {
    vb = parseNumberList(*v);
    // One wrong number drops the whole viewBox, and the file is then read as if it had none. A
    // zero or negative extent would give no usable scale.
    if (!vb || vb->size() != 4 || (*vb)[2] <= 0 || (*vb)[3] <= 0) {
      log(n, "bad viewBox '" + clip(*v) + "'");
      vb.reset();
    }
  }
  // A missing, malformed or negative size gives the fallback, while zero is accepted. Percentages
  // also resolve against the fallback, which is the viewBox extent.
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

//-----------------------------------------------------------------------------
// [SECTION] Elements
//-----------------------------------------------------------------------------

void Parser::parseChildren(xmlNode* x, Node& parent) {
  // Text nodes, metadata, gradients and skipped elements come back as null and leave no gap, so
  // the children keep document order.
  for (xmlNode* c = x->children; c; c = c->next) {
    auto n = parseElement(c, parent);
    if (n) parent.children.push_back(std::move(n));
  }
}

void Parser::unsupportedElement(xmlNode* x, const std::string& name, const char* what) {
  // This node exists only to give the log message a tag, line and id. The key holds just the
  // element name, so a file with many <filter> elements logs the first one.
  Node tmp;
  tmp.tag = name;
  tmp.line = int(xmlGetLineNo(x));
  if (auto id = attr(x, "id")) tmp.id = *id;
  f_.logOnce("element:" + name, &tmp, what);
}

// Filters out what makes no node, picks the kind from the tag, reads the shared attributes and
// roles, then hands over to the reader for the final kind. The caller owns the result, and null
// means there is nothing to add.
std::unique_ptr<Node> Parser::parseElement(xmlNode* x, Node& parent) {
  if (x->type != XML_ELEMENT_NODE) return nullptr;
  if (!isSvgElement(x)) return nullptr;  // editor metadata (sodipodi:namedview, ...)
  std::string name = elementName(x);
  if (name == "title" || name == "desc" || name == "metadata") return nullptr;
  // Gradients return before the count below, so they use up none of the element budget.
  if (name == "linearGradient" || name == "radialGradient") {
    parseGradient(x, name == "radialGradient");
    return nullptr;
  }

  // Unsupported, unknown and <style> elements count too. Once past the limit, each further element
  // is refused together with its subtree, but the message appears once.
  if (++elements_ > kMaxNodes) {
    f_.logOnce("budget", &parent,
               "more than " + std::to_string(kMaxNodes) + " elements; the rest is skipped");
    return nullptr;
  }
  auto n = std::make_unique<Node>();
  n->tag = name;
  n->line = int(xmlGetLineNo(x));
  n->parent = &parent;

  if (name == "g" || name == "a" || name == "switch") {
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
  } else if (name == "style") {
    return nullptr;  // read before the walk (collectStyleSheets)
  } else if (name == "clipPath" || name == "mask" || name == "pattern" || name == "filter" ||
             name == "marker" || name == "svg" || name == "foreignObject" || name == "script" ||
             name == "view" || name == "textPath" || name == "animate" || name == "set" ||
             name == "animateTransform" || name == "animateMotion") {
    unsupportedElement(x, name, "element not supported, skipped");
    return nullptr;
  } else {
    unsupportedElement(x, name, "unknown element, skipped");
    return nullptr;
  }

  // readRoles must run before the switch, because it can turn a Group into an Instance or a
  // TextField and so change which reader is called.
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
      // The element's children are not walked: an instance shows its symbol's content, so just its
      // position is read here.
      readXY(x, *n);
      break;
    case Node::Kind::TextField:
      readTextField(x, *n);
      break;
    case Node::Kind::Group:
      if (name == "switch")
        parseSwitch(x, *n);
      else
        parseChildren(x, *n);
      break;
    case Node::Kind::Defs:
    case Node::Kind::Template:
    case Node::Kind::Root:
      parseChildren(x, *n);
      break;
  }
  // The maps hold raw pointers. They stay valid because moving the unique_ptr does not move the
  // node, and nothing after this point discards it. On a duplicate id, emplace keeps the entry
  // already there.
  if (!n->id.empty()) {
    if (!f_.ids.emplace(n->id, n.get()).second) log(*n, "duplicate id (the first one is used)");
  }
  if (!n->symbol.empty()) f_.symbols.push_back(n.get());
  return n;
}

// Pages exported from vector editors wrap their drawing in a <switch> whose first child is
// the editor's own data behind a requiredExtensions test; the drawing is the child after it.
void Parser::parseSwitch(xmlNode* x, Node& n) {
  // A child that passes its conditions but yields no node, such as a <title> or an unsupported
  // element, does not end the search. The next candidate is tried.
  for (xmlNode* c = x->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || !isSvgElement(c) || !conditionsHold(c)) continue;
    if (auto child = parseElement(c, n)) {
      n.children.push_back(std::move(child));
      return;
    }
  }
}

bool Parser::conditionsHold(xmlNode* x) const {
  // No extension is supported, so naming any fails (an empty list names none); features
  // always hold.
  if (auto ext = attr(x, "requiredExtensions"); ext && !trim(*ext).empty()) return false;
  // A missing systemLanguage holds, but a present one with no matching tag fails, and so does an
  // empty list. For the language "en_GB", the list "fr, en" holds through "en".
  auto langs = attr(x, "systemLanguage");
  if (!langs) return true;
  std::string mine = lower(currentTextLanguage());
  std::replace(mine.begin(), mine.end(), '_', '-');
  auto matches = [](const std::string& a, const std::string& b) {
    // "en" matches "en-GB" and "en-GB" matches "en": a tag or its primary part.
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    // The '-' test keeps a short tag from matching an unrelated longer one: "en" matches "en-gb"
    // but not "enm". Different tags of equal length already fail the comparison.
    return longer.compare(0, shorter.size(), shorter) == 0 && longer[shorter.size()] == '-';
  };
  std::string tag;
  std::istringstream in(*langs);
  while (std::getline(in, tag, ',')) {
    std::string t = lower(trim(tag));
    std::replace(t.begin(), t.end(), '_', '-');
    if (matches(t, mine)) return true;
  }
  return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Common attributes and roles
//-----------------------------------------------------------------------------

void Parser::readCommon(xmlNode* x, Node& n) {
  // The id and label are read first so that later messages about this node can name it. A bad
  // transform is logged and leaves the node's default matrix in place.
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

std::optional<int> Parser::positiveInt(Node& n, const char* what, const std::string& v) {
  auto d = parseNumber(v);
  // Whole values from 1 to 1000000 pass, so "3.0" gives 3 while "0" and "2.5" are refused. The
  // upper bound keeps the cast to int in range, and refusing 0 leaves it free to mean "not set" in
  // the frame fields.
  if (!d || *d < 1 || *d != std::floor(*d) || *d > 1e6) {
    log(n, std::string("bad number '") + clip(v) + "' in " + what);
    return std::nullopt;
  }
  return int(*d);
}

// Relies on parent.clip being final, which holds because parseElement reads a node's roles before
// it walks the children.
void Parser::readRoles(xmlNode* x, Node& n, Node& parent) {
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
    // Presence alone counts for data-clip and data-play; the value is not looked at.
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
        // Being an instance overrides the clip flag set above, so data-totalframes on the same
        // element is reported and ignored.
        n.clip = false;
        if (xmlFirstElementChild(x)) log(n, "content inside an instance is ignored");
      }
    }
    // The kind test makes data-instance win when both attributes are present.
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
  // Elements other than groups never get the clip flag, so this attribute on a shape, for example,
  // is logged and ignored.
  if (auto t = attr(x, "data-totalframes")) {
    if (!n.clip)
      log(n, "data-totalframes outside a clip is ignored");
    else if (auto v = positiveInt(n, "data-totalframes", *t))
      n.totalFrames = *v;
  }
  // Unlike data-frame, a span may sit on elements of other kinds, such as a path. A valid
  // data-frame on the same element takes precedence.
  if (auto fr = attr(x, "data-frames")) {
    if (!parentIsClip) {
      log(n, "data-frames outside a clip is ignored");
    } else if (n.frame) {
      log(n, "data-frames on a frame group is ignored");
    } else {
      // "3-7" gives first 3 and last 7, and a single "5" gives 5 for both. The second half is read
      // only when the first is good, so a bad value logs once. On failure both fields stay 0,
      // meaning no span.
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

}  // namespace pf::svg::detail
