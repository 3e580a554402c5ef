// The picture holder: one frame per picture (frame k + 1 holds picture k). On every frame it
// has `mc`, the picture container (regions, the layer clip `baseMC`, and line work that is not
// a clip), and `maskMC`, the window through which the picture is seen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/display/bitmap.h"
#include "platform/display/clip.h"
#include "platform/stage/stage.h"

class DrawUI : public pf::MovieClip {
 public:
  DrawUI();
  ~DrawUI() override;

  pf::MovieClip* mc() const;
  pf::DisplayObject* maskMC() const;

  // Opens the picture of the current frame: every region uncoloured (or coloured from
  // PublicData::curRecordObj), histories empty.
  void initDraw();
  void changeColor(pf::MovieClip* pMC, uint32_t pColor);
  void resetColor();
  // Captures the open picture into PublicData::curRecordObj.
  void goRecord();
  // Keeps the picture covering its window.
  void changeSite();
  // Switches between the full picture and the proxy image shown while it moves.
  void setPartsVisible(bool v);

  struct Region {
    std::weak_ptr<pf::MovieClip> mc;
    int index = 0;  // child position in `mc`
    uint32_t color = 0xFFFFFF;
  };
  const std::vector<Region>& regions() const { return regions_; }
  // The colour of a region (0xFFFFFF if it is not one of the open picture's).
  uint32_t colorOf(const pf::MovieClip* region) const;
  // A stage point where a tap really reaches `region` (its own shapes, not line work over
  // it), or none (covered, or the picture takes no input).
  static std::optional<pf::Point> tapPoint(pf::Stage& stage, pf::DisplayObject& region);
  // Pans the enlarged picture so that `stageBox` (stage units) lies inside its window, as far
  // as the picture can move; true when it moved.
  bool bringIntoView(const pf::Rect& stageBox);
  // Home position of the picture container: where it sits at zoom step 0.
  pf::Point home() const { return home_; }
  // Where `localBox` of `space` (inside the picture) lies in the preview's snapshot.
  pf::Rect previewBox(const pf::DisplayObject& space, const pf::Rect& localBox) const;
  // The preview bar drew `box` of its snapshot (all of it when null).
  void previewDrawn(const pf::Rect* box);

  std::shared_ptr<pf::Bitmap> bmp;  // proxy image: no smoothing; empty unless the picture moves

  // --- pan
  void startPanTicks();   // the per-tick step, on the stage, once for the run
  void listenPanPress();  // presses on the picture container
  void doMCDown();
  void doMCMove();
  void doMCUp();
  bool partsVisible() const { return partsVisible_; }
  bool moving() const { return _screenMoving; }
  bool pressHeld() const { return _tap; }

 private:
  static bool isRegion(const pf::DisplayObject& child);
  void onRegionTap(pf::MovieClip* region);
  // Refreshes the preview after `ms` where `box` (snapshot pixels) changed; all when null.
  void schedulePreview(double ms, const pf::Rect* box);
  void refreshPreview();
  Region* find(const pf::MovieClip* region);

  std::vector<Region> regions_;
  std::unordered_map<const pf::MovieClip*, size_t> regionIndex_;  // region -> its entry
  bool _qualityLOW = false;     // the stage's quality was lowered while the picture moves
  bool _tap = false;            // a press that began on the enlarged picture is held
  bool _screenMoving = false;   // that press has started to move the picture
  double _oldX = 0, _oldY = 0;  // the pointer in holder coordinates at the previous tick
  bool partsVisible_ = true;
  std::weak_ptr<pf::DisplayObject> homeOf_;  // the container whose home is `home_`
  pf::Point home_;
  std::optional<pf::Rect> previewPending_;  // snapshot area that changed since it was drawn
};
