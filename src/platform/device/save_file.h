// The save-file operation: hands bytes to the user under a suggested name.
//
// On a desktop with a display the user picks the place in the desktop's own save dialog
// (file_dialog.h: the portal, else zenity or kdialog), which opens in the pictures folder.
// Where no dialog can be shown the file goes into the user's pictures folder under a name that
// never replaces an existing file. A run with a redirected storage root (`--data DIR`) keeps it
// under DIR/Pictures, and tests point it at a folder of their own; both write without asking.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/device/file_dialog.h"

namespace pf {

enum class SaveOutcome { Stored, Cancelled, Failed };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::filesystem::path path;  // where the bytes went (Stored only)
};

// Stores `bytes` as a file the user chooses, suggested `suggestedName`, in a dialog titled
// `title`; waits for the dialog on the calling thread. The outcome is logged ("[Save] ...")
// and returned; nothing is shown to the player.
SaveResult saveFile(const std::vector<uint8_t>& bytes, const std::string& suggestedName,
                    const std::string& title = "");

// The user's pictures folder (XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures; under a
// redirected root, ROOT/Pictures), where the dialogs open. Not made here.
std::filesystem::path userPicturesFolder();

// Whether a save would ask the user now (a display, and no quiet folder for this run).
bool saveNeedsDialog();

// The game's way: the dialog runs without holding up the loop (showFileDialog), the bytes are
// written once it answers, and `done` runs on the loop (through `post`) with the outcome. Where
// no dialog is asked for, the file is written at once and `done` posted. A save asked for while
// a dialog is open is not stored (Cancelled).
void saveFileInBackground(PostToLoop post, std::vector<uint8_t> bytes,
                          const std::string& suggestedName, const std::string& title,
                          std::function<void(const SaveResult&)> done);

// Makes saveFile write into `dir` without a dialog (made when missing); an empty path restores
// the normal behaviour. The environment variable COLOURING_SAVE_DIR does the same for a run.
void setSaveFolderForTests(const std::filesystem::path& dir);

// The file the last successful saveFile wrote; empty before any.
std::filesystem::path lastSavedFile();

// Writes `bytes` into `dir` as `name`, or as "stem-2.ext", "stem-3.ext", ... when that name is
// taken: an existing file is never replaced. Returns the path written, empty on failure.
// The file is written unnamed and then linked (O_TMPFILE), else as a temporary renamed without
// replacing (FAT and exFAT), else created exclusively under its name; temporaries a killed run
// left in `dir` are removed first.
std::filesystem::path writeUniqueFile(const std::filesystem::path& dir, const std::string& name,
                                      const std::vector<uint8_t>& bytes);

// What the file system of the save folder lacks, to test each way of writeUniqueFile on any
// disk (a FAT stick has none of the three).
struct SaveFileSystemLimits {
  bool noUnnamedFiles = false;     // O_TMPFILE
  bool noHardLinks = false;        // link, linkat
  bool noRenameNoReplace = false;  // renameat2(RENAME_NOREPLACE)
};
void setSaveFileSystemLimitsForTests(const SaveFileSystemLimits& limits);

}  // namespace pf
