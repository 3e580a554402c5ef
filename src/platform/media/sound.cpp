/*
 * Loads Ogg Vorbis sounds and keeps the books on their playback. Loading opens the bytes just long
 * enough to check them and read rate, channels and length; the asset keeps the encoded data. A
 * play gets an id, is offered to the backend, and is then held in `playing_` until it is stopped
 * or reaches its end. Both ways out remove that entry first, so a play is stopped or completed
 * once, not both. The output in use sits in one static slot that scoped objects swap.
 */
#include "platform/media/sound.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/log.h"
#include "platform/media/silent_sound.h"
#include "platform/storage/paths.h"

namespace pf {

// ---------------------------------------------------------------- assets

namespace {

// libvorbisfile reads from memory through these.
struct MemoryReader {
  // Borrowed from the caller's vector, which must stay unchanged while the file is open.
  const unsigned char* data;
  size_t size;
  size_t pos = 0;
};

// Counts whole items, as fread does: with 10 bytes left, size 4 and count 5, it copies 2 items (8
// bytes) and returns 2.
size_t readMemory(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryReader*>(source);
  if (size == 0 || m->pos >= m->size) return 0;  // an empty sound has no data pointer at all
  size_t n = std::min(count, (m->size - m->pos) / size);
  if (n == 0) return 0;
  std::memcpy(out, m->data + m->pos, n * size);
  m->pos += n * size;
  return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryReader*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? ogg_int64_t(m->pos)
                                          : ogg_int64_t(m->size);
  ogg_int64_t at = base + offset;
  // The position just past the last byte is valid, since seeking to the end is how the size is
  // found. A refused seek leaves `pos` alone.
  if (at < 0 || at > ogg_int64_t(m->size)) return -1;
  m->pos = size_t(at);
  return 0;
}

long tellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->pos); }

}  // namespace

std::shared_ptr<const SoundAsset> SoundAsset::fromBytes(std::string name,
                                                        std::vector<unsigned char> bytes) {
  if (bytes.empty()) {
    devLog("[Sound] '" + name + "' is an empty file");
    return nullptr;
  }
  MemoryReader reader{bytes.data(), bytes.size()};
  // There is no close callback, because the bytes belong to the vector and not to the library.
  ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
    devLog("[Sound] '" + name + "' is not an Ogg Vorbis sound (" + std::to_string(bytes.size()) +
           " bytes)");
    return nullptr;
  }
  auto asset = std::make_shared<SoundAsset>();
  const vorbis_info* info = ov_info(&file, -1);
  // With -1 this is the total over the whole stream; a negative result is an error code and is
  // rejected below.
  ogg_int64_t frames = ov_pcm_total(&file, -1);
  if (info) {
    asset->sampleRate = int(info->rate);
    asset->channels = info->channels;
  }
  // `info` points into `file`, so its values are copied out before this. Afterwards it is just
  // compared with null.
  ov_clear(&file);
  if (!info || asset->sampleRate <= 0 || frames < 0) {
    devLog("[Sound] '" + name + "' has no readable length");
    return nullptr;
  }
  asset->frames = frames;
  asset->name = std::move(name);
  asset->bytes = std::move(bytes);
  return asset;
}

std::shared_ptr<const SoundAsset> SoundAsset::named(const std::string& name) {
  // The game's sounds do not change during a run: each is read once, also when it is missing.
  static std::map<std::string, std::shared_ptr<const SoundAsset>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::filesystem::path file = assetsDirectory() / "sounds" / (name + ".ogg");
  std::ifstream in(file, std::ios::binary);
  std::shared_ptr<const SoundAsset> asset;
  if (!in) {
    devLog("[Sound] no sound '" + name + "' at " + file.string());
  } else {
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    asset = fromBytes(name, std::move(bytes));
  }
  cache[name] = asset;
  return asset;
}

// ---------------------------------------------------------------- channels

void SoundChannel::stop() {
  if (!playing()) return;
  // The output owns its playing channels, so a channel refers back weakly; a strong pointer would
  // keep both alive in a cycle.
  if (auto s = system_.lock()) {
    s->stopChannel(id_);
  } else {
    state_ = State::Stopped;  // the output is gone, and with it the sound
  }
}

void SoundChannel::finishNow() {
  if (!playing()) return;
  if (auto s = system_.lock()) s->finishChannel(id_);
}

