#include "platform/storage/paths.h"

#include <cstdlib>
#include <system_error>

#include "platform/log.h"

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
  std::filesystem::path abs = std::filesystem::absolute(dir, ec);
  overrideRoot() = ec ? dir : abs.lexically_normal();
}

std::filesystem::path assetsDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path next = exe.parent_path() / "assets";
    if (std::filesystem::is_directory(next, ec)) return next;
  }
#ifdef COLOURING_SOURCE_ASSETS
  return COLOURING_SOURCE_ASSETS;
#else
  return std::filesystem::current_path() / "assets";
#endif
}

}  // namespace pf
