#include "canvas/hooks.h"

#include "app/SoundManager.h"
#include "canvas/BasePen.h"
#include "canvas/DrawUI.h"
#include "canvas/PenBar.h"
#include "canvas/PublicData.h"
#include "canvas/TipBar.h"

// Sound, the history bar, the preview bar, the pencil layer and pan and zoom are built in their
// own steps; until each lands its call here has no effect.
namespace hooks {

void click() { SoundManager::GetInstance().playEffectSound(1); }
void refreshRecords() {
  if (auto* bar = PublicData::penBar.get()) bar->refreshRecords();
}
void refreshColor() {
  if (auto* bar = PublicData::penBar.get()) bar->refreshColor();
}
void penUndo() {
  if (auto* pen = PublicData::pen.get()) pen->readRecored();
}
void penRedo() {
  if (auto* pen = PublicData::pen.get()) pen->readNextRecored();
}
void updateIco(DrawUI& holder) {
  if (auto* bar = PublicData::tipBar.get()) bar->updateIco(holder);
}
void updateIcoArea(DrawUI& holder, const pf::DisplayObject& space, const pf::Rect& localBox) {
  if (auto* bar = PublicData::tipBar.get()) {
    pf::Rect box = holder.previewBox(space, localBox);
    bar->updateIco(holder, &box);
  }
}
void setIcoPos(double x, double y) {
  if (auto* bar = PublicData::tipBar.get()) bar->setIcoPos(x, y);
}
pf::BitmapDataPtr penLayerBitmap() {
  auto* pen = PublicData::pen.get();
  return pen ? pen->bmd : nullptr;
}
void setPenLayerVisible(bool v) {
  if (auto* pen = PublicData::pen.get(); pen && pen->bm) pen->bm->setVisible(v);
}
void startPanTicks(DrawUI& holder) { holder.startPanTicks(); }
void listenPanPress(DrawUI& holder) { holder.listenPanPress(); }

}  // namespace hooks
