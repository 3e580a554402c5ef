// Time on the game's one thread: an injected clock, scheduled calls, timers and tweens.
//
// Nothing here reads the wall clock by itself: the frame loop (Runtime) advances the clock and
// runs what is due, so that tests on the virtual clock are exact.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/color.h"
#include "platform/events/event.h"

namespace pf {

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

class Tween {
 public:
  // Animates `target` over `durationSec` (linear ease). A new tween of the same target
  // replaces the properties it shares with running ones (the older tweens stop animating them).
  static std::shared_ptr<Tween> to(DisplayObject* target, double durationSec, TweenVars vars);
  static void killTweensOf(DisplayObject* target);
  static size_t activeCount();
  // Advances every tween to the clock's present time (the frame loop calls it every frame).
  static void updateAll(double nowMs);
  static void clearAll();

  bool finished() const { return finished_; }

 private:
  friend struct TweenAccess;
  std::weak_ptr<DisplayObject> target_;
  DisplayObject* raw_ = nullptr;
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
