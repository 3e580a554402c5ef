// The art-file parser's styles: presentation attributes and style="" declarations, and the
// gradient definitions they refer to.

// Index of this file:
// [SECTION] Style declarations
// [SECTION] Gradients

#include <cairo.h>
#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/art/svg_document_internal.h"
#include "platform/log.h"

namespace pf::svg::detail {

//-----------------------------------------------------------------------------
// [SECTION] Style declarations
//-----------------------------------------------------------------------------

void Parser::readStyle(xmlNode* x, Node& n, StyleSpec& declared) {
  // Attributes are looked up by these names only. A property added to applyProperty also needs an
  // entry here, or it can be set only from a style sheet or style="", as is the case for "marker".
  // The order of the entries does not matter, since no two of them write the same slot.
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
                                        "stroke-dashoffset",
                                        "clip-path",
                                        "mask",
                                        "filter",
                                        "marker-start",
                                        "marker-mid",
                                        "marker-end",
                                        "paint-order",
                                        "mix-blend-mode"};
  // Presentation attributes lose to the style sheets, which lose to style=""; an important
  // declaration of a sheet wins over all of them.
  for (const char* p : kPresentation)
    if (auto v = attr(x, p)) applyProperty(n, declared, p, *v);
  // Each layer is applied over the one before and writes the same slots of `declared`, so the last
  // valid value wins: fill="red", a sheet's blue and style="fill:green" end as green. Moving one
  // of these calls changes the precedence.
  std::vector<const StyleSheet::Declaration*> normal, important;
  if (!sheet_.empty()) sheet_.match(x, normal, important);
  for (auto* d : normal) applyProperty(n, declared, d->property, d->value);
  if (auto s = attr(x, "style"))
    for (auto& [k, v] : parseStyleDeclarations(*s)) applyProperty(n, declared, k, v);
  for (auto* d : important) applyProperty(n, declared, d->property, d->value);
}

// Walks the whole tree below `svg` and feeds each CSS style element to sheet_. readStyle matches
// against sheet_, so this has to run before the nodes whose styles depend on it are read.
void Parser::collectStyleSheets(xmlNode* svg) {
  // An explicit stack: the document's nesting is outside input.
  std::vector<xmlNode*> todo{svg};
  // Counts the bytes of all the sheets together, so many small ones reach the limit just as one
  // large one does.
  size_t bytes = 0;
  int skipped = 0;
  while (!todo.empty()) {
    xmlNode* x = todo.back();
    todo.pop_back();
    // Children are pushed last to first, so the first child is popped first and the walk follows
    // document order. Sheets therefore reach sheet_ in the order they are written, which CSS uses
    // to decide between equally specific rules.
    for (xmlNode* c = x->last; c; c = c->prev)
      if (c->type == XML_ELEMENT_NODE) todo.push_back(c);
    if (x == svg || !isSvgElement(x) || elementName(x) != "style") continue;
    // A missing or empty type counts as CSS. The comparison ignores case and surrounding spaces,
    // so " Text/CSS " passes too.
    if (auto type = attr(x, "type"); type && !type->empty() && lower(trim(*type)) != "text/css")
      continue;
    // libxml returns an allocated copy that has to be released with xmlFree on each path out of
    // this iteration. `css` is only a view of that copy, so the release comes after its last use.
    xmlChar* text = xmlNodeGetContent(x);
    if (!text) continue;
    std::string_view css(reinterpret_cast<const char*>(text));
    bytes += css.size();
    // The sheet that crosses the limit is dropped whole, not cut in the middle of a rule, and the
    // walk ends there. Sheets added earlier stay in force.
    if (bytes > kMaxStyleBytes) {
      f_.logOnce(
          "style-size", nullptr,
          "style sheets past " + std::to_string(kMaxStyleBytes) + " bytes; the rest is skipped");
      xmlFree(text);
      break;
    }
    sheet_.add(css, skipped);
    xmlFree(text);
  }
  if (skipped > 0)
    f_.logOnce("style-rules", nullptr,
               std::to_string(skipped) + " style rule(s) with selectors not supported, skipped");
}

