// The places where the colouring canvas calls into parts of the game that arrive later: the
// sound manager, the history bar, the preview bar, the pencil layer and pan and zoom. Each
// does nothing until its part is there; none pretends to a result.
#pragma once

#include "platform/display/bitmap.h"

class DrawUI;

namespace hooks {

void click();                         // the click sound (id 1) of the sound manager
void refreshRecords();                // the history bar's undo / redo buttons
void refreshColor();                  // the history bar's recent-colour swatches
void penUndo();                       // the pencil layer's undo (the history bar's button)
void penRedo();                       // the pencil layer's redo
void updateIco(DrawUI& holder);       // the preview bar's thumbnail
void setIcoPos(double x, double y);   // the preview bar's marker
pf::BitmapDataPtr penLayerBitmap();   // the pencil layer's bitmap, null without a layer
void setPenLayerVisible(bool v);      // shows or hides the pencil layer
void startPanTicks(DrawUI& holder);   // the per-tick pan step, started once
void listenPanPress(DrawUI& holder);  // presses on the picture that may pan it

// Redraws the thumbnail where `localBox` (in `space`'s coordinates, inside the picture) lies.
void updateIcoArea(DrawUI& holder, const pf::DisplayObject& space, const pf::Rect& localBox);

}  // namespace hooks
