// The symbol library: art files loaded by symbol name, symbols instantiated into clips with their
// timelines (the display objects made from nodes are in symbol_objects.cpp).
//
// Index of this file:
// [SECTION] Paths
// [SECTION] The node budget
// [SECTION] Loading
// [SECTION] Symbols, instances and timelines
// [SECTION] The library's calls

#include "platform/art/symbol_library.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/art/svg_document.h"
#include "platform/art/symbol_library_internal.h"
#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/text/text_field.h"

namespace pf {

//-----------------------------------------------------------------------------
// [SECTION] Paths
//-----------------------------------------------------------------------------

namespace symbol_detail {

// Gives the key of the `files` map, so different spellings of a path meet in one entry.
// weakly_canonical accepts paths that don't exist, which loadText needs for art that has no file
// behind it. Lookups must go through this function as load does.
std::string canonical(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  return ec ? path : p.string();
}

}  // namespace symbol_detail

//-----------------------------------------------------------------------------
// [SECTION] The node budget
//-----------------------------------------------------------------------------

bool SymbolLibrary::Impl::Charge::isRefused() const {
  for (const Charge* c = this; c; c = c->parent.get())
    if (c->refused) return true;
  return false;
}

void SymbolLibrary::Impl::Charge::add(long n) {
  for (Charge* c = this; c; c = c->parent.get()) {
    c->subtree += n;
    if (c->refused) break;  // its ancestors let go of its subtree when it was refused
  }
}

void SymbolLibrary::Impl::Charge::release() {
  if (!own) return;
  // A refused part's nodes went back to the budget when it was refused.
  if (!isRefused()) budget->left += own;
  add(-own);
  own = 0;
}

// Takes one node from the budget of what is being made; false when that part is refused or
// the budget is spent (which refuses a part).
bool SymbolLibrary::Impl::takeNode(const svg::File& f, const Node& n) {
  Charge* c = current.get();
  if (!c) return true;  // not inside a creation (cannot happen; be lenient)
  if (c->isRefused()) return false;
  if (c->budget->left <= 0) {
    refuse(f, n);
    return false;
  }
  --c->budget->left;
  ++c->own;
  c->add(1);
  return true;
}

// The budget is spent while making `n`. Refused is the innermost timeline child around it that
// holds at least half of the budget: the nested symbols that multiplied, however and whenever
// their frames were entered. When a sibling of a refused part runs out too, their clip is
// refused instead: what multiplies is above them. A top-level creation is refused only while
// its call runs (a picture made by create()); a long-lived one (the game's root clip) keeps
// its outermost child instead. The part's nodes go back to the budget at once, so what else
// the creation holds (other screens, other pictures) keeps working.
void SymbolLibrary::Impl::refuse(const svg::File& f, const Node& n) {
  ChargePtr victim;
  for (ChargePtr c = current; c; c = c->parent) {
    if (!c->parent && !c->open && victim) break;
    victim = c;
    if (c->subtree >= kNodeBudget / 2) break;
  }
  while (victim->parent && victim->parent->refusedChildren > 0 &&
         (victim->parent->parent || victim->parent->open))
    victim = victim->parent;
  victim->budget->left += victim->subtree;
  if (victim->parent) {
    victim->parent->add(-victim->subtree);
    ++victim->parent->refusedChildren;
  }
  victim->refused = true;
  if (victim->node) refusedNodes.insert(victim->node);
  if (victim->budget->logged.insert(&f).second)
    f.log(&n,
          "this picture makes more than " + std::to_string(kNodeBudget) + " nodes; it is refused");
  if (auto obj = victim->made.lock())
    if (auto* p = obj->parent()) p->removeChild(obj.get());
}

std::function<DisplayObjectPtr()> SymbolLibrary::Impl::timelineMaker(const FilePtr& f,
                                                                     const Node& child,
                                                                     const ComputedStyle& inherited,
                                                                     const Placement& pl,
                                                                     const Chain& chain) {
  auto self = shared_from_this();
  const Node* node = &child;
  auto charge =
      std::make_shared<Charge>(current ? current->budget : std::make_shared<Budget>(), current);
  charge->node = node;
  return [self, f, node, inherited, pl, chain, charge]() -> DisplayObjectPtr {
    if (charge->isRefused() || self->refusedNodes.count(node)) return nullptr;
    charge->release();  // what it made before has left the timeline
    Creation creation(*self, charge);
    DisplayObjectPtr obj = self->make(f, *node, inherited, pl, chain);
    if (charge->isRefused()) return nullptr;
    charge->made = obj;
    return obj;
  };
}

//-----------------------------------------------------------------------------
// [SECTION] Loading
//-----------------------------------------------------------------------------

bool SymbolLibrary::Impl::load(const std::string& path, const std::string& displayName,
                               const std::string* text) {
  std::string key = canonical(path);
  FilePtr f = text ? svg::parseFile(*text, path, displayName) : svg::loadFile(path, displayName);
  // Loading a file again replaces its symbols.
  if (auto old = files.find(key); old != files.end()) {
    for (auto it = symbols.begin(); it != symbols.end();)
      it = it->second.file == old->second ? symbols.erase(it) : std::next(it);
  }
  files[key] = f;
  refusedNodes.clear();  // the nodes of a replaced file are gone
  for (const Node* s : f->symbols) {
    auto [it, inserted] = symbols.emplace(s->symbol, SymbolRef{f, s});
    if (!inserted && it->second.file != f) {
      f->log(s, "symbol " + s->symbol + " is already defined in " + it->second.file->name +
                    "; this one is ignored");
    } else if (!inserted) {
      f->log(s, "symbol " + s->symbol + " is defined twice in this file; the first is used");
    }
  }
  return f->root && (f->width > 0 || !f->root->children.empty());
}

//-----------------------------------------------------------------------------
// [SECTION] Symbols, instances and timelines
//-----------------------------------------------------------------------------

// The chain with `n` added, or null when `n` is already being expanded (art that contains
// itself) or the nesting is absurdly deep.
std::optional<SymbolLibrary::Impl::Chain> SymbolLibrary::Impl::enter(const Chain& chain,
                                                                     const Node* n) {
  // Compares nodes along the path from here to the outermost expansion, not all nodes seen so far.
  // If A uses B and B uses A, the second A is found and refused, while A using B twice side by
  // side is fine, because each branch extends the shared chain with a link of its own.
  for (const Link* l = chain.get(); l; l = l->up.get())
    if (l->node == n) return std::nullopt;
  int depth = chain ? chain->depth + 1 : 1;
  if (depth > 64) return std::nullopt;
  return std::make_shared<const Link>(Link{n, chain, depth});
}

// The computed style of `n` where it stands in its file: its ancestors' styles and its own.
ComputedStyle SymbolLibrary::Impl::naturalStyle(const svg::File& f, const Node* n) {
  std::vector<const Node*> chain;
  // Collected from the node up to the root, then cascaded in the opposite order, so that a nearer
  // style overrides a farther one.
  for (const Node* p = n; p; p = p->parent) chain.push_back(p);
  ComputedStyle cs;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    cs = svg::cascade(cs, (*it)->style, f.viewportDiagonal());
  return cs;
}

// Gives a clip in any case: a plain one when no class is registered or its factory returns null,
// so callers don't test for null.
std::shared_ptr<MovieClip> SymbolLibrary::Impl::newClipFor(const std::string& symbol) {
  auto it = classes.find(symbol);
  if (it == classes.end()) return std::make_shared<MovieClip>();
  std::shared_ptr<MovieClip> clip = it->second();
  if (!clip) {
    devLog("[Art] the class registered for " + symbol + " made no clip");
    clip = std::make_shared<MovieClip>();
  }
  return clip;
}

// A fresh symbol instance as create() gives it: not started.
std::shared_ptr<MovieClip> SymbolLibrary::Impl::instanceOf(const std::string& symbol,
                                                           const svg::File* from, const Node* user,
                                                           const Chain& chain) {
  auto it = symbols.find(symbol);
  if (it == symbols.end()) {
    // With a file at hand the message names the node that asks, once per symbol and file. A call
    // from code has no such place and goes to the general log.
    if (from)
      from->logOnce("unknown-symbol:" + symbol, user, "unknown symbol " + symbol);
    else
      devLog("[Art] unknown symbol " + symbol);
    // An empty clip instead of null, since createClip starts the timeline of whatever it gets.
    return std::make_shared<MovieClip>();
  }
  SymbolRef ref = it->second;  // the map may change while the factory runs
  auto clip = newClipFor(symbol);
  fill(*clip, ref, user, chain);
  return clip;
}

// Fills `clip` with the timeline of a symbol in its own file's context.
void SymbolLibrary::Impl::fill(MovieClip& clip, const SymbolRef& ref, const Node* user,
                               const Chain& chain) {
  // Entered before anything is defined, so a symbol met again inside itself leaves its clip empty
  // and the recursion ends there.
  auto inner = enter(chain, ref.node);
  if (!inner) {
    ref.file->logOnce("loop:" + ref.node->symbol, user ? user : ref.node,
                      "symbol " + ref.node->symbol + " contains itself; left empty");
    return;
  }
  // Styles come from where the symbol is defined, not from where it is used.
  ComputedStyle cs = naturalStyle(*ref.file, ref.node);
  Placement pl;
  // Moves the symbol's origin to the clip's 0,0: with an origin of (10,20), a point drawn at
  // (10,20) lands on the clip's registration point.
  if (ref.node->origin) pl.pre = Matrix::translate(-ref.node->origin->x, -ref.node->origin->y);
  populate(clip, ref.file, *ref.node, cs, pl, *inner);
  // The symbol's own opacity goes on the clip as a whole and is not folded into its children.
  clip.setAlpha(ref.node->style.opacity.value_or(1));
}

// Defines the timeline of a clip from the children of `n` (whose computed style is `cs`);
// `outer` wraps every child (the document's viewBox).
void SymbolLibrary::Impl::populate(MovieClip& clip, const FilePtr& f, const Node& n,
                                   const ComputedStyle& cs, const Placement& outer,
                                   const Chain& chain) {
  int total = std::max(1, n.totalFrames);
  for (auto& c : n.children) {
    total = std::max(total, c->frame);
    total = std::max(total, c->lastFrame);
  }
  clip.setTotalFrames(total);
  auto add = [&](const Node& child, int first, int last, const ComputedStyle& inherited,
                 Placement pl) {
    if (child.kind == Node::Kind::Defs || child.kind == Node::Kind::Template) return;
    TimelineChild tc;
    tc.name = child.name();
    tc.firstFrame = first;
    tc.lastFrame = last;
    tc.make = timelineMaker(f, child, inherited, pl, chain);
    clip.addTimelineChild(std::move(tc));
  };
  for (auto& cp : n.children) {
    const Node& c = *cp;
    if (c.frame > 0 && c.kind == Node::Kind::Group) {
      if (!c.frameLabel.empty()) clip.addFrameLabel(c.frame, c.frameLabel);
      ComputedStyle fcs = svg::cascade(cs, c.style, f->viewportDiagonal());
      Placement pl = outer;
      pl.pre = outer.pre * c.transform;
      pl.alpha = outer.alpha * c.style.opacity.value_or(1);
      for (auto& gc : c.children) add(*gc, c.frame, c.frame, fcs, pl);
    } else if (c.firstFrame > 0) {
      Placement pl = outer;
      pl.ignoreDisplay = true;
      add(c, c.firstFrame, c.lastFrame, cs, pl);
    } else {
      add(c, 1, total, cs, outer);
    }
  }
  if (n.play) clip.play();
}

std::shared_ptr<MovieClip> SymbolLibrary::Impl::document(const FilePtr& f) {
  // Like fill, but for the whole file: the root's children form the timeline, with the view matrix
  // and the root's opacity applied to each. The chain starts empty, as no symbol has been entered
  // yet.
  auto clip = std::make_shared<MovieClip>();
  if (!f->root) return clip;
  ComputedStyle cs = svg::cascade(ComputedStyle{}, f->root->style, f->viewportDiagonal());
  Placement outer;
  outer.pre = f->viewMatrix;
  outer.alpha = f->root->style.opacity.value_or(1);
  populate(*clip, f, *f->root, cs, outer, nullptr);
  clip->setName(f->name);
  return clip;
}

//-----------------------------------------------------------------------------
// [SECTION] The library's calls
//-----------------------------------------------------------------------------

SymbolLibrary::SymbolLibrary() : impl_(std::make_shared<Impl>()) {}
// Gives up this object's hold on the Impl only. Timelines made earlier keep their own reference,
// so their clips can outlive the library.
SymbolLibrary::~SymbolLibrary() = default;

SymbolLibrary& SymbolLibrary::instance() {
  // Built on first use, and C++ guarantees that this happens once even with several threads
  // calling.
  static SymbolLibrary lib;
  return lib;
}

// Returns how many art files were found and tried, not how many loaded well: the result of each
// load is not looked at. An unreadable folder gives 0.
int SymbolLibrary::loadDirectory(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    devLog("[Art] cannot read the folder " + path);
    return 0;
  }
  std::vector<fs::path> found;
  // Folders are followed through symbolic links (an installed tree may link its art in); a
  // link back up the tree would loop, so each real folder is entered once.
  fs::recursive_directory_iterator it(path,
                                      fs::directory_options::skip_permission_denied |
                                          fs::directory_options::follow_directory_symlink,
                                      ec);
  std::set<fs::path> entered;
  // The starting folder counts as entered, so a link that leads back to it is caught the first
  // time.
  if (auto real = fs::canonical(path, ec); !ec) entered.insert(real);
  ec.clear();
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) {
      // The real path is what makes a link and its target compare equal. A second arrival, or a
      // path that can't be resolved, is logged and not descended into; the error is then cleared,
      // as it would end the loop.
      auto real = fs::canonical(it->path(), ec);
      if (ec || !entered.insert(real).second) {
        devLog("[Art] " + it->path().string() + " was read already (a link loop?); skipped");
        it.disable_recursion_pending();
        ec.clear();
      }
      continue;
    }
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".svg" && it->is_regular_file(ec)) found.push_back(it->path());
  }
  if (ec) devLog("[Art] error while reading the folder " + path + ": " + ec.message());
  // Directory order is unspecified. Sorting makes the load order fixed, and with it the choice of
  // which file wins when two define the same symbol.
  std::sort(found.begin(), found.end());
  int n = 0;
  for (auto& p : found) {
    // The display name is relative to the folder and uses forward slashes, for example
    // "ui/button.svg".
    impl_->load(p.string(), fs::relative(p, path, ec).generic_string());
    ++n;
  }
  return n;
}

