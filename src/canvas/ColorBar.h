// The palette: 96 fixed colours on four pages of 24 swatches, the fill and pencil tool buttons
// and the pencil's size chooser. The current colour is class-wide: fills and pencil strokes use
// it, and it outlives the colouring screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/clip.h"
#include "platform/time/time.h"

class ColorBar : public pf::MovieClip {
 public:
  static constexpr int PAGES = 4;
  static constexpr int SWATCHES = 24;
  // A release this long after the pencil was chosen closes the size chooser; earlier ones
  // belong to the tap that chose the pencil.
  static constexpr double CHOOSER_ARM_MS = 100;

  static uint32_t currColor;  // 0xRRGGBB, yellow at launch
  // The palette by page; a swatch's index in a page is its name's position in mcNames.
  static const std::array<std::array<uint32_t, SWATCHES>, PAGES> colors;
  static const std::array<std::string, SWATCHES> mcNames;

  ColorBar();
  ~ColorBar() override;

  // Back to page 1 with the size chooser closed; wires every button (once, however often it
  // runs).
  void init();

  int seri = 0;                   // the page shown, 0 to 3
  std::function<void()> callFun;  // the colour-chosen routine

  bool sizeChooserVisible() const;

 private:
  void showPage();
  void page(int by);
  void onSwatch(int index);
  void onPencil();
  void armChooserClose();
  void stopChooserListening();

  pf::TimeoutId armTimeout_ = 0;
  // On the stage while the chooser waits for a release.
  pf::ListenerId releaseListener_ = 0;
  std::weak_ptr<pf::DisplayObject> releaseStage_;
};
