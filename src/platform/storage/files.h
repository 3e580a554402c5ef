// Files in the three storage places, written atomically, and the single-string file.
//
// On a desktop the places live under the XDG data home and nowhere else: App is the game's
// private folder ($XDG_DATA_HOME/colouring/), Documents and Home are both the folder that the
// publisher's games share ($XDG_DATA_HOME/lumiroute/). Nothing is written in the home itself or
// in the documents folder; what earlier versions left there is moved once (adoptLegacyFolder).
// A run that redirected the root (`--data DIR`, tests) keeps every place under it:
// DIR/colouring, DIR/Documents, DIR/home.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pf {

enum class Place { App = 0, Documents = 1, Home = 2 };

// The folder of a place (not created here).
std::filesystem::path placeDir(Place place);
// `relative` under the place's folder. Empty when `relative` is absolute or climbs out with
// "..": callers pass names of their own, but names built from outside input are refused here.
std::filesystem::path placePath(Place place, const std::filesystem::path& relative);

// The name of the shared folder under the XDG data home.
inline constexpr const char* kSharedFolderName = "lumiroute";

// Where earlier versions kept a place: the documents folder (as xdg-user-dir finds it) for
// Documents, the home folder for Home; none for App or under a redirected root.
std::vector<std::filesystem::path> legacyPlaceDirs(Place place);

// Moves what earlier versions left in `relative` under a legacy folder of `place` into the
// place's own folder: files not there yet are moved (renamed, else copied and removed), the
// emptied old folder is removed. Runs at most once per folder and run, logs under
// "[Storage]", and never fails the caller. Returns how many files were moved.
int adoptLegacyFolder(Place place, const std::filesystem::path& relative);

// Writes the whole file atomically (a temporary beside it, flushed, then renamed over it),
// creating missing folders. False, with a log line under `logPrefix`, when it cannot.
bool writeFileAtomic(const std::filesystem::path& file, const std::string& bytes,
                     const std::string& logPrefix = "[Storage] ");

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };
struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
};
// Reads a whole regular file of at most `maxBytes`.
ReadResult readFile(const std::filesystem::path& file, size_t maxBytes = 16 << 20);

// The single-string file: a 16-bit big-endian byte count, then that many bytes of UTF-8.
constexpr size_t kMaxStringFileBytes = 65535;
// False (logged) for a text over 65,535 bytes: nothing is written then.
bool writeStringFile(const std::filesystem::path& file, const std::string& text,
                     const std::string& logPrefix = "[Storage] ");
// The text; Missing when there is no file, Unreadable when it cannot be read as one string
// (too short for its count, or not UTF-8).
ReadResult readStringFile(const std::filesystem::path& file);

}  // namespace pf
