/*
 * Runs timed work in two ways. Timers and timeouts become tasks in the scheduler of the installed
 * host, which must be in place before either is started. Tweens are not tasks: they sit in one
 * process-wide list, and updateAll moves them, drops the finished ones and runs their completion
 * calls. Tween start times come from getTimer, so the time passed to updateAll has to be on the
 * same clock.
 */
#include "platform/time/time.h"

#include <algorithm>

namespace pf {

namespace {
const TimeHost* currentHost = nullptr;
}

const TimeHost* setTimeHost(const TimeHost* host) {
  const TimeHost* before = currentHost;
  currentHost = host;
  return before;
}

const TimeHost* timeHost() { return currentHost; }

// ---------------------------------------------------------------- Scheduler

Scheduler::TaskId Scheduler::callAt(double atMs, std::function<void()> fn) {
  // Shared by all schedulers, so ids do not collide when hosts nest. Counting from 1 leaves 0 free
  // for Timer to mean that no task is waiting.
  static TaskId nextId = 1;
  TaskId id = nextId++;
  // The sequence number keeps keys unique: two calls at 100 ms get (100, 0) and (100, 1) and run
  // in that order.
  Key k{atMs, seq_++};
  tasks_.emplace(k, std::make_pair(id, std::move(fn)));
  index_.emplace(id, k);
  return id;
}

// An id that has already run or been cancelled is ignored. Both maps must lose the entry together.
void Scheduler::cancel(TaskId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  tasks_.erase(it->second);
  index_.erase(it);
}

bool Scheduler::pending(TaskId id) const { return index_.count(id) != 0; }

std::optional<double> Scheduler::nextDue() const {
  if (tasks_.empty()) return std::nullopt;
  return tasks_.begin()->first.at;
}

bool Scheduler::runOne(double nowMs) {
  if (tasks_.empty() || tasks_.begin()->first.at > nowMs) return false;
  // The task leaves both maps before it is called, so its function may schedule, cancel or clear
  // freely; the extracted node keeps the function alive meanwhile.
  auto node = tasks_.extract(tasks_.begin());
  index_.erase(node.mapped().first);
  node.mapped().second();
  return true;
}

void Scheduler::clear() {
  tasks_.clear();
  index_.clear();
}

// ---------------------------------------------------------------- Timer

Timer::Timer(double delayMs, int repeatCount) : delay_(delayMs), repeat_(repeatCount) {}

Timer::~Timer() { stop(); }

void Timer::start() {
  // A running timer is left as it is. The count survives a stop, so a timer of 3 repeats stopped
  // after 2 has one left.
  if (task_) return;
  schedule();
}

void Timer::schedule() {
  const TimeHost& host = *currentHost;
  // The delay counts from the clock's reading now, not from the previous due time: a 100 ms timer
  // whose tick runs at 116 is next due at 216.
  task_ = host.scheduler->callAt(host.clock->nowMs() + std::max(0.0, delay_), [this] {
    task_ = 0;
    ++count_;
    bool last = repeat_ > 0 && count_ >= repeat_;
    if (!last) schedule();  // before the listeners, which may stop or reset the timer
    uint64_t generation = generation_;
    dispatchEvent(Event(ev::TIMER));
    // On the last tick a listener may raise the repeat count: at count 3, a change from 3 to 5
    // schedules another tick and holds back the completion event. A stop or reset by the listener
    // changes the generation and prevents this.
    if (last && generation == generation_ && repeat_ > count_) return schedule();
    if (last) dispatchEvent(Event(ev::TIMER_COMPLETE));
  });
}

void Timer::stop() {
  // Grows even with no task waiting, which is the state during the last tick's listeners.
  ++generation_;
  if (!task_) return;
  if (currentHost) currentHost->scheduler->cancel(task_);
  task_ = 0;
}

void Timer::reset() {
  stop();
  count_ = 0;
}

TimeoutId setTimeout(std::function<void()> fn, double ms) {
  const TimeHost& host = *currentHost;
  return host.scheduler->callAt(host.clock->nowMs() + std::max(0.0, ms), std::move(fn));
}

void clearTimeout(TimeoutId id) {
  if (currentHost) currentHost->scheduler->cancel(id);
}

double getTimer() { return currentHost ? currentHost->clock->nowMs() : 0; }

// ---------------------------------------------------------------- Tween

struct TweenAccess {
  static std::vector<std::shared_ptr<Tween>>& all() {
    static std::vector<std::shared_ptr<Tween>> tweens;
    return tweens;
  }

