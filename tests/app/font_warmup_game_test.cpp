// The preloader finds the fonts of every language of the game while its bar fills, a share on
// each frame, and the start screen's texts come out as they would without it.
#include <set>
#include <string>

#include "app/game_fixture.h"
#include "localization/LocLanguage.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/text/font_warmup.h"
#include "platform/text/pango_text.h"

namespace {

class FontWarmupGame : public GameTest {};

TEST_F(FontWarmupGame, ThePreloaderFindsEveryLanguagesFontsOverItsFrames) {
  run("tick 1\n");
  const pf::text::FontWarmup* w = main().fontWarmup();
  ASSERT_NE(w, nullptr) << "the preloader starts the warm-up on its first frame";
  EXPECT_FALSE(w->done());

  // Every language of the game is in it, with its own face where it has one.
  std::set<std::string> languages;
  for (const auto& l : w->lookups()) languages.insert(l.pangoLanguage);
  for (const LanguageRow& row : languageTable())
    EXPECT_TRUE(
        languages.count(pf::text::languageFonts(textLanguageOf(row.iconLabel)).pangoLanguage))
        << row.iconLabel;
  EXPECT_EQ(languageTable().size(), 27u);

  // A share on each frame of the bar, never all at once.
  size_t before = w->doneCount();
  int frames = 0;
  while (main().preloaderActive && !w->done()) {
    run("tick 1\n");
    ++frames;
    EXPECT_GT(w->doneCount(), before) << "frame " << frames;
    EXPECT_LT(w->doneCount() - before, w->lookups().size() / 10) << "frame " << frames;
    before = w->doneCount();
  }
  EXPECT_TRUE(w->done()) << "done before the bar is full";
  EXPECT_TRUE(main().preloaderActive);
  EXPECT_GT(frames, 100);
  EXPECT_EQ(w->keptCount(), w->lookups().size());
  EXPECT_EQ(frame(), 1) << "the warm-up shows nothing and moves no screen on";
}

TEST_F(FontWarmupGame, TheLoadingTextsStayAsTheyWere) {
  run("tick 1\n");
  const auto paths = std::vector<std::string>{"bar_content.loading", "bar_content.wait"};
  const auto before = dump(paths)["objects"];
  run("wait 2000\n");
  const auto after = dump(paths)["objects"];
  for (const auto& p : paths) {
    EXPECT_EQ(after[p]["text"], before[p]["text"]) << p;
    EXPECT_FALSE(after[p]["text"].get<std::string>().empty()) << p;
  }
}

}  // namespace
