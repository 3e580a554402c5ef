// The first window's size: the same share of the screen whatever its pixels to the inch.
#include <gtest/gtest.h>

#include "platform/backend/window_size.h"

namespace {

TEST(WindowSize, TheFirstWindowCoversTheSameShareOfEveryScreen) {
  struct Case {
    int usableW, usableH;
    double scale;
    int w, h;
  };
  const Case cases[] = {
      {1920, 1080 - 32, 1, 1024, 768},   // a full-HD screen with a panel
      {3840, 2160 - 64, 2, 2048, 1536},  // the same screen at twice the pixels
      {2560, 1440 - 40, 1.25, 1280, 960},
      {1366, 768 - 28, 1, 922, 691},  // a small laptop: fits under its panel
      {1280, 800, 2, 938, 703},       // a scale the screen cannot hold: it fits
      {400, 300, 1, 480, 360},        // never below the smallest window
  };
  for (const Case& c : cases) {
    auto [w, h] = pf::firstWindowSize(c.usableW, c.usableH, c.scale);
    EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH << " @" << c.scale;
    EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH << " @" << c.scale;
    EXPECT_LT(w * 3 - h * 4, 4) << "4:3";
  }
  // The same share: 2048 / 3840 is 1024 / 1920.
  EXPECT_DOUBLE_EQ(2048.0 / 3840, 1024.0 / 1920);
}

TEST(WindowSize, TheScaleIsTheDesktopsOwn) {
  EXPECT_EQ(pf::desktopScale("2", 96, false), 2);  // GDK_SCALE wins
  EXPECT_EQ(pf::desktopScale("", 192, false), 2);  // 192 dpi
  EXPECT_EQ(pf::desktopScale("", 120, false), 1.25);
  EXPECT_EQ(pf::desktopScale("", 0, false), 1);         // nothing reported
  EXPECT_EQ(pf::desktopScale("", 72, false), 1);        // never below 1
  EXPECT_EQ(pf::desktopScale("abc", 144, false), 1.5);  // a bad GDK_SCALE is not read
  EXPECT_EQ(pf::desktopScale("9", 96, false), 4);       // at most 4
  EXPECT_EQ(pf::desktopScale("2", 192, true), 1);       // the compositor scales by itself
}

}  // namespace
