// The family's pages in the grown-ups' corner: a page of the corner that lists every page with
// its picture and name (a spinner while it is read, the strip's orange mark when it cannot be
// coloured), eight cards at a time with arrows between them, a button that opens the same file
// chooser as the strip's add tile, and a bin on every page the game copied into the family's
// own folder. The bin asks first ("sure?"), then deletes that copy; pages of the other folders
// (COLOURING_PAGES, --pages) show a small folder instead and stay.
//
// It lies over the corner's screen, as its child "familyPages"; the shell opens it from the
// corner's button of the family's pages and tells it when the library changed.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "pages/PageLibrary.h"
#include "platform/display/clip.h"

namespace pf {
class Stage;
}

class CornerPages : public pf::MovieClip {
 public:
  static constexpr const char* NAME = "familyPages";
  static constexpr int COLUMNS = 4;
  static constexpr int PER_VIEW = 8;  // two rows of four
  static constexpr double CARD_STEP_X = 168, CARD_STEP_Y = 200;
  static constexpr double PIC_SIDE = 136;  // the page's picture on its card

  // Puts the page over `corner` (replacing an open one).
  static std::shared_ptr<CornerPages> open(pf::MovieClip& corner);
  // The page open on the stage's corner, or null.
  static CornerPages* existing(pf::Stage& stage);

  CornerPages();
  // The add button: the shell's file chooser.
  std::function<void()> addPages;

  // Follows the library: cards for what is there now, each showing its page's state.
  void update();
  void close();
  // The view of cards showing (0 first) and how many views there are.
  int view() const { return view_; }
  int views() const;
  // The page whose removal is being asked about, or null.
  const pages::PagePtr& asking() const { return asking_; }

  // The driver's "cornerPages".
  nlohmann::json dumpState() const;

 private:
  void writeTexts();
  void showView(int view);
  void showCard(pf::MovieClip& card, const pages::PagePtr& page);
  void askRemove(const pages::PagePtr& page);
  void answer(bool remove);
  std::vector<pages::PagePtr> list_;
  std::vector<std::shared_ptr<pf::MovieClip>> cards_;
  std::shared_ptr<pf::MovieClip> confirm_;
  pages::PagePtr asking_;
  int view_ = 0;
};
