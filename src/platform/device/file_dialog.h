// The desktop's file dialogs, shown without holding up the game.
//
// A dialog runs on a worker thread of its own: the desktop portal first (its answer arrives as
// the request's "Response" signal on the session bus), else zenity or kdialog (kdialog first on
// KDE) as a child process whose output the worker waits on, sleeping. The game's loop goes on
// drawing and ticking meanwhile; the answer is handed to it through its post box. The dialog is
// kept above the game's window (the portal's parent window, zenity's and kdialog's --attach)
// and titled by the caller, in the game's language.
//
// Two modes: Save (one file, a suggested name) and Open (existing files, one or several).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pf {

struct FileDialogRequest {
  enum class Mode { Save, Open };
  Mode mode = Mode::Save;
  std::string title;
  std::filesystem::path folder;  // where the dialog opens; made when missing
  std::string name;              // Save: the suggested file name
  bool multiple = false;         // Open: several files may be chosen
  // The one filter offered ("JPEG", {"*.jpg", "*.jpeg"}, {"image/jpeg"}); none when empty.
  std::string filterName;
  std::vector<std::string> patterns;
  std::vector<std::string> mimeTypes;
};

struct FileDialogAnswer {
  enum Kind {
    NotShown,   // no dialog could be shown (no bus, no portal, no program): try something else
    Chosen,     // the user chose `paths` (one for Save)
    Cancelled,  // the user closed the dialog
  } kind = NotShown;
  std::vector<std::filesystem::path> paths;
};

// The window the dialogs belong to: an X11 window id (0: none, as on Wayland or headless).
// The window backend sets it once its window exists.
void setDialogParentWindow(uint64_t x11Window);
uint64_t dialogParentWindow();

// Asks on the calling thread and waits for the answer (the worker's part; tests call it too).
// Why a dialog was not shown goes to the log ("[Dialog] ...").
FileDialogAnswer runFileDialog(const FileDialogRequest& request);

// Hands work to the game's loop from any thread; false (and the work dropped) once the loop is
// gone. The runtime's post box is one.
using PostToLoop = std::function<bool(std::function<void()>)>;

// Shows the dialog on a worker and runs `done` on the loop (through `post`) with the answer.
// False, and `done` never called, while another dialog is open: one at a time.
bool showFileDialog(PostToLoop post, FileDialogRequest request,
                    std::function<void(const FileDialogAnswer&)> done);
// Whether a dialog of showFileDialog is open (its answer not delivered yet).
bool fileDialogOpen();

// The command lines of the dialog programs (no shell runs them).
std::vector<std::string> zenityCommand(const FileDialogRequest& request, uint64_t parent);
std::vector<std::string> kdialogCommand(const FileDialogRequest& request, uint64_t parent);
// The chosen paths in a dialog program's output: one a line, blank lines dropped.
std::vector<std::filesystem::path> dialogOutputPaths(const std::string& out);

}  // namespace pf
