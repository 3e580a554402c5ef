// The pencil layer: free-hand lines drawn live as vector lines while the finger moves and
// burnt into a transparent 850 x 850 bitmap when it lifts. The layer lies on the picture's
// `baseMC`, so it pans and zooms with the picture and its lines sit on top of the fills.
#pragma once

#include <memory>

#include "canvas/PenStep.h"
#include "canvas/Ref.h"
#include "platform/display/bitmap.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"

class BasePen {
 public:
  static constexpr int huaW = 850;

  virtual ~BasePen();
  void init();
  virtual void doDown() {}
  void changeBi();
  void clearWrite();
  void saveRecored();
  void readRecored();
  void saveNextRecored();
  void readNextRecored();
  // Puts a stored layer (a slot's pencil lines) into this layer; the history stays as it is.
  void restoreLayer(const PenStep& stored);

  Ref<pf::MovieClip> huaMC;
  Ref<pf::DisplayObjectContainer> _pa;
  pf::BitmapDataPtr bmd;
  std::shared_ptr<pf::Bitmap> bm;

 protected:
  void refresh();  // the history buttons and the preview
  // The history buttons, and the preview where `changed` (a step just applied) changed it.
  void refresh(const PenStep& changed);
  void newLayer();
};

class QianBi : public BasePen, public std::enable_shared_from_this<QianBi> {
 public:
  // Creates the pencil on `p_huaMC` and makes it the open picture's pencil.
  static std::shared_ptr<QianBi> create(const std::shared_ptr<pf::MovieClip>& p_huaMC);
  void doDown() override;
  void forceClear();
  bool drawing() const { return _addSp && _addSp->numChildren() > 0; }

  std::shared_ptr<pf::Sprite> _mc;
  std::shared_ptr<pf::Sprite> _addSp;
  std::shared_ptr<pf::Shape> _lineSp;
  std::shared_ptr<PenStep> _step;  // the undo step of the stroke in progress

 private:
  void onMove(pf::Point stage);
  void onRelease();
  void stopListening();
};
