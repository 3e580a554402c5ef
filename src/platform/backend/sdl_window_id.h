// The X11 id of an SDL window, kept apart: the system window header brings Xlib's macros.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace pf {

// The window's X11 id; 0 when it is not an X11 window (Wayland, the dummy driver).
uint64_t x11WindowId(SDL_Window* window);

}  // namespace pf
