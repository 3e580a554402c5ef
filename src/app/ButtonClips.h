// Clips of the screens that label and animate themselves on their first frame: the labelled
// buttons (three looks: normal, pointer over, pressed), the reset prompt, the intro clip and
// the privacy text clip. What a tap does is wired by the screen that owns them.
#pragma once

#include <string>

#include "platform/display/clip.h"

namespace pf {
class Shape;
}

// A labelled button: `bgMC` (frames 1 normal, 2 pointer over, 3 pressed) and `txt`.
class LabelButton : public pf::MovieClip {
 public:
  explicit LabelButton(std::string key);
  const std::string& key() const { return key_; }

 private:
  void firstFrame();
  void look(int frame);
  std::string key_;
};

// The reset prompt: `txt`, and the picture buttons `replayBtn` (confirm) and `noBtn`.
class ResetPrompt : public pf::MovieClip {
 public:
  ResetPrompt();
};

// The overwrite prompt of the save slots: `txt`, `noBtn`, `playBtn`, `replayBtn`.
class OverwritePrompt : public pf::MovieClip {
 public:
  OverwritePrompt();
};

// The start screen's intro: plays up to its 25th frame, stops there and announces
// "start_end" (bubbling), which arms the play button.
class Intro : public pf::MovieClip {
 public:
  static constexpr int LAST_FRAME = 25;
  Intro();
};

// The start screen's privacy link: a press opens the privacy policy screen.
class PrivacyText : public pf::MovieClip {
 public:
  PrivacyText();

 private:
  void fitPill();
  std::shared_ptr<pf::Shape> pill_, pillMask_;
  double pillTextWidth_ = -1;
};

// Registers the classes of these clips with the symbol library under their art names.
void registerButtonClips();
