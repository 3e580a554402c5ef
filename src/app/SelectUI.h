// The picture-selection overlay: the ten thumbnails, then the family's own pages, then the
// add tile, on a strip that slides one card (490 units) per tap of its arrows; a tap on a
// thumbnail opens that picture fresh.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/PageTiles.h"
#include "platform/display/clip.h"

class SelectUI : public pf::MovieClip {
 public:
  static constexpr double STEP = 490;
  // The last position that still shows one of the ten (two cards show at a time).
  static constexpr int LAST_POSITION = 8;
  static constexpr int PICTURES = 10;
  // How long the message of a page that cannot be coloured stays.
  static constexpr double MESSAGE_MS = 3500;

  SelectUI();
  ~SelectUI() override;
  // Called with the chosen picture's number, 1 to 10.
  std::function<void(int)> selectDrawBack;
  // Called with the chosen page's content key.
  std::function<void(const std::string&)> selectPageBack;
  // Called when the add tile was held (the shell opens the file chooser).
  std::function<void()> addPagesBack;
  int curId() const { return _curId; }
  // The last strip position: the last two cards show.
  int lastPosition() const;
  pf::DisplayObject* strip() const;

  // The strip is entered: the page folders are read again and the page cards rebuilt.
  void enterStrip();
  // A page's state changed: its card shows it.
  void updatePages();
  // Shows the friendly message of a page that cannot be coloured.
  void showPageMessage();

 private:
  void construct();
  void arrows();
  void slide(int by);
  void rebuildPages();
  void onPageTap(size_t i);
  int _curId = 0;
  std::vector<std::unique_ptr<pages::PageTile>> pageTiles_;
  std::unique_ptr<pages::AddTile> addTile_;
  std::shared_ptr<pf::MovieClip> message_;
  uint64_t messageGeneration_ = 0;
};
