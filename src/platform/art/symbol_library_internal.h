// The inside of the symbol library, shared by its two source files: symbol_library.cpp (loading,
// symbols, timelines, the public calls) and symbol_objects.cpp (the display objects made from
// the nodes). Not part of the platform's interface.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/art/svg_document.h"
#include "platform/art/symbol_library.h"
#include "platform/display/graphics.h"
#include "platform/text/text_field.h"

namespace pf {

using svg::ComputedStyle;
using svg::FilePtr;
using svg::Node;

namespace symbol_detail {

// What an outer element adds around a node when it is instantiated: a frame group's or a
// <use>'s transform and opacity, and whether its display counts.
struct Placement {
  Matrix pre;
  double alpha = 1;
  bool hidden = false;         // an outer element hides it
  bool ignoreDisplay = false;  // display on frame placements only tells viewers the frame
  std::string name;            // overrides the node's own name when set
};

inline bool isIdentity(const Matrix& m) { return m == Matrix{}; }

std::string canonical(const std::string& path);

}  // namespace symbol_detail

using namespace symbol_detail;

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
  bool takeNode(const svg::File& f, const Node& n);

  // --- loading

  bool load(const std::string& path, const std::string& displayName,
            const std::string* text = nullptr);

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

  static std::optional<Chain> enter(const Chain& chain, const Node* n);

  static ComputedStyle naturalStyle(const svg::File& f, const Node* n);

  std::shared_ptr<MovieClip> newClipFor(const std::string& symbol);

  std::shared_ptr<MovieClip> instanceOf(const std::string& symbol, const svg::File* from,
                                        const Node* user, const Chain& chain);

  void fill(MovieClip& clip, const SymbolRef& ref, const Node* user, const Chain& chain);

  void populate(MovieClip& clip, const FilePtr& f, const Node& n, const ComputedStyle& cs,
                const Placement& outer, const Chain& chain);

  DisplayObjectPtr make(const FilePtr& f, const Node& n, const ComputedStyle& inherited,
                        const Placement& pl, const Chain& chain);

  DisplayObjectPtr makeSprite(const FilePtr& f, const Node& n, const ComputedStyle& cs,
                              const Chain& chain);

  DisplayObjectPtr makeUse(const FilePtr& f, const Node& n, const ComputedStyle& cs,
                           const Placement& pl, const Chain& chain);

  std::optional<FillStyle> fillOf(const svg::File& file, const Node& n, const svg::Paint& p,
                                  double opacity, const ComputedStyle& cs);

  DisplayObjectPtr makeShape(const svg::File& file, const Node& n, const ComputedStyle& cs,
                             double opacity);

  DisplayObjectPtr makeTextField(const svg::File& file, const Node& n, const ComputedStyle& cs,
                                 Matrix& m, double& alpha);

  std::shared_ptr<MovieClip> document(const FilePtr& f);
};

}  // namespace pf
