// The command line of the game, and where a run keeps its files and finds its assets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/launch.h"
#include "platform/storage/paths.h"

namespace pf {
namespace {

// Checks the command line parser and the functions that choose the storage root and the assets
// folder. A row of LineCase is parsed once, and then either part of its error text or the options
// the row lists are compared. The other tests steer the environment through ScopedEnv, whose
// destructors put the old values back in reverse order, so overrides of one variable can be
// stacked. The root given to setStorageRoot is different: no scope ends it, and it has to be
// cleared with an empty path.
struct LineCase {
  std::vector<std::string> args;
  const char* error;  // part of the error, or null when the line is fine
  // From here on the defaults are what the parser must produce for an option the line leaves out.
  // The rows fill the fields by position, so changing a late field means writing out the ones
  // before it.
  bool headless = false;
  const char* script = "";
  const char* demo = "";
  const char* out = ".";
  int width = 1024, height = 768;
  const char* data = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase.
void PrintTo(const LineCase& c, std::ostream* os) {
  for (auto& a : c.args) *os << a << ' ';
}

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, ParsesOptionsOrNamesTheMistake) {
  const LineCase& c = GetParam();
  ParsedCommandLine r = parseCommandLine(c.args);
  if (c.error) {
    // This has to end the test on failure, because the next line dereferences the error.
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->find(c.error), std::string::npos) << *r.error;
    return;
  }
  ASSERT_FALSE(r.error) << *r.error;
  const LaunchOptions& o = r.options;
  EXPECT_EQ(o.headless, c.headless);
  EXPECT_EQ(o.script, c.script);
  EXPECT_EQ(o.demo, c.demo);
  EXPECT_EQ(o.out, c.out);
  EXPECT_EQ(o.width, c.width);
  EXPECT_EQ(o.height, c.height);
  EXPECT_EQ(o.data, c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(LineCase{{}, nullptr},
                      LineCase{{"--headless", "--script", "s.txt", "--out", "o", "--size",
                                "800x600", "--data", "d"},
                               nullptr,
                               true,
                               "s.txt",
                               "",
                               "o",
                               800,
                               600,
                               "d"},
                      LineCase{{"--size", "640x480", "--demo", "demo.txt"},
                               nullptr,
                               false,
                               "",
                               "demo.txt",
                               ".",
                               640,
                               480},
                      LineCase{{"--headless"}, "--headless needs --script"},
                      LineCase{{"--script", "s.txt"}, "--script is for --headless"},
                      LineCase{{"--headless", "--script", "s", "--demo", "d"},
                               "--demo plays in the window"},
                      LineCase{{"--headless", "--script"}, "--script needs a value"},
                      LineCase{{"--size", "800"}, "'800' is not WIDTHxHEIGHT"},
                      LineCase{{"--size", "0x600"}, "'0x600' is not WIDTHxHEIGHT"},
                      LineCase{{"--size", "800x600x2"}, "is not WIDTHxHEIGHT"},
                      LineCase{{"--size", "-8x6"}, "is not WIDTHxHEIGHT"},
                      LineCase{{"--fullscreen"}, "unknown argument '--fullscreen'"}));

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Keeps the name as a pointer without copying it, so the text must outlive the object; a null
  // value removes the variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, since a later setenv or unsetenv may invalidate the pointer
    // from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty optional means the variable was not set, which differs from set to an empty string.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StorageRoot, IsTheXdgDataHomeUnlessARunRedirectsIt) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(storageRoot(), "/srv/data");
  }
  {
    // A relative XDG_DATA_HOME is invalid and ignored.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(storageRoot(), "/home/player/.local/share");
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(storageRoot(), "/home/player/.local/share");
  EXPECT_FALSE(storageRootOverride());

  // A relative root is resolved against the current directory, and it wins over both variables.
  setStorageRoot("run/data");
  EXPECT_EQ(storageRoot(), std::filesystem::current_path() / "run/data");
  EXPECT_TRUE(storageRoot().is_absolute());
  EXPECT_EQ(storageRootOverride(), storageRoot());
  // The empty path removes the override; left in place, it would redirect later tests in this
  // process.
  setStorageRoot("");
  EXPECT_FALSE(storageRootOverride());
  EXPECT_EQ(storageRoot(), "/home/player/.local/share");
}

TEST(AssetsDirectory, IsTheSourceTreesForAProgramOfTheBuildFolderUnlessTheVariableSaysOtherwise) {
  // The test program lives in the build folder, which was never installed.
  ScopedEnv unset("COLOURING_ASSETS", nullptr);
  EXPECT_EQ(assetsDirectory(), std::filesystem::path(COLOURING_SOURCE_ASSETS));
  // Stacked on the first guard: this one goes first and unsets the variable again, then the other
  // restores what was there before the test.
  ScopedEnv set("COLOURING_ASSETS", "/opt/art");
  EXPECT_EQ(assetsDirectory(), "/opt/art");
}

}  // namespace
}  // namespace pf
