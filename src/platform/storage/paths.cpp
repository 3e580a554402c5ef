/*
 * Decides the storage root and the assets folder from a process-wide override, environment
 * variables and the program's own location. The override is read on each call, so setStorageRoot
 * should run before records are opened: a LocalRecord fixes its path when it is built.
 */
#include "platform/storage/paths.h"

#include <cstdlib>
#include <system_error>

#include "platform/log.h"

#ifndef COLOURING_DATA_FROM_BIN
#define COLOURING_DATA_FROM_BIN "../share/colouring"
#endif
#ifndef COLOURING_BUILD_DIR
#define COLOURING_BUILD_DIR ""
#endif

namespace pf {
namespace {

std::optional<std::filesystem::path>& overrideRoot() {
  static std::optional<std::filesystem::path> root;
  return root;
}

std::filesystem::path xdgDataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/') return x;
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".local/share";
  devLog("[Storage] neither XDG_DATA_HOME nor HOME is set; storing under the current folder");
  return std::filesystem::current_path() / ".local/share";
}

}  // namespace

std::filesystem::path storageRoot() {
  if (auto& o = overrideRoot()) return *o;
  return xdgDataHome();
}

std::optional<std::filesystem::path> storageRootOverride() { return overrideRoot(); }

void setStorageRoot(const std::filesystem::path& dir) {
  if (dir.empty()) {
    overrideRoot().reset();
    return;
  }
  std::error_code ec;
  // Made absolute once, here, so a later change of the current folder does not move the storage.
  // If that fails, the path is kept as given.
  std::filesystem::path abs = std::filesystem::absolute(dir, ec);
  overrideRoot() = ec ? dir : abs.lexically_normal();
}

std::filesystem::path assetsDirectory() {
  namespace fs = std::filesystem;
  if (const char* a = std::getenv("COLOURING_ASSETS"); a && *a) return a;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path bin = ec ? fs::path() : exe.parent_path();
#ifdef COLOURING_SOURCE_ASSETS
  // Only the program of the build folder, which was never installed, uses the source tree.
  if (!bin.empty() && fs::equivalent(bin, COLOURING_BUILD_DIR, ec)) return COLOURING_SOURCE_ASSETS;
#endif
  // With no readable link to the program, the current folder stands in for its bin folder.
  if (bin.empty()) return fs::current_path(ec) / COLOURING_DATA_FROM_BIN;
  // Purely textual: with the default value, /opt/game/bin gives /opt/game/share/colouring.
  return (bin / COLOURING_DATA_FROM_BIN).lexically_normal();
}

}  // namespace pf
