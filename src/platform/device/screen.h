// What the game may know about the device's screen: its height in pixels, its diagonal in
// inches and whether the device counts as a tablet.
//
// On the desktop the game's "screen" is its window: the height is the window's, and the
// diagonal follows from the window's pixels and the display's density, which the window
// backend reports (96 dots per inch until it does).
#pragma once

#include <functional>

namespace pf {

class Stage;

class DeviceScreen {
 public:
  // A device counts as a tablet from this diagonal on (inches).
  static constexpr double TABLET_INCHES = 7.0;

  // Takes the stage whose window is the screen (the backend hands it over when it installs the
  // game; until then, and once that stage is gone, the screen measures 0 x 0).
  static void init(Stage& stage);
  static int screenHeightPixels();
  static int screenWidthPixels();
  static double dotsPerInch();
  static void setDotsPerInch(double dpi);  // the window backend; tests
  static double screenInches();
  static bool isTablet();

  // Full screen or a window for the game, as the game asks (a setting); the window backend
  // installs what switches it (F11 stays the player's own switch in between). Without a
  // handler (headless) the wish is only kept.
  static void requestFullScreen(bool full);
  static bool fullScreenRequested();
  // Installs `handler` (may be empty) and returns the one it replaces.
  static std::function<void(bool)> setFullScreenHandler(std::function<void(bool)> handler);
};

}  // namespace pf
