// Files in the three storage places, written atomically, and the single-string file.
//
// The places live under the XDG folders on a desktop, or all under the root that a run
// redirected (`--data DIR`, tests): App = the game's private storage folder, Documents = the
// user's documents folder, Home = the user's home folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace pf {

enum class Place { App = 0, Documents = 1, Home = 2 };

// The folder of a place (not created here).
std::filesystem::path placeDir(Place place);
// `relative` under the place's folder. Empty when `relative` is absolute or climbs out with
// "..": callers pass names of their own, but names built from outside input are refused here.
std::filesystem::path placePath(Place place, const std::filesystem::path& relative);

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

// Whether bytes start like a gzip stream (an .svgz file).
bool isGzip(const std::string& bytes);
// The bytes a gzip stream holds; empty with `ok` false when it is not a whole one or would
// unpack to more than `maxBytes`.
std::string gunzip(const std::string& bytes, size_t maxBytes, bool* ok);

}  // namespace pf
