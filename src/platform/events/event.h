// Events and the dispatcher: named events, listener priorities, capture / target / bubble
// phases, stopPropagation, stopImmediatePropagation and preventDefault.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class EventDispatcher;

enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

class Event {
 public:
  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  EventPhase eventPhase() const { return phase_; }
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }

  void stopPropagation() { stopped_ = true; }
  void stopImmediatePropagation() { stopped_ = stoppedImmediate_ = true; }
  void preventDefault() {
    if (cancelable_) defaultPrevented_ = true;
  }
  bool isDefaultPrevented() const { return defaultPrevented_; }
  bool propagationStopped() const { return stopped_; }

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_;
  bool cancelable_;
  EventPhase phase_ = EventPhase::None;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  bool stopped_ = false;
  bool stoppedImmediate_ = false;
  bool defaultPrevented_ = false;
};

using Listener = std::function<void(Event&)>;
using ListenerId = uint64_t;

struct ListenerOptions {
  bool useCapture = false;
  int priority = 0;
  // A listener added with a key replaces nothing and is not added twice: adding the same
  // (type, key, phase) again is a no-op, as adding the same handler twice would be.
  std::string key;
};

// Base of everything that can receive events. Listener changes during a dispatch are safe: a
// listener added during a dispatch is first called by the next one, and a listener removed
// before its turn is not called.
class EventDispatcher {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher();

  ListenerId addEventListener(const std::string& type, Listener fn, ListenerOptions opts = {});
  ListenerId addEventListener(const std::string& type, Listener fn, bool useCapture,
                              int priority = 0) {
    return addEventListener(type, std::move(fn), ListenerOptions{useCapture, priority, {}});
  }
  // Adds under `key` unless a listener with that key is already registered for the type/phase.
  ListenerId on(const std::string& type, const std::string& key, Listener fn, int priority = 0) {
    return addEventListener(type, std::move(fn), ListenerOptions{false, priority, key});
  }
  void removeEventListener(ListenerId id);
  void removeEventListener(const std::string& type, const std::string& key,
                           bool useCapture = false);
  void removeAllListeners(const std::string& type);
  bool hasEventListener(const std::string& type) const;
  bool hasListenerKey(const std::string& type, const std::string& key,
                      bool useCapture = false) const;

  // Dispatches through capture (root first), target and bubble (if the event bubbles) phases
  // along the parent chain. Returns false when the default was prevented.
  bool dispatchEvent(Event& e);
  bool dispatchEvent(Event&& e) { return dispatchEvent(e); }

  // Parent in the event flow (the display parent for display objects).
  virtual EventDispatcher* eventParent() const { return nullptr; }

 protected:
  // Keeps this object alive while an event travels through it (display objects are shared).
  virtual std::shared_ptr<const void> retainForDispatch() const { return nullptr; }
  // Called when the first listener for `type` is added / the last one removed.
  virtual void listenersChanged(const std::string& /*type*/, bool /*has*/) {}

 private:
  struct Entry {
    ListenerId id;
    std::string key;
    std::shared_ptr<Listener> fn;
    bool capture;
    int priority;
    bool removed = false;
  };
  void invoke(Event& e, bool capturePhase);
  std::map<std::string, std::vector<std::shared_ptr<Entry>>> listeners_;
  static ListenerId nextId_;
};

