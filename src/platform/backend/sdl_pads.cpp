// Implemented: [x] keyboard navigation keys [x] game pads through SDL's game controller
// interface, hot-plugged [x] d-pad and left stick [x] A, B, X, Y, Back, Start, shoulders
// [ ] right stick, triggers (nothing in the game for them)

#include "platform/backend/sdl_pads.h"

#include <string>

#include "platform/log.h"

namespace pf {

namespace {
// A stick counts as pushed past this share of its travel, and as let go below the smaller one,
// so that a stick resting near the threshold does not chatter.
constexpr int kStickPush = 20000, kStickRelease = 12000;
}  // namespace

// Ctrl matters only for Z and Y: Ctrl+Z is Undo, Ctrl+Shift+Z is PenUndo, and Z without Ctrl gives
// nothing, as for a typed letter.
std::optional<NavKey> navKeyFor(SDL_Keycode key, Uint16 mod) {
  const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL;
  if (ctrl && (mod & KMOD_ALT)) return std::nullopt;  // AltGr and shortcuts of the desktop
  switch (key) {
    case SDLK_TAB:
      return shift ? NavKey::Previous : NavKey::Next;
    case SDLK_LEFT:
      return NavKey::Left;
    case SDLK_RIGHT:
      return NavKey::Right;
    case SDLK_UP:
      return NavKey::Up;
    case SDLK_DOWN:
      return NavKey::Down;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return NavKey::Activate;
    case SDLK_SPACE:
      return NavKey::Select;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
    case SDLK_EQUALS:
      return NavKey::ZoomIn;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return NavKey::ZoomOut;
    case SDLK_z:
      if (ctrl) return shift ? NavKey::PenUndo : NavKey::Undo;
      return std::nullopt;
    case SDLK_y:
      if (ctrl) return shift ? NavKey::PenRedo : NavKey::Redo;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool SdlPads::start() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    devLog(std::string("[Window] no game pads: ") + SDL_GetError());
    return false;
  }
  // Set only on success, so that stop() ends the subsystem just when start() began it.
  started_ = true;
  // Pads plugged in before the start arrive as "added" events too.
  return true;
}

// The pads are closed while the subsystem still runs. A second call finds empty maps and a cleared
// flag and does nothing, which the destructor relies on after an explicit stop().
void SdlPads::stop() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  stick_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

// `deviceIndex` is a place in SDL's current device list, not a lasting id. Joysticks without a
// controller mapping are passed over.
void SdlPads::open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    devLog(std::string("[Window] a game pad could not be opened: ") + SDL_GetError());
    return;
  }
  // The instance id stays the same while the pad is connected, and the later events carry it, so
  // it is the key of the map.
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  // SDL counts the opens of a device. Closing here gives back the second one, and the pad already
  // in the map stays open.
  if (pads_.count(id)) {
    SDL_GameControllerClose(pad);
    return;
  }
  pads_[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  devLog(std::string("[Window] game pad: ") + (name ? name : "unnamed"));
}

// True means the event was a pad's, even when nothing came of it. `backDefault` carries the
// stage's answer to a button event and stays false for the rest, the stick included.
bool SdlPads::handle(const SDL_Event& e, Stage& stage, bool& backDefault) {
  backDefault = false;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For "added", `which` is a device index; for the other pad events it is the instance id.
      open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      // The id may be missing, as when the pad could not be opened.
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      std::optional<PadButton> b;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          b = PadButton::A;
          break;
        case SDL_CONTROLLER_BUTTON_B:
          b = PadButton::B;
          break;
        case SDL_CONTROLLER_BUTTON_X:
          b = PadButton::X;
          break;
        case SDL_CONTROLLER_BUTTON_Y:
          b = PadButton::Y;
          break;
        case SDL_CONTROLLER_BUTTON_BACK:
          b = PadButton::Back;
          break;
        case SDL_CONTROLLER_BUTTON_START:
          b = PadButton::Start;
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
          b = PadButton::LeftShoulder;
          break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
          b = PadButton::RightShoulder;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          b = PadButton::Up;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          b = PadButton::Down;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          b = PadButton::Left;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          b = PadButton::Right;
          break;
        default:
          break;
      }
      // Presses and releases both go to the stage. A button without a mapping leaves `b` empty and
      // is swallowed.
      if (b) backDefault = stage.padButton(*b, down);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int axis = e.caxis.axis;
      if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return true;
      // A first motion creates the entry at 0, meaning not pushed. The reference lets the new
      // direction be stored at the end.
      int& was = stick_[{e.caxis.which, axis}];
      int v = e.caxis.value;
      // Between the two thresholds the old direction holds: 15000 stays 0 when coming from rest,
      // but stays 1 after a push to 25000, until the value drops below 12000.
      int now = v > kStickPush ? 1 : v < -kStickPush ? -1 : was;
      if (was != 0 && v < kStickRelease && v > -kStickRelease) now = 0;
      // A moving stick sends many events, and only a change of direction reaches the stage.
      if (now == was) return true;
      auto button = [axis](int dir) {
        // SDL's vertical axis grows downwards, so a negative value is up.
        if (axis == SDL_CONTROLLER_AXIS_LEFTX) return dir < 0 ? PadButton::Left : PadButton::Right;
        return dir < 0 ? PadButton::Up : PadButton::Down;
      };
      // A stick thrown from one side to the other in one event runs both lines: the old direction
      // is let go before the new one is pressed, so the two are never held together.
      if (was != 0) stage.padButton(button(was), false);
      if (now != 0) stage.padButton(button(now), true);
      was = now;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace pf
