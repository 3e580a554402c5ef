#include "canvas/DrawUI.h"

#include <algorithm>
#include <cmath>

#include "canvas/BasePen.h"
#include "canvas/ColorBar.h"
#include "canvas/GM.h"
#include "canvas/PenBar.h"
#include "canvas/PublicData.h"
#include "canvas/TipBar.h"
#include "platform/display/renderer.h"
#include "platform/stage/stage.h"
#include "platform/time/time.h"

namespace {
constexpr uint32_t kUncoloured = 0xFFFFFF;

// The pencil layer shows and hides with the regions.
void setPenLayerVisible(bool v) {
  if (auto* pen = PublicData::pen.get(); pen && pen->bm) pen->bm->setVisible(v);
}
}  // namespace

DrawUI::DrawUI() {
  bmp = std::make_shared<pf::Bitmap>(nullptr, false);
  bmp->setName("bmp");
  bmp->setPixelSnapping(false);
}

DrawUI::~DrawUI() = default;

pf::MovieClip* DrawUI::mc() const { return child<pf::MovieClip>("mc"); }
pf::DisplayObject* DrawUI::maskMC() const { return getChildByName("maskMC"); }

bool DrawUI::isRegion(const pf::DisplayObject& child) {
  return dynamic_cast<const pf::MovieClip*>(&child) && child.name() != "baseMC" &&
         child.name() != "maskMC";
}

DrawUI::Region* DrawUI::find(const pf::MovieClip* region) {
  // Found through the index made at the opening: a tap costs the same on a picture of many
  // regions as on one of a few.
  auto it = regionIndex_.find(region);
  if (it == regionIndex_.end() || regions_[it->second].mc.lock().get() != region) return nullptr;
  return &regions_[it->second];
}

uint32_t DrawUI::colorOf(const pf::MovieClip* region) const {
  const Region* r = const_cast<DrawUI*>(this)->find(region);
  return r ? r->color : kUncoloured;
}

void DrawUI::initDraw() {
  PublicData::drawUI = std::static_pointer_cast<DrawUI>(shared_from_this());
  pf::MovieClip* c = mc();
  if (!c) return;
  // The window shows the picture; what lies outside it is hidden.
  if (auto* window = maskMC()) c->setMask(window->shared_from_this());
  // The window keeps the picture as tiles of its pixels: a pan, a fill or a zoom step draws
  // only what it changes or uncovers. The stand-in never goes into them.
  c->setTiled(true);
  bmp->setTileStandIn(true);

  // Regions of the previous opening go first, so resetColor works on this picture's children.
  regions_.clear();
  regionIndex_.clear();
  resetColor();

  // The first opening of a container records where it is laid out; a container opened again,
  // also after it was panned, keeps that home.
  if (homeOf_.lock().get() != c) {
    homeOf_ = c->weak_from_this();
    home_ = {c->x(), c->y()};
  }

  startPanTicks();

  auto record = PublicData::curRecordObj;
  for (int i = 0; i < c->numChildren(); ++i) {
    auto* child = c->getChildAt(i);
    if (!isRegion(*child)) continue;
    auto* region = static_cast<pf::MovieClip*>(child);
    Region r{std::static_pointer_cast<pf::MovieClip>(region->shared_from_this()), i, kUncoloured};
    if (record && record->colorArr && size_t(i) < record->colorArr->size() &&
        (*record->colorArr)[size_t(i)]) {
      r.color = *(*record->colorArr)[size_t(i)];
      GM::setColorHex(*region, r.color);
    }
    std::weak_ptr<DrawUI> self = std::static_pointer_cast<DrawUI>(shared_from_this());
    region->on(pf::ev::CLICK, "fill", [self, region](pf::Event&) {
      if (auto s = self.lock()) s->onRegionTap(region);
    });
    regionIndex_[region] = regions_.size();
    regions_.push_back(r);
  }

  if (auto* base = c->child<pf::MovieClip>("baseMC")) {
    base->removeChildren();
    // The pencil layer is 850 units square in baseMC's own units; scaled so that it covers the
    // 655-unit picture exactly, the picture's bounds stay the picture's own. The stand-in
    // image (a 655 snapshot) is scaled back to cover the same square.
    base->setScale(655.0 / 850.0);
    bmp->setBitmapData(nullptr);
    bmp->setScale(850.0 / 655.0);
    bmp->setPosition(1, 2);
    base->addChild(bmp);
  }

  // Where the window has no tile of the picture ready yet, the preview's snapshot shows.
  if (auto* bar = PublicData::tipBar.get(); bar && bar->bmp)
    pf::Renderer::setTileFallback(*c, bar->bmp->bitmapData(), {1, 0, 0, 1, -home_.x, -home_.y});
  schedulePreview(200, nullptr);
  listenPanPress();
}

