// The quiet state of the game while a desktop dialog (the save dialog) is open: the screen is
// dimmed, takes no taps and hears no keys, and goes on drawing; it comes back as the dialog
// closes. A stage child named "dialogVeil", over everything else.
#pragma once

#include <memory>

#include "platform/display/display_object.h"
#include "platform/stage/stage.h"

class DialogVeil : public pf::Sprite {
 public:
  static constexpr const char* NAME = "dialogVeil";
  static void show(pf::Stage& stage);
  static void hide(pf::Stage& stage);
  static bool shown(pf::Stage& stage);
  ~DialogVeil() override;

 private:
  std::weak_ptr<pf::Stage> stage_;
  pf::ListenerId keyListener_ = 0;
};
