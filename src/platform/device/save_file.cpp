#include "platform/device/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/device/file_dialog.h"
#include "platform/log.h"
#include "platform/storage/paths.h"

namespace fs = std::filesystem;

namespace pf {

namespace {

std::optional<fs::path>& testFolder() {
  static std::optional<fs::path> dir;
  return dir;
}

fs::path& lastFile() {
  static fs::path p;
  return p;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return ::fsync(fd) == 0;
}

SaveFileSystemLimits& limits() {
  static SaveFileSystemLimits l;
  return l;
}

// The name of our temporaries: ".save-" and six characters (mkstemp's pattern).
constexpr const char* kTempPrefix = ".save-";

// Removes the temporaries that a run killed while saving left in `dir`. Only ours (the exact
// pattern) and only when older than a few minutes, so that a save in flight elsewhere is safe.
void sweepStaleTemporaries(const fs::path& dir) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.size() != 12 || n.rfind(kTempPrefix, 0) != 0) continue;
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    auto t = it->last_write_time(e2);
    if (e2 || now - t < std::chrono::minutes(10)) continue;
    if (fs::remove(it->path(), e2))
      devLog("[Save] removed a temporary left by an interrupted save: " + it->path().string());
  }
}

// A finished temporary file next to `target`'s place, or empty.
fs::path writeTemp(const fs::path& dir, const std::vector<uint8_t>& bytes) {
  std::string tmpl = (dir / (std::string(kTempPrefix) + "XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return {};
  bool ok = writeAll(fd, bytes);
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return {};
  }
  ::chmod(tmpl.c_str(), 0644);
  return tmpl;
}

// The user's pictures folder: XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures.
fs::path picturesFolder() {
  if (auto root = storageRootOverride()) return *root / "Pictures";
  std::string home = env("HOME");
  std::string config = env("XDG_CONFIG_HOME");
  fs::path dirs =
      (config.empty() ? fs::path(home) / ".config" : fs::path(config)) / "user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (!v.empty() && v.front() == '/' && fs::path(v) != fs::path(home)) return v;
  }
  return fs::path(home.empty() ? "." : home) / "Pictures";
}

bool haveDisplay() { return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty(); }

FileDialogRequest saveRequest(const fs::path& folder, const std::string& name,
                              const std::string& title) {
  FileDialogRequest r;
  r.mode = FileDialogRequest::Mode::Save;
  r.title = title.empty() ? "Save the picture" : title;
  r.folder = folder;
  r.name = name;
  r.filterName = "JPEG";
  r.patterns = {"*.jpg", "*.jpeg"};
  r.mimeTypes = {"image/jpeg"};
  return r;
}

// Replaces `target` atomically: the user chose it and confirmed the overwrite.
bool writeChosen(const fs::path& target, const std::vector<uint8_t>& bytes) {
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  sweepStaleTemporaries(dir);
  fs::path tmp = writeTemp(dir, bytes);
  if (tmp.empty()) return false;
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

SaveResult stored(const fs::path& p) {
  lastFile() = p;
  devLog("[Save] stored " + p.string());
  return {SaveOutcome::Stored, p};
}

SaveResult failed(const std::string& why) {
  devLog("[Save] failed: " + why);
  return {SaveOutcome::Failed, {}};
}

}  // namespace