void DrawUI::onRegionTap(pf::MovieClip* region) {
  if (PublicData::penId == 2) return;  // the pencil draws instead
  PublicData::click();
  PublicData::nextRecords.clear();
  PublicData::records.push_back(
      {std::static_pointer_cast<pf::MovieClip>(region->shared_from_this()), colorOf(region)});
  changeColor(region, ColorBar::currColor);
}

void DrawUI::changeColor(pf::MovieClip* pMC, uint32_t pColor) {
  if (!pMC) return;
  if (Region* r = find(pMC)) r->color = pColor;
  GM::setColorHex(*pMC, pColor);
  if (auto* bar = PublicData::penBar.get()) bar->refreshRecords();
  // Every call schedules its own refresh of the region's box; the fill shows at once.
  pf::Rect box = previewBox(*pMC, pMC->localBounds());
  schedulePreview(200, &box);
}

void DrawUI::resetColor() {
  if (pf::MovieClip* c = mc()) {
    for (int i = 0; i < c->numChildren(); ++i) {
      auto* child = c->getChildAt(i);
      if (!isRegion(*child)) continue;
      child->setColorTransform({});
      if (Region* r = find(static_cast<pf::MovieClip*>(child))) r->color = kUncoloured;
    }
  }
  PublicData::records.clear();
  PublicData::nextRecords.clear();
  PublicData::penRecords.clear();
  PublicData::penNextRecords.clear();
  PublicData::selectColorArr.clear();
  if (auto* bar = PublicData::penBar.get()) bar->refreshRecords();
}

void DrawUI::goRecord() {
  auto snapshot = std::make_shared<pf::BitmapData>(655, 655, false, 0xFFFFFFFF);
  snapshot->draw(*this);
  std::vector<std::optional<uint32_t>> colors;
  if (pf::MovieClip* c = mc()) {
    for (int i = 0; i < c->numChildren(); ++i) {
      auto* child = c->getChildAt(i);
      if (isRegion(*child))
        colors.push_back(colorOf(static_cast<pf::MovieClip*>(child)));
      else
        colors.push_back(std::nullopt);
    }
  }
  if (!PublicData::curRecordObj) PublicData::curRecordObj = std::make_shared<SlotRecord>();
  auto& rec = *PublicData::curRecordObj;
  rec.btData = snapshot;
  rec.colorArr = std::move(colors);
  auto* pen = PublicData::pen.get();
  rec.penData = pen && pen->bmd
                    ? PenStep::capture(*pen->bmd, 0, 0, pen->bmd->width(), pen->bmd->height())
                    : nullptr;
  rec.curDrawId = PublicData::curDrawId;
  rec.page = PublicData::curPage;
}

void DrawUI::changeSite() {
  pf::MovieClip* c = mc();
  pf::DisplayObject* window = maskMC();
  if (!c) return;
  if (window) {
    double cw = c->width(), ch = c->height();
    double x0 = window->x(), y0 = window->y(), ww = window->width(), wh = window->height();
    double s = PublicData::scaleNum;
    double b = std::trunc(x0 + cw / 2 - s * 5 / 10 - 5);
    if (c->x() > b) c->setX(b);
    b = std::trunc(x0 + ww - cw * 0.5 + s * 5 / 10 + 5);
    if (c->x() < b) c->setX(b);
    b = std::trunc(y0 + ch * 0.5 - s * 5 / 10 - 5);
    if (c->y() > b) c->setY(b);
    b = std::trunc(y0 + wh - ch * 0.5 + s * 5 / 10 + 5);
    if (c->y() < b) c->setY(b);
  }
  if (c->scaleX() == 1 && c->scaleY() == 1) {
    c->setPosition(home_.x, home_.y);
    return;
  }
  // An enlarged picture stands on whole window pixels, so that moving it keeps its tiles.
  if (pf::Stage* st = stage()) {
    pf::Matrix toWindow = st->windowMatrix() * concatenatedMatrix();
    if (toWindow.b == 0 && toWindow.c == 0 && toWindow.a > 0 && toWindow.d > 0) {
      auto snap = [](double v, double k, double t) { return (std::round(v * k + t) - t) / k; };
      c->setPosition(snap(c->x(), toWindow.a, toWindow.tx), snap(c->y(), toWindow.d, toWindow.ty));
    }
  }
}

void DrawUI::startPanTicks() {
  pf::Stage* st = stage();
  if (!st) return;
  st->on(pf::ev::ENTER_FRAME, "panTick", [](pf::Event&) {
    if (auto* holder = PublicData::drawUI.get()) holder->doMCMove();
  });
}

