// The loading panel the advert manager shows while it waits to display an interstitial: a
// localised loading line (`loading`), a please-wait line (`wait`) and a progress bar
// (`progress_bar`, whose `bar` the manager scales from 0 to 1).
#pragma once

#include <memory>

#include "platform/display/clip.h"

class Loading : public pf::MovieClip {
 public:
  Loading();
  // A fresh panel from the art "Loading", its texts placed on its first frame.
  static std::shared_ptr<Loading> create();
};
