/*
 * Keeps listeners per event type in priority order and sends an event through a chain of
 * dispatchers: capture from the outermost ancestor inwards, then the target, then bubbling back
 * out. Adding and removing edit the same lists that a dispatch walks, so each walk runs over a
 * copy, and a flag on the shared entries tells it which were removed meanwhile. listenersChanged
 * is called when a type gains its first listener or loses its last. The key and button name
 * lookups stand apart from this.
 */
#include "platform/events/event.h"

#include <algorithm>

namespace pf {

ListenerId EventDispatcher::nextId_ = 1;

EventDispatcher::~EventDispatcher() = default;

const char* appKeyName(AppKey k) {
  switch (k) {
    case AppKey::Back:
      return "back";
    case AppKey::Menu:
      return "menu";
    case AppKey::Search:
      return "search";
    case AppKey::Other:
      return "other";
  }
  // Reached when the value matches none of the cases, as a cast integer can.
  return "other";
}

namespace {
// The names the script driver and the developer log use, in the order of the enums.
constexpr const char* kNavNames[] = {"tab",    "shift-tab", "left",         "right",       "up",
                                     "down",   "enter",     "space",        "plus",        "minus",
                                     "ctrl-z", "ctrl-y",    "shift-ctrl-z", "shift-ctrl-y"};
constexpr const char* kPadNames[] = {"a",  "b",  "x",  "y",    "back", "start",
                                     "lb", "rb", "up", "down", "left", "right"};
}  // namespace

// The enum value is the index and is not range-checked: it must be below 14 here and below 12 for
// pad buttons. A new enumerator needs its name at the same position in the table.
const char* navKeyName(NavKey k) { return kNavNames[size_t(k)]; }
const char* padButtonName(PadButton b) { return kPadNames[size_t(b)]; }

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn,
                                             ListenerOptions opts) {
  auto& list = listeners_[type];
  // A non-empty key is unique per type and phase: adding it again returns the existing id and
  // leaves the old callable and priority in place. Listeners with an empty key are never merged.
  if (!opts.key.empty()) {
    for (auto& e : list)
      if (!e->removed && e->key == opts.key && e->capture == opts.useCapture) return e->id;
  }
  bool had = std::any_of(list.begin(), list.end(), [](auto& e) { return !e->removed; });
  auto entry =
      std::make_shared<Entry>(Entry{nextId_++, opts.key, std::make_shared<Listener>(std::move(fn)),
                                    opts.useCapture, opts.priority});
  // Higher priority first; equal priorities keep the order in which they were added.
  auto pos =
      std::find_if(list.begin(), list.end(), [&](auto& e) { return e->priority < opts.priority; });
  // With priorities 5, 0, 0 in the list, a new 3 goes before the first 0, and a new 0 goes to the
  // end.
  list.insert(pos, entry);
  if (!had) listenersChanged(type, true);
  return entry->id;
}

void EventDispatcher::removeEventListener(ListenerId id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->id == id) {
        // A running invoke may still hold this entry in its copy; the flag makes it skip the
        // entry.
        list[i]->removed = true;
        list.erase(list.begin() + long(i));
        if (list.empty()) {
          // The name is copied because erasing the map node destroys the key that listenersChanged
          // still needs.
          std::string type = it->first;
          listeners_.erase(it);
          listenersChanged(type, false);
        }
        return;
      }
    }
  }
}

void EventDispatcher::removeEventListener(const std::string& type, const std::string& key,
                                          bool useCapture) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  for (auto& e : it->second)
    if (e->key == key && e->capture == useCapture) {
      // This call can destroy the list being looped over, so the loop must be left straight after
      // it.
      removeEventListener(e->id);
      return;
    }
}

void EventDispatcher::removeAllListeners(const std::string& type) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  for (auto& e : it->second) e->removed = true;
  listeners_.erase(it);
  listenersChanged(type, false);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  auto it = listeners_.find(type);
  return it != listeners_.end() && !it->second.empty();
}

bool EventDispatcher::hasListenerKey(const std::string& type, const std::string& key,
                                     bool useCapture) const {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](auto& e) { return e->key == key && e->capture == useCapture; });
}

// A listener added to this object during the walk is not in the copy and first hears a later
// invoke.
void EventDispatcher::invoke(Event& e, bool capturePhase) {
  auto it = listeners_.find(e.type());
  if (it == listeners_.end()) return;
  auto snapshot = it->second;  // changes during the dispatch do not disturb this walk
  for (auto& entry : snapshot) {
    if (entry->removed || entry->capture != capturePhase) continue;
    e.currentTarget_ = this;
    auto fn = entry->fn;  // keep the callable alive even if it removes itself
    (*fn)(e);
    // Ends this list at once; stopped_ alone is checked between objects, so the remaining
    // listeners here would still run.
    if (e.stoppedImmediate_) return;
  }
}

bool EventDispatcher::dispatchEvent(Event& e) {
  std::vector<EventDispatcher*> path;  // ancestors, nearest first
  std::vector<std::shared_ptr<const void>> alive;
  alive.push_back(retainForDispatch());
  // The route is fixed before any listener runs, so moving objects in the tree meanwhile does not
  // alter it. The path holds raw pointers, hence the retained handles beside it.
  for (EventDispatcher* p = eventParent(); p; p = p->eventParent()) {
    path.push_back(p);
    alive.push_back(p->retainForDispatch());
  }
  e.target_ = this;
  e.stopped_ = e.stoppedImmediate_ = false;

  e.phase_ = EventPhase::Capturing;
  // For target C inside B inside A the path is B, A: capture visits A, B, and bubbling later
  // visits B, A.
  for (auto it = path.rbegin(); it != path.rend() && !e.stopped_; ++it) (*it)->invoke(e, true);

  if (!e.stopped_) {
    // As in the runtime the game was conceived for, capture listeners do not hear the target
    // phase of their own object.
    e.phase_ = EventPhase::AtTarget;
    invoke(e, false);
  }

  if (e.bubbles()) {
    e.phase_ = EventPhase::Bubbling;
    for (auto* p : path) {
      if (e.stopped_) break;
      p->invoke(e, false);
    }
  }
  e.phase_ = EventPhase::None;
  e.currentTarget_ = nullptr;
  return !e.defaultPrevented_;
}

}  // namespace pf
