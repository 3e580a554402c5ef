#include "platform/device/save_file.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/device/portal_file_chooser.h"
#include "platform/log.h"
#include "platform/storage/paths.h"

extern char** environ;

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

struct DialogAnswer {
  enum Kind { NotShown, Chosen, Cancelled } kind = NotShown;
  fs::path path;
};

// Runs a dialog program with an argument vector (no shell) and reads the chosen path.
DialogAnswer runDialog(const std::vector<std::string>& args) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFd[1]);
  if (rc != 0) {
    ::close(pipeFd[0]);
    return {};
  }
  std::string out;
  char buf[512];
  for (;;) {
    // While the dialog is open the window keeps answering its desktop.
    pollfd ready{pipeFd[0], POLLIN, 0};
    if (::poll(&ready, 1, kDialogIdleMs) == 0) {
      dialogIdle();
      continue;
    }
    ssize_t n = ::read(pipeFd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  ::close(pipeFd[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return {};
  int code = WEXITSTATUS(status);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (code == 0 && !out.empty()) return {DialogAnswer::Chosen, out};
  if (code == 1) return {DialogAnswer::Cancelled, {}};
  return {};  // 127: the program is not there; anything else: it could not show
}

bool haveDisplay() { return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty(); }

DialogAnswer askWhere(const fs::path& suggested) {
  PortalAnswer portal =
      askPortalSaveFile("Save the picture", suggested.filename().string(), suggested.parent_path());
  if (portal.kind == PortalAnswer::Chosen) return {DialogAnswer::Chosen, portal.path};
  if (portal.kind == PortalAnswer::Cancelled) return {DialogAnswer::Cancelled, {}};
  const std::string desktop = env("XDG_CURRENT_DESKTOP");
  std::vector<std::vector<std::string>> dialogs = {
      {"zenity", "--file-selection", "--save", "--confirm-overwrite",
       "--filename=" + suggested.string(), "--file-filter=JPEG | *.jpg *.jpeg"},
      {"kdialog", "--getsavefilename", suggested.string(), "image/jpeg"},
  };
  if (desktop.find("KDE") != std::string::npos) std::swap(dialogs[0], dialogs[1]);
  for (const auto& d : dialogs) {
    DialogAnswer a = runDialog(d);
    if (a.kind != DialogAnswer::NotShown) return a;
  }
  return {};
}

}  // namespace

std::vector<fs::path> askOpenPictures(const std::string& title) {
  const std::vector<std::string> patterns = {"*.svg", "*.svgz", "*.png", "*.jpg", "*.jpeg"};
  PortalFiles portal = askPortalOpenFiles(title, "Pictures", patterns);
  if (portal.kind == PortalAnswer::Chosen) return portal.files;
  if (portal.kind == PortalAnswer::Cancelled || !haveDisplay()) return {};
  std::string globs;
  for (const auto& p : patterns) globs += (globs.empty() ? "" : " ") + p;
  const std::string home = env("HOME");
  std::vector<std::vector<std::string>> dialogs = {
      {"zenity", "--file-selection", "--multiple", "--separator=\n", "--title=" + title,
       "--file-filter=Pictures | " + globs},
      {"kdialog", "--getopenfilename", home.empty() ? "." : home, globs + "|Pictures", "--multiple",
       "--separate-output", "--title", title},
  };
  if (env("XDG_CURRENT_DESKTOP").find("KDE") != std::string::npos)
    std::swap(dialogs[0], dialogs[1]);
  for (const auto& d : dialogs) {
    DialogAnswer a = runDialog(d);
    if (a.kind == DialogAnswer::Cancelled) return {};
    if (a.kind != DialogAnswer::Chosen) continue;
    std::vector<fs::path> files;
    std::string all = a.path.string();
    size_t start = 0;
    while (start < all.size()) {
      size_t nl = all.find('\n', start);
      if (nl == std::string::npos) nl = all.size();
      std::string line = all.substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '/') files.emplace_back(line);
      start = nl + 1;
    }
    return files;
  }
  devLog("[Pages] no file chooser could be shown (no portal, zenity or kdialog)");
  return {};
}

namespace {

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

SaveResult saveFile(const std::vector<uint8_t>& bytes, const std::string& suggestedName) {
  if (bytes.empty()) return failed("no bytes to store");
  std::string name = fs::path(suggestedName).filename().string();
  if (name.empty() || name == "." || name == "..") name = "image.jpg";
  std::optional<fs::path> quiet = testFolder();
  if (!quiet && !env("COLOURING_SAVE_DIR").empty()) quiet = fs::path(env("COLOURING_SAVE_DIR"));
  if (!quiet && storageRootOverride()) quiet = picturesFolder();
  if (!quiet && haveDisplay()) {
    fs::path folder = picturesFolder();
    DialogAnswer a = askWhere(folder / name);
    if (a.kind == DialogAnswer::Cancelled) {
      devLog("[Save] cancelled by the user");
      return {SaveOutcome::Cancelled, {}};
    }
    if (a.kind == DialogAnswer::Chosen) {
      if (!writeChosen(a.path, bytes))
        return failed("cannot write " + a.path.string() + ": " + std::strerror(errno));
      return stored(a.path);
    }
    devLog("[Save] no save dialog could be shown; writing into the pictures folder");
  }
  fs::path dir = quiet ? *quiet : picturesFolder();
  fs::path p = writeUniqueFile(dir, name, bytes);
  if (p.empty()) return failed("cannot write into " + dir.string() + ": " + std::strerror(errno));
  return stored(p);
}

void setSaveFolderForTests(const fs::path& dir) {
  if (dir.empty())
    testFolder().reset();
  else
    testFolder() = fs::absolute(dir);
}

fs::path lastSavedFile() { return lastFile(); }

}  // namespace pf
