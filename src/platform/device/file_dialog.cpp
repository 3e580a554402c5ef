/*
 * Gets file paths from the user without blocking the game's loop. showFileDialog claims a single
 * open flag and starts a detached thread; there runFileDialog tries the portal, then the two
 * dialog programs, until one gives something other than NotShown. The answer and the captured log
 * lines then go back to the loop through `post`. The parent window id and the open flag are the
 * state the threads share, and both are atomic.
 */
#include "platform/device/file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/device/portal_file_chooser.h"
#include "platform/log.h"

extern char** environ;

namespace fs = std::filesystem;

namespace pf {
namespace {

std::atomic<uint64_t>& parentWindow() {
  static std::atomic<uint64_t> id{0};
  return id;
}

// Set by showFileDialog, and cleared on the loop when the answer is delivered or on the worker
// when the post is refused.
std::atomic<bool>& dialogOpen() {
  static std::atomic<bool> open{false};
  return open;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// Runs a dialog program with an argument vector (no shell) and waits, sleeping in read() and
// waitpid(), for what it prints. NotShown when it is not there (127) or could not show.
FileDialogAnswer runProgram(const std::vector<std::string>& args) {
  int pipeFd[2];
  // O_CLOEXEC keeps both ends out of programs that other threads start; a stray copy of the write
  // end would keep read() from seeing the end. The copy that adddup2 makes on the child's stdout
  // does not carry the flag and survives.
  if (::pipe2(pipeFd, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // These pointers borrow the strings in `args`, which must stay unchanged until the spawn
  // returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFd[1]);
  // posix_spawnp returns its error rather than setting errno. A missing program may show up here
  // or as exit code 127 below; both end as NotShown.
  if (rc != 0) {
    ::close(pipeFd[0]);
    return {};
  }
  std::string out;
  char buf[512];
  // The end of file arrives because the parent's own write end is closed above; otherwise this
  // loop would wait forever after the child had gone.
  for (;;) {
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
  std::vector<fs::path> paths = dialogOutputPaths(out);
  // Exit code 0 with no path printed is not a choice: it falls through to NotShown, and the caller
  // tries the next program.
  if (code == 0 && !paths.empty()) return {FileDialogAnswer::Chosen, std::move(paths)};
  if (code == 1) return {FileDialogAnswer::Cancelled, {}};
  return {};  // 127: the program is not there; anything else: it could not show
}

}  // namespace

void setDialogParentWindow(uint64_t x11Window) { parentWindow() = x11Window; }
uint64_t dialogParentWindow() { return parentWindow(); }

std::vector<fs::path> dialogOutputPaths(const std::string& out) {
  std::vector<fs::path> paths;
  size_t from = 0;
  // For "a\nb\n" the last turn starts at 4, the size, finds an empty line and stops; a last line
  // without a newline is kept as well.
  while (from <= out.size()) {
    size_t end = out.find('\n', from);
    std::string line = out.substr(from, end == std::string::npos ? std::string::npos : end - from);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.emplace_back(line);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return paths;
}

std::vector<std::string> zenityCommand(const FileDialogRequest& r, uint64_t parent) {
  std::vector<std::string> c = {"zenity", "--file-selection", "--title=" + r.title};
  if (r.mode == FileDialogRequest::Mode::Save) {
    c.push_back("--save");
    c.push_back("--confirm-overwrite");
    c.push_back("--filename=" + (r.folder / r.name).string());
  } else {
    // A folder ends with "/" so that the dialog opens in it rather than selecting it.
    c.push_back("--filename=" + (r.folder / "").string());
    if (r.multiple) {
      c.push_back("--multiple");
      // A newline between the files is what dialogOutputPaths splits on; zenity's default
      // separator is "|".
      c.push_back("--separator=\n");
    }
  }
  if (!r.patterns.empty())
    c.push_back("--file-filter=" + r.filterName + " | " + joined(r.patterns));
  if (parent) c.push_back("--attach=" + std::to_string(parent));
  return c;
}

std::vector<std::string> kdialogCommand(const FileDialogRequest& r, uint64_t parent) {
  std::vector<std::string> c = {"kdialog", "--title", r.title};
  if (parent) {
    c.push_back("--attach");
    c.push_back(std::to_string(parent));
  }
  // MIME types win over patterns when both are given, since one filter argument is passed:
  // "image/jpeg" rather than "*.jpg *.jpeg".
  const std::string filter = r.mimeTypes.empty() ? joined(r.patterns) : joined(r.mimeTypes);
  if (r.mode == FileDialogRequest::Mode::Save) {
    c.push_back("--getsavefilename");
    c.push_back((r.folder / r.name).string());
  } else {
    c.push_back("--getopenfilename");
    if (r.multiple) {
      c.push_back("--multiple");
      c.push_back("--separate-output");
    }
    c.push_back(r.folder.string());
  }
  // The filter is positional and must follow the start folder or file.
  if (!filter.empty()) c.push_back(filter);
  return c;
}

FileDialogAnswer runFileDialog(const FileDialogRequest& request) {
  if (!request.folder.empty()) {
    std::error_code ec;
    fs::create_directories(request.folder, ec);
    // Failing to make the folder is only logged; the dialog is still tried.
    if (ec) devLog("[Dialog] cannot make " + request.folder.string() + ": " + ec.message());
  }
  const uint64_t parent = dialogParentWindow();
  // The portal takes the window in hexadecimal and the programs take it in decimal: 0x3a00007 is
  // "x11:3a00007" here and 60817415 for --attach. Sixteen digits at most fit the buffer.
  char portalParent[32] = "";
  if (parent)
    std::snprintf(portalParent, sizeof portalParent, "x11:%llx", (unsigned long long)parent);
  FileDialogAnswer portal = askPortal(request, portalParent);
  // Cancelled returns here too, so a user who closes the portal's dialog is not shown a second
  // one.
  if (portal.kind != FileDialogAnswer::NotShown) return portal;
  std::vector<std::vector<std::string>> programs = {zenityCommand(request, parent),
                                                    kdialogCommand(request, parent)};
  if (env("XDG_CURRENT_DESKTOP").find("KDE") != std::string::npos)
    std::swap(programs[0], programs[1]);
  for (const auto& p : programs) {
    FileDialogAnswer a = runProgram(p);
    if (a.kind != FileDialogAnswer::NotShown) return a;
  }
  devLog("[Dialog] neither the portal nor zenity nor kdialog could show a dialog");
  return {};
}

bool showFileDialog(PostToLoop post, FileDialogRequest request,
                    std::function<void(const FileDialogAnswer&)> done) {
  bool expected = false;
  // Testing and setting in one step lets only one of two simultaneous callers through.
  if (!dialogOpen().compare_exchange_strong(expected, true)) {
    devLog("[Dialog] a dialog is open already; this one is not shown");
    return false;
  }
  // Detached: a dialog left open when the game ends holds only its own thread.
  std::thread([post = std::move(post), request = std::move(request),
               done = std::move(done)]() mutable {
    std::vector<std::string> lines;
    FileDialogAnswer answer;
    {
      LogCapture capture;  // the log is the loop's: the lines travel with the answer
      answer = runFileDialog(request);
      lines = capture.take();
    }
    bool delivered = post([lines = std::move(lines), answer, done = std::move(done)] {
      for (const std::string& l : lines) devLog(l);
      // Cleared before `done` runs, so that `done` may itself open another dialog.
      dialogOpen() = false;
      if (done) done(answer);
    });
    // The loop is gone and the posted work will not run, so the flag is released here and `done`
    // is not called.
    if (!delivered) dialogOpen() = false;
  }).detach();
  return true;
}

bool fileDialogOpen() { return dialogOpen(); }

}  // namespace pf
