// The runtime: one per process run. It owns the stage, the clock, the scheduler, the frame
// loop and the application signals, all on the game's one thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/events/event.h"
#include "platform/extensions/ads_desktop.h"
#include "platform/extensions/rate_prompt_desktop.h"
#include "platform/stage/stage.h"
#include "platform/time/time.h"

namespace pf {

class Renderer;

// Application-wide signals: "activate", "deactivate", "exiting", "networkChange". Listeners of
// "exiting" may prevent the default (the exit).
class Application : public EventDispatcher {
 public:
  // The network went on or off (pf::net::setOnline).
  static constexpr const char* NETWORK_CHANGE = "networkChange";

  // Asks the program to end; the backend's loop stops after the current frame.
  void exit(int code = 0);
  bool exitRequested() const { return exitRequested_; }
  int exitCode() const { return exitCode_; }
  bool active() const { return active_; }

  void signalActivate();
  void signalDeactivate();
  // The window is closing: "exiting" (cancelable); returns whether to go on closing.
  bool signalExiting();

  // The main content file name of the application descriptor.
  std::string mainContentFile = "colouring";

 private:
  bool exitRequested_ = false;
  int exitCode_ = 0;
  bool active_ = true;
};

struct RuntimeOptions {
  int stageWidth = 1024;
  int stageHeight = 768;
  int windowWidth = 1024;
  int windowHeight = 768;
  double frameRate = 30;
  std::shared_ptr<Clock> clock;  // default: a VirtualClock
};

class Runtime : public FrameHost {
 public:
  explicit Runtime(RuntimeOptions opts = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this run (the most recently created one that is alive).
  static Runtime& instance();
  static bool exists();

  Stage& stage() { return *stage_; }
  const std::shared_ptr<Stage>& stagePtr() { return stage_; }
  Application& application() { return app_; }
  Scheduler& scheduler() { return scheduler_; }
  Clock& clock() { return *clock_; }
  VirtualClock* virtualClock() { return dynamic_cast<VirtualClock*>(clock_.get()); }
  double now() const { return clock_->nowMs(); }
  Renderer& renderer() { return *renderer_; }

  double framePeriodMs() const { return 1000.0 / stage_->frameRate(); }
  uint64_t frameCount() const { return frames_; }
  // Clock time at which the next frame falls due (a window backend sleeps until then).
  double nextFrameDue() const { return nextFrameAt_; }
  // Whether a frame would do anything beyond counting: a clip plays on the stage, something
  // listens for "enterFrame", a tween runs or work was posted. When not, a window may sleep
  // until the next timer or input instead of waking for every frame.
  bool needsTicks();

  // Advances the clock to `targetMs`, running every scheduled call and frame that falls due on
  // the way, each at its own time. Returns the number of frames run.
  int advanceTo(double targetMs);
  int advanceBy(double ms) { return advanceTo(now() + ms); }
  // Runs exactly `n` frames (the clock moves to each frame's time).
  void runFrames(int n);
  // Runs one frame now: posted work, timelines, "enterFrame", tweens. Rendering is separate.
  void frame();

  // Queues work from another thread (a finished download, a decode); it runs on the loop, in
  // arrival order, before the next frame.
  void post(std::function<void()> fn);
  void runPosted();

  // A handle to post() through that a worker may keep: once the runtime is gone, what is
  // posted through it is dropped instead of reaching a runtime that no longer exists.
  class PostBox {
   public:
    // False (and `fn` dropped) when the runtime is gone.
    bool post(std::function<void()> fn);

   private:
    friend class Runtime;
    std::mutex mutex_;
    Runtime* runtime_ = nullptr;
  };
  std::shared_ptr<PostBox> postBox() const { return postBox_; }

  // Language of the device / the text ("en", "zh-CN"); the text fields use it for fonts.
  const std::string& language() const { return language_; }
  void setLanguage(std::string l) { language_ = std::move(l); }

  // Objects with "enterFrame" listeners, which hear it on every frame wherever they are.
  void registerEnterFrame(EventDispatcher* d, std::weak_ptr<const void> life) override;
  void unregisterEnterFrame(EventDispatcher* d) override;

 private:
  void frameTimelines();
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<Stage> stage_;
  Application app_;
  Scheduler scheduler_;
  std::unique_ptr<Renderer> renderer_;
  double nextFrameAt_ = 0;
  double frameBase_ = 0;     // time of frame 0; frame k falls due at frameBase_ + k * period
  uint64_t frameIndex_ = 0;  // frames scheduled so far
  uint64_t frames_ = 0;
  std::string language_ = "en";
  std::mutex postMutex_;
  std::deque<std::function<void()>> posted_;
  std::shared_ptr<PostBox> postBox_ = std::make_shared<PostBox>();
  struct EnterFrameEntry {
    EventDispatcher* d;
    std::weak_ptr<const void> life;
    bool hasLife;
  };
  std::vector<EnterFrameEntry> enterFrame_;
  Runtime* previous_ = nullptr;
  TimeHost timeHost_;
  const TimeHost* previousTimeHost_ = nullptr;
  FrameHost* previousFrameHost_ = nullptr;
  const std::string* previousTextLanguage_ = nullptr;
  std::function<void(std::function<void()>)> imagePost_;
  const std::function<void(std::function<void()>)>* previousImagePost_ = nullptr;
  Stage* previousBannerStage_ = nullptr;
  DesktopPromptHost promptHost_;
  const DesktopPromptHost* previousPromptHost_ = nullptr;
  TestAdvertHost advertHost_;
  const TestAdvertHost* previousAdvertHost_ = nullptr;
};

}  // namespace pf
