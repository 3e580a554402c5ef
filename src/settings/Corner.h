// The grown-ups' corner: the gate that keeps children out (a press held for two seconds on a
// quiet button, then a multiplication of two digits with three numbered answers in random
// places; a wrong answer closes it), and the corner's screen with a switch for every setting
// (a locked key shows a padlock and does not move).
//
// Both lie on the stage (instance names "grownUpsGate" and "grownUpsCorner") over the start
// screen. The shell hands them what they need of it: the click sound, the sound switch and the
// family's pages (their count on the last row, and their own page of the corner).
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/display/clip.h"
#include "platform/time/time.h"
#include "settings/Settings.h"

namespace pf {
class Stage;
}

namespace settings {

// What the corner asks of the shell above it; each does nothing while it is empty.
struct CornerHooks {
  std::function<void()> click;
  std::function<bool()> soundOn;      // the music and sound switch as it stands
  std::function<void()> toggleSound;  // the switch pressed
  // One-switch scanning as it runs now (the setting, or --scan for the run), and switching it.
  std::function<bool()> scanOn;
  std::function<void(bool)> setScan;
  std::function<int()> pageCount;  // how many pages of the family's own there are
  // The button of the family's pages was tapped: the shell puts their page over `corner`. The
  // button shows only while this is set.
  std::function<void(pf::MovieClip& corner)> openPages;
};
CornerHooks& cornerHooks();

class GrownUpsGate : public pf::MovieClip {
 public:
  static constexpr double HOLD_MS = 2000;
  static constexpr const char* NAME = "grownUpsGate";

  // Makes the button open the gate once it has been held for HOLD_MS; `passed` runs after a
  // right answer.
  static void armButton(pf::DisplayObject& button, std::function<void()> passed);

  // Puts a new gate with a new sum on `stage` (replacing an open one).
  static std::shared_ptr<GrownUpsGate> open(pf::Stage& stage, std::function<void()> passed);
  // The gate on the stage, or null.
  static GrownUpsGate* existing(pf::Stage& stage);

  GrownUpsGate();
  int a() const { return a_; }
  int b() const { return b_; }
  int answer() const { return a_ * b_; }
  // The button holding the right answer ("answer0".."answer2").
  std::string rightButton() const { return "answer" + std::to_string(right_); }
  int choice(int i) const { return choices_[size_t(i)]; }
  void close();

 private:
  void ask();
  void answered(int i);
  int a_ = 2, b_ = 2, right_ = 0;
  std::array<int, 3> choices_{};
  std::function<void()> passed_;
};

class GrownUpsCorner : public pf::MovieClip {
 public:
  static constexpr const char* NAME = "grownUpsCorner";
  // The switched rows of the screen: "sound" and the settings the corner switches (the button
  // "pages" beside OK opens the family's pages).
  static const std::vector<std::string>& rows();

  static std::shared_ptr<GrownUpsCorner> open(pf::Stage& stage);
  static GrownUpsCorner* existing(pf::Stage& stage);

  GrownUpsCorner();
  // Every row's switch and padlock from the settings as they are now.
  void refresh();
  void close();
  // A tap on the switch of `row` (what the player does).
  void toggle(const std::string& row);

 private:
  void writeTexts();
};

}  // namespace settings
