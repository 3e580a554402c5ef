// Time on the game's one thread: an injected clock, scheduled calls, timers and tweens.
//
// Nothing here reads the wall clock by itself: the frame loop (Runtime) advances the clock and
// runs what is due, so that tests on the virtual clock are exact.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/events/event.h"

namespace pf {

// Not used here: game headers that name display objects without including them lean on this
// declaration; it goes once they include what they use.
class DisplayObject;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double nowMs() const = 0;  // milliseconds since the runtime started
};

// Advanced only by the frame loop; headless runs and tests use it.
class VirtualClock : public Clock {
 public:
  double nowMs() const override { return now_; }
  void set(double ms) { now_ = ms; }

 private:
  double now_ = 0;
};

// Ordered calls at points of time. Calls due at the same time run in the order scheduled.
class Scheduler {
 public:
  using TaskId = uint64_t;
  TaskId callAt(double atMs, std::function<void()> fn);
  void cancel(TaskId id);
  bool pending(TaskId id) const;
  std::optional<double> nextDue() const;
  // Runs the earliest task if it is due at or before `nowMs`; returns whether one ran.
  bool runOne(double nowMs);
  void clear();
  size_t size() const { return tasks_.size(); }

 private:
  struct Key {
    double at;
    uint64_t seq;
    bool operator<(const Key& o) const { return at < o.at || (at == o.at && seq < o.seq); }
  };
  std::map<Key, std::pair<TaskId, std::function<void()>>> tasks_;
  std::map<TaskId, Key> index_;
  uint64_t seq_ = 0;
};

// A timer with a delay and a repeat count (0 repeats for ever). Dispatches "timer" each time
// the delay passes and "timerComplete" after the last repeat.
class Timer : public EventDispatcher {
 public:
  explicit Timer(double delayMs, int repeatCount = 0);
  ~Timer() override;
  void start();
  void stop();
  void reset();  // stops and sets currentCount back to 0
  bool running() const { return task_ != 0; }
  int currentCount() const { return count_; }
  int repeatCount() const { return repeat_; }
  // A listener of "timer" may give the timer more ticks, also on its last one.
  void setRepeatCount(int n) { repeat_ = n; }
  double delay() const { return delay_; }
  void setDelay(double ms) { delay_ = ms; }

 private:
  void schedule();
  double delay_;
  int repeat_;
  int count_ = 0;
  uint64_t task_ = 0;
  uint64_t generation_ = 0;  // grows with every stop and reset
};

// The loop that timers and timeouts run on: its scheduler and its clock. The runtime installs
// its own when it starts and puts the previous one back when it ends (runtimes nest in tests);
// without one, getTimer() answers 0 and stopping a timer does nothing.
struct TimeHost {
  Scheduler* scheduler = nullptr;
  Clock* clock = nullptr;
};
// Installs `host` (may be null) and returns the one it replaces.
const TimeHost* setTimeHost(const TimeHost* host);
const TimeHost* timeHost();

using TimeoutId = uint64_t;
// Runs `fn` once after `ms` milliseconds of the runtime's clock.
TimeoutId setTimeout(std::function<void()> fn, double ms);
void clearTimeout(TimeoutId id);
// Milliseconds since the runtime started.
double getTimer();

// What a tween animates. Unset members keep their value.
struct TweenVars {
  std::optional<double> x, y, alpha, scaleX, scaleY;
  // Tint: a colourising colour-matrix filter toward `tintColor` at `tintStrength`.
  std::optional<uint32_t> tintColor;
  double tintStrength = 1;
  double delaySec = 0;
  std::function<void()> onComplete;
};

// What a tween moves, as time/ sees it: the properties it animates, read and written through
// this interface, so that time/ needs nothing of the display tree. Tween::to wraps the object it
// is given (a display object) in one.
class TweenTarget {
 public:
  virtual ~TweenTarget() = default;
  virtual double x() const = 0;
  virtual double y() const = 0;
  virtual double alpha() const = 0;
  virtual double scaleX() const = 0;
  virtual double scaleY() const = 0;
  virtual std::optional<ColorMatrixFilter> filter() const = 0;
  virtual void setX(double v) = 0;
  virtual void setY(double v) = 0;
  virtual void setAlpha(double v) = 0;
  virtual void setScaleX(double v) = 0;
  virtual void setScaleY(double v) = 0;
  virtual void setFilter(const ColorMatrixFilter& f) = 0;
};

