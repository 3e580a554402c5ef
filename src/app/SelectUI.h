// The picture-selection overlay: ten thumbnails on a strip that slides one thumbnail (490
// units) per tap of its arrows; a tap on a thumbnail opens that picture fresh.
#pragma once

#include <functional>

#include "platform/display/clip.h"

class SelectUI : public pf::MovieClip {
 public:
  static constexpr double STEP = 490;
  static constexpr int LAST_POSITION = 8;

  SelectUI();
  // Called with the chosen picture's number, 1 to 10.
  std::function<void(int)> selectDrawBack;
  int curId() const { return _curId; }
  pf::DisplayObject* strip() const;

 private:
  void construct();
  void arrows();
  void slide(int by);
  int _curId = 0;
};
