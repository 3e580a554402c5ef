// The spectrum picker: takes any colour of a spectrum image. Its artwork `mc` is copied into a
// pixel buffer once, then shown from that buffer, which the picker reads under the pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/display/bitmap.h"
#include "platform/display/clip.h"

class SeBar : public pf::MovieClip {
 public:
  static constexpr double TAKE_STRENGTH = 2, TAKE_SEC = 0.3;  // preview of a picked colour
  static constexpr double BACK_STRENGTH = 1, BACK_SEC = 0.3;  // preview back to the current one

  SeBar();

  void setMcColor(uint32_t color);      // takes a colour
  void setTempMcColor(uint32_t color);  // previews a colour without taking it
  void resetMcColor();                  // tints the preview with the current colour

  // The colour of the spectrum under a stage point: RGB, alpha ignored; 0 outside.
  uint32_t colorAt(double stageX, double stageY) const;

  std::weak_ptr<pf::DisplayObject> cMc;     // the preview swatch, if any
  std::weak_ptr<pf::DisplayObject> handMc;  // the hand cursor, if any
  std::function<void()> callFun;            // the colour-chosen routine
  bool _isSelect = false;  // a colour was taken since the pointer came onto the picker

  const pf::BitmapDataPtr& pixels() const { return bmd_; }

 private:
  void construct();
  void tintPreview(uint32_t color, double strength, double sec);

  pf::BitmapDataPtr bmd_;
  std::shared_ptr<pf::Bitmap> image_;
};
