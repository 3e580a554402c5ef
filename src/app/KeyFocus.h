// Playing without a pointer: a focus ring over the buttons of whatever screen shows, moved by
// Tab, the arrows and a game pad and pressed with Enter, Space or the pad's A (a press is a
// real tap at a point that reaches the button, so it sounds and acts as a tap); on the
// colouring screen the arrows step through the picture's regions (or move the pencil's
// point), and one-switch scanning steps the focus by itself. The ring and the region's
// outline are ordinary display objects on a layer above everything on the stage.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/display/clip.h"
#include "platform/display/display_object.h"
#include "platform/display/graphics.h"
#include "platform/stage/focus.h"

class DrawUI;

class KeyFocus : public std::enable_shared_from_this<KeyFocus> {
 public:
  // One-switch scanning is a setting: off, or a step every so many seconds. This is the one
  // place that switches it (the command line today, a grown-ups' corner later); a running
  // focus takes a change at once.
  static constexpr double SCAN_MIN = 0.8, SCAN_MAX = 5, SCAN_DEFAULT = 1.5;
  static void setScanSeconds(std::optional<double> seconds);  // clamped to SCAN_MIN..SCAN_MAX
  static std::optional<double> scanSeconds();

  // Listens on `stage` for the root clip `main` (replacing an earlier run's listeners). The
  // screens are found by their names under it; the focus presses them as a finger does.
  static std::shared_ptr<KeyFocus> attach(pf::Stage& stage, pf::MovieClip& main);
  // The focus of the running game, or null.
  static KeyFocus* current();
  ~KeyFocus();

  // --- what the dump tells
  // The focused button's path from the root clip (or from the stage for what lies on it), the
  // name of the focused region on the picture, the scan group's name while scanning picks a
  // group; null-like "" when nothing has the focus.
  std::string focusName() const;
  bool ringShown() const { return shown_; }

  enum class Group { None, Palette, Tools, Picture };
  static const char* groupName(Group g);

 private:
  enum class Kind { Button, Picture, LanguageBox };
  struct Stop {
    std::weak_ptr<pf::DisplayObject> object;
    pf::Rect bounds;
    pf::Point press;
    Kind kind = Kind::Button;
    Group group = Group::Tools;
  };

  KeyFocus(pf::Stage& stage, pf::MovieClip& main);
  void listen();
  void onNavDown(pf::NavKey key);
  void onNavUp(pf::NavKey key);
  void onPointer();
  void onFrame();

  // --- stops of the screen showing now, in reading order
  std::vector<Stop> stops();
  bool grouped(const std::vector<Stop>& s) const;
  pf::Rect boundsOf(pf::DisplayObject& o, Kind kind);
  void updateGroupRect(const std::vector<Stop>& s);
  int indexOf(const std::vector<Stop>& s) const;
  void focusStop(const Stop& s);
  void moveInOrder(int by);
  void moveSpatial(pf::Direction d);
  void press();
  void pressStop(const Stop& s);
  void tapAt(pf::Point p);
  void tapPath(const std::string& path);
  void closeLanguageListUnlessIn(const pf::DisplayObject* o);

  // --- the picture
  DrawUI* picture() const;
  pf::MovieClip* focusedRegion() const { return region_.lock().get(); }
  void focusRegion(pf::MovieClip* region);
  void stepRegion(pf::Direction d);
  void fillRegion();
  void follow();
  void zoom(bool in);
  bool pencil() const;
  void penStep(pf::Direction d, double by);
  void penDown();
  void penUp();
  void movePenPoint(pf::Point to);

  // --- scanning
  void scanRestart();
  void scanTick(unsigned generation);
  void scanStep();
  void scanSelect();

  // --- the layer above everything
  void showRing(bool on);
  void redraw();
  void raiseLayer();

  std::weak_ptr<pf::Stage> stage_;
  std::weak_ptr<pf::DisplayObject> main_;
  std::shared_ptr<pf::Sprite> layer_;
  std::shared_ptr<pf::Shape> ring_;
  std::shared_ptr<pf::Shape> outline_;
  std::shared_ptr<pf::Shape> outlineWindow_;  // the picture's window: the outline shows in it
  std::shared_ptr<pf::Shape> penMark_;

  bool shown_ = false;
  bool synthesizing_ = false;  // the pointer input under way is this focus's own
  std::weak_ptr<pf::DisplayObject> focus_;
  Kind focusKind_ = Kind::Button;
  std::optional<pf::Point> focusPress_;  // where a press reaches the focused stop
  std::weak_ptr<pf::MovieClip> region_;
  pf::Rect drawnRing_, drawnOutline_, drawnPen_;
  pf::Rect groupRect_;  // what the ring goes round while scanning picks a group
  pf::Matrix drawnRegionMatrix_;

  // The pencil's point (stage units), the arrows held and for how many frames.
  pf::Point penPoint_;
  bool penPointSet_ = false;
  bool penDown_ = false;
  std::set<pf::Direction> held_;
  int heldFrames_ = 0;

  // Scanning: which group is picked (None: the screen's buttons, or the groups themselves
  // while `inGroup_` is false), the item within it, and the generation of the step due.
  Group scanGroup_ = Group::None;
  bool inGroup_ = false;
  unsigned scanGeneration_ = 0;
  std::optional<double> scanRunning_;  // the interval the running steps were started with
};