// Only logs. Callers write `return bad(...)` before they assign, so a faulty value leaves the slot
// as a weaker layer set it: fill="red" with an unreadable fill in style="" stays red.
void Parser::bad(Node& n, const std::string& prop, const std::string& v, const char* what) {
  log(n, std::string("bad ") + what + " '" + clip(v) + "' for " + prop);
}

// Sets the one slot of `s` that belongs to `prop`. Keywords are compared through the lower-cased
// `lv`, while `v` keeps its case for the parsers and messages, because ids in url(#...) and font
// names must not be altered.
void Parser::applyProperty(Node& n, StyleSpec& s, const std::string& prop, const std::string& raw) {
  std::string v(trim(raw));
  std::string lv = lower(v);
  // "inherit" empties the slot instead of storing a value, which also undoes what a weaker layer
  // declared on the same node: fill="red" with style="fill:inherit" leaves no fill declared here.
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
  // Values in `fine` ask for nothing beyond what is drawn anyway, so they pass silently. The log
  // key holds the property and not the value, so different unsupported values of one property
  // share one message.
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
    // Zero is accepted and only negative widths are refused. The Length is stored with its unit,
    // because em and percent can be resolved only once the font size and the reference length are
    // known.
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
    // The two newer join kinds are drawn as a plain miter.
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
    // The ratio of miter length to stroke width cannot be less than 1, so a smaller limit is an
    // error.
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
    // Every value other than "none" counts as shown, whether "inline" or "block". Storing false is
    // not the same as leaving the slot empty: it overrides a display="none" from a weaker layer.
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
    // The keywords become fixed pixel sizes. "larger" and "smaller" are stored in em, so they
    // scale the size that 1em stands for: with 20, "larger" gives 24 and "smaller" about 16.7.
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
    // Weight is reduced to bold or not bold. "lighter" and "bolder" do not look at the parent's
    // weight, and numbers split at 600: 500 is regular, 600 is bold.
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
    // Searches for the word because the value may hold more than the line kind, as in "underline
    // dotted".
    s.underline = lv.find("underline") != std::string::npos;
  } else if (prop == "letter-spacing") {
    if (inherit) return s.letterSpacing.reset();
    if (lv == "normal") {
      // "normal" is stored as an explicit zero, since an empty slot would mean that nothing was
      // declared. Negative lengths are allowed further down and pull the letters together.
      s.letterSpacing = Length{0, Length::Unit::None};
      return;
    }
    auto l = parseLength(v);
    if (!l) return bad(n, prop, v, "number");
    s.letterSpacing = *l;
  } else if (prop == "vector-effect") {
    s.nonScalingStroke = lv == "non-scaling-stroke";
  } else if (prop == "stroke-dasharray") {
    if (inherit) return s.dashArray.reset();
    if (lv == "none") {
      // An empty list means a solid line was asked for, while an empty slot means nothing was
      // declared. Code that reads dashArray has to keep the two apart.
      s.dashArray = std::vector<Length>{};
      return;
    }
    // Lengths separated by commas and/or spaces.
    std::vector<Length> list;
    std::string item;
    // Parses the collected item and empties it for the next one. An empty item is not an error, so
    // a run of separators is harmless: in "5, 3" the comma stores 5, the space finds nothing to
    // store, and 3 waits for the end of the text.
    auto flush = [&]() {
      if (item.empty()) return true;
      auto l = parseLength(item);
      item.clear();
      if (!l || !std::isfinite(l->value) || l->value < 0) return false;
      list.push_back(*l);
      return true;
    };
    for (char ch : v) {
      if (ch == ',' || std::isspace(static_cast<unsigned char>(ch))) {
        if (!flush()) return bad(n, prop, v, "length list");
      } else {
        item.push_back(ch);
      }
    }
    // The last item has no separator after it, so it is flushed here, before the size checks. Text
    // without any length is refused, which keeps the empty list reserved for "none". A list of
    // more than 64 entries is refused whole, not shortened.
    if (!flush() || list.empty() || list.size() > 64) return bad(n, prop, v, "length list");
    s.dashArray = std::move(list);
  } else if (prop == "stroke-dashoffset") {
    if (inherit) return s.dashOffset.reset();
    auto l = parseLength(v);
    // Unlike the dash lengths, the offset may be negative; it then shifts the pattern the other
    // way.
    if (!l || !std::isfinite(l->value)) return bad(n, prop, v, "number");
    s.dashOffset = *l;
  } else if (prop == "clip-path" || prop == "mask" || prop == "filter" || prop == "marker-start" ||
             prop == "marker-mid" || prop == "marker-end" || prop == "marker") {
    unsupportedUnless({"none", "inherit"});
  } else if (prop == "paint-order") {
    // These values all paint the fill before the stroke, which is the default order.
    unsupportedUnless({"normal", "fill", "fill stroke", "fill stroke markers", "inherit"});
  } else if (prop == "mix-blend-mode") {
    unsupportedUnless({"normal", "inherit"});
  }
  // Everything else (editor bookkeeping, line-height, font-variant, ...) does not change
  // what is drawn here.
}

