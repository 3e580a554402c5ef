// The headless backend: a runtime on a virtual clock, a window of a given size rendered into
// an offscreen surface, and input fed in by code (the script driver, tests).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/backend/script_driver.h"
#include "platform/media/silent_sound.h"
#include "platform/runtime.h"

namespace pf {

class MovieClip;
struct GameHooks;

class HeadlessBackend : public ScriptHost {
 public:
  // The stage keeps its authored 1024 x 768 and is stretched exact-fit onto the window.
  explicit HeadlessBackend(int windowWidth = 1024, int windowHeight = 768);
  ~HeadlessBackend() override;

  Runtime& runtime() override { return *runtime_; }
  Stage& stage() { return runtime_->stage(); }
  VirtualClock& clock() { return *clock_; }
  // The run's sound output: silent, recording what was played (installed as the current one).
  SilentSound& sound() { return *sound_; }
  void setWindowSize(int w, int h) { stage().setWindowSize(w, h); }

  // Puts the root clip on the stage (see pf::installRoot); paths of scripts start from it.
  MovieClip* installRoot(std::shared_ptr<MovieClip> root);
  MovieClip* installRoot(const GameHooks& hooks);
  MovieClip* root() override { return root_.get(); }

  void frames(int n) override { runtime_->runFrames(n); }
  void wait(double ms) override { runtime_->advanceBy(ms); }

  // Renders what changed into the offscreen surface; returns the repainted window areas.
  const std::vector<Rect>& render();
  bool writeScreenshot(const std::filesystem::path& file) override;

  void setDumpHook(std::function<void(nlohmann::json&)> hook) { dumpHook_ = std::move(hook); }
  void addDumpState(nlohmann::json& j) override;

 private:
  std::shared_ptr<VirtualClock> clock_;
  std::unique_ptr<Runtime> runtime_;
  std::shared_ptr<SilentSound> sound_;
  ScopedSoundSystem soundScope_;
  // Declared after the runtime, so it is let go of first.
  std::shared_ptr<MovieClip> root_;
  std::function<void(nlohmann::json&)> dumpHook_;
};

}  // namespace pf
