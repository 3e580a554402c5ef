#include "platform/backend/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

#include "platform/art/symbol_library.h"
#include "platform/backend/script_driver.h"
#include "platform/backend/sdl_pads.h"
#include "platform/backend/sdl_sound.h"
#include "platform/backend/sdl_window_id.h"
#include "platform/backend/steady_clock.h"
#include "platform/backend/window_size.h"
#include "platform/device/file_dialog.h"
#include "platform/device/screen.h"
#include "platform/display/bitmap.h"
#include "platform/display/clip.h"
#include "platform/display/renderer.h"
#include "platform/log.h"
#include "platform/media/silent_sound.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"

namespace pf {
namespace {

std::function<void(double)> g_passObserver;

constexpr double kWheelZoomStep = 1.1;            // zoom factor of one wheel notch
constexpr int kMinWidth = 480, kMinHeight = 360;  // the smallest window
constexpr int kIconSize = 64;

// The largest 4:3 size, at most the first window's at `scale`, that fits `w` x `h`.
std::pair<int, int> fit43(int w, int h, double scale) {
  int width = std::min({int(std::lround(1024 * scale)), w, h * 4 / 3});
  width = std::max(width, kMinWidth);
  return {width, width * 3 / 4};
}

// Drivers that show nothing anyone can see. SDL falls back to "offscreen" by itself when no
// display is reachable; "dummy" runs only when SDL_VIDEODRIVER asks for it (the tests do).
bool invisibleDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// The desktop key map (docs/keys.md). The game treats "any other key" as a hardware button of
// the device and silences itself on it; on a keyboard only the media and launcher keys are such
// buttons, so typing (letters, digits, arrows, Enter, Backspace...) sends nothing at all.
std::optional<AppKey> appKeyFor(SDL_Keycode key, Uint16 mod) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return AppKey::Back;
    case SDLK_F1:
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return AppKey::Menu;
    case SDLK_F3:
    case SDLK_AC_SEARCH:
    case SDLK_FIND:
      return AppKey::Search;
    case SDLK_AUDIOMUTE:
    case SDLK_MUTE:
    case SDLK_VOLUMEUP:
    case SDLK_VOLUMEDOWN:
    case SDLK_AUDIOPLAY:
    case SDLK_AUDIOSTOP:
    case SDLK_AUDIONEXT:
    case SDLK_AUDIOPREV:
    case SDLK_AUDIOREWIND:
    case SDLK_AUDIOFASTFORWARD:
    case SDLK_MEDIASELECT:
    case SDLK_WWW:
    case SDLK_MAIL:
    case SDLK_CALCULATOR:
    case SDLK_COMPUTER:
    case SDLK_AC_HOME:
    case SDLK_AC_BOOKMARKS:
    case SDLK_APP1:
    case SDLK_APP2:
    case SDLK_SLEEP:
      return AppKey::Other;
    default:
      break;
  }
  if (key == SDLK_f && (mod & KMOD_CTRL)) return AppKey::Search;
  return std::nullopt;
}

