// The window backend (SDL2): a resizable window showing the stage, real time, and the desktop's
// mouse, touch, wheel, pinch and keys fed to the stage. SDL itself stays inside sdl_*.cpp.
#pragma once

#include <functional>

#include "platform/backend/launch.h"

namespace pf {

// Opens the window "Colouring" and runs the game until it exits or the window closes. With
// `options.demo`, plays that script first (real time), then goes on. Returns the exit code.
int runWindow(const LaunchOptions& options, const GameHooks& hooks);

// Called after every pass of the window loop with the wall-clock milliseconds the pass took
// (the input, the frames that fell due, the repaint, the upload and the present; not the sleep
// that follows). For the benchmarks, which time frames as the player meets them.
void setWindowPassObserver(std::function<void(double ms)> observer);

}  // namespace pf
