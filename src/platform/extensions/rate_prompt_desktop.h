// The desktop stand-in of the rate-prompt extension: counts launches and events in the local
// storage record "ratePrompt", reads the days from the calendar (pf::calendarDay), shows its
// prompt inside the game ("ratePrompt" on top of the stage, art symbol RatePromptDialog) and
// opens the store page outside the game (pf::net::openOutside).
#pragma once

#include <memory>

#include "platform/extensions/rate_prompt.h"

namespace pf {

std::shared_ptr<RatePromptExtension> makeDesktopRatePrompt();
// Registers it under RatePromptExtension::ID.
void registerDesktopRatePrompt();

}  // namespace pf
