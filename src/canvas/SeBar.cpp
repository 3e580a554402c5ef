/*
 * Lets the pointer pick a colour from a picture of a spectrum. On frame 1 the artwork is drawn
 * into a buffer that then replaces it on screen, so the colour read is the colour shown. Moving
 * previews the colour under the pointer, a click stores it in ColorBar::currColor and runs
 * callFun, and leaving after a pick tints the swatch back to the stored colour.
 */
#include "canvas/SeBar.h"

#include <cmath>

#include "canvas/ColorBar.h"
#include "platform/log.h"
#include "platform/stage/stage.h"
#include "platform/time/time.h"

SeBar::SeBar() {
  addFrameScript(1, [this] {
    stop();
    construct();
  });
}

void SeBar::construct() {
  // The buffer marks the work as done, so a second run of the frame script adds no second image.
  if (bmd_) return;
  auto* art = getChildByName("mc");
  if (!art) {
    pf::devLog("[SeBar] the spectrum artwork 'mc' is missing; the picker takes nothing");
    return;
  }
  // The copy covers the artwork's own drawing, from its top-left corner.
  pf::Rect b = art->localBounds();
  // Rounded up to keep a part pixel at the edge: 120.3 wide gives 121 columns.
  int w = int(std::ceil(b.w)), h = int(std::ceil(b.h));
  bmd_ = std::make_shared<pf::BitmapData>(w, h, true, 0x00000000);
  bmd_->draw(*art, pf::Matrix::translate(-b.x, -b.y));
  image_ = std::make_shared<pf::Bitmap>(bmd_, false);
  image_->setName("pixels");
  // Puts back the offset taken off while drawing, inside the artwork's own matrix, so the copy
  // lies where the artwork was.
  image_->setMatrix(art->matrix() * pf::Matrix::translate(b.x, b.y));
  art->setVisible(false);
  addChildAt(image_, getChildIndex(art) + 1);

  setButtonMode(true);
  on(pf::ev::CLICK, "picker", [this](pf::Event& e) {
    auto& m = static_cast<pf::MouseEvent&>(e);
    setMcColor(colorAt(m.stageX, m.stageY));
  });
  on(pf::ev::MOUSE_MOVE, "picker", [this](pf::Event& e) {
    auto& m = static_cast<pf::MouseEvent&>(e);
    uint32_t c = colorAt(m.stageX, m.stageY);
    if (c == 0) return;  // black lines and the clear edge keep the last preview
    setTempMcColor(c);
    auto hand = handMc.lock();
    if (hand && stage()) {
      stage()->hideSystemPointer();
      pf::Point p = hand->parent() ? hand->parent()->globalToLocal({m.stageX, m.stageY})
                                   : pf::Point{m.stageX, m.stageY};
      hand->setPosition(p.x, p.y);
      hand->setVisible(true);
    }
  });
  on(pf::ev::ROLL_OVER, "picker", [this](pf::Event&) {
    if (stage()) stage()->hideSystemPointer();
    _isSelect = false;
  });
  on(pf::ev::ROLL_OUT, "picker", [this](pf::Event&) {
    if (stage()) stage()->showSystemPointer();
    if (auto hand = handMc.lock()) hand->setVisible(false);
    if (_isSelect) resetMcColor();
  });
}

uint32_t SeBar::colorAt(double stageX, double stageY) const {
  if (!bmd_ || !image_) return 0;
  pf::Point p = image_->globalToLocal({stageX, stageY});
  // Floor, not a plain cast: -0.4 becomes -1, outside the image, where a cast would give column 0.
  return bmd_->getPixel(int(std::floor(p.x)), int(std::floor(p.y))) & 0xFFFFFF;
}

void SeBar::tintPreview(uint32_t color, double strength, double sec) {
  auto swatch = cMc.lock();
  if (!swatch) return;
  pf::TweenVars v;
  v.tintColor = color;
  v.tintStrength = strength;
  pf::Tween::to(swatch.get(), sec, v);
}

void SeBar::setMcColor(uint32_t color) {
  // currColor is set before callFun runs, so the routine reads the new colour. Without a live
  // swatch neither step happens.
  if (!cMc.expired()) {
    tintPreview(color, TAKE_STRENGTH, TAKE_SEC);
    ColorBar::currColor = color;
    if (callFun) callFun();
  }
  _isSelect = true;
}

void SeBar::setTempMcColor(uint32_t color) { tintPreview(color, TAKE_STRENGTH, TAKE_SEC); }

void SeBar::resetMcColor() { tintPreview(ColorBar::currColor, BACK_STRENGTH, BACK_SEC); }
