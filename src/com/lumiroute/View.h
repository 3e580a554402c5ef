// The more-games screen: a full-screen list of rows that scrolls by drag, flick or the arrow
// buttons. Only 11 row clips exist; they are recycled two at a time as the list moves.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/lumiroute/GameInfo.h"
#include "platform/events/event.h"

namespace pf {
class DisplayObject;
class MovieClip;
class Sprite;
class Stage;
}  // namespace pf

class MoreGamesApp;

class View {
 public:
  static constexpr int BTN_H = 128;
  static constexpr int BTN_BORDER_OFFSET = 75;
  static constexpr int BTN_SCROLL_SPD = 36;
  static constexpr int VISIBLE_BUTTONS_ON_SCREEN = 8;
  static constexpr double DESIGN_W = 1280, DESIGN_H = 960;

  struct Row {
    std::shared_ptr<pf::MovieClip> mc;
    int inx = 0;                   // the list index it shows
    std::shared_ptr<GameInfo> gl;  // the entry shown, or null
  };

  View(MoreGamesApp* app, std::function<void(const GameInfo&)> click);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  void redraw(const std::vector<std::string>& keys);
  void show(pf::DisplayObject* clip);
  // The screen is in the display.
  bool visible() const { return _shown; }
  void setVisible(bool v);
  // One frame tick (the list's owner calls it on every tick).
  void tick();

  // --- for the dump and tests
  pf::MovieClip* skin() const { return _skin.get(); }
  const std::vector<Row>& rows() const { return _arrBtn; }
  double contentY() const;
  int glbTop() const { return _glbTop; }
  int shiftY() const { return _shiftY; }
  double speedY() const { return _speedY; }
  size_t listSize() const { return _arrGames.size(); }

 private:
  void buildRows();
  void redrawRow(Row& r);
  void redrawIcon(Row& r);
  void moveContent(int m);
  void recycleTopToBottom();
  void recycleBottomToTop();
  void attachStage(pf::Stage* st);
  void detachStage();
  void onRowRelease(pf::MovieClip* mc, pf::Event& e);
  void layout();
  void placeTexts();

  MoreGamesApp* _app;
  std::function<void(const GameInfo&)> _click;
  std::shared_ptr<pf::MovieClip> _skin;
  std::shared_ptr<pf::Sprite> _holder;
  std::shared_ptr<pf::Sprite> _cont;
  std::vector<Row> _arrBtn;
  std::vector<std::string> _arrGames;
  int _btnH = 11;
  int _loadingCircleFrmTotal = 20;
  int _loadingFrame = 1;
  int _shiftY = 512;
  int _glbTop = 0;
  double _speedY = 0, _speedYMax = 0;
  int _mYLast = 0;
  bool _press = false, _pressLast = false, _scrolling = false;
  double _scrollSpeedEnterFrame = 0;
  pf::MovieClip* _objHit = nullptr;
  bool _shown = false;
  bool _everShown = false;
  std::weak_ptr<pf::DisplayObject> _stage;
};
