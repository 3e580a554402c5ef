// The desktop stand-in of the rate-prompt extension: counts launches and events in the local
// storage record "ratePrompt", reads the days from the calendar (pf::calendarDay), shows its
// prompt inside the game ("ratePrompt" on top of the stage, art symbol RatePromptDialog) and
// opens the store page outside the game (pf::net::openOutside).
#pragma once

#include <functional>
#include <memory>

#include "platform/extensions/rate_prompt.h"

namespace pf {

std::shared_ptr<RatePromptExtension> makeDesktopRatePrompt();
// Registers it under RatePromptExtension::ID.
void registerDesktopRatePrompt();

class Stage;
// What the desktop prompt needs of the loop: the stage it draws on and a way to run work on the
// loop's next turn. The runtime installs its own when it starts and puts the previous one back
// when it ends; without one there is no screen to show the prompt on.
struct DesktopPromptHost {
  Stage* stage = nullptr;
  std::function<void(std::function<void()>)> post;
};
// Installs `host` (may be null) and returns the one it replaces.
const DesktopPromptHost* setDesktopPromptHost(const DesktopPromptHost* host);

}  // namespace pf
