/*
 * Parses text into a pugixml tree that a Document owns, and answers questions about it through
 * Node, which holds just a pointer into that tree. Document::parse refuses malformed or too deeply
 * nested input, so root() and the nodes reached from it walk a tree of bounded depth. Names and
 * namespaces are worked out anew on each question by climbing the ancestors; nothing is cached.
 */
#include "platform/data/xml.h"

#include <pugixml.hpp>

namespace pf::xml {

namespace {

pugi::xml_node wrap(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

std::string trim(std::string s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// The URI that `prefix` ("" for the default namespace) means at `n`: the nearest declaration
// on it or an ancestor.
std::string lookupNamespace(pugi::xml_node n, const std::string& prefix) {
  const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  // The climb ends at the document node above the root, which is not an element. The nearest
  // declaration wins even when its value is empty, so xmlns="" on an element hides an outer
  // default namespace.
  for (; n && n.type() == pugi::node_element; n = n.parent())
    if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  return "";
}

std::string prefixOf(const std::string& qname) {
  size_t colon = qname.find(':');
  // "ns:content" gives "ns"; a name without a colon gives "", which lookupNamespace takes as the
  // default namespace.
  return colon == std::string::npos ? "" : qname.substr(0, colon);
}

std::string localOf(const std::string& qname) {
  size_t colon = qname.find(':');
  return colon == std::string::npos ? qname : qname.substr(colon + 1);
}

}  // namespace

std::string Node::name() const { return node_ ? wrap(node_).name() : ""; }
std::string Node::localName() const { return localOf(name()); }

std::string Node::namespaceUri() const {
  if (!node_) return "";
  return lookupNamespace(wrap(node_), prefixOf(name()));
}

std::string Node::defaultNamespace() const { return node_ ? lookupNamespace(wrap(node_), "") : ""; }

std::string Node::text() const {
  if (!node_) return "";
  for (pugi::xml_node c = wrap(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) return trim(c.value());
  return "";
}

std::optional<std::string> Node::attribute(const std::string& attrName) const {
  if (!node_) return std::nullopt;
  pugi::xml_attribute a = wrap(node_).attribute(attrName.c_str());
  // A missing attribute gives none, while one written as a="" gives an empty string; callers can
  // tell them apart.
  if (!a) return std::nullopt;
  return std::string(a.value());
}

std::vector<Node> Node::children() const {
  std::vector<Node> out;
  if (!node_) return out;
  for (pugi::xml_node c = wrap(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out.push_back(Node(c.internal_object()));
  return out;
}

Node Node::child(const std::string& local, const std::string& ns) const {
  for (const Node& c : children())
    if (c.localName() == local && c.namespaceUri() == ns) return c;
  return {};
}

Node Node::child(const std::string& qname) const {
  for (const Node& c : children())
    if (c.name() == qname) return c;
  return {};
}

Node Node::parent() const {
  if (!node_) return {};
  pugi::xml_node p = wrap(node_).parent();
  // The root's parent is the document node, so the root answers an empty Node and a climb by
  // parent() ends there.
  return p && p.type() == pugi::node_element ? Node(p.internal_object()) : Node();
}

// The tree sits on the heap behind impl_, so moving a Document leaves its Nodes valid; assigning
// over one frees its old tree.
struct Document::Impl {
  pugi::xml_document doc;
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

std::optional<Document> Document::parse(const std::string& text, std::string* error) {
  auto impl = std::make_unique<Impl>();
  // No DOCTYPE processing: a document cannot pull in or expand entities of its own.
  unsigned opts = pugi::parse_default & ~pugi::parse_doctype;
  pugi::xml_parse_result r = impl->doc.load_buffer(text.data(), text.size(), opts);
  if (!r) {
    if (error) *error = std::string(r.description()) + " at " + std::to_string(r.offset);
    return std::nullopt;
  }
  if (!impl->doc.document_element()) {
    if (error) *error = "no root element";
    return std::nullopt;
  }
  // The parser reads any depth without recursion; the depth is checked here, walking the tree
  // without recursion too, so that no reader of a document meets one nested past the limit.
  int depth = 0;
  pugi::xml_node n = impl->doc.document_element();
  for (;;) {
    if (pugi::xml_node c = n.first_child()) {
      // The root is at depth 0 and text nodes count too: 256 elements nested in one another pass
      // if the innermost is empty, but text inside it would be at depth 256 and is refused.
      if (++depth >= kMaxDepth) {
        if (error) *error = "nested more than " + std::to_string(kMaxDepth) + " levels deep";
        return std::nullopt;
      }
      n = c;
      continue;
    }
    // Climbs to the nearest ancestor with a sibling still to visit. Stopping at depth 0 keeps the
    // walk from going on to comments that follow the root.
    while (!n.next_sibling() && depth > 0) {
      n = n.parent();
      --depth;
    }
    if (depth == 0) break;
    n = n.next_sibling();
  }
  return Document(std::move(impl));
}

Node Document::root() const { return Node(impl_->doc.document_element().internal_object()); }

}  // namespace pf::xml
