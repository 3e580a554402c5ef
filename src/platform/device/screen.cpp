/*
 * Answers how large the game's screen is, in pixels and inches, from the window of a stage held by
 * weak pointer, and passes full-screen wishes to a replaceable handler. Stage, density and
 * full-screen state are statics shared by the methods. Without a live stage the pixel sizes are 0,
 * so the diagonal is 0 too.
 */
#include "platform/device/screen.h"

#include <cmath>
#include <memory>

#include "platform/stage/stage.h"

namespace pf {
namespace {

std::weak_ptr<Stage>& screenStage() {
  static std::weak_ptr<Stage> s;
  return s;
}
double& dpi() {
  static double d = 96;
  return d;
}

Stage* stageOrNull() { return screenStage().lock().get(); }

}  // namespace

void DeviceScreen::init(Stage& stage) {
  screenStage() = std::static_pointer_cast<Stage>(stage.shared_from_this());
}

int DeviceScreen::screenHeightPixels() {
  Stage* s = stageOrNull();
  return s ? s->windowHeight() : 0;
}

int DeviceScreen::screenWidthPixels() {
  Stage* s = stageOrNull();
  return s ? s->windowWidth() : 0;
}

double DeviceScreen::dotsPerInch() { return dpi(); }

void DeviceScreen::setDotsPerInch(double d) {
  // Zero, negative, infinite or NaN densities are ignored and the last value stays, since
  // screenInches divides by it.
  if (std::isfinite(d) && d > 0) dpi() = d;
}

double DeviceScreen::screenInches() {
  double w = screenWidthPixels(), h = screenHeightPixels();
  return std::hypot(w, h) / dpi();
}

// 1280 x 720 pixels at 96 dpi give about 15.3 inches and count; at 240 dpi they give 6.1 and do
// not.
bool DeviceScreen::isTablet() { return screenInches() >= TABLET_INCHES; }

}  // namespace pf

namespace pf {
namespace {
struct FullScreenState {
  bool requested = false;
  std::function<void(bool)> handler;
};
FullScreenState& fullScreenState() {
  static FullScreenState s;
  return s;
}
}  // namespace

void DeviceScreen::requestFullScreen(bool full) {
  FullScreenState& s = fullScreenState();
  // Stored before the handler runs, so fullScreenRequested already gives the new wish inside it.
  s.requested = full;
  if (s.handler) s.handler(full);
}

bool DeviceScreen::fullScreenRequested() { return fullScreenState().requested; }

std::function<void(bool)> DeviceScreen::setFullScreenHandler(std::function<void(bool)> handler) {
  std::function<void(bool)> old = std::move(fullScreenState().handler);
  fullScreenState().handler = std::move(handler);
  return old;
}

}  // namespace pf
