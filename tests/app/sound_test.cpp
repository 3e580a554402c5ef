// The music, the click and the sound switch, played through the headless driver on its silent
// output, which records every play and every change of the global volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/Main.h"
#include "app/SoundManager.h"
#include "app/game_entry.h"
#include "canvas/PublicData.h"
#include "game_fixture.h"
#include "platform/media/sound.h"

using nlohmann::json;
using End = pf::SilentSound::Play::End;

namespace {

constexpr double kStartScreenAt = 6000;  // the preloader's end, on the virtual clock

class Sound : public GameTest {
 protected:
  json sound() { return driver->dump({})["sound"]; }
  pf::MovieClip& soundBtn() {
    auto* b = main().child<pf::MovieClip>("soundBtn");
    EXPECT_NE(b, nullptr);
    return *b;
  }
  std::vector<pf::SilentSound::Play> music() { return backend.sound().playsOf("BackVoice"); }
  int clicks() { return backend.sound().playCount("ClickSound"); }
  double volume() { return pf::SoundMixer::soundTransform().volume; }
  void toStartScreen() { run("wait " + std::to_string(kStartScreenAt) + "\n"); }
};

TEST_F(Sound, MusicStartsWithTheStartScreenAndNotBefore) {
  run("wait 5900\n");
  EXPECT_EQ(SoundManager::existing(), nullptr);
  EXPECT_TRUE(music().empty());
  EXPECT_EQ(
      sound(),
      json({{"musicPlaying", false}, {"effectsOn", nullptr}, {"volume", 1.0}, {"clicks", 0}}));
  run("wait 100\n");
  ASSERT_EQ(music().size(), 1u);
  EXPECT_EQ(music()[0].fromMs, 0);
  EXPECT_EQ(music()[0].atMs, kStartScreenAt);
  EXPECT_EQ(soundBtn().currentFrame(), 1);
  EXPECT_TRUE(soundBtn().buttonMode());
  EXPECT_EQ(sound(),
            json({{"musicPlaying", true}, {"effectsOn", true}, {"volume", 1.0}, {"clicks", 0}}));
}

TEST_F(Sound, FirstTapClicksAndSilencesSecondTapRestartsWithoutAClick) {
  toStartScreen();
  run("wait 1000\ntap soundBtn\n");
  EXPECT_EQ(clicks(), 1);  // heard on the way off
  ASSERT_EQ(music().size(), 1u);
  EXPECT_EQ(music()[0].end, End::Stopped);
  EXPECT_EQ(soundBtn().currentFrame(), 2);
  EXPECT_FALSE(SoundManager::GetInstance().isSound());
  EXPECT_FALSE(SoundManager::GetInstance().isEffect());
  EXPECT_EQ(sound()["musicPlaying"], false);

  // Clicks the game asks for while off are silent.
  PublicData::click();  // the canvas's click, handed down by the root clip
  SoundManager::GetInstance().playEffectSound(1);
  EXPECT_EQ(clicks(), 1);

  run("wait 500\ntap soundBtn\n");
  EXPECT_EQ(clicks(), 1);  // switching on makes no click
  ASSERT_EQ(music().size(), 2u);
  EXPECT_EQ(music()[1].fromMs, 0);  // from its beginning
  EXPECT_EQ(music()[1].end, End::None);
  EXPECT_EQ(soundBtn().currentFrame(), 1);
  EXPECT_EQ(sound(),
            json({{"musicPlaying", true}, {"effectsOn", true}, {"volume", 1.0}, {"clicks", 1}}));
  PublicData::click();
  EXPECT_EQ(clicks(), 2);
}

TEST_F(Sound, OnlyEffectOneHasASoundAndClicksOverlap) {
  toStartScreen();
  for (int id : {0, 2, -1, 99}) {
    SoundManager::GetInstance().playEffectSound(id);
    EXPECT_EQ(clicks(), 0) << "effect " << id;
  }
  for (int i = 0; i < 3; ++i) SoundManager::GetInstance().playEffectSound(1);
  EXPECT_EQ(clicks(), 3);
  EXPECT_EQ(backend.sound().playingCount(), 4u);  // the music and three clicks at once
}

TEST_F(Sound, TheSameButtonAgainStillTogglesOnce) {
  toStartScreen();
  SoundManager::GetInstance().initBtn(&soundBtn());
  main().init();  // the start screen entered again hands the button over again
  run("tap soundBtn\n");
  EXPECT_EQ(soundBtn().currentFrame(), 2);
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(music().size(), 1u);
}

TEST_F(Sound, MusicStartsAgainFromItsBeginningWhenItEnds) {
  toStartScreen();
  double length = pf::Sound("BackVoice").length();
  ASSERT_NEAR(length, 1568000 / 44.1, 1);  // the 16-bar loop
  run("wait " + std::to_string(length - 1) + "\n");
  EXPECT_EQ(music().size(), 1u);
  run("wait 2\n");
  ASSERT_EQ(music().size(), 2u);
  EXPECT_EQ(music()[0].end, End::Reached);
  EXPECT_DOUBLE_EQ(music()[1].atMs, kStartScreenAt + length);  // at once, no gap
  EXPECT_EQ(music()[1].fromMs, 0);
  // And again, for as long as music is on.
  run("wait " + std::to_string(length) + "\n");
  EXPECT_EQ(music().size(), 3u);
  EXPECT_EQ(sound()["musicPlaying"], true);
}

TEST_F(Sound, TheEndOfAPlayThroughKeepsAMute) {
  toStartScreen();
  main().activateSound(false);
  EXPECT_EQ(volume(), 0);
  run("music-end\n");  // ends early, as if the track had reached its end
  ASSERT_EQ(music().size(), 2u);
  EXPECT_EQ(music()[0].end, End::Reached);
  EXPECT_EQ(music()[1].fromMs, 0);
  // The advert or panel that silenced the game still holds it silent.
  EXPECT_EQ(volume(), 0);
  EXPECT_EQ(backend.sound().transforms().back(), (pf::SoundTransform{0, 0}));
  main().activateSound(true);
  EXPECT_EQ(volume(), 1);
  // Without a mute the loop plays on at full volume.
  run("music-end\n");
  EXPECT_EQ(volume(), 1);
}

TEST_F(Sound, ActivateSoundFollowsTheSwitchAndNeverFlipsIt) {
  run("wait 1000\n");
  size_t before = backend.sound().transforms().size();
  main().activateSound(false);  // the preloader: nothing happens
  EXPECT_EQ(backend.sound().transforms().size(), before);
  EXPECT_EQ(volume(), 1);

  toStartScreen();
  main().activateSound(false);
  EXPECT_EQ(volume(), 0);
  main().activateSound(true);
  EXPECT_EQ(volume(), 1);

  run("tap soundBtn\n");  // off
  main().activateSound(false);
  main().activateSound(true);
  EXPECT_EQ(volume(), 0);
  EXPECT_EQ(soundBtn().currentFrame(), 2);
  EXPECT_FALSE(SoundManager::GetInstance().isSound());
  EXPECT_EQ(sound()["volume"], 0.0);
}

TEST_F(Sound, ShellHandlersClickOnceEach) {
  struct Case {
    const char* script;
    int clicks;
  };
  // In the order of a visit: play, a picture, the reset prompt, the menu, the show screen.
  const Case cases[] = {
      {"wait 1000\ntap startUI.playBtn\n", 1},
      {"tap selectUI.selectMC.baseMC.btn0\nwait 150\n", 1},
      {"tap resetBtn\n", 1},
      {"tap pointMC.noBtn\n", 1},
      {"tap menuBtn\nwait 150\n", 2},  // now, and again when the overlay shows
      {"tap selectUI.selectMC.baseMC.btn1\nwait 150\n", 1},
      {"tap showBtn\n", 1},
  };
  toStartScreen();
  for (const Case& c : cases) {
    int before = clicks();
    run(c.script);
    EXPECT_EQ(clicks() - before, c.clicks) << c.script;
  }
}

TEST_F(Sound, MusicEndIsAnErrorWhileTheMusicIsOff) {
  toStartScreen();
  auto err = driver->runText("tap soundBtn\nmusic-end\n");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->toString(), "test.txt:2: music-end: the music is not playing");
  pf::ScriptLanguage language = pf::ScriptLanguage::builtin();
  app::addScriptCommands(language);
  EXPECT_FALSE(pf::parseScript("music-end\n", "x", language).error);
  EXPECT_TRUE(pf::parseScript("music-end 3\n", "x", language).error);
}

TEST_F(Sound, ANewRunBeginsWithSoundOn) {
  toStartScreen();
  run("tap soundBtn\n");
  ASSERT_FALSE(SoundManager::GetInstance().isSound());

  pf::HeadlessBackend next;
  pf::GameHooks hooks;
  hooks.createRoot = app::createRoot;
  next.installRoot(hooks);
  next.wait(kStartScreenAt);
  EXPECT_TRUE(SoundManager::GetInstance().isSound());
  EXPECT_TRUE(SoundManager::GetInstance().isEffect());
  ASSERT_EQ(next.sound().playsOf("BackVoice").size(), 1u);
  EXPECT_EQ(next.sound().playsOf("BackVoice")[0].end, End::None);
}

}  // namespace
