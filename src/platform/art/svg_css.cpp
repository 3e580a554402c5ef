// The art-file parser's style sheets: the rules of <style> elements, read into selectors and
// declarations, and matched against elements with the cascade's order (specificity, then the
// order in the document).

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/art/svg_document_internal.h"

namespace pf::svg::detail {

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
// Bytes from 0x80 up count as name characters, so a UTF-8 name is read whole without being
// decoded.
bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The text without its /* comments */.
std::string withoutComments(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (size_t i = 0; i < css.size(); ++i) {
    if (css[i] == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      size_t end = css.find("*/", i + 2);
      // A comment that is never closed swallows the rest of the sheet.
      if (end == std::string_view::npos) break;
      i = end + 1;
      out.push_back(' ');
      continue;
    }
    out.push_back(css[i]);
  }
  return out;
}

// The index just past the block that opens at `open` ('{'), nested blocks included.
size_t blockEnd(const std::string& s, size_t open) {
  // Counts braces from `open`: in "a{b{c}d}" with open = 1 the depth returns to 0 at index 7, so
  // the result is 8. A block that never closes runs to the end of the text.
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '{') ++depth;
    if (s[i] == '}' && --depth == 0) return i + 1;
  }
  return s.size();
}

// Joins the pairs with their "!important" flags by index, which relies on parseStyleDeclarations
// filling one flag per pair.
std::vector<StyleSheet::Declaration> parseDeclarations(std::string_view body) {
  std::vector<bool> important;
  auto pairs = parseStyleDeclarations(body, &important);
  std::vector<StyleSheet::Declaration> out;
  for (size_t i = 0; i < pairs.size(); ++i)
    out.push_back({pairs[i].first, pairs[i].second, important[i]});
  return out;
}

}  // namespace

// Reads one selector left to right into compounds, with childOf[i] telling whether part i + 1 must
// be a direct child of part i. "g > .a#b" gives two parts, childOf {true} and specificity 10000 +
// 100 + 1 = 10101. Returns false for anything it cannot read in full, and `out` may then be half
// filled, so the caller must drop it.
bool StyleSheet::parseSelector(std::string_view text, Selector& out) {
  size_t i = 0;
  bool child = false;
  int ids = 0, classes = 0, types = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size()) break;
    if (text[i] == '>') {
      // A '>' needs a compound before it, and two in a row have nothing between them.
      if (out.parts.empty() || child) return false;
      child = true;
      ++i;
      continue;
    }
    Compound c;
    bool any = false;
    if (text[i] == '*') {
      any = true;
      ++i;
    } else if (isNameChar(text[i])) {
      size_t b = i;
      while (i < text.size() && isNameChar(text[i])) ++i;
      c.tag = std::string(text.substr(b, i - b));
      ++types;
      any = true;
    }
    while (i < text.size() && (text[i] == '.' || text[i] == '#')) {
      char kind = text[i++];
      size_t b = i;
      while (i < text.size() && isNameChar(text[i])) ++i;
      if (i == b) return false;
      std::string name(text.substr(b, i - b));
      if (kind == '#') {
        // One element cannot have two different ids, so such a compound could never match.
        if (!c.id.empty() && c.id != name) return false;
        c.id = name;
        ++ids;
      } else {
        c.classes.push_back(name);
        ++classes;
      }
      any = true;
    }
    // Attribute selectors, pseudo-classes and sibling combinators are not read here.
    if (!any || (i < text.size() && !isSpace(text[i]) && text[i] != '>')) return false;
    // The first part has nothing to its left, so childOf ends up one shorter than parts.
    if (!out.parts.empty()) out.childOf.push_back(child);
    child = false;
    out.parts.push_back(std::move(c));
  }
  // Refuses an empty selector and one that ends in a dangling '>'.
  if (out.parts.empty() || child) return false;
  out.specificity = ids * 10000 + classes * 100 + types;
  return true;
}

void StyleSheet::add(std::string_view css, int& skipped) {
  std::string s = withoutComments(css);
  size_t i = 0;
  while (i < s.size()) {
    size_t open = s.find('{', i);
    if (open == std::string::npos) break;
    std::string_view prelude = trim(std::string_view(s).substr(i, open - i));
    // The block is measured with its nested blocks, so a whole @media group is passed over in one
    // step and counts as one skip.
    size_t end = blockEnd(s, open);
    std::string_view body =
        std::string_view(s).substr(open + 1, end > open + 1 ? end - open - 2 : 0);
    i = end;
    if (!prelude.empty() && prelude[0] == '@') {
      // @media, @font-face, @import...: nothing a drawing needs here.
      ++skipped;
      continue;
    }
    std::vector<Declaration> declarations = parseDeclarations(body);
    // Grouped selectors: one rule each, sharing the declarations.
    size_t from = 0;
    // The bound is inclusive, so an empty prelude or a trailing comma yields one empty selector,
    // which is counted as skipped. After the last piece `from` is size + 1 and the loop ends.
    while (from <= prelude.size()) {
      size_t comma = prelude.find(',', from);
      if (comma == std::string_view::npos) comma = prelude.size();
      Rule r;
      if (parseSelector(prelude.substr(from, comma - from), r.selector)) {
        if (rules_.size() >= kMaxStyleRules) {
          ++skipped;
        } else {
          // The order is the rule's index across all add() calls, so a later sheet wins ties
          // against an earlier one.
          r.order = rules_.size();
          r.declarations = declarations;
          rules_.push_back(std::move(r));
          index(rules_.size() - 1);
        }
      } else {
        ++skipped;
      }
      from = comma + 1;
    }
  }
}