bool SymbolLibrary::loadFile(const std::string& path) {
  return impl_->load(path, std::filesystem::path(path).filename().string());
}

bool SymbolLibrary::loadText(const std::string& text, const std::string& path) {
  // The path need not exist. It serves as the key, so loading other text under the same path
  // replaces the earlier symbols.
  return impl_->load(path, std::filesystem::path(path).filename().string(), &text);
}

void SymbolLibrary::clear() {
  impl_->files.clear();
  impl_->symbols.clear();
  impl_->refusedNodes.clear();
}

bool SymbolLibrary::has(const std::string& name) const { return impl_->symbols.count(name) != 0; }

std::vector<std::string> SymbolLibrary::symbolNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : impl_->symbols) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<DisplayObject> SymbolLibrary::create(const std::string& name) {
  return createClip(name);
}

std::shared_ptr<MovieClip> SymbolLibrary::createClip(const std::string& name) {
  Impl::Creation creation(*impl_);
  auto clip = impl_->instanceOf(name, nullptr, nullptr, nullptr);
  clip->startTimeline();
  if (creation.refused()) return std::make_shared<MovieClip>();
  return clip;
}

// Fills a clip that the caller already has, so the registered class is not consulted. With an
// unknown name the clip gets no content but is still started if asked.
void SymbolLibrary::build(const std::string& name, MovieClip& into, bool start) {
  Impl::Creation creation(*impl_);
  auto it = impl_->symbols.find(name);
  if (it == impl_->symbols.end()) {
    devLog("[Art] unknown symbol " + name);
  } else {
    Impl::SymbolRef ref = it->second;
    impl_->fill(into, ref, nullptr, nullptr);
  }
  if (start) into.startTimeline();
}

// An empty factory removes the registration. The map is looked up at each instantiation, so a
// change affects clips made from then on and not existing ones.
void SymbolLibrary::registerClass(const std::string& name, Factory factory) {
  if (factory)
    impl_->classes[name] = std::move(factory);
  else
    impl_->classes.erase(name);
}

std::shared_ptr<MovieClip> SymbolLibrary::createDocument(const std::string& path) {
  std::string key = canonical(path);
  auto it = impl_->files.find(key);
  if (it == impl_->files.end()) {
    loadFile(path);
    it = impl_->files.find(key);
  }
  Impl::Creation creation(*impl_);
  auto clip = impl_->document(it->second);
  clip->startTimeline();
  if (creation.refused()) {
    clip = std::make_shared<MovieClip>();
    clip->setName(it->second->name);
  }
  return clip;
}

std::optional<SymbolLibrary::DocumentSize> SymbolLibrary::documentSize(
    const std::string& path) const {
  // Looks only at what is loaded and doesn't read the disk, so a path that was not loaded gives
  // nullopt, not a size of zero.
  auto it = impl_->files.find(canonical(path));
  if (it == impl_->files.end()) return std::nullopt;
  return DocumentSize{it->second->width, it->second->height};
}

}  // namespace pf
