// Where the game keeps its files and finds its assets.
//
// Every storage place (private storage, documents, home) lives under one root that a run can
// redirect (`colouring --data DIR`, or a temporary folder in tests), so that a run never
// touches the player's real files unless it means to.
#pragma once

#include <filesystem>
#include <optional>

namespace pf {

// The folder under which the game's storage lives: the redirected root when one is set, else
// the XDG data home ($XDG_DATA_HOME, or ~/.local/share).
std::filesystem::path storageRoot();

// The redirected root, when a run set one. Storage code roots all of its places (private
// storage, documents, home) under it when present, and uses the XDG places otherwise.
std::optional<std::filesystem::path> storageRootOverride();

// Redirects every storage place under `dir` (made absolute); an empty path restores the
// default places.
void setStorageRoot(const std::filesystem::path& dir);

// The assets folder (art, sounds, language files): $COLOURING_ASSETS when set; else, for the
// program of the build folder, the source tree's; else the installed one, found relative to the
// program (`../share/colouring` beside its `bin/`), so an installed tree can be moved. The
// folder may be missing: the game checks it before it starts.
std::filesystem::path assetsDirectory();

}  // namespace pf
