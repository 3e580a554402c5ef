// The stage: root of the display tree, authored size, exact-fit stretch to the window,
// rendering quality, and the routing of pointer, gesture and key input.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/display/display_object.h"
#include "platform/display/renderer.h"

namespace pf {

enum class ScaleMode { ExactFit, NoScale, ShowAll };
enum class CursorShape { Arrow, Hand };

class Stage : public DisplayObjectContainer, public RenderWindow {
 public:
  Stage(int authoredWidth = 1024, int authoredHeight = 768);
  ~Stage() override;

  // Authored size in stage units; the window size in device pixels.
  int stageWidth() const { return stageW_; }
  int stageHeight() const { return stageH_; }
  int windowWidth() const override { return winW_; }
  int windowHeight() const override { return winH_; }
  void setWindowSize(int w, int h);
  // Stage units -> window pixels (the exact-fit stretch: each axis scaled on its own).
  Matrix windowMatrix() const override;

  double frameRate() const { return frameRate_; }
  void setFrameRate(double fps) { frameRate_ = fps; }
  Quality quality() const override { return quality_; }
  void setQuality(Quality q);
  ScaleMode scaleMode() const { return scaleMode_; }
  void setScaleMode(ScaleMode m);
  bool alignTopLeft() const { return alignTopLeft_; }
  void setAlignTopLeft(bool v) { alignTopLeft_ = v; }
  bool fullScreen() const { return fullScreen_; }
  void setFullScreen(bool v) { fullScreen_ = v; }
  uint32_t backgroundColor() const override { return background_; }
  void setBackgroundColor(uint32_t rgb);

  // --- damage (device pixels) collected for the next frame
  void addDamage(const Rect& deviceRect) override;
  void damageAll() override;
  const std::vector<Rect>& pendingDamage() const override { return damage_; }
  void clearDamage() override { damage_.clear(); }
  uint64_t inputCount() const override { return inputs_; }

  // --- pointer input, in window pixels (backends) or stage units (the *Stage variants)
  void pointerDown(double wx, double wy, int touchId = 0);
  void pointerMove(double wx, double wy, int touchId = 0);
  void pointerUp(double wx, double wy, int touchId = 0);
  void pointerDownStage(double sx, double sy, int touchId = 0);
  void pointerMoveStage(double sx, double sy, int touchId = 0);
  void pointerUpStage(double sx, double sy, int touchId = 0);
  // Pointer left the window: rolls out of everything.
  void pointerLeave();
  Point mousePosition() const { return mouse_; }  // stage units
  bool pointerDownNow() const { return pressTarget_.lock() != nullptr || pressed_; }

  // --- multi-touch: fingers in window pixels. The first finger also drives the pointer; two
  // fingers give zoom gestures (per-event scale factors) and pan gestures (movement).
  void touchBegin(int id, double wx, double wy);
  void touchMove(int id, double wx, double wy);
  void touchEnd(int id, double wx, double wy);
  // Desktop zoom (mouse wheel, trackpad pinch): one zoom event with the given factors.
  void zoomGesture(double scaleX, double scaleY, double wx, double wy);
  // The mouse wheel turned by `notches` over the window point: a "mouseWheel" event to what
  // lies there. True when no listener prevented the default (the caller then zooms).
  bool mouseWheel(double notches, double wx, double wy);
  void panGesture(double dx, double dy, double wx, double wy);

  // --- keys: dispatched on the stage with listener priorities; returns true when no listener
  // prevented the default (the caller then performs the key's default action).
  bool appKey(AppKey key, int keyCode = 0);
  // A navigation key pressed (down) or let go: "navDown" / "navUp" on the stage. Returns true
  // when no listener prevented the default (there is none: nothing happens then).
  bool navKey(NavKey key, bool down, bool fromPad = false);
  // A game pad button: the d-pad, A, the shoulders, X and Y are navigation keys (up, down,
  // left, right, Activate, ZoomOut / ZoomIn, Undo / Redo); B and Back are the back key and
  // Start the menu key, on the press. Returns true when the back key's default (leaving the
  // game) is due, as appKey does for back.
  bool padButton(PadButton button, bool down);

  // --- pointer look
  CursorShape cursor() const { return cursor_; }
  bool systemPointerVisible() const { return pointerVisible_; }
  void showSystemPointer();
  void hideSystemPointer();

  // The object the pointer is over (hit target), or null.
  DisplayObject* hoverTarget() const { return hover_.lock().get(); }

 private:
  Stage* asStage() override { return this; }
  void keepDamage(const Rect& deviceRect) override { addDamage(deviceRect); }
  DisplayObjectContainer& renderRoot() override { return *this; }
  Point toStage(double wx, double wy) const;
  void notePointerInput();
  DisplayObjectPtr hitPtr(Point p);
  void updateHover(Point p, const DisplayObjectPtr& target);
  void dispatchMouse(const DisplayObjectPtr& target, const char* type, Point p, int touchId,
                     bool bubbles = true);
  void updateCursor(const DisplayObjectPtr& target);

  int stageW_, stageH_;
  int winW_, winH_;
  double frameRate_ = 30;
  Quality quality_ = Quality::Medium;
  ScaleMode scaleMode_ = ScaleMode::ExactFit;
  bool alignTopLeft_ = true;
  bool fullScreen_ = false;
  uint32_t background_ = 0xFFFFFF;
  std::vector<Rect> damage_;
  uint64_t inputs_ = 0;  // pointer, touch, gesture and key events so far

  Point mouse_;
  bool pressed_ = false;
  bool gestureSincePress_ = false;  // a two-finger gesture makes the release no tap
  std::weak_ptr<DisplayObject> pressTarget_;
  std::weak_ptr<DisplayObject> hover_;
  std::vector<std::weak_ptr<DisplayObject>> hoverChain_;  // target and ancestors, target first
  CursorShape cursor_ = CursorShape::Arrow;
  bool pointerVisible_ = true;

  struct Finger {
    Point win;
    int movesSinceJudged = 0;  // moves of this finger the recogniser has not judged yet
  };
  // Two fingers: where they were when the spacing last made a zoom event (or when the gesture
  // began), and their midpoint when the recogniser last judged them.
  void startGesture();
  void judgeGesture();
  std::map<int, Finger> fingers_;
  int primaryFinger_ = -1;
  bool gestureActive_ = false;
  Point zoomRefA_, zoomRefB_, panRef_;
};

}  // namespace pf
