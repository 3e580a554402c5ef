// Sounds, channels and the global transform on the silent output, whose play-throughs keep time
// on the runtime's virtual clock.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/log.h"
#include "platform/media/silent_sound.h"
#include "platform/media/sound.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"

namespace {

using End = pf::SilentSound::Play::End;

// Checks sound loading, channel events and the global transform against a silent output that
// records each play. The fixture's tests share one virtual clock: a play starts at the current
// time, and its natural end is reported when a test advances the runtime to it, so end times can
// be checked exactly and without waiting. The scoped sound system sends plays to the silent
// output, and the tests compare its records with what the channels say about themselves.
std::vector<unsigned char> fileBytes(const std::string& name) {
  std::ifstream in(pf::assetsDirectory() / "sounds" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Member order matters: the silent output is built on the runtime's address and the scope on the
// output, so they are built in that order and destroyed in reverse. The 4 is the number of plays
// that can sound at once.
class SoundOutput : public ::testing::Test {
 protected:
  pf::Runtime runtime;
  std::shared_ptr<pf::SilentSound> silent = std::make_shared<pf::SilentSound>(&runtime, 4);
  pf::ScopedSoundSystem scope{silent};
  pf::Sound click{"ClickSound"};
  pf::Sound music{"BackVoice"};

  // Counts the "soundComplete" events of `c`.
  std::shared_ptr<int> countEnds(const std::shared_ptr<pf::SoundChannel>& c) {
    // The listener holds its own reference to the counter, so the count stays valid whichever of
    // the channel and the test goes first.
    auto n = std::make_shared<int>(0);
    c->addEventListener(pf::ev::SOUND_COMPLETE, [n](pf::Event&) { ++*n; });
    return n;
  }
};

TEST(SoundAsset, TheGameSoundsReadWithTheirLengths) {
  auto backVoice = pf::SoundAsset::named("BackVoice");
  ASSERT_TRUE(backVoice);
  EXPECT_EQ(backVoice->sampleRate, 44100);
  EXPECT_EQ(backVoice->channels, 2);
  // 1568000 frames over 16 bars is 98000 a bar, about 35.56 seconds at 44100 Hz.
  EXPECT_EQ(backVoice->frames, 1568000);  // exactly the 16 bars, so the loop has no seam
  auto click = pf::SoundAsset::named("ClickSound");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->channels, 1);
  EXPECT_NEAR(click->lengthMs(), 98, 2);
  EXPECT_EQ(pf::SoundAsset::named("ClickSound"), click);  // read once
}

TEST(SoundAsset, BrokenOrMissingSoundsAreLoggedAndSilent) {
  // The log is shared between tests, so it is emptied to make the later checks match lines from
  // this test.
  pf::clearLog();
  std::vector<unsigned char> cut = fileBytes("ClickSound.ogg");
  // A file that did not open gives no bytes, and resize(40) would then pad it with zeros and test
  // something else.
  ASSERT_GT(cut.size(), 100u);
  cut.resize(40);  // half a page header
  EXPECT_FALSE(pf::SoundAsset::fromBytes("cut", cut));
  EXPECT_FALSE(pf::SoundAsset::fromBytes("text", {'h', 'e', 'l', 'l', 'o'}));
  // An empty file has no data pointer at all (the sanitizer build caught it being copied from).
  EXPECT_FALSE(pf::SoundAsset::fromBytes("empty", {}));
  EXPECT_TRUE(pf::logContains("[Sound] 'cut'"));
  EXPECT_TRUE(pf::logContains("[Sound] 'text'"));
  EXPECT_TRUE(pf::logContains("[Sound] 'empty' is an empty file"));

  pf::Runtime runtime;
  auto silent = std::make_shared<pf::SilentSound>(&runtime);
  pf::ScopedSoundSystem scope(silent);
  pf::Sound missing("NoSuchSound");
  // An unknown name can still be made into a Sound; it shows at use, as a null channel, a zero
  // length and no recorded play.
  EXPECT_EQ(missing.play(), nullptr);
  EXPECT_EQ(missing.length(), 0);
  EXPECT_TRUE(pf::logContains("[Sound] no sound 'NoSuchSound'"));
  EXPECT_TRUE(silent->plays().empty());
}

TEST_F(SoundOutput, APlayThroughEndsOnceAfterWhatIsLeftOfTheSound) {
  struct Case {
    double from;
    double expectEndAfter;
  };
  const double len = click.length();
  // With a length of about 98 ms, starting at 40 leaves 58. A start of -5 counts as 0, and one
  // past the end counts as the end, which leaves 0.
  const Case cases[] = {{0, len}, {40, len - 40}, {-5, len}, {len + 500, 0}};
  for (const Case& c : cases) {
    // Each case begins where the clock stood after the previous one, so end times are taken
    // relative to t0.
    double t0 = runtime.now();
    auto ch = click.play(c.from);
    ASSERT_TRUE(ch);
    auto ends = countEnds(ch);
    // With nothing left to play there is no moment before the end to look at.
    if (c.expectEndAfter > 0) {
      runtime.advanceTo(t0 + c.expectEndAfter - 0.01);
      EXPECT_EQ(*ends, 0) << "from " << c.from;
      EXPECT_TRUE(ch->playing());
    }
    // For the last case this does not move the clock, yet the end must arrive. Its listener was
    // added after play() returned, so play() itself may not report the end.
    runtime.advanceTo(t0 + c.expectEndAfter);
    EXPECT_EQ(*ends, 1) << "from " << c.from;
    EXPECT_TRUE(ch->completed());
    runtime.advanceBy(1000);
    EXPECT_EQ(*ends, 1) << "from " << c.from;
  }
  EXPECT_EQ(silent->playCount("ClickSound"), 4);
  EXPECT_EQ(silent->plays()[1].fromMs, 40);
  EXPECT_EQ(silent->plays()[2].fromMs, 0);    // clamped into the sound
  EXPECT_EQ(silent->plays()[3].fromMs, len);  // nothing left to hear
}

TEST_F(SoundOutput, StopSilencesWithoutAnEndAndFinishNowEndsAtOnce) {
  auto stopped = music.play();
  auto finished = music.play();
  auto stoppedEnds = countEnds(stopped);
  auto finishedEnds = countEnds(finished);
  runtime.advanceBy(1000);
  stopped->stop();
  stopped->stop();  // a second stop does nothing
  finished->finishNow();
  EXPECT_EQ(*finishedEnds, 1);  // before finishNow returned
  EXPECT_TRUE(finished->completed());
  EXPECT_TRUE(stopped->stopped());
  finished->stop();  // over already: nothing to stop
  EXPECT_TRUE(finished->completed());
  // Both plays began 1000 ms ago, so this passes the point where each would have ended; an end
  // left scheduled by stop() or finishNow() would show in the counts.
  runtime.advanceBy(music.length());
  EXPECT_EQ(*stoppedEnds, 0);
  EXPECT_EQ(*finishedEnds, 1);
  EXPECT_EQ(silent->plays()[0].end, End::Stopped);
  EXPECT_EQ(silent->plays()[1].end, End::Reached);
  EXPECT_EQ(silent->playingCount(), 0u);
}

TEST_F(SoundOutput, PlaysOverlapUntilTheChannelsRunOut) {
  std::vector<std::shared_ptr<pf::SoundChannel>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(click.play());
    runtime.advanceBy(10);
  }
  ASSERT_EQ(silent->playingCount(), 4u);
  EXPECT_EQ(click.play(), nullptr);  // all four channels sound
  // The refused play is not recorded.
  EXPECT_EQ(silent->playCount("ClickSound"), 4);
  held[0]->stop();
  EXPECT_TRUE(click.play());
  // A play nobody holds still sounds to its end; each ends at its own time.
  held.clear();
  // Plays now run from 10, 20, 30 and 40 ms, and the clock is at 40. This moves it to length + 15,
  // past the end at length + 10 but short of the one at length + 20. The next 25 ms reach length +
  // 40, exactly where the last one ends.
  runtime.advanceBy(click.length() - 25);  // the play from 10 ms is over
  EXPECT_EQ(silent->playingCount(), 3u);
  runtime.advanceBy(25);
  EXPECT_EQ(silent->playingCount(), 0u);
}

TEST_F(SoundOutput, AListenerMayStartTheNextPlayThroughFromItsOwnEnd) {
  // The looping pattern: the only reference to a channel is replaced while it reports its end.
  std::shared_ptr<pf::SoundChannel> current;
  int starts = 0;
  std::function<void()> start = [&] {
    // When called from a listener, this drops the test's reference to the channel that is still
    // reporting, so the output must keep that channel alive until the report is done.
    current = click.play();
    ++starts;
    // The fourth play gets no listener, which ends the chain.
    if (starts < 4) current->addEventListener(pf::ev::SOUND_COMPLETE, [&](pf::Event&) { start(); });
  };
  start();
  runtime.advanceBy(click.length() * 5);
  EXPECT_EQ(starts, 4);
  ASSERT_EQ(silent->plays().size(), 4u);
  // Starts fall at 0, 1, 2 and 3 lengths even though the clock was moved in one step, so a
  // listener sees the time of the end and not the target of the advance.
  EXPECT_NEAR(silent->plays()[3].atMs, 3 * click.length(), 1e-9);
}

TEST_F(SoundOutput, TheGlobalTransformIsClampedAndRecorded) {
  pf::SoundMixer::setSoundTransform({0, 0});
  pf::SoundMixer::setSoundTransform({1.5, -3});
  pf::SoundMixer::setSoundTransform({0.25, 0.5});
  // The extra parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(pf::SoundMixer::soundTransform(), (pf::SoundTransform{0.25, 0.5}));
  std::vector<pf::SoundTransform> want = {{0, 0}, {1, -1}, {0.25, 0.5}};
  EXPECT_EQ(silent->transforms(), want);
}

TEST_F(SoundOutput, TheCurrentOutputIsTheInnermostInstalledOne) {
  EXPECT_EQ(&pf::SoundSystem::current(), silent.get());
  {
    auto inner = std::make_shared<pf::SilentSound>(&runtime);
    pf::ScopedSoundSystem innerScope(inner);
    // The fixture made this sound before the inner output was installed, so the output is looked
    // up at play time.
    click.play();
    EXPECT_EQ(inner->playCount("ClickSound"), 1);
  }
  EXPECT_EQ(&pf::SoundSystem::current(), silent.get());
  EXPECT_EQ(silent->playCount("ClickSound"), 0);
}

TEST(SoundChannelLife, AChannelOutlivingItsOutputIsSafeToStop) {
  std::shared_ptr<pf::SoundChannel> left;
  {
    pf::Runtime runtime;
    auto silent = std::make_shared<pf::SilentSound>(&runtime);
    pf::ScopedSoundSystem scope(silent);
    left = pf::Sound("ClickSound").play();
    ASSERT_TRUE(left);
  }
  // The scope, the output and the runtime are gone by now, so these calls must work without
  // reaching any of them.
  left->finishNow();
  left->stop();
  EXPECT_FALSE(left->playing());
}

}  // namespace
