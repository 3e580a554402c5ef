// The colouring state shared by the whole game: one set for the whole run, alive from launch to
// exit. The colouring classes and the shell find each other through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/PenStep.h"
#include "canvas/Ref.h"
#include "platform/display/bitmap.h"
#include "platform/display/clip.h"

class DrawUI;
class PenBar;
class TipBar;
class QianBi;

// One fill to undo or redo: the region and the colour to give it back.
struct FillRecord {
  Ref<pf::MovieClip> mc;
  uint32_t color = 0xFFFFFF;
};

// A stored picture. Every field is absent in an empty record.
struct SlotRecord {
  pf::BitmapDataPtr btData;  // opaque 655 x 655 snapshot
  // One entry per child position of the picture container: a region's colour, or empty.
  std::optional<std::vector<std::optional<uint32_t>>> colorArr;
  // The pencil layer as it was stored, compressed as the undo steps are: a copy, so that what
  // is drawn after storing stays out of the slot, and reopening brings the lines back.
  PenStepPtr penData;
  std::optional<int> curDrawId;
  // The family's page it holds (the page's content key), empty for one of the ten.
  std::string page;
  bool empty() const { return !btData && !colorArr && !penData && !curDrawId && page.empty(); }
};

struct PublicData {
  static Ref<pf::MovieClip> main;  // the root clip, the shell around the canvas
  static Ref<DrawUI> drawUI;
  static Ref<PenBar> penBar;
  static Ref<TipBar> tipBar;
  static Ref<QianBi> pen;
  static int curDrawId;
  static std::shared_ptr<SlotRecord> curRecordObj;
  static std::vector<FillRecord> records;
  static std::vector<FillRecord> nextRecords;
  // Pencil undo and redo: each step holds only what it changes (see PenStep).
  static std::vector<PenStepPtr> penRecords;
  static std::vector<PenStepPtr> penNextRecords;
  static int penId;    // 1 fill, 2 pencil
  static int curSize;  // pencil thickness
  static const std::vector<int> penSizeArr;
  static std::vector<uint32_t> selectColorArr;  // recent colours, newest first, at most 3
  static std::vector<std::shared_ptr<SlotRecord>> drawRecordArr;
  static int scaleNum;  // zoom step 0..200
  // The open page of the family's own (its content key); empty while one of the ten is open.
  static std::string curPage;
  // 2 once a zoom or pan gesture arrived since the last press / release: a drag of the picture,
  // not a stroke. The shell sets it from the stage's gestures.
  static int zoomingNow;

  // What the canvas asks of the shell above it, which installs these; each does nothing while
  // it is empty. The click sound of every button and tap:
  static std::function<void()> clickSound;
  // The hand pointer shows tool 1 (fill) or 2 (pencil) and the current colour:
  static std::function<void(int)> changeHand;
  static void click() {
    if (clickSound) clickSound();
  }

  // Back to the state of a fresh launch (tests start every game run with it).
  static void resetAll();
};