void DrawUI::listenPanPress() {
  pf::MovieClip* c = mc();
  if (!c) return;
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  c->on(pf::ev::MOUSE_DOWN, "pan", [self](pf::Event&) {
    if (auto s = self.lock()) static_cast<DrawUI*>(s.get())->doMCDown();
  });
}

void DrawUI::doMCDown() {
  pf::MovieClip* c = mc();
  pf::Stage* st = stage();
  if (!c || !st || c->scaleX() == 1) return;  // at zoom step 0 the picture cannot move
  _tap = true;
  _screenMoving = false;
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  st->on(pf::ev::MOUSE_UP, "panRelease", [self](pf::Event&) {
    if (auto s = self.lock()) static_cast<DrawUI*>(s.get())->doMCUp();
  });
  pf::Point p = globalToLocal(st->mousePosition());
  _oldX = p.x;
  _oldY = p.y;
}

void DrawUI::doMCMove() {
  pf::MovieClip* c = mc();
  pf::Stage* st = stage();
  // Each tick ends with either the full picture (no movement) or the stand-in image (moving);
  // deciding first and switching once keeps a moving tick from flipping the regions and the
  // stage quality back and forth, which would repaint the whole window.
  auto showFull = [this] {
    bmp->setBitmapData(nullptr);
    setPartsVisible(true);
  };
  // A second finger makes the first one's stroke no line, whether or not the picture can move
  // (at zoom step 0 a press does not hold the picture).
  if (PublicData::zoomingNow != 0)
    if (auto* pen = PublicData::pen.get()) pen->forceClear();
  if (!_tap || !c || !st) {
    _screenMoving = false;
    showFull();
    return;
  }
  double threshold = 15;
  if (PublicData::zoomingNow != 0) threshold = -1;  // two fingers: any movement, none included
  pf::Point p = globalToLocal(st->mousePosition());
  double dx = p.x - _oldX, dy = p.y - _oldY;
  if (!_screenMoving && (PublicData::penId == 1 || PublicData::zoomingNow != 0) &&
      (std::abs(dx) > threshold || std::abs(dy) > threshold))
    _screenMoving = true;
  if (_screenMoving) {
    c->setPosition(c->x() + dx, c->y() + dy);
    auto* bar = PublicData::tipBar.get();
    bmp->setBitmapData(bar && bar->bmp ? bar->bmp->bitmapData() : nullptr);
    setPartsVisible(false);
  } else {
    showFull();
  }
  changeSite();
  _oldX = p.x;
  _oldY = p.y;
}

void DrawUI::doMCUp() {
  _tap = false;
  _screenMoving = false;
  bmp->setBitmapData(nullptr);
  setPartsVisible(true);
  if (pf::Stage* st = stage()) st->removeEventListener(pf::ev::MOUSE_UP, "panRelease");
}

void DrawUI::setPartsVisible(bool v) {
  partsVisible_ = v;
  // The stand-in shows while the picture moves; the picture's tiles wait for it to rest.
  if (pf::MovieClip* c = mc(); c && !v) pf::Renderer::holdTiles(*c);
  if (pf::Stage* st = stage()) {
    if (v && _qualityLOW) {
      st->setQuality(pf::Quality::Medium);
      _qualityLOW = false;
    } else if (!v && !_qualityLOW) {
      st->setQuality(pf::Quality::Low);
      _qualityLOW = true;
    }
  }
  setPenLayerVisible(v);
  for (auto it = regions_.rbegin(); it != regions_.rend(); ++it) {
    auto region = it->mc.lock();
    if (!region) continue;
    if (region->visible() == v) break;  // all regions switch together
    region->setVisible(v);
  }
  if (pf::MovieClip* c = mc(); c && v) pf::Renderer::releaseTiles(*c);
}

pf::Rect DrawUI::previewBox(const pf::DisplayObject& space, const pf::Rect& localBox) const {
  pf::MovieClip* c = mc();
  if (!c) return {};
  // The snapshot shows the container at home and at scale 1, in the holder's coordinates.
  pf::Matrix toContainer = c->concatenatedMatrix().inverted() * space.concatenatedMatrix();
  return (pf::Matrix{1, 0, 0, 1, home_.x, home_.y} * toContainer).mapRect(localBox);
}

void DrawUI::previewDrawn(const pf::Rect* box) {
  if (!box) previewPending_.reset();
}

