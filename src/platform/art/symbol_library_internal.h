// The inside of the symbol library, shared by its two source files: symbol_library.cpp (loading,
// symbols, timelines, the public calls) and symbol_objects.cpp (the display objects made from
// the nodes). Not part of the platform's interface.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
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

  // --- the node budget and the nesting limit (symbol_library.cpp, "The node budget")
  //
  // Art can describe far more than it takes to write: ten instances of a symbol that holds ten
  // instances of the next, six levels deep, is a million nodes from two kilobytes. One budget
  // belongs to each top-level creation (create, build, a document) and holds for the life of
  // what it made: nested instances and every timeline child made later, when a frame is
  // entered, take from it too. A child that is made again (its frame entered anew) or goes
  // away gives its nodes back, so the budget counts what is alive, not what was ever made.
  // Past the budget, the part that holds the bulk of it (see refuse()) is refused: taken off
  // its parent, never made again, with one "[Art]" line; the rest goes on.
  struct Budget {
    long left = kNodeBudget;
    std::set<const svg::File*> logged;  // one line per file, however many parts are refused
  };
  // The nodes of one timeline child (or of one top-level creation, which has no parent).
  struct Charge {
    std::shared_ptr<Budget> budget;
    std::shared_ptr<Charge> parent;  // whose timeline defined this child
    long own = 0;                    // nodes made by this child's last making
    long subtree = 0;                // own plus those of the children defined below it
    bool refused = false;
    int refusedChildren = 0;
    bool open = false;                  // a top-level creation whose call is still running
    const Node* node = nullptr;         // the timeline child's node (none for a top-level creation)
    std::weak_ptr<DisplayObject> made;  // what it made last
    Charge(std::shared_ptr<Budget> b, std::shared_ptr<Charge> p)
        : budget(std::move(b)), parent(std::move(p)) {}
    ~Charge() { release(); }
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;
    bool isRefused() const;
    void add(long n);  // to the subtrees up to the nearest refused one
    void release();    // gives the own nodes back (what it made is gone)
  };
  using ChargePtr = std::shared_ptr<Charge>;
  ChargePtr current;  // the charge nodes go to while something is being made
  int makeDepth = 0;  // make() calls on the stack, across nested instances and timelines
  // The most make() calls on the stack at once: far more than art nests (symbols in symbols
  // with groups in groups), few enough for the smallest stack under the sanitizers.
  static constexpr int kMaxMakeDepth = 512;
  // Makes things for a top-level creation (a fresh budget unless one is already running, as
  // when a registered class builds inside a creation) or, with `charge`, for a timeline child.
  struct Creation {
    Impl& impl;
    ChargePtr previous;
    ChargePtr opened;
    explicit Creation(Impl& i, ChargePtr charge = nullptr) : impl(i), previous(i.current) {
      if (charge) {
        impl.current = std::move(charge);
      } else if (!impl.current) {
        opened = std::make_shared<Charge>(std::make_shared<Budget>(), nullptr);
        opened->open = true;
        impl.current = opened;
      }
    }
    ~Creation() {
      if (opened) opened->open = false;
      impl.current = std::move(previous);
    }
    bool refused() const { return impl.current->isRefused(); }
    Creation(const Creation&) = delete;
    Creation& operator=(const Creation&) = delete;
  };
  bool takeNode(const svg::File& f, const Node& n);
  void refuse(const svg::File& f, const Node& n);
  // The nodes refused once: refused again at once wherever they are placed (the ten thumbnails
  // and the page of one picture cost one refusal, not eleven). Forgotten when files change.
  std::set<const Node*> refusedNodes;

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

  // The timeline child `child` of a clip being filled, made (again) when its span is entered.
  std::function<DisplayObjectPtr()> timelineMaker(const FilePtr& f, const Node& child,
                                                  const ComputedStyle& inherited,
                                                  const Placement& pl, const Chain& chain);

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