// Files the rule once, under the most telling piece of its rightmost compound, the one the element
// itself must satisfy: "g .a.b" goes under ".a". match() looks up each key an element can offer,
// so these prefixes must stay the same in both places.
void StyleSheet::index(size_t rule) {
  const Compound& last = rules_[rule].selector.parts.back();
  std::string key = !last.id.empty()        ? "#" + last.id
                    : !last.classes.empty() ? "." + last.classes.front()
                    : !last.tag.empty()     ? last.tag
                                            : "*";
  byKey_[key].push_back(rule);
}

bool StyleSheet::matches(const Compound& c, xmlNode* x) {
  // Also answers for a parent pointer that has run off the tree: null or the document node matches
  // nothing.
  if (!x || x->type != XML_ELEMENT_NODE) return false;
  if (!c.tag.empty() && elementName(x) != c.tag) return false;
  if (!c.id.empty()) {
    auto id = attr(x, "id");
    if (!id || *id != c.id) return false;
  }
  if (!c.classes.empty()) {
    auto cls = attr(x, "class");
    if (!cls) return false;
    for (const std::string& want : c.classes) {
      bool found = false;
      size_t i = 0;
      while (i < cls->size() && !found) {
        while (i < cls->size() && isSpace((*cls)[i])) ++i;
        size_t b = i;
        while (i < cls->size() && !isSpace((*cls)[i])) ++i;
        // Whole words are compared, so the wanted class "a" does not match "ab" in the attribute.
        found = cls->compare(b, i - b, want) == 0 && i - b == want.size();
      }
      if (!found) return false;
    }
  }
  return true;
}

bool StyleSheet::matches(const Selector& s, xmlNode* x) {
  // The last compound is tested first, against the element itself, so a mismatch costs no walk up
  // the tree.
  if (!matches(s.parts.back(), x)) return false;
  // Right to left: each earlier part is the parent (child combinator) or some ancestor.
  xmlNode* at = x;
  for (size_t i = s.parts.size() - 1; i-- > 0;) {
    if (s.childOf[i]) {
      at = at->parent;
      if (!matches(s.parts[i], at)) return false;
    } else {
      do {
        at = at->parent;
      } while (at && at->type == XML_ELEMENT_NODE && !matches(s.parts[i], at));
      if (!at || at->type != XML_ELEMENT_NODE) return false;
    }
  }
  return true;
}

// Gathers the candidates through the index, checks each in full and appends their declarations
// weakest first, so that applying them in sequence lets the stronger one win. The results point
// into rules_, so use them while the sheet is alive and unchanged.
void StyleSheet::match(xmlNode* x, std::vector<const Declaration*>& normal,
                       std::vector<const Declaration*>& important) const {
  std::vector<const Rule*> hits;
  auto look = [&](const std::string& key) {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return;
    for (size_t r : it->second)
      if (matches(rules_[r].selector, x)) hits.push_back(&rules_[r]);
  };
  look("*");
  look(elementName(x));
  if (auto id = attr(x, "id")) look("#" + *id);
  if (auto cls = attr(x, "class")) {
    std::vector<std::string> seen;
    size_t i = 0;
    while (i < cls->size()) {
      while (i < cls->size() && isSpace((*cls)[i])) ++i;
      size_t b = i;
      while (i < cls->size() && !isSpace((*cls)[i])) ++i;
      std::string name = cls->substr(b, i - b);
      // A class repeated in the attribute is looked up once.
      if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      look("." + name);
    }
  }
  if (hits.empty()) return;
  // A rule found under two keys counts once.
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  // "rect" (1) sorts before ".a" (100) wherever they stand in the sheet; order decides only
  // between equals.
  std::stable_sort(hits.begin(), hits.end(), [](const Rule* a, const Rule* b) {
    if (a->selector.specificity != b->selector.specificity)
      return a->selector.specificity < b->selector.specificity;
    return a->order < b->order;
  });
  for (const Rule* r : hits)
    for (const Declaration& d : r->declarations) (d.important ? important : normal).push_back(&d);
}

}  // namespace pf::svg::detail
