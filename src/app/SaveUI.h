// The save-slot overlay of the show screen: eight slots that keep finished pictures for the
// run. A tap on an empty slot stores the open picture at once; a tap on a stored one opens the
// prompt `pointMC` below it: overwrite (`replayBtn`), open the stored picture to go on
// colouring (`playBtn`), or cancel (`noBtn`).
//
// Also here: the capture of the show screen without its buttons, which printing and saving as
// a file use.
#pragma once

#include <functional>

#include "platform/display/bitmap.h"
#include "platform/display/clip.h"

class SaveUI : public pf::MovieClip {
 public:
  static constexpr int SLOTS = 8;
  static constexpr double THUMB = 190;

  SaveUI();
  // Refreshes the eight thumbnails from the slot records and wires the slots and the prompt.
  void initShow();
  // Opens a picture on the colouring screen (the root clip's showGame).
  std::function<void()> showGame;
  int goDrawId() const { return _goDrawId; }

 private:
  void onSlot(int i);
  void wireButton(const char* name, std::function<void()> fn);
  int _goDrawId = 0;  // the picture in the slot whose prompt is open
};

// The show screen as it looks without its buttons and the sound button: the root drawn into a
// transparent bitmap of the stage's size.
pf::BitmapDataPtr captureShowScreen(pf::MovieClip& root);
// The print button: the captured screen as one page on the default printer, in the background,
// with a note ("Printing…", then "No printer found" when there is none). Taps while a page is
// on its way are ignored.
void printShowScreen(pf::MovieClip& root);
// Whether a page of printShowScreen is on its way (not handed to the print server yet).
bool printInFlight();
// The camera button: the captured screen as a JPEG file the user keeps, then a camera flash
// when it was stored. Where the desktop's dialog asks, the game stays dimmed and takes no taps
// until it closes (DialogVeil); taps meanwhile start no second dialog.
void saveShowScreen(pf::MovieClip& root);
// A white flash over the whole stage (the child `flashMC` of the root) that fades out.
void cameraFlash(pf::MovieClip& root);
inline constexpr const char* kFlashName = "flashMC";
inline constexpr double kFlashAlpha = 0.85;
inline constexpr double kFlashSeconds = 0.4;
