#include "canvas/BasePen.h"

#include <algorithm>

#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PenBar.h"
#include "canvas/PublicData.h"
#include "canvas/TipBar.h"
#include "platform/stage/stage.h"

namespace {

// The history bar's undo and redo buttons follow the stacks.
void refreshHistoryButtons() {
  if (auto* bar = PublicData::penBar.get()) bar->refreshRecords();
}

// Redraws the thumbnail where `localBox` (in `space`'s coordinates, inside the picture) lies.
void updatePreviewArea(DrawUI& holder, const pf::DisplayObject& space, const pf::Rect& localBox) {
  if (auto* bar = PublicData::tipBar.get()) {
    pf::Rect box = holder.previewBox(space, localBox);
    bar->updateIco(holder, &box);
  }
}

}  // namespace

BasePen::~BasePen() = default;

void BasePen::newLayer() {
  bmd = std::make_shared<pf::BitmapData>(huaW, huaW, true, 0x00000000);
  if (bm) bm->setBitmapData(bmd);
}

void BasePen::init() {
  auto hua = huaMC.lock();
  if (!hua) return;
  hua->setMouseEnabled(false);
  hua->setMouseChildren(false);
  auto* parent = hua->parent();
  if (!parent) return;
  _pa = std::static_pointer_cast<pf::DisplayObjectContainer>(parent->shared_from_this());
  parent->on(pf::ev::MOUSE_DOWN, "pencil", [this](pf::Event&) { doDown(); });
}

void BasePen::changeBi() {
  if (auto hua = huaMC.lock()) hua->removeChildren();
  if (auto pa = _pa.lock()) pa->removeEventListener(pf::ev::MOUSE_DOWN, "pencil");
}

void BasePen::clearWrite() {
  PublicData::penRecords.clear();
  PublicData::penNextRecords.clear();
  newLayer();
}

void BasePen::restoreLayer(const PenStep& stored) {
  if (!bmd) return;
  stored.applyTo(*bmd);
  refresh(stored);
}

void BasePen::refresh() {
  if (auto* bar = PublicData::penBar.get()) bar->refreshRecords();
  if (auto* holder = PublicData::drawUI.get())
    if (auto* bar = PublicData::tipBar.get()) bar->updateIco(*holder);
}

void BasePen::refresh(const PenStep& changed) {
  refreshHistoryButtons();
  if (changed.w <= 0 || changed.h <= 0) return;  // the layer is as it was: so is the preview
  auto hua = huaMC.lock();
  auto* holder = PublicData::drawUI.get();
  if (!hua || !holder) return;
  updatePreviewArea(*holder, *hua,
                    {double(changed.x), double(changed.y), double(changed.w), double(changed.h)});
}

void BasePen::saveRecored() {
  if (!bmd) return;
  PublicData::penRecords.push_back(PenStep::copyOf(*bmd));
  refresh();
}

void BasePen::saveNextRecored() {
  if (!bmd) return;
  PublicData::penNextRecords.push_back(PenStep::copyOf(*bmd));
  refresh();
}

void BasePen::readRecored() {
  auto& undo = PublicData::penRecords;
  if (undo.empty() || !bmd) return;
  PenStepPtr top = undo.back();
  top->compactAgainst(*bmd);
  // What undo takes away, redo brings back.
  PublicData::penNextRecords.push_back(top->opposite(*bmd));
  top->applyTo(*bmd);
  undo.pop_back();
  refresh(*top);
}

void BasePen::readNextRecored() {
  auto& redo = PublicData::penNextRecords;
  if (redo.empty() || !bmd) return;
  PenStepPtr top = redo.back();
  top->compactAgainst(*bmd);
  PublicData::penRecords.push_back(top->opposite(*bmd));
  top->applyTo(*bmd);
  redo.pop_back();  // a redo keeps the rest of the redo stack; only a new stroke empties it
  refresh(*top);
}

// ---------------------------------------------------------------- the pencil

