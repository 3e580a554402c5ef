/*
 * Asks SDL which system window lies behind its own, and answers 0 unless X11 made it.
 */
#include "platform/backend/sdl_window_id.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace pf {

uint64_t x11WindowId(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  // SDL_GetWindowWMInfo reads this version from the struct, so it must be set before the call.
  SDL_VERSION(&wm.version);
  if (window && SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11)
    return uint64_t(wm.info.x11.window);
#else
  (void)window;
#endif
  return 0;
}

}  // namespace pf
