/*
 * Runs a game's loop on one thread by interleaving posted work, timers and frames in order of
 * time. Creating a Runtime makes it current and installs pointers to its own members as the hooks
 * for time, frames, text language, images, banners, prompts and adverts, and the destructor puts
 * the previous ones back. advanceTo drives everything: it empties the post queue, then runs
 * whichever comes first, the next timer or the next frame. Other threads enter only through post
 * or a PostBox, both guarded by mutexes.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/display/clip.h"
#include "platform/display/renderer.h"
#include "platform/extensions/ads_desktop.h"
#include "platform/log.h"
#include "platform/media/image_decode.h"
#include "platform/net/web.h"
#include "platform/text/text_field.h"

namespace pf {

namespace {
Runtime* current = nullptr;
}

// ---------------------------------------------------------------- Application

void Application::exit(int code) {
  exitRequested_ = true;
  exitCode_ = code;
}

void Application::signalActivate() {
  if (active_) return;
  active_ = true;
  dispatchEvent(Event(ev::ACTIVATE));
}

void Application::signalDeactivate() {
  if (!active_) return;
  active_ = false;
  dispatchEvent(Event(ev::DEACTIVATE));
}

bool Application::signalExiting() {
  Event e(ev::EXITING, false, true);
  return dispatchEvent(e);
}

// ---------------------------------------------------------------- Runtime

Runtime::Runtime(RuntimeOptions opts)
    : clock_(opts.clock ? opts.clock : std::make_shared<VirtualClock>()),
      stage_(std::make_shared<Stage>(opts.stageWidth, opts.stageHeight)),
      renderer_(std::make_unique<Renderer>()) {
  // Runtimes nest like a stack: each remembers what was installed before it, so they must end in
  // the reverse order of their creation.
  previous_ = current;
  current = this;
  timeHost_ = {&scheduler_, clock_.get()};
  previousTimeHost_ = setTimeHost(&timeHost_);
  previousFrameHost_ = FrameHost::install(this);
  previousTextLanguage_ = setTextLanguage(&language_);
  imagePost_ = [this](std::function<void()> fn) { post(std::move(fn)); };
  previousImagePost_ = setImageLoopPost(&imagePost_);
  previousBannerStage_ = setDesktopBannerStage(stage_.get());
  promptHost_.stage = stage_.get();
  promptHost_.post = [this](std::function<void()> fn) { post(std::move(fn)); };
  previousPromptHost_ = setDesktopPromptHost(&promptHost_);
  advertHost_.stage = stage_.get();
  advertHost_.leaveAndReturn = [this] {
    app_.signalDeactivate();
    app_.signalActivate();
  };
  previousAdvertHost_ = setTestAdvertHost(&advertHost_);
  postBox_->runtime_ = this;
  stage_->setFrameRate(opts.frameRate);
  stage_->setWindowSize(opts.windowWidth, opts.windowHeight);
  // Needs the frame rate set above. Frame 0 is the moment of creation and is not run; at 30 frames
  // a second the first frame falls due 33.3 ms later.
  frameBase_ = clock_->nowMs();
  frameIndex_ = 1;
  nextFrameAt_ = frameBase_ + framePeriodMs();
}

Runtime::~Runtime() {
  {
    // Waits for a worker that is halfway through PostBox::post; later posts find no runtime and
    // return false.
    std::lock_guard<std::mutex> lock(postBox_->mutex_);
    postBox_->runtime_ = nullptr;
  }
  // Requests of this run deliver nowhere once it ends; the last run stops the network worker.
  net::runtimeEnding(this, previous_);
  Tween::clearAll();
  scheduler_.clear();
  // Take the tree down while the runtime still answers instance().
  stage_->removeChildren();
  enterFrame_.clear();
  stage_.reset();
  current = previous_;
  setTimeHost(previousTimeHost_);
  FrameHost::install(previousFrameHost_);
  setTextLanguage(previousTextLanguage_);
  setImageLoopPost(previousImagePost_);
  setDesktopBannerStage(previousBannerStage_);
  setDesktopPromptHost(previousPromptHost_);
  setTestAdvertHost(previousAdvertHost_);
}

Runtime& Runtime::instance() { return *current; }
bool Runtime::exists() { return current != nullptr; }

void Runtime::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(fn));
}

// The lock is held through the inner post, so the runtime cannot end between the check and the
// queueing.
bool Runtime::PostBox::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!runtime_) return false;
  runtime_->post(std::move(fn));
  return true;
}

void Runtime::runPosted() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(postMutex_);
      if (posted_.empty()) return;
      fn = std::move(posted_.front());
      posted_.pop_front();
    }
    // Called with the lock released, because fn may itself post. Work it adds runs in this same
    // call, as the loop ends only on an empty queue.
    fn();
  }
}

int Runtime::advanceTo(double targetMs) {
  int frames = 0;
  auto* vc = virtualClock();
  for (;;) {
    runPosted();
    auto due = scheduler_.nextDue();
    double next = nextFrameAt_;
    // On a tie the timer runs before the frame.
    bool timerFirst = due && *due <= next;
    if (timerFirst) next = *due;
    if (next > targetMs) break;
    if (vc && next > vc->nowMs()) vc->set(next);
    if (timerFirst) {
      // On a real clock a timer may be late, so it gets the current time rather than its due time.
      scheduler_.runOne(std::max(next, now()));
    } else {
      frame();
      ++frames;
      // Frame times are computed, not summed, so that 30 frames make exactly one second.
      ++frameIndex_;
      nextFrameAt_ = frameBase_ + double(frameIndex_) * 1000.0 / stage_->frameRate();
      // A real clock that fell far behind does not replay the missed frames.
      if (!vc && nextFrameAt_ < now() - 1000) {
        // For example, with the next frame due at 5000 and the clock at 6500, counting restarts at
        // 6500.
        frameBase_ = now();
        frameIndex_ = 1;
        nextFrameAt_ = frameBase_ + framePeriodMs();
      }
    }
  }
  // Covers the rest after the last event: from 0 to 50 at 30 frames a second, one frame runs at
  // 33.3 and the clock ends at 50.
  if (vc && targetMs > vc->nowMs()) vc->set(targetMs);
  return frames;
}

void Runtime::runFrames(int n) {
  for (int i = 0; i < n; ++i) advanceTo(nextFrameAt_);
}

void Runtime::frameTimelines() {
  // Parents move first, so that a child that the parent's new frame removes does not advance
  // any more; clips that start playing during this pass advance from the next frame. Only the
  // playing clips on this stage are visited, in the order of the tree.
  struct Entry {
    std::vector<int> path;  // child indices from the stage down
    std::weak_ptr<DisplayObject> clip;
  };
  std::vector<Entry> clips;
  for (MovieClip* c : MovieClip::playingClips()) {
    Entry e;
    const DisplayObject* o = c;
    for (; o->parent(); o = o->parent()) e.path.push_back(o->parent()->getChildIndex(o));
    if (o != stage_.get()) continue;
    std::reverse(e.path.begin(), e.path.end());
    e.clip = c->weak_from_this();
    clips.push_back(std::move(e));
  }
  // Paths compare index by index and a prefix sorts first, so {0} comes before {0, 2}, and that
  // before {1}.
  std::sort(clips.begin(), clips.end(),
            [](const Entry& a, const Entry& b) { return a.path < b.path; });
  for (auto& e : clips) {
    auto p = e.clip.lock();
    // An earlier clip's onFrame may have destroyed this one or taken it off the stage.
    if (p && p->stage()) p->onFrame();
  }
}

void Runtime::frame() {
  ++frames_;
  runPosted();
  frameTimelines();
  // "enterFrame" reaches every registered listener, on the display list or not.
  auto snapshot = enterFrame_;
  // Walks a copy, since listeners may register or unregister during dispatch. New ones wait for
  // the next frame; removed ones are skipped by the check against the live list.
  for (auto& e : snapshot) {
    if (e.hasLife && e.life.expired()) continue;
    bool still =
        std::any_of(enterFrame_.begin(), enterFrame_.end(), [&](auto& x) { return x.d == e.d; });
    if (!still) continue;
    Event ef(ev::ENTER_FRAME);
    // Keeps an owned dispatcher alive until its own listeners have returned.
    auto keep = e.life.lock();
    e.d->dispatchEvent(ef);
  }
  Tween::updateAll(now());
}

bool Runtime::needsTicks() {
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    if (!posted_.empty()) return true;
  }
  if (Tween::activeCount() > 0) return true;
  for (auto& e : enterFrame_)
    if (!e.hasLife || !e.life.expired()) return true;
  // A playing clip with a single frame does not keep the loop awake.
  for (MovieClip* c : MovieClip::playingClips())
    if (c->totalFrames() > 1 && c->stage() == stage_.get()) return true;
  return false;
}

void Runtime::registerEnterFrame(EventDispatcher* d, std::weak_ptr<const void> life) {
  for (auto& e : enterFrame_)
    if (e.d == d) return;
  // Read before life is moved from. A pointer already empty here marks a dispatcher without a
  // tracked lifetime, which stays listed until it is unregistered.
  bool hasLife = !life.expired();
  enterFrame_.push_back({d, std::move(life), hasLife});
}

void Runtime::unregisterEnterFrame(EventDispatcher* d) {
  enterFrame_.erase(
      std::remove_if(enterFrame_.begin(), enterFrame_.end(), [d](auto& e) { return e.d == d; }),
      enterFrame_.end());
}

}  // namespace pf
