// The save-file operation: hands bytes to the user under a suggested name.
//
// On a desktop with a display the user picks the place in the desktop's own save dialog
// (zenity, or kdialog on KDE). Where no dialog can be shown the file goes into the user's
// pictures folder under a name that never replaces an existing file. A run with a redirected
// storage root (`--data DIR`) keeps it under DIR/Pictures, and tests point it at a folder of
// their own; both write without asking. The desktop portal's dialog is asked before zenity's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pf {

enum class SaveOutcome { Stored, Cancelled, Failed };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::filesystem::path path;  // where the bytes went (Stored only)
};

// Stores `bytes` as a file the user chooses, suggested `suggestedName`. The outcome is logged
// ("[Save] ...") and returned; nothing is shown to the player.
SaveResult saveFile(const std::vector<uint8_t>& bytes, const std::string& suggestedName);

// Makes saveFile write into `dir` without a dialog (made when missing); an empty path restores
// the normal behaviour. The environment variable COLOURING_SAVE_DIR does the same for a run.
void setSaveFolderForTests(const std::filesystem::path& dir);

// The file the last successful saveFile wrote; empty before any.
std::filesystem::path lastSavedFile();

// Asks the desktop for pictures to open (.svg, .svgz, .png, .jpg, .jpeg; several at once):
// the portal's file chooser, else zenity or kdialog. Empty when cancelled or when no dialog
// can be shown. Blocks like the save dialog, keeping the window alive meanwhile.
std::vector<std::filesystem::path> askOpenPictures(const std::string& title);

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