std::shared_ptr<QianBi> QianBi::create(const std::shared_ptr<pf::MovieClip>& p_huaMC) {
  auto pen = std::make_shared<QianBi>();
  pen->huaMC = p_huaMC;
  PublicData::pen = pen;
  pen->bm = std::make_shared<pf::Bitmap>(nullptr, false);
  pen->bm->setName("bm");
  pen->newLayer();
  pen->_mc = std::make_shared<pf::Sprite>();
  pen->_mc->setName("_mc");
  pen->_addSp = std::make_shared<pf::Sprite>();
  pen->_addSp->setName("_addSp");
  if (p_huaMC) {
    p_huaMC->addChild(pen->_mc);
    pen->_mc->addChild(pen->bm);
    p_huaMC->addChild(pen->_addSp);
  }
  pen->init();
  return pen;
}

void QianBi::doDown() {
  if (PublicData::penId == 1) return;
  auto hua = huaMC.lock();
  auto pa = _pa.lock();
  pf::Stage* st = hua ? hua->stage() : nullptr;
  if (!hua || !pa || !st) return;
  // The stroke's undo step: empty until the release knows the stroke's box. Nothing of the
  // layer changes yet, so the preview stays as it is.
  _step = std::make_shared<PenStep>();
  PublicData::penRecords.push_back(_step);
  refreshHistoryButtons();
  std::weak_ptr<QianBi> self = shared_from_this();
  st->on(pf::ev::MOUSE_UP, "pencilStroke", [self](pf::Event&) {
    if (auto s = self.lock()) s->onRelease();
  });
  pa->on(pf::ev::MOUSE_MOVE, "pencilStroke", [self](pf::Event& e) {
    auto& m = static_cast<pf::MouseEvent&>(e);
    if (auto s = self.lock()) s->onMove({m.stageX, m.stageY});
  });
  _addSp->removeChildren();
  _lineSp = std::make_shared<pf::Shape>();
  _addSp->addChild(_lineSp);
  // The size is a width in picture units: the layer clip is scaled to fit the picture.
  double thickness = hua->scaleX() != 0 ? PublicData::curSize / hua->scaleX() : PublicData::curSize;
  _lineSp->graphics().lineStyle(thickness, ColorBar::currColor, 1, true, pf::LineScaleMode::Normal,
                                pf::CapsStyle::Round, pf::JointStyle::Round);
  pf::Point p = hua->globalToLocal(st->mousePosition());
  _lineSp->graphics().moveTo(p.x, p.y);
}

void QianBi::onMove(pf::Point stagePoint) {
  auto hua = huaMC.lock();
  if (!hua || !_lineSp) return;
  pf::Point p = hua->globalToLocal(stagePoint);
  _lineSp->graphics().lineTo(p.x, p.y);
}

void QianBi::stopListening() {
  if (auto hua = huaMC.lock())
    if (pf::Stage* st = hua->stage()) st->removeEventListener(pf::ev::MOUSE_UP, "pencilStroke");
  if (auto pa = _pa.lock()) pa->removeEventListener(pf::ev::MOUSE_MOVE, "pencilStroke");
}

void QianBi::onRelease() {
  stopListening();
  // A stroke made (not one that a second finger cancelled) ends what could be redone.
  PublicData::penNextRecords.clear();
  // Burn the line in, over what is there; what lies beyond the square is lost. Only the
  // stroke's box changes: the undo step keeps what was there before.
  auto hua = huaMC.lock();
  pf::Rect box;
  if (bmd && _lineSp && hua) {
    box = _addSp->localBounds().outset(2).intersect(bmd->rect());
    if (!box.empty()) {
      auto before = PenStep::capture(*bmd, int(box.x), int(box.y), int(box.w), int(box.h));
      if (_step) *_step = std::move(*before);
      bmd->draw(*_addSp, {}, nullptr, &box);
    }
  }
  _addSp->removeChildren();
  _lineSp.reset();
  _step.reset();
  // The preview once the live line is gone: the line shows there once, burnt in, not twice.
  if (auto* holder = PublicData::drawUI.get(); holder && hua && !box.empty())
    updatePreviewArea(*holder, *hua, box);
}

void QianBi::forceClear() {
  if (!_addSp || _addSp->numChildren() == 0) return;
  if (_lineSp) _lineSp->graphics().clear();
  stopListening();
  _addSp->removeChildren();
  _lineSp.reset();
  // No line, no step: the undo button would light up for a tap that changes nothing.
  auto& undo = PublicData::penRecords;
  if (auto it = std::find(undo.begin(), undo.end(), _step); _step && it != undo.end())
    undo.erase(it);
  _step.reset();
  refreshHistoryButtons();
}