// Common event names.
namespace ev {
inline constexpr const char* ADDED = "added";
inline constexpr const char* REMOVED = "removed";
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
inline constexpr const char* ENTER_FRAME = "enterFrame";
inline constexpr const char* MOUSE_DOWN = "mouseDown";
inline constexpr const char* MOUSE_UP = "mouseUp";
inline constexpr const char* MOUSE_MOVE = "mouseMove";
inline constexpr const char* CLICK = "click";  // a tap: press and release on the same object
inline constexpr const char* ROLL_OVER = "rollOver";
inline constexpr const char* ROLL_OUT = "rollOut";
inline constexpr const char* GESTURE_ZOOM = "gestureZoom";
inline constexpr const char* GESTURE_PAN = "gesturePan";
inline constexpr const char* MOUSE_WHEEL = "mouseWheel";
inline constexpr const char* KEY_DOWN = "keyDown";
inline constexpr const char* KEY_UP = "keyUp";
// Navigation keys and game pad buttons (NavEvent), and the note that the player pointed or
// touched (so that a keyboard focus ring can hide).
inline constexpr const char* NAV_DOWN = "navDown";
inline constexpr const char* NAV_UP = "navUp";
inline constexpr const char* POINTER_INPUT = "pointerInput";
inline constexpr const char* ACTIVATE = "activate";
inline constexpr const char* DEACTIVATE = "deactivate";
inline constexpr const char* EXITING = "exiting";
inline constexpr const char* TIMER = "timer";
inline constexpr const char* TIMER_COMPLETE = "timerComplete";
inline constexpr const char* LINK = "link";
inline constexpr const char* COMPLETE = "complete";
inline constexpr const char* RESIZE = "resize";
}  // namespace ev

class MouseEvent : public Event {
 public:
  MouseEvent(std::string type, bool bubbles, double stageX, double stageY)
      : Event(std::move(type), bubbles), stageX(stageX), stageY(stageY) {}
  double stageX, stageY;          // stage units
  double localX = 0, localY = 0;  // in the target's coordinates
  int touchId = 0;                // 0 for the mouse, finger number otherwise
};

// A multi-touch gesture step. For zoom, scaleX / scaleY are the factors since the previous
// event; for pan, offsetX / offsetY the movement in stage units.
class GestureEvent : public Event {
 public:
  enum class Phase { Begin, Update, End, All };
  GestureEvent(std::string type, double stageX, double stageY)
      : Event(std::move(type), true), stageX(stageX), stageY(stageY) {}
  double stageX, stageY;
  double scaleX = 1, scaleY = 1;
  double offsetX = 0, offsetY = 0;
  Phase phase = Phase::Update;
};

// A turn of the mouse wheel over the target: `delta` notches, positive away from the user
// (scroll up). Cancellable: a listener that scrolls prevents the default (the desktop's zoom).
class WheelEvent : public Event {
 public:
  WheelEvent(double stageX, double stageY, double delta)
      : Event(ev::MOUSE_WHEEL, true, true), stageX(stageX), stageY(stageY), delta(delta) {}
  double stageX, stageY;
  double delta;
};

enum class AppKey { Back, Menu, Search, Other };
const char* appKeyName(AppKey k);

class KeyboardEvent : public Event {
 public:
  KeyboardEvent(std::string type, AppKey key, int keyCode = 0)
      : Event(std::move(type), true, true), key(key), keyCode(keyCode) {}
  AppKey key;
  int keyCode;
};

// The keys that move and press a focus instead of a pointer: Tab and Shift+Tab (Next,
// Previous), the arrows and a pad's d-pad, Enter and a pad's A (Activate), Space (Select: it
// also draws while held), + and - (ZoomIn, ZoomOut), Ctrl+Z / Ctrl+Y (Undo, Redo) and with
// Shift the pencil's (PenUndo, PenRedo).
enum class NavKey {
  Next,
  Previous,
  Left,
  Right,
  Up,
  Down,
  Activate,
  Select,
  ZoomIn,
  ZoomOut,
  Undo,
  Redo,
  PenUndo,
  PenRedo
};
const char* navKeyName(NavKey k);

// A game pad's buttons as the game sees them, whatever the pad calls them.
enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  Up,
  Down,
  Left,
  Right
};
const char* padButtonName(PadButton b);

class NavEvent : public Event {
 public:
  NavEvent(std::string type, NavKey key, bool fromPad)
      : Event(std::move(type), true, true), key(key), fromPad(fromPad) {}
  NavKey key;
  bool fromPad;
};

class TextEvent : public Event {
 public:
  TextEvent(std::string type, std::string text)
      : Event(std::move(type), true), text(std::move(text)) {}
  std::string text;
};

}  // namespace pf
