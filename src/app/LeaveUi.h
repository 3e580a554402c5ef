// The pause-and-exit dialog. Its leave panel asks whether to leave the game (the device's back
// and menu keys open it); its resume panel covers the game after it came back from the
// background, with the sound silenced, until it is tapped. While a panel is up, the advert
// banner slot is hidden and a promotion banner shows inside the dialog.
//
// One dialog lives for the whole run. It is off the stage while closed; opening a panel puts it
// on top of everything, closing it takes it off.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display/clip.h"

namespace pf {
class Stage;
class Application;
}  // namespace pf

// What the dialog asks of the shell's document clip, which implements it (the root clip).
class LeaveUiShell {
 public:
  virtual ~LeaveUiShell() = default;
  // Mutes (false) or restores (true) the game's sound.
  virtual void activateSound(bool activate) = 0;
  // Shows or hides the advert banner slot, where adverts are supported.
  virtual void showAdvertBanner(bool visible) = 0;
  // Whether a trip to the background pauses the game behind the resume panel: not during the
  // preloader, nor on the one trip out that an advert or a promotion link excuses.
  virtual bool pausesWhenDeactivated() const = 0;
  // The trip is over: the next one is no longer excused.
  virtual void endExcusedTrip() = 0;
};

class LeaveUi : public pf::MovieClip {
 public:
  static constexpr const char* EVENT_RESUME_OPEN = "LEAVEUI_RESUME_OPEN";
  static constexpr const char* EVENT_LEAVE_OPEN = "LEAVEUI_LEAVE_OPEN";
  static constexpr const char* EVENT_RESUME_CLOSE = "LEAVEUI_RESUME_CLOSE";
  static constexpr const char* EVENT_LEAVE_CLOSE = "LEAVEUI_LEAVE_CLOSE";
  static constexpr int DESIGN_WIDTH = 800, DESIGN_HEIGHT = 480;
  // Without a banner the panels are this much shorter; they move down by half of it.
  static constexpr double SHORT_CUT = 162, SHORT_DROP = SHORT_CUT / 2;

  // `mc` is the shell's document clip (a LeaveUiShell, else the dialog does without); a size of 0
  // follows from the stage (95 % of its width) or from the other side (800 x 480 proportions).
  static std::shared_ptr<LeaveUi> create(pf::Stage& stage, pf::MovieClip* mc, int uiWidth = 0,
                                         int uiHeight = 0);
  LeaveUi();
  ~LeaveUi() override;

  bool resumeOn() const { return resumeOn_; }
  // "leave", "resume", or "" while closed.
  std::string panel() const;
  int uiWidth() const { return _uiWidth; }
  int uiHeight() const { return _uiHeight; }
  double widthRatio() const { return _widthRatio; }
  double heightRatio() const { return _heightRatio; }

  pf::MovieClip* resume_ui() const { return resume_ui_; }
  // Whether the panels show the banner's well (a banner is in the dialog) or their short frame.
  bool bannerWell() const { return bannerWell_; }
  pf::MovieClip* leave_ui() const { return leave_ui_; }

  void displayLeaveUi();
  void displayResumeUi();
  void resumeCallBack();
  void leave();
  void closewin();

 private:
  void setUp(pf::Stage& stage, pf::MovieClip* mc, int uiWidth, int uiHeight);
  void putOnTop();
  void addStage();
  void removeStage();
  void close();
  void checkKeypress(pf::Event& e);
  void onDeactivate();
  void onExiting();
  void onActivate() {}

  std::weak_ptr<pf::Stage> _stage;
  std::weak_ptr<pf::DisplayObject> _mc;
  pf::MovieClip* resume_ui_ = nullptr;
  bool bannerWell_ = false;
  // Where the leave panel's NO stands beside YES; alone (no YES) it moves to the middle.
  std::optional<double> noHomeX_;
  double noAloneX_ = 0;
  bool isBanner(pf::EventDispatcher* target) const;
  void showBannerWell(bool on);
  pf::MovieClip* leave_ui_ = nullptr;
  int _uiWidth = DESIGN_WIDTH, _uiHeight = DESIGN_HEIGHT;
  double _widthRatio = 1, _heightRatio = 1;
  int _stageWidth = 0, _stageHeight = 0;
  bool resumeOn_ = false;
  pf::Application* app_ = nullptr;
  std::vector<pf::ListenerId> appListeners_;
  pf::ListenerId keyListener_ = 0;
};

// The panels' own clips, which write their texts on their first frame.
class LeaveUiLeavePanel : public pf::MovieClip {
 public:
  LeaveUiLeavePanel();
};
class LeaveUiResumePanel : public pf::MovieClip {
 public:
  LeaveUiResumePanel();
};

// Registers the dialog's and the loading panel's clips with the symbol library.
void registerLeaveUiClips();
