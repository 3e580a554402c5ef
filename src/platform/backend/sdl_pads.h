// Navigation from the keyboard and from game pads in the window: which keys move and press
// the focus, and the pads SDL's game controller interface finds (plugged in before the start
// or while the game runs).
#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "platform/stage/stage.h"

namespace pf {

// Tab, Shift+Tab, the arrows, Enter (and the keypad's), Space, + and - (the keypad's too, and
// = beside the main row's -), Ctrl+Z / Ctrl+Y and with Shift the pencil's. Letters, digits and
// other keys are none.
std::optional<NavKey> navKeyFor(SDL_Keycode key, Uint16 mod);

class SdlPads {
 public:
  // Starts SDL's game controller interface (the window's SDL is already running); false when
  // it cannot, which leaves the keyboard and the pointer.
  bool start();
  // Closes the pads and the interface (before SDL itself ends).
  void stop();
  ~SdlPads() { stop(); }
  // Handles a pad's event (added, removed, button, stick); false for any other event.
  bool handle(const SDL_Event& e, Stage& stage, bool& backDefault);

 private:
  void open(int deviceIndex);
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  // The left stick as a d-pad: the direction it is pushed in, per pad and axis (-1, 0, 1).
  std::map<std::pair<SDL_JoystickID, int>, int> stick_;
  bool started_ = false;
};

}  // namespace pf
