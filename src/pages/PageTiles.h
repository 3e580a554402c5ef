// The family's pages on the picture strip: a card per page (its picture, its name, a spinner
// while it is read, a small mark when it cannot be coloured) and the add tile, which reacts
// to a press held for HOLD_MS while a ring fills (grown-ups add pages; a child's tap only
// clicks).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pages/PageLibrary.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"

namespace pages {

class PageTile {
 public:
  // A card made from the art's "PageThumb" symbol, named `name`.
  explicit PageTile(const std::string& name);
  std::shared_ptr<pf::MovieClip> clip() const { return clip_; }
  // Shows the page as it is now (picture, name, spinner, mark).
  void show(const PagePtr& page);
  const PagePtr& page() const { return page_; }

 private:
  std::shared_ptr<pf::MovieClip> clip_;
  PagePtr page_;
  pf::BitmapDataPtr shownThumb_;
};

class AddTile {
 public:
  static constexpr double HOLD_MS = 2000;
  AddTile();
  ~AddTile();
  std::shared_ptr<pf::MovieClip> clip() const { return clip_; }
  // A tap (press and release before the hold is complete).
  std::function<void()> onTap;
  // The press was held long enough.
  std::function<void()> onHeld;
  // How far the hold is, 0 to 1 (0 when nothing is held).
  double progress() const { return progress_; }

 private:
  void press();
  void tick();
  void release(bool completed);
  void drawRing();
  std::shared_ptr<pf::MovieClip> clip_;
  std::shared_ptr<pf::Shape> ring_;
  bool holding_ = false;
  bool fired_ = false;
  double since_ = 0;
  double progress_ = 0;
};

}  // namespace pages
