#include "canvas/TipBar.h"

#include <cmath>

#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "platform/display/renderer.h"
#include "platform/stage/stage.h"
#include "platform/time/time.h"

TipBar::TipBar() {
  addFrameScript(1, [this] { construct(); });
}

void TipBar::construct() {
  stop();
  PublicData::tipBar = std::static_pointer_cast<TipBar>(shared_from_this());
  auto data = std::make_shared<pf::BitmapData>(SNAPSHOT, SNAPSHOT, false, 0xFFFFFFFF);
  bmp = std::make_shared<pf::Bitmap>(data, true);
  bmp->setName("bmp");
  bmp->setScale(_w / SNAPSHOT);
  if (auto* base = child<pf::MovieClip>("baseMC")) {
    base->addChild(bmp);
    base->setButtonMode(true);
    base->on(pf::ev::CLICK, "preview", [this](pf::Event& e) {
      auto& m = static_cast<pf::MouseEvent&>(e);
      onTap({m.stageX, m.stageY});
    });
  }
  if (auto* marker = getChildByName("icoMc")) marker->setMouseEnabled(false);
}

void TipBar::updateIco(DrawUI& drawMC, const pf::Rect* box) {
  pf::MovieClip* c = drawMC.mc();
  if (!c || !bmp || !bmp->bitmapData()) return;
  // A change redraws its own box (with room for the antialiased edge); a full redraw also
  // covers whatever was still waiting for its refresh.
  pf::Rect clip = box ? box->outset(2).intersect(bmp->bitmapData()->rect()) : pf::Rect{};
  if (box && clip.empty()) return;
  drawMC.previewDrawn(box ? &clip : nullptr);
  auto& data = *bmp->bitmapData();
  // The picture on screen at zoom step 0 already is the snapshot's raster: a copy (or a good
  // downsample on a large window) of its tiles costs far less than drawing it again.
  if (pf::Stage* st = stage(); st && c->scaleX() == 1 && c->scaleY() == 1) {
    pf::Matrix snapshotToWindow = st->windowMatrix() * c->concatenatedMatrix() *
                                  pf::Matrix{1, 0, 0, 1, -drawMC.home().x, -drawMC.home().y};
    pf::Rect area = box ? clip : data.rect();
    data.fillRect(area, 0xFFFFFFFF);
    if (pf::Renderer::drawFromTiles(*c, data.surface(), snapshotToWindow, &area)) {
      data.changed(&area);
      bmp->setScale(_w / SNAPSHOT);
      return;
    }
  }
  // The snapshot always shows the whole picture at zoom step 0, while the screen keeps its zoom
  // (and, since the container is only put there for the snapshot, repaints nothing for it).
  c->withMatrix({1, 0, 0, 1, drawMC.home().x, drawMC.home().y}, [&] {
    data.draw(drawMC, {}, nullptr, box ? &clip : nullptr);  // over what was there
  });
  bmp->setScale(_w / SNAPSHOT);
}

void TipBar::setIcoPos(double pos_x, double pos_y) {
  auto* marker = getChildByName("icoMc");
  if (!marker) return;
  pf::TweenVars v;
  v.x = pos_x * 190 / 655;
  v.y = pos_y * 190 / 655;
  pf::Tween::to(marker, 0.3, v);
}

void TipBar::onTap(pf::Point stagePoint) {
  auto* base = getChildByName("baseMC");
  auto* holder = PublicData::drawUI.get();
  if (!base || !holder || !holder->mc()) return;
  pf::Point p = base->globalToLocal(stagePoint);
  double f = PublicData::scaleNum * 0.02 + 4;
  double posX = (p.x - base->width() * 0.5) * f;
  double posY = (p.y - base->height() * 0.5) * f;
  pf::MovieClip* c = holder->mc();
  c->setPosition(holder->home().x - posX, holder->home().y - posY);
  holder->changeSite();
  if (auto* marker = getChildByName("icoMc")) {
    pf::TweenVars v;
    v.x = base->x() + p.x;
    v.y = base->y() + p.y;
    pf::Tween::to(marker, 0.2, v);
  }
}