  // Start values are read when the tween begins, after its delay, so changes made to the target in
  // the meantime count.
  static void begin(Tween& t) {
    TweenTarget* o = t.target_.get();
    t.started_ = true;
    t.x0_ = o->x();
    t.y0_ = o->y();
    t.a0_ = o->alpha();
    t.sx0_ = o->scaleX();
    t.sy0_ = o->scaleY();
    if (t.doTint_) {
      t.tint0_ = o->filter() ? *o->filter() : ColorMatrixFilter::identity();
      t.tint1_ = ColorMatrixFilter::colorize(*t.vars_.tintColor, t.vars_.tintStrength);
    }
  }

  static void apply(Tween& t, double k) {
    TweenTarget* o = t.target_.get();
    // Returns the target itself at the end, since the interpolated sum could miss it by a rounding
    // error.
    auto lerp = [k](double a, double b) { return k >= 1 ? b : a + (b - a) * k; };
    if (t.doX_) o->setX(lerp(t.x0_, *t.vars_.x));
    if (t.doY_) o->setY(lerp(t.y0_, *t.vars_.y));
    if (t.doA_) o->setAlpha(lerp(t.a0_, *t.vars_.alpha));
    if (t.doSX_) o->setScaleX(lerp(t.sx0_, *t.vars_.scaleX));
    if (t.doSY_) o->setScaleY(lerp(t.sy0_, *t.vars_.scaleY));
    if (t.doTint_) o->setFilter(k >= 1 ? t.tint1_ : ColorMatrixFilter::lerp(t.tint0_, t.tint1_, k));
  }
};

std::shared_ptr<Tween> Tween::start(std::unique_ptr<TweenTarget> target, const void* key,
                                    std::weak_ptr<const void> life, double durationSec,
                                    TweenVars vars) {
  auto t = std::make_shared<Tween>();
  if (!target) return t;
  t->target_ = std::move(target);
  t->key_ = key;
  t->life_ = std::move(life);
  // Remembers whether there was a shared owner at all; without this, an object that never had one
  // would look dead to updateAll.
  t->owned_ = !t->life_.expired();
  t->doX_ = vars.x.has_value();
  t->doY_ = vars.y.has_value();
  t->doA_ = vars.alpha.has_value();
  t->doSX_ = vars.scaleX.has_value();
  t->doSY_ = vars.scaleY.has_value();
  t->doTint_ = vars.tintColor.has_value();
  t->vars_ = std::move(vars);
  double now = getTimer();
  t->startMs_ = now + t->vars_.delaySec * 1000.0;
  t->durationMs_ = std::max(0.0, durationSec * 1000.0);
  // The newest tween owns the properties it animates.
  for (auto& o : TweenAccess::all()) {
    // Older tweens lose only the shared properties. They keep running for the rest and still call
    // onComplete.
    if (o->key_ != key || o->finished_) continue;
    if (t->doX_) o->doX_ = false;
    if (t->doY_) o->doY_ = false;
    if (t->doA_) o->doA_ = false;
    if (t->doSX_) o->doSX_ = false;
    if (t->doSY_) o->doSY_ = false;
    if (t->doTint_) o->doTint_ = false;
  }
  TweenAccess::all().push_back(t);
  if (t->vars_.delaySec <= 0) TweenAccess::begin(*t);
  return t;
}

void Tween::killTweensOfKey(const void* key) {
  for (auto& t : TweenAccess::all())
    if (t->key_ == key) t->finished_ = true;
}

size_t Tween::activeCount() {
  size_t n = 0;
  for (auto& t : TweenAccess::all()) n += t->finished_ ? 0 : 1;
  return n;
}

void Tween::updateAll(double nowMs) {
  // A copy, because onComplete may start tweens or clear the list during the loop. Tweens added
  // here first move on the next call.
  auto snapshot = TweenAccess::all();
  for (auto& t : snapshot) {
    if (t->finished_) continue;
    if (t->owned_ && t->life_.expired()) {
      t->finished_ = true;
      continue;
    }
    if (nowMs < t->startMs_) continue;
    if (!t->started_) TweenAccess::begin(*t);
    // Started at 1000 with a duration of 500, a tween at 1250 has k = 0.5, so x from 10 to 30
    // stands at 20. A zero duration finishes at once.
    double k = t->durationMs_ <= 0 ? 1.0 : std::min(1.0, (nowMs - t->startMs_) / t->durationMs_);
    TweenAccess::apply(*t, k);  // k == 1 lands exactly on the targets
    if (k >= 1) {
      // Set before the callback, so that a tween started there on the same object passes over this
      // one.
      t->finished_ = true;
      if (t->vars_.onComplete) t->vars_.onComplete();
    }
  }
  auto& all = TweenAccess::all();
  all.erase(std::remove_if(all.begin(), all.end(), [](auto& t) { return t->finished_; }),
            all.end());
}

void Tween::clearAll() { TweenAccess::all().clear(); }

}  // namespace pf
