#include "app/SoundManager.h"

namespace {

constexpr const char* kToggleKey = "soundManager";
constexpr int CLICK_EFFECT = 1;

std::unique_ptr<SoundManager>& instanceSlot() {
  static std::unique_ptr<SoundManager> instance;
  return instance;
}

}  // namespace

SoundManager& SoundManager::GetInstance() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new SoundManager());
  return *slot;
}

void SoundManager::click() { GetInstance().playEffectSound(CLICK_EFFECT); }

SoundManager* SoundManager::existing() { return instanceSlot().get(); }

void SoundManager::releaseInstance() { instanceSlot().reset(); }

SoundManager::SoundManager() { playBackSound(); }

SoundManager::~SoundManager() {
  if (auto* btn = _soundBtn.get()) btn->removeEventListener(pf::ev::CLICK, kToggleKey);
  stopBackVoice();
}

void SoundManager::initBtn(pf::MovieClip* btn) {
  if (!btn || btn == _soundBtn.get()) return;
  if (auto* old = _soundBtn.get()) old->removeEventListener(pf::ev::CLICK, kToggleKey);
  _soundBtn = std::static_pointer_cast<pf::MovieClip>(btn->shared_from_this());
  btn->setButtonMode(true);
  btn->on(pf::ev::CLICK, kToggleKey, [this](pf::Event&) { goShoundClick(); });
  showState();
}

void SoundManager::playEffectSound(int id) {
  if (!_isEffect) return;
  if (id == CLICK_EFFECT) ClickSound.play(0);
}

pf::SoundChannel* SoundManager::backVoiceChannel() const {
  return _bBackVoicChannel && _bBackVoicChannel->playing() ? _bBackVoicChannel.get() : nullptr;
}

void SoundManager::playBackSound() {
  stopBackVoice();
  if (_isSound) {
    // Music started (or switched on) plays at full volume.
    pf::SoundMixer::setSoundTransform({1, 0});
    onBackgroundComplete();
  }
  showState();
}

void SoundManager::onBackgroundComplete() {
  // A new loop keeps the volume as it is: an advert or the loading panel that silenced the
  // game keeps it silent.
  _bBackVoicChannel = BackVoice.play(0);
  // Without a channel no end will come: the music stays silent until it is switched on again.
  if (_bBackVoicChannel)
    _bBackVoicChannel->addEventListener(pf::ev::SOUND_COMPLETE,
                                        [this](pf::Event&) { onBackgroundComplete(); });
}

void SoundManager::goShoundClick() {
  // The click comes first, so it is heard when switching off and not when switching on.
  playEffectSound(CLICK_EFFECT);
  _isSound = !_isSound;
  _isEffect = !_isEffect;
  playBackSound();
}

void SoundManager::stopBackVoice() {
  if (_bBackVoicChannel) _bBackVoicChannel->stop();
  _bBackVoicChannel.reset();
}

void SoundManager::showState() {
  if (auto* btn = _soundBtn.get()) btn->gotoAndStop(_isSound ? 1 : 2);
}
