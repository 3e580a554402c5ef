// The game's background music and its click, and the one sound button that switches both.
// A single object for the whole run, made on first use; making it starts the music.
#pragma once

#include <memory>

#include "canvas/Ref.h"
#include "platform/display/clip.h"
#include "platform/media/sound.h"

class SoundManager {
 public:
  static SoundManager& GetInstance();
  // The manager when it was made already, else null (reading state must not start music).
  static SoundManager* existing();
  // Ends the manager of a run (its music stops); the next GetInstance makes a fresh one. A new
  // root clip is a new run, which begins with sound on.
  static void releaseInstance();

  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Takes `btn` as the sound button: hand pointer, a tap toggles the sound, and it shows the
  // current state (frame 1 on, frame 2 off). The same button again changes nothing.
  void initBtn(pf::MovieClip* btn);
  // Plays effect `id` while effects are on; only id 1 (the click) has a sound.
  void playEffectSound(int id);
  // The click of every button and tap (effect 1 of the manager, made on first use).
  static void click();

  // The sound switch pressed (its button, or the grown-ups' corner's mirror of it).
  void goShoundClick();
  bool isSound() const { return _isSound; }
  bool isEffect() const { return _isEffect; }
  // The music's current play-through, null when none is under way.
  pf::SoundChannel* backVoiceChannel() const;

 private:
  SoundManager();
  void playBackSound();
  void onBackgroundComplete();
  void stopBackVoice();
  void showState();

  bool _isSound = true;   // music on
  bool _isEffect = true;  // effects on
  Ref<pf::MovieClip> _soundBtn;
  std::shared_ptr<pf::SoundChannel> _bBackVoicChannel;
  pf::Sound BackVoice{"BackVoice"};
  pf::Sound ClickSound{"ClickSound"};
};
