// XML documents (the application descriptor, answers of the publisher's services), read with
// pugixml behind a small interface of our own, with namespaces resolved the way XML means them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf::xml {

class Document;

// An element of a parsed document; a default-made node is empty (every question on it answers
// empty). Valid while its document lives.
class Node {
 public:
  Node() = default;
  explicit operator bool() const { return node_ != nullptr; }

  // The name as written ("ns:content") and without its prefix ("content").
  std::string name() const;
  std::string localName() const;
  // The namespace the element is in: the URI of its prefix, or of the nearest default
  // namespace declaration ("xmlns") for an unprefixed name; "" when none is declared.
  std::string namespaceUri() const;
  // The default namespace in force at this element ("" when none).
  std::string defaultNamespace() const;

  // The element's own text (its first text or CDATA child), trimmed of surrounding space.
  std::string text() const;
  std::optional<std::string> attribute(const std::string& name) const;

  std::vector<Node> children() const;  // child elements, in order
  // The first child element with this local name in namespace `ns`.
  Node child(const std::string& localName, const std::string& ns) const;
  // The first child element with this name as written, whatever its namespace.
  Node child(const std::string& name) const;
  Node parent() const;

 private:
  friend class Document;
  explicit Node(void* node) : node_(node) {}
  void* node_ = nullptr;  // pugi::xml_node_struct
};

// Deeper than any document of ours (descriptors and answers nest three or four levels).
inline constexpr int kMaxDepth = 256;

class Document {
 public:
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // Parses a whole document; none (with the parser's reason in `error`) when it is not
  // well-formed XML, has no root element or nests more than kMaxDepth levels deep. Entities
  // beyond XML's own five are not expanded and no external resource is ever read.
  static std::optional<Document> parse(const std::string& text, std::string* error = nullptr);

  Node root() const;

 private:
  struct Impl;
  explicit Document(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf::xml