class SdlWindow : public ScriptHost {
 public:
  SdlWindow(const LaunchOptions& options, const GameHooks& hooks)
      : options_(options), hooks_(hooks) {}
  ~SdlWindow() override { close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL's video on a display someone can see (or the dummy driver that tests ask for),
  // loads the art and opens the window. False after telling the player why not.
  bool open();
  // One pass of the loop: input, time, picture, then sleep until the next frame or timer is
  // due (or input arrives).
  void iterate();
  bool done() { return closed_ || runtime_->application().exitRequested(); }
  int exitCode() { return runtime_->application().exitCode(); }

  // --- ScriptHost (demo mode): waiting means running the loop meanwhile.
  Runtime& runtime() override { return *runtime_; }
  MovieClip* root() override { return root_.get(); }
  void frames(int n) override {
    uint64_t target = runtime_->frameCount() + uint64_t(n);
    while (!done() && runtime_->frameCount() < target) iterate();
  }
  void wait(double ms) override {
    double until = runtime_->now() + ms;
    while (!done() && runtime_->now() < until) iterate(until);
  }
  bool writeScreenshot(const std::filesystem::path& file) override {
    present();
    return runtime_->renderer().writePng(file.string());
  }
  void addDumpState(nlohmann::json& j) override {
    if (hooks_.addDumpState) hooks_.addDumpState(j);
  }
  bool stopRequested() override { return done(); }

 private:
  void close();
  void fatal(const std::string& message);
  void fitFrameToScreen();
  void setIcon();
  void toggleFullscreen();
  void setFullscreen(bool full);
  void iterate(std::optional<double> wakeAt);
  void handle(const SDL_Event& e);
  void handleWindowEvent(const SDL_WindowEvent& w);
  void present();
  void updateCursor();
  std::optional<int> fingerId(SDL_TouchID device, SDL_FingerID finger, bool create);
  Point mousePosition() const;

  LaunchOptions options_;
  GameHooks hooks_;
  std::unique_ptr<Runtime> runtime_;
  std::shared_ptr<SoundSystem> sound_;
  std::unique_ptr<ScopedSoundSystem> soundScope_;
  std::shared_ptr<MovieClip> root_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  bool sdlStarted_ = false;
  bool visibleDisplay_ = false;    // a real display (a message box can be shown there)
  bool frameFitted_ = false;       // the first window was checked against its real frame
  double scale_ = 1;               // the desktop's scale of a pixel (window_size.h)
  SDL_Rect windowed_{0, 0, 0, 0};  // place and size before full screen
  bool closed_ = false;
  bool needsPresent_ = true;  // the screen lost its picture (exposed, reset): show it again
  bool mouseDown_ = false;
  double wheelAccum_ = 0;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  std::optional<CursorShape> shownCursor_;
  std::optional<bool> pointerShown_;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
  int nextFinger_ = 1;
  SdlPads pads_;
  std::map<SDL_Keycode, NavKey> navHeld_;  // navigation keys down, and what each pressed
};

bool SdlWindow::open() {
  // Touches come as touches: mouse events that SDL makes up from them are skipped below, and
  // the mouse does not pretend to be a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Without a display named in the environment there is nothing to try (and SDL's probing
  // would only add its own complaints to the message).
  auto named = [](const char* var) { return std::getenv(var) && *std::getenv(var); };
  bool tryVideo = named("SDL_VIDEODRIVER") || named("DISPLAY") || named("WAYLAND_DISPLAY");
  const bool started = tryVideo && SDL_Init(SDL_INIT_VIDEO) == 0;
  sdlStarted_ = started;
  const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
  bool asked = std::getenv("SDL_VIDEODRIVER") && std::strcmp(driver ? driver : "", "dummy") == 0;
  if (!started || (invisibleDriver(driver) && !asked)) {
    std::string why = started || !tryVideo ? "" : std::string(" (") + SDL_GetError() + ")";
    std::fprintf(stderr,
                 "colouring: no display: neither X11 nor Wayland can be reached%s. Start it in "
                 "a desktop session, or use --headless --script FILE.\n",
                 why.c_str());
    return false;
  }
  visibleDisplay_ = !invisibleDriver(driver);
  pads_.start();
  if (hooks_.loadArt) {
    if (auto err = hooks_.loadArt()) {
      fatal(*err);
      return false;
    }
  }

  int w0 = options_.width, h0 = options_.height;
  SDL_Rect usable;
  // A screen of more pixels to the inch gets a window of as many more pixels (by the scale
  // the desktop reports), so that it covers the same share of the screen.
  const char* gdk = std::getenv("GDK_SCALE");
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0) dpi = 0;
  const char* videoDriver = SDL_GetCurrentVideoDriver();
  scale_ =
      desktopScale(gdk ? gdk : "", dpi, videoDriver && std::strcmp(videoDriver, "wayland") == 0);
  if (!options_.sizeGiven && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    std::tie(w0, h0) = firstWindowSize(usable.w, usable.h, scale_);
  } else if (options_.sizeGiven) {
    frameFitted_ = true;  // the size asked for is kept
  }
  window_ = SDL_CreateWindow("Colouring Book", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w0,
                             h0, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    devLog(std::string("[Window] the window could not be opened: ") + SDL_GetError());
    return false;
  }
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    devLog(std::string("[Window] no SDL renderer: ") + SDL_GetError());
    return false;
  }
  // The desktop's file dialogs stay above this window.
  setDialogParentWindow(x11WindowId(window_));
  // After the renderer: making one may make the window anew, which forgets its minimum size.
  SDL_SetWindowMinimumSize(window_, std::min(kMinWidth, w0), std::min(kMinHeight, h0));
  setIcon();
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);

  int w = options_.width, h = options_.height;
  SDL_GetWindowSize(window_, &w, &h);
  float ddpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0)
    DeviceScreen::setDotsPerInch(ddpi);
  RuntimeOptions ro;
  ro.windowWidth = w;
  ro.windowHeight = h;
  ro.clock = std::make_shared<SteadyClock>();
  runtime_ = std::make_unique<Runtime>(ro);
  // Without an audio device the game keeps its time silently (openSdlSound logged why).
  sound_ = openSdlSound(*runtime_);
  if (!sound_) sound_ = std::make_shared<SilentSound>(runtime_.get());
  soundScope_ = std::make_unique<ScopedSoundSystem>(sound_);
  // The game may ask for full screen from its first frame on (a setting of the grown-ups).
  DeviceScreen::setFullScreenHandler([this](bool full) { setFullscreen(full); });
  root_ = installRoot(runtime_->stage(), hooks_);
  return true;
}

