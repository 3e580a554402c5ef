// The real executable, run as a developer or CI runs it: headless scripts with screenshots and
// dumps, script errors, and the window backend on SDL's dummy video driver in demo mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/temp_dir.h"

extern char** environ;

namespace pf {
namespace {

struct RunResult {
  int exitCode = -1;
  std::string err;
};

std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the game with `args`; its standard error is captured. No display is needed: SDL uses
// its dummy video and audio drivers.
RunResult runColouring(const testing::TempDir& dir, std::vector<std::string> args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16))
      env.push_back(*e);
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  args.insert(args.begin(), COLOURING_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string errFile = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  RunResult r;
  int rc = posix_spawn(&pid, COLOURING_EXE, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    r.err = std::string("spawn failed: ") + std::strerror(rc);
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = readAll(errFile);
  return r;
}

void writeScript(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Decodes a PNG with cairo; width and height, or -1 when it is not a readable PNG.
std::pair<int, int> pngSize(const std::filesystem::path& p) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(p.string().c_str());
  std::pair<int, int> size{-1, -1};
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
    size = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  cairo_surface_destroy(s);
  return size;
}

TEST(ColouringExe, HeadlessScriptWritesScreenshotAndDump) {
  testing::TempDir dir;
  writeScript(dir / "script.txt",
              "# a small run\n"
              "tick 2\n"
              "wait 90\n"
              "tap 512 384\n"
              "screenshot first\n"
              "dump state\n");
  RunResult r = runColouring(
      dir, {"--headless", "--script", (dir / "script.txt").string(), "--out",
            (dir / "out").string(), "--size", "800x600", "--data", (dir / "data").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(pngSize(dir / "out/first.png"), std::make_pair(800, 600));
  nlohmann::json j = nlohmann::json::parse(readAll(dir / "out/state.json"), nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_TRUE(j["currentFrame"].is_number_integer()) << j.dump();
  EXPECT_TRUE(j["objects"].is_object());
  EXPECT_EQ(j["frames"], 5);  // 2 ticks, 2 frames in the 90 ms, 1 after the tap
}

struct Failing {
  const char* script;
  const char* expected;  // part of standard error
};

void PrintTo(const Failing& c, std::ostream* os) {
  for (const char* s = c.script; *s; ++s)
    *os << (*s == '\n' ? std::string("\\n") : std::string(1, *s));
}

class ColouringExeError : public ::testing::TestWithParam<Failing> {};

TEST_P(ColouringExeError, ExitsNonZeroNamingTheLine) {
  testing::TempDir dir;
  writeScript(dir / "script.txt", GetParam().script);
  RunResult r = runColouring(dir, {"--headless", "--script", (dir / "script.txt").string(), "--out",
                                   (dir / "out").string(), "--data", (dir / "data").string()});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ColouringExeError,
    ::testing::Values(Failing{"tick 1\n\njump 3\n", "script.txt:3: unknown command 'jump'"},
                      Failing{"tick 1\ntap nobody.here\n", "script.txt:2: tap: unknown path"},
                      Failing{"wait 1\nwait 2\n tick x\n", "script.txt:3: tick: N: 'x'"}));

// A script that is not a regular file of sensible size fails the run instead of passing it
// with nothing run (a folder) or reading for ever (a device).
TEST(ColouringExe, AScriptMustBeARegularFileOfAtMostOneMegabyte) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "folder");
  writeScript(dir / "big.txt", std::string(1024 * 1024 + 1, '#'));
  writeScript(dir / "limit.txt", std::string(1024 * 1024 - 7, '#') + "\ntick 1");
  const std::pair<std::string, const char*> cases[] = {
      {(dir / "folder").string(), "it is a folder"},
      {"/dev/zero", "it is not a regular file"},
      {(dir / "big.txt").string(), "larger than 1 MB"},
      {(dir / "missing.txt").string(), "No such file"},
      {(dir / "limit.txt").string(), nullptr},
  };
  for (auto& [script, expected] : cases) {
    RunResult r = runColouring(dir, {"--headless", "--script", script, "--out",
                                     (dir / "out").string(), "--data", (dir / "data").string()});
    if (!expected) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << script;
    EXPECT_NE(r.err.find("cannot read the script " + script + ": " + expected), std::string::npos)
        << r.err;
  }
}

TEST(ColouringExe, UsageErrorsExitWithTwo) {
  testing::TempDir dir;
  for (std::vector<std::string> args : {std::vector<std::string>{"--headless"},
                                        {"--headless", "--script", "s.txt", "--size", "80"},
                                        {"--frobnicate"}}) {
    RunResult r = runColouring(dir, args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
}

TEST(ColouringExe, DemoPlaysTheScriptInTheWindow) {
  testing::TempDir dir;
  writeScript(dir / "demo.txt", "tick 3\ntap 100 100\nscreenshot window\ndump state\nquit\n");
  RunResult r =
      runColouring(dir, {"--demo", (dir / "demo.txt").string(), "--out", (dir / "out").string(),
                         "--size", "640x480", "--data", (dir / "data").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(pngSize(dir / "out/window.png"), std::make_pair(640, 480));
  nlohmann::json j = nlohmann::json::parse(readAll(dir / "out/state.json"), nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_GE(j["frames"].get<int>(), 4);
}

}  // namespace
}  // namespace pf