//-----------------------------------------------------------------------------
// [SECTION] Gradients
//-----------------------------------------------------------------------------

void Parser::parseGradient(xmlNode* x, bool radial) {
  // Collects one gradient element and its stops into a GradientDef stored under its id. A faulty
  // attribute is logged and leaves its field untouched, so one bad value does not lose the
  // gradient.
  GradientDef g;
  g.radial = radial;
  g.line = int(xmlGetLineNo(x));
  // This node never joins the tree. It only gives the log messages a tag, a line and an id.
  Node tmp;
  tmp.tag = radial ? "radialGradient" : "linearGradient";
  tmp.line = g.line;
  if (auto id = attr(x, "id")) g.id = tmp.id = *id;
  if (g.id.empty()) return;  // unreferencable
  if (auto h = hrefAttr(x)) {
    // Only references within the same document are taken, and the '#' is removed so that href has
    // the same form as the ids: "#a" becomes "a". The emptiness test has to come before the look
    // at the first character.
    if (!h->empty() && (*h)[0] == '#')
      g.href = h->substr(1);
    else
      log(tmp, "bad href '" + clip(*h) + "'");
  }
  // The slot stays empty when the attribute is missing or unreadable, so "not given" remains
  // distinct from a given zero.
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
    // SVG does not let offsets go backwards, so each one is raised to at least the previous: 0.5,
    // 0.3, 0.8 become 0.5, 0.5, 0.8. A stop with a missing or bad offset starts from 0 and so
    // lands on the stop before it.
    off = std::max(off, last);
    last = off;
    std::optional<std::string> color = attr(c, "stop-color"), opacity = attr(c, "stop-opacity");
    if (auto s = attr(c, "style")) {
      // Declarations in style="" replace the attributes' text, and a later declaration replaces an
      // earlier one.
      for (auto& [k, v] : parseStyleDeclarations(*s)) {
        if (k == "stop-color") color = v;
        if (k == "stop-opacity") opacity = v;
      }
    }
    // A stop that names no colour is opaque black.
    GradientStop gs{off, 0x000000, 1};
    if (color) {
      std::string lc = lower(trim(*color));
      // parseColor does not know this keyword, so it is handled before the general case.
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
      // Multiplies instead of assigning, so the colour's own alpha counts as well: alpha 0.5 with
      // stop-opacity 0.5 gives 0.25.
      auto o = parseOpacity(*opacity);
      if (o)
        gs.alpha *= *o;
      else
        log(st, "bad number '" + clip(*opacity) + "' for stop-opacity");
    }
    g.stops.push_back(gs);
  }
  // Checked before the insertion so that the duplicate can be reported with its own line.
  if (f_.gradients.count(g.id)) {
    log(tmp, "duplicate id (the first one is used)");
    return;
  }
  // The key is copied first because the next call moves from `g`, and its id with it.
  std::string id = g.id;
  f_.gradients.emplace(id, std::move(g));
}

}  // namespace pf::svg::detail