void SdlWindow::fatal(const std::string& message) {
  std::fprintf(stderr, "colouring: %s\n", message.c_str());
  if (!visibleDisplay_) return;
  // A sentence of its own in the box (on standard error it follows "colouring: ").
  std::string sentence = message;
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] -= 'a' - 'A';
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Colouring Book", sentence.c_str(), window_);
}

// The first window was sized with room for a typical frame; once the window manager has framed
// it, a frame that still does not fit the usable area (panels left out) shrinks the window.
void SdlWindow::fitFrameToScreen() {
  if (frameFitted_) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
  frameFitted_ = true;
  SDL_Rect usable;
  int index = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &usable) != 0) return;
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetWindowPosition(window_, &x, &y);
  bool fits = w + left + right <= usable.w && h + top + bottom <= usable.h;
  bool inside = x - left >= usable.x && y - top >= usable.y &&
                x + w + right <= usable.x + usable.w && y + h + bottom <= usable.y + usable.h;
  if (fits && inside) return;
  // SDL centred the window without its frame: shrink it if need be and centre the whole frame.
  if (!fits) {
    std::tie(w, h) = fit43(usable.w - left - right, usable.h - top - bottom, scale_);
    SDL_SetWindowSize(window_, w, h);
  }
  SDL_SetWindowPosition(window_, usable.x + left + (usable.w - left - right - w) / 2,
                        usable.y + top + (usable.h - top - bottom - h) / 2);
}

// The game's icon (the same drawing as the menu's) on the window, for task bars and switchers.
void SdlWindow::setIcon() {
  std::filesystem::path file = assetsDirectory() / "icon" / "colouring.svg";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    devLog("[Window] no window icon: " + file.string() + " is missing");
    return;
  }
  SymbolLibrary library;
  auto doc = library.createDocument(file.string());
  auto size = library.documentSize(file.string());
  if (!doc || !size || size->width <= 0 || size->height <= 0) return;
  BitmapData pixels(kIconSize, kIconSize, true, 0x00000000);
  pixels.draw(*doc, Matrix::scale(kIconSize / size->width, kIconSize / size->height), nullptr,
              nullptr, true);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  for (int y = 0; y < kIconSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < kIconSize; ++x) row[x] = pixels.getPixel32(x, y);  // straight ARGB
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlWindow::toggleFullscreen() {
  setFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0);
}

void SdlWindow::setFullscreen(bool wanted) {
  if (!window_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full == wanted) return;
  if (!full) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  }
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    devLog(std::string("[Window] full screen could not be switched: ") + SDL_GetError());
    return;
  }
  // Back in a window, ask for the old place and size again: without a window manager nothing
  // else tells SDL that the window never left them.
  if (full && windowed_.w > 0) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

