// A short note at the foot of the screen, over everything, that takes no taps and fades away
// by itself: "Printing…", "No printer found", or any other word the game has for the player.
// One note at a time: a new one replaces the one showing.
#pragma once

#include <memory>
#include <string>

#include "platform/display/clip.h"
#include "platform/stage/stage.h"

class ScreenNote : public pf::MovieClip {
 public:
  static constexpr const char* NAME = "screenNote";  // its instance name on the stage
  static constexpr double SHOW_SECONDS = 2.5;        // how long a note stays, fades aside
  static constexpr double FADE_SECONDS = 0.3;

  // Shows `text` on `stage` for `seconds` (the game's clock), then fades it out.
  static void show(pf::Stage& stage, const std::string& text, double seconds = SHOW_SECONDS);
  // Takes the note down at once, if one shows.
  static void hide(pf::Stage& stage);
  // The note on `stage`, or null.
  static ScreenNote* on(pf::Stage& stage);

  const std::string& text() const { return text_; }

 private:
  std::string text_;
  uint64_t generation_ = 0;
};
