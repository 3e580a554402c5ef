#include "platform/backend/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/backend/script_driver.h"
#include "platform/backend/sdl_sound.h"
#include "platform/backend/steady_clock.h"
#include "platform/display/clip.h"
#include "platform/display/renderer.h"
#include "platform/log.h"
#include "platform/media/silent_sound.h"
#include "platform/runtime.h"

namespace pf {
namespace {

constexpr double kWheelZoomStep = 1.1;  // zoom factor of one wheel notch

// The desktop key map (docs/keys.md). Modifier keys on their own map to nothing.
std::optional<AppKey> appKeyFor(SDL_Keycode key, Uint16 mod) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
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
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
      return std::nullopt;
    default:
      break;
  }
  if (key == SDLK_f && (mod & KMOD_CTRL)) return AppKey::Search;
  return AppKey::Other;
}

class SdlWindow : public ScriptHost {
 public:
  SdlWindow(const LaunchOptions& options, const GameHooks& hooks)
      : options_(options), hooks_(hooks) {}
  ~SdlWindow() override { close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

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
};

bool SdlWindow::open() {
  // Touches come as touches: mouse events that SDL makes up from them are skipped below, and
  // the mouse does not pretend to be a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    devLog(std::string("[Window] SDL could not start its video: ") + SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  window_ = SDL_CreateWindow("Colouring", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.width, options_.height, SDL_WINDOW_RESIZABLE);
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
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);

  int w = options_.width, h = options_.height;
  SDL_GetWindowSize(window_, &w, &h);
  RuntimeOptions ro;
  ro.windowWidth = w;
  ro.windowHeight = h;
  ro.clock = std::make_shared<SteadyClock>();
  runtime_ = std::make_unique<Runtime>(ro);
  // Without an audio device the game keeps its time silently (openSdlSound logged why).
  sound_ = openSdlSound(*runtime_);
  if (!sound_) sound_ = std::make_shared<SilentSound>(runtime_.get());
  soundScope_ = std::make_unique<ScopedSoundSystem>(sound_);
  root_ = installRoot(runtime_->stage(), hooks_);
  return true;
}

void SdlWindow::close() {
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
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

void SdlWindow::iterate() { iterate(std::nullopt); }

void SdlWindow::iterate(std::optional<double> wakeAt) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (done()) return;
  runtime_->advanceTo(runtime_->now());
  present();
  updateCursor();
  if (done()) return;

  // Nothing that needs ticks: sleep until the next timer or input (at most kIdleWakeMs, so
  // that work posted from other threads is not kept waiting long). The frames that fall due
  // meanwhile are run, cheaply, when the loop wakes.
  constexpr double kIdleWakeMs = 250;
  double now = runtime_->now();
  double next = runtime_->needsTicks() ? runtime_->nextFrameDue() : now + kIdleWakeMs;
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
      while (wheelAccum_ >= 1) {
        stage.zoomGesture(kWheelZoomStep, kWheelZoomStep, at.x, at.y);
        wheelAccum_ -= 1;
      }
      while (wheelAccum_ <= -1) {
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
      auto key = appKeyFor(e.key.keysym.sym, e.key.keysym.mod);
      if (!key) break;
      bool notPrevented = stage.appKey(*key, int(e.key.keysym.sym));
      if (*key == AppKey::Back && notPrevented) runtime_->application().exit(0);
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture's content may be gone: upload the whole picture again.
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      needsPresent_ = true;
      break;
    default:
      break;
  }
}

void SdlWindow::handleWindowEvent(const SDL_WindowEvent& w) {
  Application& app = runtime_->application();
  switch (w.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      app.signalDeactivate();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      app.signalActivate();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (w.data1 > 0 && w.data2 > 0) runtime_->stage().setWindowSize(w.data1, w.data2);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      needsPresent_ = true;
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