void SdlWindow::close() {
  setDialogParentWindow(0);
  DeviceScreen::setFullScreenHandler({});
  root_.reset();
  soundScope_.reset();
  sound_.reset();  // before the runtime, to which it posts
  runtime_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (hand_) SDL_FreeCursor(hand_);
  texture_ = nullptr;
  sdlRenderer_ = nullptr;
  window_ = nullptr;
  arrow_ = hand_ = nullptr;
  pads_.stop();
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

void SdlWindow::iterate() { iterate(std::nullopt); }

void SdlWindow::iterate(std::optional<double> wakeAt) {
  auto started = std::chrono::steady_clock::now();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (done()) return;
  runtime_->advanceTo(runtime_->now());
  present();
  updateCursor();
  if (g_passObserver)
    g_passObserver(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
  if (done()) return;

  // Nothing that needs ticks: sleep until the next timer or input (at most kIdleWakeMs, so
  // that work posted from other threads is not kept waiting long). The frames that fall due
  // meanwhile are run, cheaply, when the loop wakes.
  constexpr double kIdleWakeMs = 250;
  double now = runtime_->now();
  // Layers still to be made are made a band per pass: the loop keeps its frames until then.
  bool busy = runtime_->needsTicks() || runtime_->renderer().layersPending();
  double next = busy ? runtime_->nextFrameDue() : now + kIdleWakeMs;
  if (auto due = runtime_->scheduler().nextDue()) next = std::min(next, *due);
  if (wakeAt) next = std::min(next, *wakeAt);
  double ms = next - now;
  // Wakes early for input; never spins (at least 1 ms).
  int timeout = int(std::clamp(std::ceil(ms), 1.0, 1000.0));
  SDL_WaitEventTimeout(nullptr, timeout);
}

Point SdlWindow::mousePosition() const {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return {double(x), double(y)};
}

std::optional<int> SdlWindow::fingerId(SDL_TouchID device, SDL_FingerID finger, bool create) {
  auto key = std::make_pair(device, finger);
  auto it = fingers_.find(key);
  if (it != fingers_.end()) return it->second;
  if (!create) return std::nullopt;
  if (fingers_.empty()) nextFinger_ = 1;
  return fingers_[key] = nextFinger_++;
}

void SdlWindow::handle(const SDL_Event& e) {
  Stage& stage = runtime_->stage();
  switch (e.type) {
    case SDL_QUIT:
      if (runtime_->application().signalExiting()) closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      SDL_CaptureMouse(SDL_TRUE);
      stage.pointerDown(e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = false;
      SDL_CaptureMouse(SDL_FALSE);
      stage.pointerUp(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      stage.pointerMove(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      double dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      wheelAccum_ += dy;
      Point at = mousePosition();
      // A notch scrolls what scrolls under the pointer (the privacy page), else it zooms.
      while (wheelAccum_ >= 1) {
        if (stage.mouseWheel(1, at.x, at.y))
          stage.zoomGesture(kWheelZoomStep, kWheelZoomStep, at.x, at.y);
        wheelAccum_ -= 1;
      }
      while (wheelAccum_ <= -1) {
        if (stage.mouseWheel(-1, at.x, at.y))
          stage.zoomGesture(1 / kWheelZoomStep, 1 / kWheelZoomStep, at.x, at.y);
        wheelAccum_ += 1;
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a touch screen's fingers are points on the window; a trackpad's fingers move the
      // mouse, and its pinch arrives as SDL_MULTIGESTURE.
      const SDL_TouchFingerEvent& f = e.tfinger;
      if (SDL_GetTouchDeviceType(f.touchId) != SDL_TOUCH_DEVICE_DIRECT) break;
      double wx = f.x * stage.windowWidth(), wy = f.y * stage.windowHeight();
      auto id = fingerId(f.touchId, f.fingerId, e.type == SDL_FINGERDOWN);
      if (!id) break;
      if (e.type == SDL_FINGERDOWN) {
        stage.touchBegin(*id, wx, wy);
      } else if (e.type == SDL_FINGERMOTION) {
        stage.touchMove(*id, wx, wy);
      } else {
        stage.touchEnd(*id, wx, wy);
        fingers_.erase({f.touchId, f.fingerId});
      }
      break;
    }
    case SDL_MULTIGESTURE: {
      // A touch screen's pinch is already recognised by the stage from its fingers.
      const SDL_MultiGestureEvent& g = e.mgesture;
      if (SDL_GetTouchDeviceType(g.touchId) == SDL_TOUCH_DEVICE_DIRECT) break;
      if (g.dDist == 0) break;
      double factor = std::max(0.1, 1.0 + double(g.dDist));
      Point at = mousePosition();
      stage.zoomGesture(factor, factor, at.x, at.y);
      break;
    }
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      // F11 belongs to the window, not to the game.
      if (e.key.keysym.sym == SDLK_F11) {
        toggleFullscreen();
        break;
      }
      if (auto nav = navKeyFor(e.key.keysym.sym, e.key.keysym.mod)) {
        navHeld_[e.key.keysym.sym] = *nav;
        stage.navKey(*nav, true);
        break;
      }
      auto key = appKeyFor(e.key.keysym.sym, e.key.keysym.mod);
      if (!key) break;
      bool notPrevented = stage.appKey(*key, int(e.key.keysym.sym));
      if (*key == AppKey::Back && notPrevented) runtime_->application().exit(0);
      break;
    }
    case SDL_KEYUP: {
      // The key lets go of what it pressed, whatever the modifiers are by now.
      auto it = navHeld_.find(e.key.keysym.sym);
      if (it == navHeld_.end()) break;
      NavKey nav = it->second;
      navHeld_.erase(it);
      stage.navKey(nav, false);
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture's content may be gone: upload the whole picture again.
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      needsPresent_ = true;
      break;
    default: {
      bool leave = false;
      if (pads_.handle(e, stage, leave) && leave) runtime_->application().exit(0);
      break;
    }
  }
}

void SdlWindow::handleWindowEvent(const SDL_WindowEvent& w) {
  Application& app = runtime_->application();
  switch (w.event) {
    // Out of sight is the background. Focus alone is not: a window beside another one is still
    // watched (and heard) while the player reaches for something else.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      app.signalDeactivate();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      app.signalActivate();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (w.data1 > 0 && w.data2 > 0) runtime_->stage().setWindowSize(w.data1, w.data2);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      needsPresent_ = true;
      fitFrameToScreen();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      if (!mouseDown_) runtime_->stage().pointerLeave();
      break;
    default:
      break;
  }
}

void SdlWindow::present() {
  Renderer& r = runtime_->renderer();
  const std::vector<Rect>& damage = r.render(runtime_->stage());
  int w = r.width(), h = r.height();
  if (w <= 0 || h <= 0) return;
  bool full = false;
  if (!texture_ || textureW_ != w || textureH_ != h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) {
      devLog(std::string("[Window] no texture of ") + std::to_string(w) + "x" + std::to_string(h) +
             ": " + SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureW_ = w;
    textureH_ = h;
    full = true;
  }
  if (damage.empty() && !full && !needsPresent_) return;  // idle: nothing new to show

  const uint8_t* pixels = r.pixels();
  int stride = r.stride();
  auto upload = [&](int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, w);
    x1 = std::clamp(x1, 0, w);
    y0 = std::clamp(y0, 0, h);
    y1 = std::clamp(y1, 0, h);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect sr{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(texture_, &sr, pixels + size_t(y0) * size_t(stride) + size_t(x0) * 4, stride);
  };
  if (full) {
    upload(0, 0, w, h);
  } else {
    for (const Rect& d : damage)
      upload(int(std::floor(d.x)), int(std::floor(d.y)), int(std::ceil(d.right())),
             int(std::ceil(d.bottom())));
  }
  // The screen's back buffer holds nothing reliable after a present: copy the whole texture.
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(sdlRenderer_);
  needsPresent_ = false;
}

void SdlWindow::updateCursor() {
  Stage& stage = runtime_->stage();
  CursorShape shape = stage.cursor();
  if (shownCursor_ != shape) {
    SDL_Cursor* c = shape == CursorShape::Hand ? hand_ : arrow_;
    if (c) SDL_SetCursor(c);
    shownCursor_ = shape;
  }
  bool visible = stage.systemPointerVisible();
  if (pointerShown_ != visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    pointerShown_ = visible;
  }
}

}  // namespace

void setWindowPassObserver(std::function<void(double ms)> observer) {
  g_passObserver = std::move(observer);
}

int runWindow(const LaunchOptions& options, const GameHooks& hooks) {
  SdlWindow window(options, hooks);
  if (!window.open()) return 1;
  if (!options.demo.empty()) {
    ScriptLanguage language = ScriptLanguage::builtin();
    if (hooks.addScriptCommands) hooks.addScriptCommands(language);
    ScriptDriver driver(window, options.out, options.demo.string(), std::move(language));
    if (auto err = driver.runFile(options.demo)) devLog("[Driver] " + err->toString());
  }
  while (!window.done()) window.iterate();
  return window.exitCode();
}

}  // namespace pf
