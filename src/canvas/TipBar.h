// The preview bar: the whole picture as a thumbnail whatever the zoom, with a marker that
// follows the finger over the picture. A tap on the thumbnail brings that spot of the enlarged
// picture into view. Its snapshot also stands in for the picture while the picture moves.
#pragma once

#include "platform/display/bitmap.h"
#include "platform/display/clip.h"

class DrawUI;

class TipBar : public pf::MovieClip {
 public:
  static constexpr double _w = 185;
  static constexpr int SNAPSHOT = 655;

  TipBar();
  // Redraws the snapshot from the holder: all of it, or only `box` (holder coordinates).
  void updateIco(DrawUI& drawMC, const pf::Rect* box = nullptr);
  void setIcoPos(double pos_x = 0, double pos_y = 0);

  std::shared_ptr<pf::Bitmap> bmp;  // shows the 655 x 655 snapshot at 185 x 185

 private:
  void construct();
  void onTap(pf::Point stagePoint);
};
