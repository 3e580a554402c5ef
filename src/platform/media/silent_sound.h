// A sound output that makes no sound: for headless runs, tests, and machines without an audio
// device. It keeps time like a real one (a play-through ends after the sound's length on the
// runtime's clock) and records every play and every global transform, so tests can read what
// would have been heard.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/media/sound.h"

namespace pf {

class Runtime;

class SilentSound : public SoundSystem {
 public:
  struct Play {
    PlayId id = 0;
    std::string sound;
    double fromMs = 0;  // position in the sound
    double atMs = 0;    // runtime clock when it started
    enum class End { None, Stopped, Reached } end = End::None;
  };

  // Play-throughs end on `runtime`'s clock; without one they end only by finishNow().
  // At most `channels` plays sound at once (as on a real mixer).
  explicit SilentSound(Runtime* runtime = nullptr, int channels = 32);
  ~SilentSound() override;

  // Every play that got a channel, oldest first.
  const std::vector<Play>& plays() const { return plays_; }
  std::vector<Play> playsOf(const std::string& sound) const;
  // Every global transform set, oldest first.
  const std::vector<SoundTransform>& transforms() const { return transforms_; }
  void clearRecord();

 protected:
  bool startOutput(PlayId id, const SoundAsset& sound, double fromMs) override;
  void stopOutput(PlayId id) override;
  void endOutputEarly(PlayId id) override;
  void applyGlobal(SoundTransform t) override;

 private:
  Play* find(PlayId id);
  Runtime* runtime_;
  int channels_;
  std::vector<Play> plays_;
  std::vector<SoundTransform> transforms_;
  std::map<PlayId, uint64_t> active_;  // sounding plays -> scheduler task of their end (or 0)
};

}  // namespace pf
