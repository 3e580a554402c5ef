// The first window's size: 4:3, as large as 1024 x 768 scaled by the desktop's scale, fitting
// the usable part of the screen with room for the window's frame.
#pragma once

#include <string>
#include <utility>

namespace pf {

// The desktop's scale of a pixel, as the desktop reports it: GDK_SCALE (a whole factor, as
// GNOME and most X11 desktops set it) when given, else the display's dots per inch over 96.
// 1 on Wayland, where the compositor scales windows itself, and whenever nothing says more;
// between 1 and 4, in quarter steps.
double desktopScale(const std::string& gdkScale, double dotsPerInch, bool compositorScales);

// The first window in pixels for a usable screen area of `usableW` x `usableH` pixels at
// `scale`: the same share of the screen as 1024 x 768 takes of a 1920 x 1080 one at scale 1.
std::pair<int, int> firstWindowSize(int usableW, int usableH, double scale);

}  // namespace pf
