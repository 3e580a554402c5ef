// The wait message: a centred message raised on top of everything for the moment it takes to
// open a picture or the selection overlay.
#pragma once

#include <memory>

#include "platform/display/clip.h"
#include "platform/stage/stage.h"

class LoadingMsg : public pf::MovieClip {
 public:
  // Builds itself from the art "WaitMc", centred on `stage` (the root clip's), hidden and off
  // the display.
  static std::shared_ptr<LoadingMsg> create(pf::Stage* stage);
  // Shown: on top of the stage with the current loading text and "..."; hidden: off the
  // display.
  void show(bool v);
  bool shown() const { return visible() && parent() != nullptr; }

 private:
  std::weak_ptr<pf::Stage> stage_;  // where it is raised
};
