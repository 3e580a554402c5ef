/*
 * Runs the platform on a virtual clock with silent sound, and installs a root clip whose stage can
 * be rendered on request or written to a PNG.
 */
#include "platform/backend/headless.h"

#include <nlohmann/json.hpp>

#include "platform/backend/launch.h"
#include "platform/display/clip.h"
#include "platform/display/renderer.h"

namespace pf {

namespace {
std::unique_ptr<Runtime> makeRuntime(const std::shared_ptr<VirtualClock>& clock, int w, int h) {
  RuntimeOptions o;
  o.windowWidth = w;
  o.windowHeight = h;
  o.clock = clock;
  return std::make_unique<Runtime>(o);
}
}  // namespace

// The runtime shares the clock and the sound keeps a plain pointer to the runtime, so the members
// have to be initialised in this order.
HeadlessBackend::HeadlessBackend(int windowWidth, int windowHeight)
    : clock_(std::make_shared<VirtualClock>()),
      runtime_(makeRuntime(clock_, windowWidth, windowHeight)),
      sound_(std::make_shared<SilentSound>(runtime_.get())),
      soundScope_(sound_) {}

HeadlessBackend::~HeadlessBackend() = default;

MovieClip* HeadlessBackend::installRoot(std::shared_ptr<MovieClip> root) {
  GameHooks hooks;
  // A null root leaves the hook unset, and pf::installRoot gets empty hooks.
  if (root) hooks.createRoot = [root] { return root; };
  return installRoot(hooks);
}

MovieClip* HeadlessBackend::installRoot(const GameHooks& hooks) {
  root_ = pf::installRoot(stage(), hooks);
  return root_.get();
}

const std::vector<Rect>& HeadlessBackend::render() { return runtime_->renderer().render(stage()); }

bool HeadlessBackend::writeScreenshot(const std::filesystem::path& file) {
  // Renders first so that the picture shows the stage as it is now.
  render();
  return runtime_->renderer().writePng(file.string());
}

void HeadlessBackend::addDumpState(nlohmann::json& j) {
  if (dumpHook_) dumpHook_(j);
}

}  // namespace pf
