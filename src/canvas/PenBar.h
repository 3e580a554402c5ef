// The history bar: the three most recent colours as swatches to take again, and two separate
// pairs of undo / redo buttons, one for fills and one for the pencil layer. A history button's
// frame is its state: 1 enabled, 2 disabled (and then it ignores taps).
#pragma once

#include <functional>

#include "platform/display/clip.h"

class PenBar : public pf::MovieClip {
 public:
  static constexpr int ENABLED = 1, DISABLED = 2;
  static constexpr double TINT_SEC = 0.1;

  PenBar();

  // Each history button on frame 1 when its stack has entries, else on frame 2.
  void refreshRecords();
  // Tints the three recent-colour swatches (white where there is no recent colour).
  void refreshColor();

  std::function<void()> goColorBack;  // tints the hand cursor with the current colour

 private:
  void construct();
  void takeRecent(int id);
  void fillUndo();
  void fillRedo();
  bool enabled(const char* button) const;
};
