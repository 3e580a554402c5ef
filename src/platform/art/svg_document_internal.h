// The pieces of the art-file reader shared by its source files (svg_document.cpp,
// svg_elements.cpp, svg_styles.cpp, svg_shapes.cpp): attribute helpers and the parser that turns
// one XML tree into a File. Not part of the platform's interface.
#pragma once

#include <cairo.h>
#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/art/svg_document.h"

namespace pf::svg::detail {

inline constexpr const char* kSvgNs = "http://www.w3.org/2000/svg";
inline constexpr const char* kXlinkNs = "http://www.w3.org/1999/xlink";
inline constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";
inline constexpr const char* kSodipodiNs = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

std::string lower(std::string_view s);
std::optional<std::string> attr(xmlNode* n, const char* name);
std::optional<std::string> nsAttr(xmlNode* n, const char* name, const char* ns);
std::optional<std::string> hrefAttr(xmlNode* n);
bool isSvgElement(xmlNode* n);
std::string elementName(xmlNode* n);
std::string clip(std::string_view s, size_t n = 24);
std::optional<double> parseOpacity(std::string_view v);
std::string firstFamily(std::string_view v);

struct PreserveAspect {
  bool none = false;
  double ax = 0.5, ay = 0.5;  // 0 min, 0.5 mid, 1 max
  bool slice = false;
};

std::optional<PreserveAspect> parsePreserveAspect(std::string_view v);

// Maps a w x h box at (x, y) onto the viewport vw x vh.
Matrix fitMatrix(double x, double y, double w, double h, double vw, double vh,
                 const PreserveAspect& p);
void circlePath(double cx, double cy, double rx, double ry, std::vector<PathCommand>& out);

// The <style> sheets of a document: type, class, id and universal selectors, compounds of
// them (`path.ink`), descendant and child combinators, and grouped selectors. Rules with other
// selectors (attributes, pseudo-classes, siblings) are skipped.
class StyleSheet {
 public:
  struct Declaration {
    std::string property, value;
    bool important = false;
  };
  // Reads one sheet's text; `skipped` counts the rules it could not use.
  void add(std::string_view css, int& skipped);
  bool empty() const { return rules_.empty(); }
  // The declarations that apply to the element, lowest precedence first (specificity, then
  // order in the document); the important ones separately, in the same order.
  void match(xmlNode* x, std::vector<const Declaration*>& normal,
             std::vector<const Declaration*>& important) const;

 private:
  struct Compound {
    std::string tag;  // empty: any
    std::string id;
    std::vector<std::string> classes;
  };
  struct Selector {
    std::vector<Compound> parts;  // left to right
    std::vector<bool>
        childOf;          // childOf[i]: parts[i + 1] is a child (not just a descendant) of parts[i]
    int specificity = 0;  // ids * 10000 + classes * 100 + types
  };
  struct Rule {
    Selector selector;
    size_t order = 0;
    std::vector<Declaration> declarations;
  };
  static bool parseSelector(std::string_view text, Selector& out);
  static bool matches(const Compound& c, xmlNode* x);
  static bool matches(const Selector& s, xmlNode* x);
  void index(size_t rule);

  std::vector<Rule> rules_;
  // Rules by the key of their rightmost compound: "#id", ".class", "tag" or "*".
  std::unordered_map<std::string, std::vector<size_t>> byKey_;
};

// Turns one XML tree into the nodes, styles, geometry, images and gradients of a File.
class Parser {
 public:
  Parser(File& f, std::string dir) : f_(f), dir_(std::move(dir)) {}

  void parseDocument(xmlNode* svg);

 private:
  void log(const Node& n, const std::string& msg) { f_.log(&n, msg); }

  void readViewport(xmlNode* x, Node& n);
  void parseChildren(xmlNode* x, Node& parent);
  void unsupportedElement(xmlNode* x, const std::string& name, const char* what);
  std::unique_ptr<Node> parseElement(xmlNode* x, Node& parent);
  // <switch>: the first child whose conditions hold and that this loader draws.
  void parseSwitch(xmlNode* x, Node& n);
  bool conditionsHold(xmlNode* x) const;
  void readCommon(xmlNode* x, Node& n);
  std::optional<int> positiveInt(Node& n, const char* what, const std::string& v);
  void readRoles(xmlNode* x, Node& n, Node& parent);

  // --- styles

  void readStyle(xmlNode* x, Node& n, StyleSpec& declared);
  // Every <style> element of the document, before any element is read.
  void collectStyleSheets(xmlNode* svg);
  void bad(Node& n, const std::string& prop, const std::string& v, const char* what = "value");
  void applyProperty(Node& n, StyleSpec& s, const std::string& prop, const std::string& raw);

  // --- geometry

  double length(xmlNode* x, Node& n, const char* name, double percentOf, double fallback,
                bool* present = nullptr);
  void readShape(xmlNode* x, Node& n);
  void readXY(xmlNode* x, Node& n);
  void readUse(xmlNode* x, Node& n);
  void readImage(xmlNode* x, Node& n);
  static void collectText(xmlNode* x, std::string& out);
  void readText(xmlNode* x, Node& n);
  void readTextField(xmlNode* x, Node& n);

  // --- gradients

  void parseGradient(xmlNode* x, bool radial);

  File& f_;
  std::string dir_;
  long elements_ = 0;  // parsed so far, against kMaxNodes
  StyleSheet sheet_;
};

}  // namespace pf::svg::detail
