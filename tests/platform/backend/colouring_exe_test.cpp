// The real executable, run as a developer or CI runs it: headless scripts with screenshots and
// dumps, script errors, and the window backend on SDL's dummy video driver in demo mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/temp_dir.h"

// Starts the built program as a child process and judges it from outside, by its exit code, its
// captured output and the files it leaves. The tests work in temporary folders, write a script
// there where one is needed, and hand the arguments to runColouring, which blocks until the child
// ends. Screenshots are then checked by size through pngSize and state dumps are parsed as JSON.
// The tests expect exit code 0 for success, 1 for a run that cannot go on and 2 for wrong usage.
// The child's environment is built from environ, which POSIX leaves to the program to declare.
extern char** environ;

namespace pf {
namespace {

struct RunResult {
  // Stays -1 when the process could not be started. A child that ran gives 0 to 255, so the two
  // cannot be confused.
  int exitCode = -1;
  std::string err;
  std::string out;
};

// A file that cannot be opened reads as an empty string, so a missing dump shows up later as JSON
// that does not parse.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the game with `args`; its standard output and error are captured. No display is
// needed: SDL uses its dummy video and audio drivers. `change` sets ("NAME=VALUE") or removes
// ("NAME") environment variables after that.
RunResult runColouring(const testing::TempDir& dir, std::vector<std::string> args,
                       const std::vector<std::string>& change = {}) {
  // Starts from this process's own environment, so a variable set with setenv before the call
  // reaches the child too. Inherited SDL driver choices are left out, so that the dummy entries
  // added below are the only ones.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16))
      env.push_back(*e);
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  for (const std::string& c : change) {
    // Without a '=', find gives npos and substr keeps the whole text, so the name comes out right
    // for both forms.
    std::string name = c.substr(0, c.find('='));
    // The old entry goes in either case, so a new value replaces it and never stands beside it.
    // Matching "DISPLAY=" at position 0 leaves "WAYLAND_DISPLAY=..." alone.
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  // These pointers lead into the strings of env, so they may be taken only once env is final: a
  // later push_back or erase could move the strings. The closing null marks the end of the list
  // for posix_spawn.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The program's path becomes argv[0]. It has to be inserted before the pointers below are
  // collected, because the insertion moves the other strings.
  args.insert(args.begin(), COLOURING_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string errFile = (dir / "stderr.txt").string();
  std::string outFile = (dir / "stdout.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Input comes from /dev/null, so a child that reads it meets end of file at once and cannot wait
  // on the terminal.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // Output goes to files rather than pipes, so the child cannot block on a full pipe while this
  // process sits in waitpid. O_TRUNC drops the text of an earlier run in the same folder.
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  RunResult r;
  int rc = posix_spawn(&pid, COLOURING_EXE, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns the error number itself and does not report it through errno.
  if (rc != 0) {
    r.err = std::string("spawn failed: ") + std::strerror(rc);
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gets 128 plus the signal's number, as in a shell: an abort, signal
  // 6, gives 134. A crash therefore never looks like exit code 0, 1 or 2.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = readAll(errFile);
  r.out = readAll(outFile);
  return r;
}

void writeScript(const std::filesystem::path& p, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the whole text is in the file
  // before a child is started.
  std::ofstream(p, std::ios::binary) << text;
}

// Decodes a PNG with cairo; width and height, or -1 when it is not a readable PNG.
std::pair<int, int> pngSize(const std::filesystem::path& p) {
  // Cairo reports failure through a surface in an error state, not a null pointer, so the status
  // is what to test and the surface is destroyed in both cases.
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
  // The last argument turns exceptions off: bad or empty text yields a discarded value, which the
  // next line turns into an ordinary test failure.
  nlohmann::json j = nlohmann::json::parse(readAll(dir / "out/state.json"), nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_TRUE(j["currentFrame"].is_number_integer()) << j.dump();
  EXPECT_TRUE(j["objects"].is_object());
  EXPECT_EQ(j["frames"], 5);  // 2 ticks, 2 frames in the 90 ms, 1 after the tap
}

// Without --data a headless run keeps its saved picture in --out, unless COLOURING_SAVE_DIR
// names a folder: then it goes there.
TEST(ColouringExe, HeadlessSavesIntoTheSaveDirWhenOneIsSetElseIntoOut) {
  for (bool withVariable : {true, false}) {
    SCOPED_TRACE(withVariable ? "COLOURING_SAVE_DIR set" : "no COLOURING_SAVE_DIR");
    testing::TempDir dir;
    writeScript(dir / "script.txt",
                "wait 7000\ntap startUI.playBtn\ntick 1\ntap selectUI.selectMC.baseMC.btn0\n"
                "wait 300\ntap showBtn\ntick 1\ntap cameraBtn\ntick 1\n");
    // Without --data the run's storage follows HOME and the XDG variables: keep it in here.
    std::vector<std::pair<const char*, std::string>> vars = {
        {"HOME", (dir / "home").string()},
        {"XDG_DATA_HOME", (dir / "home/data").string()},
        {"XDG_CONFIG_HOME", (dir / "home/config").string()},
        {"COLOURING_SAVE_DIR", withVariable ? (dir / "saved").string() : ""}};
    // The former values are copied, because a pointer from getenv may go stale once the variable
    // is changed. An empty optional means the variable was not set, which differs from set to
    // nothing.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (auto& [k, v] : vars) {
      const char* old = std::getenv(k);
      saved.push_back({k, old ? std::optional<std::string>(old) : std::nullopt});
      // An empty value stands for "not set", so a COLOURING_SAVE_DIR in the developer's own
      // environment cannot reach the second pass.
      if (v.empty())
        ::unsetenv(k);
      else
        ::setenv(k, v.c_str(), 1);
    }
    RunResult r = runColouring(dir, {"--headless", "--script", (dir / "script.txt").string(),
                                     "--out", (dir / "out").string()});
    // Restoring comes before the first ASSERT, which returns from the test on failure and would
    // leave the changed variables to the tests that follow.
    for (auto& [k, v] : saved) {
      if (v)
        ::setenv(k, v->c_str(), 1);
      else
        ::unsetenv(k);
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Together the two checks require the picture in the expected folder and its absence from the
    // other.
    EXPECT_EQ(std::filesystem::exists(dir / "saved/image.jpg"), withVariable);
    EXPECT_EQ(std::filesystem::exists(dir / "out/image.jpg"), !withVariable);
  }
}

struct Failing {
  const char* script;
  const char* expected;  // part of standard error
};

// GoogleTest finds this overload through the parameter's namespace. Line breaks are written as \n
// so that a script prints on one line.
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
  // One byte over the limit: 1048577 bytes.
  writeScript(dir / "big.txt", std::string(1024 * 1024 + 1, '#'));
  // Exactly at the limit: 1048569 '#' characters form one long comment line, and the line break
  // with "tick 1" adds 7 bytes, giving 1048576. The last command also has no line break after it.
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
    // A null expectation marks the one script that must be accepted.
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
  // The first element spells out its type so that the type of the whole list can be deduced. The
  // cases are a headless run with no script, a size without a height, and an unknown option.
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
  // Three ticks and one frame after the tap make 4. Only a lower bound is asked for here, where
  // the headless test demands an exact count.
  EXPECT_GE(j["frames"].get<int>(), 4);
}

TEST(ColouringExe, VersionPrintsTheProjectsVersion) {
  testing::TempDir dir;
  RunResult r = runColouring(dir, {"--version"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The whole of standard output is compared, so any extra line printed there fails the test.
  EXPECT_EQ(r.out, std::string("colouring ") + COLOURING_VERSION + "\n");
}

TEST(ColouringExe, WithoutADisplayTheWindowSaysSoAndEnds) {
  testing::TempDir dir;
  // No X11, no Wayland, and no driver asked for: SDL would fall back to its offscreen driver.
  RunResult r = runColouring(dir, {"--data", (dir / "data").string()},
                             {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("colouring: no display"), std::string::npos) << r.err;
  // A broken display connection ends the same way.
  r = runColouring(dir, {"--data", (dir / "data").string()},
                   {"SDL_VIDEODRIVER", "DISPLAY=:93", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("colouring: no display"), std::string::npos) << r.err;
}

struct BadArt {
  // Becomes part of the test's name, so it must be unique and made of letters and digits. The
  // value "NoFolder" also decides whether the art folder is created.
  const char* name;
  const char* files;     // art files copied from the game's assets ("" for none)
  bool window;           // the window (dummy video driver) rather than a headless run
  const char* expected;  // part of the one message
};

void PrintTo(const BadArt& c, std::ostream* os) { *os << c.name; }

class ColouringExeArt : public ::testing::TestWithParam<BadArt> {};

TEST_P(ColouringExeArt, EndsWithOneMessageAndExitCodeOne) {
  const BadArt& c = GetParam();
  testing::TempDir dir;
  std::filesystem::path art = dir / "art";
  // Every other case gets an art folder with an empty "pictures" inside, which is also the folder
  // the copy below needs to exist.
  if (std::string(c.name) != "NoFolder") std::filesystem::create_directories(art / "pictures");
  if (*c.files)
    std::filesystem::copy_file(std::filesystem::path(COLOURING_SOURCE_ASSETS) / c.files,
                               art / c.files);
  // The screenshot comes after six seconds of game time, so its file can appear only if a headless
  // run went on despite the bad art.
  writeScript(dir / "s.txt", "wait 6000\nscreenshot shot\n");
  std::vector<std::string> args = {"--data", (dir / "data").string(), "--out",
                                   (dir / "out").string()};
  // The window case gets no script, so nothing tells it to quit: it has to end by itself, or
  // waitpid in runColouring would not return.
  if (!c.window) args.insert(args.end(), {"--headless", "--script", (dir / "s.txt").string()});
  RunResult r = runColouring(dir, args, {"COLOURING_ASSETS=" + art.string(), "DISPLAY"});
  EXPECT_EQ(r.exitCode, 1);
  // Searching backwards from position 0 can match only at the start, so nothing may be printed
  // before the message.
  EXPECT_EQ(r.err.rfind("colouring: the game's art", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
  // Exactly one line break means one line of output, so a second message from SDL or the game
  // would fail here.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message: " << r.err;
  EXPECT_NE(r.err.find(art.string()), std::string::npos) << "the message names the folder";
  EXPECT_EQ(r.err.find("[Art]"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out/shot.png")) << "the game played on";
}

INSTANTIATE_TEST_SUITE_P(
    Art, ColouringExeArt,
    ::testing::Values(BadArt{"NoFolder", "", false,
                             "the game's art is missing: there is no folder"},
                      BadArt{"EmptyFolder", "", false, "the game's art is missing"},
                      BadArt{"NoMainScreen", "pictures/pic01.svg", false, "has no main screen"},
                      BadArt{"EmptyFolderInTheWindow", "", true, "the game's art is missing"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pf
