// The window's sound output, on SDL2_mixer. SDL stays inside sdl_sound.cpp.
#pragma once

#include <memory>

#include "platform/media/sound.h"

namespace pf {

class Runtime;

// Opens the audio device and returns the output playing on it, or null (after one
// "[Sound] ..." line) when no device opens; the caller then goes on silent. Ends of
// play-throughs are posted to `runtime`, which must outlive the output.
std::shared_ptr<SoundSystem> openSdlSound(Runtime& runtime);

}  // namespace pf
