// The window opens its sound on SDL2_mixer; without an audio device it says so once in the
// developer log and plays on silently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/temp_dir.h"

extern char** environ;

#ifdef COLOURING_EXE
namespace {

// exitCode stays -1 when the program could not be started at all.
struct WindowRun {
  int exitCode = -1;
  std::string err;
};

// A short demo in the window on SDL's dummy video, with the audio driver `audio`.
WindowRun runWindow(const pf::testing::TempDir& dir, const std::string& audio) {
  std::ofstream(dir / "demo.txt") << "tick 3\nquit\n";
  std::vector<std::string> env;
  // The caller's own SDL and log settings are left out, so the drivers set below are the only ones
  // the child sees.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_", 4) != 0 && std::strncmp(*e, "COLOURING_QUIET_LOG=", 20) != 0)
      env.push_back(*e);
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=" + audio);
  std::vector<char*> envp;
  // envp and argv point into the strings of env and args, so neither vector may change once the
  // pointers are taken.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {
      COLOURING_EXE,          "--demo", (dir / "demo.txt").string(), "--out",
      (dir / "out").string(), "--data", (dir / "data").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string errFile = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // Standard error goes to a file, so nothing has to read from a pipe while the child runs.
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  WindowRun r;
  pid_t pid = 0;
  int rc = posix_spawn(&pid, COLOURING_EXE, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus its number, such as 139 for signal 11, and so fails
  // the checks for 0.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::stringstream ss;
  ss << std::ifstream(errFile).rdbuf();
  r.err = ss.str();
  return r;
}

int soundLines(const std::string& log) {
  int n = 0;
  // Counts occurrences of the tag, going on one character past the last hit.
  for (size_t at = log.find("[Sound] "); at != std::string::npos; at = log.find("[Sound] ", at + 1))
    ++n;
  return n;
}

TEST(SoundWindow, AnOpenDeviceLogsNothing) {
  pf::testing::TempDir dir;
  WindowRun r = runWindow(dir, "dummy");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(soundLines(r.err), 0) << r.err;
}

TEST(SoundWindow, NoDeviceIsOneLogLineAndTheGameGoesOn) {
  pf::testing::TempDir dir;
  // SDL knows no driver of this name, so opening the audio fails; exit code 0 shows that the demo
  // still ran to its quit.
  WindowRun r = runWindow(dir, "no-such-driver");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(soundLines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("the game runs silent"), std::string::npos) << r.err;
}

}  // namespace
#endif
