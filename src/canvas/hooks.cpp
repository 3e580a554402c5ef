#include "canvas/hooks.h"

// Sound, the history bar, the preview bar, the pencil layer and pan and zoom are built in their
// own steps; until each lands its call here has no effect.
namespace hooks {

void click() {}
void refreshRecords() {}
void refreshColor() {}
void updateIco(DrawUI&) {}
void setIcoPos(double, double) {}
pf::BitmapDataPtr penLayerBitmap() { return nullptr; }
void setPenLayerVisible(bool) {}
void startPanTicks(DrawUI&) {}
void listenPanPress(DrawUI&) {}

}  // namespace hooks