void DrawUI::schedulePreview(double ms, const pf::Rect* box) {
  pf::Rect all{0, 0, double(TipBar::SNAPSHOT), double(TipBar::SNAPSHOT)};
  pf::Rect add = box ? *box : all;
  previewPending_ = previewPending_ ? previewPending_->unite(add) : add;
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  pf::setTimeout(
      [self] {
        if (auto s = self.lock()) static_cast<DrawUI*>(s.get())->refreshPreview();
      },
      ms);
}

void DrawUI::refreshPreview() {
  // What changed since the snapshot was last drawn; an earlier refresh may have drawn it all.
  if (!previewPending_) return;
  pf::Rect box = *previewPending_;
  previewPending_.reset();
  // While the picture moves its regions and pencil layer are hidden behind the stand-in,
  // which is this very thumbnail: draw them as they are shown, not as hidden.
  bool moving = !partsVisible_;
  auto showParts = [this](bool v) {
    for (auto& r : regions_)
      if (auto region = r.mc.lock()) region->setVisible(v);
    setPenLayerVisible(v);
  };
  if (moving) showParts(true);
  bmp->setVisible(false);
  if (auto* bar = PublicData::tipBar.get()) bar->updateIco(*this, &box);
  bmp->setVisible(true);
  if (moving) showParts(false);
}

// Searched on a grid from the middle of the bounds outwards; a point whose neighbours a
// finger's width away hit the region too is preferred, so it lies well inside, off the lines.
std::optional<pf::Point> DrawUI::tapPoint(pf::Stage& stage, pf::DisplayObject& region) {
  pf::Rect b = region.getBounds(nullptr);
  if (b.empty() || !region.mouseEnabled()) return std::nullopt;
  for (pf::DisplayObject* o = region.parent(); o; o = o->parent()) {
    auto* c = dynamic_cast<pf::DisplayObjectContainer*>(o);
    if (!o->visible() || (c && !c->mouseChildren())) return std::nullopt;  // input is off here
  }
  auto* asContainer = dynamic_cast<pf::DisplayObjectContainer*>(&region);
  auto hits = [&](pf::Point p) {
    pf::DisplayObject* t = stage.hitTarget(p);
    return t == &region || (asContainer && t && asContainer->contains(t));
  };
  auto rounded = [](pf::Point p) {
    return pf::Point{std::round(p.x * 10) / 10, std::round(p.y * 10) / 10};
  };
  pf::Point c{b.x + b.w / 2, b.y + b.h / 2};
  std::optional<pf::Point> any;
  // A coarse grid first; a finer one only for regions that are mostly covered.
  for (int n : {14, 44}) {
    std::vector<pf::Point> grid;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        grid.push_back(rounded({b.x + b.w * (i + 0.5) / n, b.y + b.h * (j + 0.5) / n}));
    std::stable_sort(grid.begin(), grid.end(), [c](pf::Point p, pf::Point q) {
      return std::hypot(p.x - c.x, p.y - c.y) < std::hypot(q.x - c.x, q.y - c.y);
    });
    for (pf::Point q : grid) {
      if (!hits(q)) continue;
      if (!any) any = q;
      const double m = 6;
      if (hits({q.x - m, q.y}) && hits({q.x + m, q.y}) && hits({q.x, q.y - m}) &&
          hits({q.x, q.y + m}))
        return q;
    }
  }
  return any;
}

bool DrawUI::bringIntoView(const pf::Rect& stageBox) {
  pf::MovieClip* c = mc();
  pf::DisplayObject* window = maskMC();
  pf::Stage* st = stage();
  if (!c || !window || !st || c->scaleX() == 1) return false;  // the whole picture shows
  pf::Rect w = window->getBounds(nullptr);
  // A box larger than the window is centred; else it moves in by as little as it takes, with
  // a margin, so that stepping along a row does not jump the picture at every step.
  const double margin = 24;
  auto shift = [&](double lo, double hi, double wlo, double whi) {
    if (hi - lo > whi - wlo - 2 * margin) return (wlo + whi) / 2 - (lo + hi) / 2;
    if (lo < wlo + margin) return wlo + margin - lo;
    if (hi > whi - margin) return whi - margin - hi;
    return 0.0;
  };
  double dx = shift(stageBox.x, stageBox.right(), w.x, w.right());
  double dy = shift(stageBox.y, stageBox.bottom(), w.y, w.bottom());
  if (dx == 0 && dy == 0) return false;
  pf::Point from = globalToLocal({0, 0}), to = globalToLocal({dx, dy});
  double oldX = c->x(), oldY = c->y();
  c->setPosition(c->x() + to.x - from.x, c->y() + to.y - from.y);
  changeSite();
  return c->x() != oldX || c->y() != oldY;
}
