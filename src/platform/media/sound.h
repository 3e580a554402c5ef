// Sound: the sounds that ship with the game, played on channels, with one global output volume.
//
// A `Sound` names one of the game's own sounds (assets/sounds/NAME.ogg); `play` starts it on a
// free channel and gives back a `SoundChannel`, which can be stopped and which dispatches
// "soundComplete" on the game's loop when the play-through reaches its end. The output behind
// it is a `SoundSystem` chosen by the backend (SDL2_mixer in the window, a silent recording one
// headless and in tests). Several plays of one sound may overlap, each on its own channel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/events/event.h"

namespace pf {

namespace ev {
inline constexpr const char* SOUND_COMPLETE = "soundComplete";
}  // namespace ev

// Volume 0 (silent) to 1 (full); pan -1 (left only) to 1 (right only), 0 both alike.
struct SoundTransform {
  double volume = 1;
  double pan = 0;
  bool operator==(const SoundTransform&) const = default;
};

// One sound as it ships: its encoded bytes and what its header says about it.
struct SoundAsset {
  std::string name;
  std::vector<unsigned char> bytes;  // Ogg Vorbis
  int sampleRate = 0;
  int channels = 0;
  int64_t frames = 0;  // samples per channel
  double lengthMs() const { return sampleRate > 0 ? double(frames) * 1000.0 / sampleRate : 0; }

  // Reads and checks Ogg Vorbis bytes; null (and a "[Sound] ..." line) when they are no sound.
  static std::shared_ptr<const SoundAsset> fromBytes(std::string name,
                                                     std::vector<unsigned char> bytes);
  // The game's sound NAME from assets/sounds/NAME.ogg, read once and kept; null (logged once)
  // when it is missing or broken.
  static std::shared_ptr<const SoundAsset> named(const std::string& name);
};

class SoundSystem;

// One play of a sound. It lives on while it plays even when nobody holds it.
class SoundChannel : public EventDispatcher {
 public:
  const std::string& soundName() const { return soundName_; }
  double startMs() const { return startMs_; }  // the position the play started from
  bool playing() const { return state_ == State::Playing; }
  bool stopped() const { return state_ == State::Stopped; }
  bool completed() const { return state_ == State::Completed; }

  // Silences this play; no "soundComplete" follows.
  void stop();
  // Ends the play-through now, as if it had reached its end: the output stops and
  // "soundComplete" is dispatched before this returns. For scripts and tests.
  void finishNow();

 private:
  friend class SoundSystem;
  enum class State { Playing, Stopped, Completed };
  uint64_t id_ = 0;
  std::weak_ptr<SoundSystem> system_;
  std::string soundName_;
  double startMs_ = 0;
  State state_ = State::Playing;
};

// The sound output of a run. Backends implement the three output operations; the bookkeeping
// of channels, completions and the global transform is shared.
class SoundSystem : public std::enable_shared_from_this<SoundSystem> {
 public:
  using PlayId = uint64_t;
  virtual ~SoundSystem() = default;

  // Plays `sound` once from `fromMs` (clamped into the sound). Null when there is no sound or
  // no free channel.
  std::shared_ptr<SoundChannel> play(const std::shared_ptr<const SoundAsset>& sound,
                                     double fromMs = 0);
  // The global output volume and pan, over every channel.
  void setGlobalTransform(SoundTransform t);
  SoundTransform globalTransform() const { return global_; }
  // Plays of the sound `name` that got a channel since this output was made.
  int playCount(const std::string& name) const;
  size_t playingCount() const { return playing_.size(); }

  // The output of this run: the one installed last (see ScopedSoundSystem), or a silent one
  // when none is.
  static SoundSystem& current();

 protected:
  // Starts the output of play `id`; false when no channel is free.
  virtual bool startOutput(PlayId id, const SoundAsset& sound, double fromMs) = 0;
  // Stops the output of play `id` at once; its end is not reported any more.
  virtual void stopOutput(PlayId id) = 0;
  virtual void applyGlobal(SoundTransform t) = 0;
  // Stops the output of play `id` because it is made to end early (finishNow); its end is
  // reported by the caller.
  virtual void endOutputEarly(PlayId id) { stopOutput(id); }
  // Backends call this on the game's loop when play `id` reached its end by itself.
  void reachedEnd(PlayId id);

 private:
  friend class SoundChannel;
  friend class ScopedSoundSystem;
  void stopChannel(PlayId id);
  void finishChannel(PlayId id);
  static std::shared_ptr<SoundSystem>& installed();

  std::map<PlayId, std::shared_ptr<SoundChannel>> playing_;
  PlayId nextId_ = 1;
  SoundTransform global_;
  std::map<std::string, int> plays_;
};

// Makes `system` the current output for as long as it lives, then puts back the one before.
class ScopedSoundSystem {
 public:
  explicit ScopedSoundSystem(std::shared_ptr<SoundSystem> system);
  ~ScopedSoundSystem();
  ScopedSoundSystem(const ScopedSoundSystem&) = delete;
  ScopedSoundSystem& operator=(const ScopedSoundSystem&) = delete;
  SoundSystem& system() { return *system_; }

 private:
  std::shared_ptr<SoundSystem> system_;
  std::shared_ptr<SoundSystem> previous_;
};

// One of the game's sounds, by name ("BackVoice" plays assets/sounds/BackVoice.ogg).
class Sound {
 public:
  explicit Sound(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // Starts a play-through on the current output; null when the sound is missing or no
  // channel is free.
  std::shared_ptr<SoundChannel> play(double startMs = 0) const;
  double length() const;  // milliseconds; 0 when the sound is missing

 private:
  const SoundAsset* asset() const;
  std::string name_;
  mutable std::shared_ptr<const SoundAsset> asset_;
  mutable bool looked_ = false;
};

// The global output of the current sound system.
struct SoundMixer {
  static void setSoundTransform(SoundTransform t) { SoundSystem::current().setGlobalTransform(t); }
  static SoundTransform soundTransform() { return SoundSystem::current().globalTransform(); }
};

}  // namespace pf