namespace {

constexpr int kMaxCandidates = 10000;

fs::path candidateName(const fs::path& dir, const std::string& name, int n) {
  if (n == 1) return dir / name;
  fs::path base(name);
  return dir / (base.stem().string() + "-" + std::to_string(n) + base.extension().string());
}

// Tries each free name in turn with `place` (which fails with EEXIST when the name is taken).
// Returns the name placed, or empty with errno set by the last failure.
template <class Place>
fs::path firstFreeName(const fs::path& dir, const std::string& name, Place place) {
  for (int n = 1; n <= kMaxCandidates; ++n) {
    fs::path candidate = candidateName(dir, name, n);
    if (place(candidate)) return candidate;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// Errors that say "not this way here" (the file system or the system lacks it: no /proc for
// the unnamed file's link, no links on FAT, no RENAME_NOREPLACE), as opposed to a full disk.
bool unsupported(int e) {
  return e == EOPNOTSUPP || e == ENOTSUP || e == EINVAL || e == ENOSYS || e == EPERM ||
         e == EISDIR || e == EXDEV || e == EMLINK || e == ENOENT;
}

// 1. An unnamed file (O_TMPFILE) given its name by linkat: nothing is ever left behind, and
// linkat never replaces an existing name.
std::optional<fs::path> viaUnnamedFile(const fs::path& dir, const std::string& name,
                                       const std::vector<uint8_t>& bytes) {
  if (limits().noUnnamedFiles) return std::nullopt;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;  // not on this file system: the next way
  if (!writeAll(fd, bytes)) {
    int e = errno;
    ::close(fd);
    errno = e;
    return fs::path();  // a write error (a full disk) is an answer, not a reason to retry
  }
  ::fchmod(fd, 0644);
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  bool cannotLink = false;
  fs::path placed = firstFreeName(dir, name, [&](const fs::path& c) {
    if (limits().noHardLinks) {
      errno = EPERM;
    } else if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, c.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    cannotLink = errno != EEXIST;
    return false;
  });
  int e = errno;
  ::close(fd);
  errno = e;
  if (placed.empty() && cannotLink && unsupported(e)) return std::nullopt;
  return placed;
}

// 2. A named temporary renamed with RENAME_NOREPLACE (FAT and exFAT have no hard links but
// take this).
std::optional<fs::path> viaRename(const fs::path& dir, const std::string& name,
                                  const std::vector<uint8_t>& bytes) {
  fs::path tmp = writeTemp(dir, bytes);
  if (tmp.empty()) return fs::path();
  bool cannotRename = false;
  fs::path placed = firstFreeName(dir, name, [&](const fs::path& c) {
    if (limits().noRenameNoReplace) {
      errno = EINVAL;
    } else if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, c.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    cannotRename = errno != EEXIST;
    return false;
  });
  int e = errno;
  if (placed.empty()) ::unlink(tmp.c_str());
  errno = e;
  if (placed.empty() && cannotRename && unsupported(e)) return std::nullopt;
  return placed;
}

// 3. The name itself made with O_EXCL and written in place; a failed write removes it again.
fs::path viaExclusiveCreate(const fs::path& dir, const std::string& name,
                            const std::vector<uint8_t>& bytes) {
  bool writeFailed = false;
  fs::path placed = firstFreeName(dir, name, [&](const fs::path& c) {
    int fd = ::open(c.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
      int e = errno;
      ::unlink(c.c_str());
      writeFailed = true;
      errno = e == EEXIST ? EIO : e;  // never taken for "try the next name"
      return false;
    }
    return true;
  });
  (void)writeFailed;
  return placed;
}

}  // namespace

fs::path writeUniqueFile(const fs::path& dir, const std::string& name,
                         const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  sweepStaleTemporaries(dir);
  // Each way writes the whole file before it has its name, where the file system allows; an
  // existing file is never replaced, even by a race.
  if (auto p = viaUnnamedFile(dir, name, bytes)) return *p;
  if (auto p = viaRename(dir, name, bytes)) return *p;
  return viaExclusiveCreate(dir, name, bytes);
}

void setSaveFileSystemLimitsForTests(const SaveFileSystemLimits& l) { limits() = l; }

namespace {

std::string cleanName(const std::string& suggestedName) {
  std::string name = fs::path(suggestedName).filename().string();
  if (name.empty() || name == "." || name == "..") name = "image.jpg";
  return name;
}

// The folder a save goes into without asking, when this run has one.
std::optional<fs::path> quietFolder() {
  std::optional<fs::path> quiet = testFolder();
  if (!quiet && !env("COLOURING_SAVE_DIR").empty()) quiet = fs::path(env("COLOURING_SAVE_DIR"));
  if (!quiet && storageRootOverride()) quiet = picturesFolder();
  return quiet;
}

// Writes into `dir` (the quiet folder, or the pictures folder when no dialog could show).
SaveResult storeUnder(const fs::path& dir, const std::string& name,
                      const std::vector<uint8_t>& bytes) {
  fs::path p = writeUniqueFile(dir, name, bytes);
  if (p.empty()) return failed("cannot write into " + dir.string() + ": " + std::strerror(errno));
  return stored(p);
}

// What the dialog's answer makes of the save.
SaveResult afterDialog(const FileDialogAnswer& a, const std::string& name,
                       const std::vector<uint8_t>& bytes) {
  if (a.kind == FileDialogAnswer::Cancelled) {
    devLog("[Save] cancelled by the user");
    return {SaveOutcome::Cancelled, {}};
  }
  if (a.kind == FileDialogAnswer::Chosen && !a.paths.empty()) {
    const fs::path& chosen = a.paths.front();
    if (!writeChosen(chosen, bytes))
      return failed("cannot write " + chosen.string() + ": " + std::strerror(errno));
    return stored(chosen);
  }
  devLog("[Save] no save dialog could be shown; writing into the pictures folder");
  return storeUnder(picturesFolder(), name, bytes);
}

}  // namespace

SaveResult saveFile(const std::vector<uint8_t>& bytes, const std::string& suggestedName,
                    const std::string& title) {
  if (bytes.empty()) return failed("no bytes to store");
  std::string name = cleanName(suggestedName);
  if (auto quiet = quietFolder()) return storeUnder(*quiet, name, bytes);
  if (!haveDisplay()) return storeUnder(picturesFolder(), name, bytes);
  return afterDialog(runFileDialog(saveRequest(picturesFolder(), name, title)), name, bytes);
}

fs::path userPicturesFolder() { return picturesFolder(); }

bool saveNeedsDialog() { return !quietFolder() && haveDisplay(); }

void saveFileInBackground(PostToLoop post, std::vector<uint8_t> bytes,
                          const std::string& suggestedName, const std::string& title,
                          std::function<void(const SaveResult&)> done) {
  if (bytes.empty() || !saveNeedsDialog()) {
    SaveResult r = saveFile(bytes, suggestedName, title);
    post([r, done = std::move(done)] {
      if (done) done(r);
    });
    return;
  }
  std::string name = cleanName(suggestedName);
  auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  bool shown = showFileDialog(post, saveRequest(picturesFolder(), name, title),
                              [shared, name, done](const FileDialogAnswer& a) {
                                SaveResult r = afterDialog(a, name, *shared);
                                if (done) done(r);
                              });
  if (!shown) {
    // One dialog at a time: a second save while one is open is not stored.
    post([done = std::move(done)] {
      if (done) done({SaveOutcome::Cancelled, {}});
    });
  }
}

void setSaveFolderForTests(const fs::path& dir) {
  if (dir.empty())
    testFolder().reset();
  else
    testFolder() = fs::absolute(dir);
}

fs::path lastSavedFile() { return lastFile(); }

}  // namespace pf