// An object a tween can move: one with these properties, shared-owned through
// enable_shared_from_this (its death ends its tweens). Display objects are.
template <class T>
concept Tweenable = requires(T& o, const T& c, double v, const ColorMatrixFilter& f) {
  { c.x() } -> std::convertible_to<double>;
  { c.y() } -> std::convertible_to<double>;
  { c.alpha() } -> std::convertible_to<double>;
  { c.scaleX() } -> std::convertible_to<double>;
  { c.scaleY() } -> std::convertible_to<double>;
  { c.filter() } -> std::convertible_to<std::optional<ColorMatrixFilter>>;
  o.setX(v);
  o.setY(v);
  o.setAlpha(v);
  o.setScaleX(v);
  o.setScaleY(v);
  o.setFilter(f);
  o.weak_from_this();
};

namespace tween_detail {

// The class that owns `T` through enable_shared_from_this (DisplayObject for every display
// object). Tweens hold and name their objects as that class: a tween started through a derived
// pointer and a kill from the base class's destructor then name the same object.
template <class T>
using RootOf =
    std::remove_const_t<typename decltype(std::declval<T&>().weak_from_this())::element_type>;

template <Tweenable T>
class TargetOf final : public TweenTarget {
 public:
  explicit TargetOf(T* o) : o_(o) {}
  double x() const override { return o_->x(); }
  double y() const override { return o_->y(); }
  double alpha() const override { return o_->alpha(); }
  double scaleX() const override { return o_->scaleX(); }
  double scaleY() const override { return o_->scaleY(); }
  std::optional<ColorMatrixFilter> filter() const override { return o_->filter(); }
  void setX(double v) override { o_->setX(v); }
  void setY(double v) override { o_->setY(v); }
  void setAlpha(double v) override { o_->setAlpha(v); }
  void setScaleX(double v) override { o_->setScaleX(v); }
  void setScaleY(double v) override { o_->setScaleY(v); }
  void setFilter(const ColorMatrixFilter& f) override { o_->setFilter(f); }

 private:
  T* o_;
};

}  // namespace tween_detail

class Tween {
 public:
  // Animates `target` over `durationSec` (linear ease). A new tween of the same target
  // replaces the properties it shares with running ones (the older tweens stop animating them).
  template <class T>
  requires Tweenable<tween_detail::RootOf<T>>
  static std::shared_ptr<Tween> to(T* target, double durationSec, TweenVars vars) {
    using Root = tween_detail::RootOf<T>;
    Root* o = target;
    if (!o) return start(nullptr, nullptr, {}, durationSec, std::move(vars));
    return start(std::make_unique<tween_detail::TargetOf<Root>>(o), o, o->weak_from_this(),
                 durationSec, std::move(vars));
  }
  template <class T>
  static void killTweensOf(T* target) {
    const tween_detail::RootOf<T>* o = target;
    killTweensOfKey(o);
  }
  static size_t activeCount();
  // Advances every tween to the clock's present time (the frame loop calls it every frame).
  static void updateAll(double nowMs);
  static void clearAll();

  bool finished() const { return finished_; }

 private:
  friend struct TweenAccess;
  // `key` names the object (killTweensOf); `life` is its shared owner, empty when it has none.
  static std::shared_ptr<Tween> start(std::unique_ptr<TweenTarget> target, const void* key,
                                      std::weak_ptr<const void> life, double durationSec,
                                      TweenVars vars);
  static void killTweensOfKey(const void* key);

  std::unique_ptr<TweenTarget> target_;
  const void* key_ = nullptr;
  std::weak_ptr<const void> life_;
  double startMs_ = 0, durationMs_ = 0;
  bool started_ = false;
  bool finished_ = false;
  bool owned_ = false;  // the target is held by a shared pointer (its death ends the tween)
  TweenVars vars_;
  double x0_ = 0, y0_ = 0, a0_ = 1, sx0_ = 1, sy0_ = 1;
  ColorMatrixFilter tint0_, tint1_;
  bool doX_ = false, doY_ = false, doA_ = false, doSX_ = false, doSY_ = false, doTint_ = false;
};

}  // namespace pf