// ---------------------------------------------------------------- the output

std::shared_ptr<SoundChannel> SoundSystem::play(const std::shared_ptr<const SoundAsset>& sound,
                                                double fromMs) {
  if (!sound) return nullptr;
  // A start beyond the end becomes the end itself: 2500 in a 2000 ms sound plays from 2000.
  double from = std::clamp(fromMs, 0.0, sound->lengthMs());
  PlayId id = nextId_++;
  // Nothing is recorded until the backend accepts, so a refused play uses up an id but is not
  // counted. A backend must not report the end from inside startOutput, since `playing_` has no
  // entry for it yet.
  if (!startOutput(id, *sound, from)) return nullptr;
  auto channel = std::make_shared<SoundChannel>();
  channel->id_ = id;
  channel->system_ = weak_from_this();
  channel->soundName_ = sound->name;
  channel->startMs_ = from;
  playing_[id] = channel;
  ++plays_[sound->name];
  return channel;
}

void SoundSystem::setGlobalTransform(SoundTransform t) {
  t.volume = std::clamp(t.volume, 0.0, 1.0);
  t.pan = std::clamp(t.pan, -1.0, 1.0);
  // The clamped values are kept, so globalTransform() returns what the backend was given.
  global_ = t;
  applyGlobal(t);
}

int SoundSystem::playCount(const std::string& name) const {
  auto it = plays_.find(name);
  return it == plays_.end() ? 0 : it->second;
}

void SoundSystem::stopChannel(PlayId id) {
  auto it = playing_.find(id);
  if (it == playing_.end()) return;
  auto channel = it->second;
  // Removed before the backend is told, so that an end reported during stopOutput finds no entry
  // and dispatches nothing. The local pointer keeps the channel alive for the state change.
  playing_.erase(it);
  channel->state_ = SoundChannel::State::Stopped;
  stopOutput(id);
}

void SoundSystem::finishChannel(PlayId id) {
  if (!playing_.count(id)) return;
  // The output is silenced before listeners hear of the end. The entry must still be in `playing_`
  // here, as reachedEnd needs it to dispatch.
  endOutputEarly(id);
  reachedEnd(id);
}

void SoundSystem::reachedEnd(PlayId id) {
  auto it = playing_.find(id);
  if (it == playing_.end()) return;  // stopped meanwhile
  // Held here: a listener that starts the next play-through may drop its own last reference.
  std::shared_ptr<SoundChannel> channel = it->second;
  // Entry and state change before the dispatch, so a listener sees this play as completed and no
  // longer counted.
  playing_.erase(it);
  channel->state_ = SoundChannel::State::Completed;
  channel->dispatchEvent(Event(ev::SOUND_COMPLETE));
}

std::shared_ptr<SoundSystem>& SoundSystem::installed() {
  static std::shared_ptr<SoundSystem> system;
  return system;
}

SoundSystem& SoundSystem::current() {
  auto& s = installed();
  // The fallback is stored in the slot, so later calls share its channels and records. It has no
  // runtime, so its plays do not end by themselves.
  if (!s) s = std::make_shared<SilentSound>();
  return *s;
}

ScopedSoundSystem::ScopedSoundSystem(std::shared_ptr<SoundSystem> system)
    : system_(std::move(system)), previous_(SoundSystem::installed()) {
  SoundSystem::installed() = system_;
}

ScopedSoundSystem::~ScopedSoundSystem() {
  auto& slot = SoundSystem::installed();
  // Restores just when its own system is still installed; if another has taken the slot since,
  // that one stays.
  if (slot == system_) slot = previous_;
}

// ---------------------------------------------------------------- sounds by name

const SoundAsset* Sound::asset() const {
  // A separate flag is needed because a null asset is also an answer: the sound is missing.
  if (!looked_) {
    asset_ = SoundAsset::named(name_);
    looked_ = true;
  }
  return asset_.get();
}

std::shared_ptr<SoundChannel> Sound::play(double startMs) const {
  if (!asset()) return nullptr;
  // The output is looked up at each play, so one Sound follows whichever system is installed at
  // the time.
  return SoundSystem::current().play(asset_, startMs);
}

double Sound::length() const {
  const SoundAsset* a = asset();
  return a ? a->lengthMs() : 0;
}

}  // namespace pf
