#include "platform/backend/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/runtime.h"

namespace pf {
namespace {

constexpr int kChannels = 32;  // plays that may sound at once
constexpr int kRate = 44100;
constexpr int kChunkFrames = 1024;

// What the mixer's channel-finished callback needs. It runs on the audio thread (or inside
// Mix_HaltChannel on the loop), with the mixer locked; the lock order is always mixer, then
// this mutex.
std::mutex gMutex;
std::weak_ptr<SoundSystem> gOpen;
Runtime* gRuntime = nullptr;

void reportEnd(int channel);

class SdlSound : public SoundSystem {
 public:
  explicit SdlSound(Runtime& runtime) : runtime_(runtime) {}
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  bool open();
  // On the loop: the mixer said that `channel` finished.
  void channelFinished(int channel);
  void endReported(PlayId id) { reachedEnd(id); }

 protected:
  bool startOutput(PlayId id, const SoundAsset& sound, double fromMs) override;
  void stopOutput(PlayId id) override;
  void applyGlobal(SoundTransform t) override;

 private:
  struct Active {
    PlayId id = 0;
    Mix_Chunk* part = nullptr;  // a view into a decoded sound, for plays from a position
  };
  Mix_Chunk* decoded(const SoundAsset& sound);
  void release(size_t channel);
  void postEnd(PlayId id);

  Runtime& runtime_;
  bool audioStarted_ = false;
  bool mixerOpen_ = false;
  int rate_ = kRate;
  int frameBytes_ = 4;
  std::vector<Active> active_;
  std::map<std::string, Mix_Chunk*> decoded_;  // null for a sound that would not decode
};

void reportEnd(int channel) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gRuntime) return;
  std::weak_ptr<SoundSystem> system = gOpen;
  gRuntime->post([system, channel] {
    if (auto s = system.lock()) static_cast<SdlSound&>(*s).channelFinished(channel);
  });
  // Wakes the window's loop, which may be asleep until the next frame.
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

bool SdlSound::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    devLog(std::string("[Sound] no audio (") + SDL_GetError() + "); the game runs silent");
    return false;
  }
  audioStarted_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
    devLog(std::string("[Sound] no audio device (") + Mix_GetError() + "); the game runs silent");
    return false;
  }
  mixerOpen_ = true;
  int freq = kRate, channels = 2;
  Uint16 format = MIX_DEFAULT_FORMAT;
  if (Mix_QuerySpec(&freq, &format, &channels)) {
    rate_ = freq;
    frameBytes_ = int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  }
  active_.resize(size_t(Mix_AllocateChannels(kChannels)));
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gOpen = weak_from_this();
    gRuntime = &runtime_;
  }
  Mix_ChannelFinished(reportEnd);
  return true;
}

SdlSound::~SdlSound() {
  if (mixerOpen_) {
    Mix_ChannelFinished(nullptr);  // waits for a callback under way
    {
      std::lock_guard<std::mutex> lock(gMutex);
      gRuntime = nullptr;
      gOpen.reset();
    }
    Mix_HaltChannel(-1);
    for (size_t c = 0; c < active_.size(); ++c) release(c);
    for (auto& [name, chunk] : decoded_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }
  Mix_Quit();
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlSound::decoded(const SoundAsset& sound) {
  if (auto it = decoded_.find(sound.name); it != decoded_.end()) return it->second;
  SDL_RWops* rw = SDL_RWFromConstMem(sound.bytes.data(), int(sound.bytes.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk)
    devLog("[Sound] '" + sound.name + "' could not be decoded: " + Mix_GetError() +
           "; it stays silent");
  decoded_[sound.name] = chunk;
  return chunk;
}

void SdlSound::release(size_t channel) {
  if (channel >= active_.size()) return;
  if (active_[channel].part) Mix_FreeChunk(active_[channel].part);
  active_[channel] = {};
}

void SdlSound::postEnd(PlayId id) {
  std::weak_ptr<SoundSystem> self = weak_from_this();
  runtime_.post([self, id] {
    if (auto s = self.lock()) static_cast<SdlSound&>(*s).endReported(id);
  });
}

bool SdlSound::startOutput(PlayId id, const SoundAsset& sound, double fromMs) {
  Mix_Chunk* whole = decoded(sound);
  if (!whole) return false;
  // Plays from a position play a view of the decoded samples, starting on a whole frame.
  Uint32 offset = Uint32(std::llround(fromMs * rate_ / 1000.0)) * Uint32(frameBytes_);
  offset = std::min(offset, whole->alen - whole->alen % Uint32(frameBytes_));
  if (offset >= whole->alen) {
    postEnd(id);  // nothing left to hear
    return true;
  }
  Mix_Chunk* part = nullptr;
  if (offset > 0) {
    part = Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - offset);
    if (!part) return false;
    part->volume = whole->volume;
  }
  int c = Mix_PlayChannel(-1, part ? part : whole, 0);
  if (c < 0) {
    if (part) Mix_FreeChunk(part);
    return false;
  }
  size_t channel = size_t(c);
  if (channel >= active_.size()) active_.resize(channel + 1);
  if (PlayId earlier = active_[channel].id) {
    // The mixer only hands out free channels: the play before ended, and its notice is still
    // on its way. Report it now, since the notice will find this play instead.
    release(channel);
    postEnd(earlier);
  }
  active_[channel] = {id, part};
  return true;
}

void SdlSound::stopOutput(PlayId id) {
  for (size_t c = 0; c < active_.size(); ++c) {
    if (active_[c].id != id) continue;
    Mix_Chunk* part = active_[c].part;
    active_[c] = {};  // so that the notice of the halt is ignored
    Mix_HaltChannel(int(c));
    if (part) Mix_FreeChunk(part);
    return;
  }
}

void SdlSound::channelFinished(int channel) {
  if (channel < 0 || size_t(channel) >= active_.size()) return;
  PlayId id = active_[size_t(channel)].id;
  if (!id) return;                   // stopped, or its end was reported already
  if (Mix_Playing(channel)) return;  // a newer play sounds there; its own notice follows
  release(size_t(channel));
  reachedEnd(id);
}

void SdlSound::applyGlobal(SoundTransform t) {
  Mix_Volume(-1, int(std::lround(t.volume * MIX_MAX_VOLUME)));
  // Panning the final mix; both sides at 255 removes the effect again.
  auto side = [](double gain) { return Uint8(std::lround(std::clamp(gain, 0.0, 1.0) * 255)); };
  Mix_SetPanning(MIX_CHANNEL_POST, side(1 - std::max(t.pan, 0.0)), side(1 + std::min(t.pan, 0.0)));
}

}  // namespace

std::shared_ptr<SoundSystem> openSdlSound(Runtime& runtime) {
  auto sound = std::make_shared<SdlSound>(runtime);
  if (!sound->open()) return nullptr;
  return sound;
}

}  // namespace pf
