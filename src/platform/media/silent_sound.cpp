/*
 * Imitates an audio device with a record and a timer for each play. With a runtime, starting a
 * play schedules a task for the moment the sound would end, and that task reports the end to the
 * shared bookkeeping. Stopping cancels the task. Records stay until cleared, while `active_` holds
 * just the plays that occupy a channel.
 */
#include "platform/media/silent_sound.h"

#include <algorithm>

#include "platform/runtime.h"

namespace pf {

SilentSound::SilentSound(Runtime* runtime, int channels)
    : runtime_(runtime), channels_(std::max(1, channels)) {}

// The scheduled tasks capture `this`, so none may outlive the object.
SilentSound::~SilentSound() {
  if (!runtime_) return;
  for (auto& [id, task] : active_)
    if (task) runtime_->scheduler().cancel(task);
}

SilentSound::Play* SilentSound::find(PlayId id) {
  auto it = std::find_if(plays_.begin(), plays_.end(), [id](const Play& p) { return p.id == id; });
  return it == plays_.end() ? nullptr : &*it;
}

std::vector<SilentSound::Play> SilentSound::playsOf(const std::string& sound) const {
  std::vector<Play> out;
  std::copy_if(plays_.begin(), plays_.end(), std::back_inserter(out),
               [&](const Play& p) { return p.sound == sound; });
  return out;
}

void SilentSound::clearRecord() {
  plays_.clear();
  transforms_.clear();
}

bool SilentSound::startOutput(PlayId id, const SoundAsset& sound, double fromMs) {
  if (int(active_.size()) >= channels_) return false;
  Play p;
  p.id = id;
  p.sound = sound.name;
  p.fromMs = fromMs;
  p.atMs = runtime_ ? runtime_->now() : 0;
  plays_.push_back(p);
  uint64_t task = 0;
  if (runtime_) {
    // A 1000 ms sound started from 400 at clock 5000 ends at 5600.
    double end = p.atMs + std::max(0.0, sound.lengthMs() - fromMs);
    task = runtime_->scheduler().callAt(end, [this, id] {
      // The channel is freed before the report, so a listener can start the next play on it.
      active_.erase(id);
      if (Play* q = find(id)) q->end = Play::End::Reached;
      reachedEnd(id);
    });
  }
  active_[id] = task;
  return true;
}

void SilentSound::stopOutput(PlayId id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  if (it->second && runtime_) runtime_->scheduler().cancel(it->second);
  active_.erase(it);
  if (Play* q = find(id)) q->end = Play::End::Stopped;
}

void SilentSound::endOutputEarly(PlayId id) {
  stopOutput(id);
  // Overwrites the Stopped that stopOutput has just recorded.
  if (Play* q = find(id)) q->end = Play::End::Reached;
}

void SilentSound::applyGlobal(SoundTransform t) { transforms_.push_back(t); }

}  // namespace pf
