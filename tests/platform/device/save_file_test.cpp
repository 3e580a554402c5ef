// The save-file operation: never replaces a file it did not ask about, follows the desktop's
// dialog (a stand-in portal on a bus of the test's own, and a stand-in dialog program on PATH)
// and writes nothing when it is cancelled.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/device/fake_portal.h"
#include "platform/device/save_file.h"
#include "platform/storage/paths.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Sets environment variables for one test and puts them back afterwards.
class Env {
 public:
  void set(const char* name, const std::string& value) {
    remember(name);
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    remember(name);
    ::unsetenv(name);
  }
  ~Env() {
    for (auto& [n, v] : old_) v ? ::setenv(n.c_str(), v->c_str(), 1) : ::unsetenv(n.c_str());
  }

 private:
  void remember(const char* name) {
    for (auto& [n, v] : old_)
      if (n == name) return;
    const char* v = std::getenv(name);
    old_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

class SaveFile : public ::testing::Test {
 protected:
  fs::path dir =
      fs::temp_directory_path() / ("colouring-savefile-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Env env;
  void SetUp() override {
    fs::create_directories(dir);
    env.unset("COLOURING_SAVE_DIR");
    pf::setSaveFolderForTests({});
    pf::setStorageRoot({});
  }
  void TearDown() override {
    pf::setSaveFolderForTests({});
    pf::setStorageRoot({});
    fs::remove_all(dir);
  }
  // A dialog program named zenity that answers with `script` (a shell body).
  void fakeDialog(const std::string& script) {
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / "zenity") << "#!/bin/sh\n" << script << "\n";
    fs::permissions(dir / "bin" / "zenity", fs::perms::owner_all);
    env.set("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    env.set("DISPLAY", ":99");
    env.unset("WAYLAND_DISPLAY");
    env.set("HOME", (dir / "home").string());
    env.set("XDG_CONFIG_HOME", (dir / "home" / ".config").string());
    // No desktop portal unless a test starts its own.
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    env.unset("XDG_RUNTIME_DIR");
  }
};

TEST_F(SaveFile, ATakenNameGetsANumberAndTheOldFileStays) {
  std::ofstream(dir / "image.jpg") << "old";
  fs::path a = pf::writeUniqueFile(dir, "image.jpg", bytes("one"));
  fs::path b = pf::writeUniqueFile(dir, "image.jpg", bytes("two"));
  EXPECT_EQ(a, dir / "image-2.jpg");
  EXPECT_EQ(b, dir / "image-3.jpg");
  EXPECT_EQ(read(dir / "image.jpg"), "old");
  EXPECT_EQ(read(a), "one");
  EXPECT_EQ(read(b), "two");
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);
}

// A FAT or exFAT stick has no unnamed files and no hard links; some file systems also lack a
// rename that never replaces. Each way must still store every picture under a free name.
TEST_F(SaveFile, EveryWayOfWritingKeepsOldFilesAndLeavesNoTemporary) {
  const pf::SaveFileSystemLimits kinds[] = {
      {false, false, false},  // a usual Linux disk
      {true, false, false},   // no unnamed files
      {false, true, false},   // unnamed files, but no links (they fail like FAT's)
      {true, true, false},    // FAT, exFAT: a rename without replacing
      {true, true, true},     // nothing but an exclusive create
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::to_string(k.noUnnamedFiles) + std::to_string(k.noHardLinks) +
                 std::to_string(k.noRenameNoReplace));
    fs::remove_all(dir);
    fs::create_directories(dir);
    pf::setSaveFileSystemLimitsForTests(k);
    std::ofstream(dir / "image.jpg") << "old";
    fs::path a = pf::writeUniqueFile(dir, "image.jpg", bytes("one"));
    fs::path b = pf::writeUniqueFile(dir, "image.jpg", bytes("two"));
    pf::setSaveFileSystemLimitsForTests({});
    EXPECT_EQ(a, dir / "image-2.jpg");
    EXPECT_EQ(b, dir / "image-3.jpg");
    EXPECT_EQ(read(dir / "image.jpg"), "old");
    EXPECT_EQ(read(a), "one");
    EXPECT_EQ(read(b), "two");
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
  }
}

// A run killed during a save leaves ".save-XXXXXX"; the next save removes the old ones (a
// fresh one may belong to a save in flight) and nothing else.
TEST_F(SaveFile, StaleTemporariesOfAKilledSaveAreSweptOnTheNextSave) {
  std::ofstream(dir / ".save-AbC123") << "half a picture";
  std::ofstream(dir / ".save-fresh1") << "in flight";
  std::ofstream(dir / ".save-notours-too-long") << "someone else's";
  std::ofstream(dir / "holiday.jpg") << "the user's";
  fs::last_write_time(dir / ".save-AbC123",
                      fs::file_time_type::clock::now() - std::chrono::hours(2));
  fs::last_write_time(dir / ".save-notours-too-long",
                      fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_FALSE(pf::writeUniqueFile(dir, "image.jpg", bytes("new")).empty());
  EXPECT_FALSE(fs::exists(dir / ".save-AbC123"));
  EXPECT_TRUE(fs::exists(dir / ".save-fresh1"));
  EXPECT_TRUE(fs::exists(dir / ".save-notours-too-long"));
  EXPECT_TRUE(fs::exists(dir / "holiday.jpg"));
}

TEST_F(SaveFile, TheTestFolderTakesTheFileWithoutADialog) {
  fakeDialog("exit 1");  // a dialog would cancel
  pf::setSaveFolderForTests(dir / "out");
  pf::SaveResult r = pf::saveFile(bytes("jpeg"), "image.jpg");
  EXPECT_EQ(r.outcome, pf::SaveOutcome::Stored);
  EXPECT_EQ(r.path, dir / "out" / "image.jpg");
  EXPECT_EQ(read(r.path), "jpeg");
  EXPECT_EQ(pf::lastSavedFile(), r.path);
}

TEST_F(SaveFile, TheEnvironmentVariableAndTheDataRootRedirectToo) {
  fakeDialog("exit 1");
  env.set("COLOURING_SAVE_DIR", (dir / "env").string());
  EXPECT_EQ(pf::saveFile(bytes("a"), "image.jpg").path, dir / "env" / "image.jpg");
  env.unset("COLOURING_SAVE_DIR");
  pf::setStorageRoot(dir / "data");
  EXPECT_EQ(pf::saveFile(bytes("b"), "image.jpg").path, dir / "data" / "Pictures" / "image.jpg");
}

TEST_F(SaveFile, TheDialogsChoiceIsWhereTheFileGoes) {
  fs::path chosen = dir / "chosen" / "mine.jpg";
  fs::create_directories(chosen.parent_path());
  std::ofstream(chosen) << "old";  // the dialog asked before it allowed replacing it
  fakeDialog("echo \"$@\" > '" + (dir / "args").string() + "'\necho '" + chosen.string() + "'");
  pf::SaveResult r = pf::saveFile(bytes("new"), "image.jpg");
  EXPECT_EQ(r.outcome, pf::SaveOutcome::Stored);
  EXPECT_EQ(r.path, chosen);
  EXPECT_EQ(read(chosen), "new");
  // It suggested image.jpg in the pictures folder.
  EXPECT_NE(
      read(dir / "args").find("--filename=" + (dir / "home" / "Pictures" / "image.jpg").string()),
      std::string::npos)
      << read(dir / "args");
}

TEST_F(SaveFile, ACancelledDialogWritesNothing) {
  fakeDialog("exit 1");
  pf::SaveResult r = pf::saveFile(bytes("jpeg"), "image.jpg");
  EXPECT_EQ(r.outcome, pf::SaveOutcome::Cancelled);
  // The dialog opened in the pictures folder, made for it, and nothing went there.
  ASSERT_TRUE(fs::is_directory(dir / "home" / "Pictures"));
  EXPECT_TRUE(fs::is_empty(dir / "home" / "Pictures"));
}

TEST_F(SaveFile, WithoutADisplayItGoesIntoThePicturesFolderOfUserDirs) {
  fakeDialog("exit 1");
  env.unset("DISPLAY");
  fs::create_directories(dir / "home" / ".config");
  std::ofstream(dir / "home" / ".config" / "user-dirs.dirs")
      << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  pf::SaveResult a = pf::saveFile(bytes("1"), "image.jpg");
  pf::SaveResult b = pf::saveFile(bytes("2"), "image.jpg");
  EXPECT_EQ(a.path, dir / "home" / "Bilder" / "image.jpg");
  EXPECT_EQ(b.path, dir / "home" / "Bilder" / "image-2.jpg");
  EXPECT_EQ(read(a.path), "1");
}

// The portal first, then the dialog programs, then the pictures folder.
struct Chain {
  const char* name;
  bool bus, portal;
  guint32 response;      // the portal's answer
  const char* zenity;    // the dialog program's script, or null for none on PATH
  const char* expected;  // where the file goes, under the test folder ("" when nowhere)
  bool portalAsked, zenityAsked;
};

void PrintTo(const Chain& c, std::ostream* os) { *os << c.name; }

class SaveChain : public SaveFile, public ::testing::WithParamInterface<Chain> {};

TEST_P(SaveChain, AsksTheFirstDialogThatAnswers) {
  const Chain& c = GetParam();
  fakeDialog(c.zenity ? std::string("echo asked > '") + (dir / "zenity-asked").string() + "'\n" +
                            c.zenity
                      : "exit 127");
  if (!c.zenity) fs::remove(dir / "bin" / "zenity");
  fs::create_directories(dir / "home" / "Pictures");
  std::optional<testportal::Bus> bus;
  std::optional<testportal::Portal> portal;
  if (c.bus) {
    bus.emplace();
    if (bus->address().empty()) GTEST_SKIP() << "dbus-daemon (dbus-daemon) could not start";
    env.set("DBUS_SESSION_BUS_ADDRESS", bus->address());
    if (c.portal) {
      portal.emplace(bus->address(),
                     testportal::Exchange{c.response, "file://" + (dir / "portal.jpg").string()});
      ASSERT_TRUE(portal->running());
    }
  }
  pf::SaveResult r = pf::saveFile(bytes("jpeg"), "image.jpg");
  if (std::string(c.expected).empty()) {
    EXPECT_EQ(r.outcome, pf::SaveOutcome::Cancelled);
    EXPECT_TRUE(fs::is_empty(dir / "home" / "Pictures"));
    EXPECT_FALSE(fs::exists(dir / "portal.jpg"));
  } else {
    EXPECT_EQ(r.outcome, pf::SaveOutcome::Stored);
    EXPECT_EQ(r.path, dir / c.expected);
    EXPECT_EQ(read(dir / c.expected), "jpeg");
  }
  EXPECT_EQ(fs::exists(dir / "zenity-asked"), c.zenityAsked);
  if (portal) {
    testportal::Exchange e = portal->exchange();
    EXPECT_EQ(e.calls, c.portalAsked ? 1 : 0);
    EXPECT_EQ(e.currentName, "image.jpg");
    EXPECT_EQ(e.currentFolder, (dir / "home" / "Pictures").string());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SaveChain,
    ::testing::Values(Chain{"PortalChooses", true, true, 0, "echo /nowhere.jpg", "portal.jpg", true,
                            false},
                      Chain{"PortalCancelled", true, true, 1, "echo /nowhere.jpg", "", true, false},
                      Chain{"PortalEndsOtherwiseThenZenity", true, true, 2,
                            "echo \"$HOME/../zenity.jpg\"", "home/../zenity.jpg", true, true},
                      Chain{"BusWithoutPortalThenZenity", true, false, 0,
                            "echo \"$HOME/../zenity.jpg\"", "home/../zenity.jpg", false, true},
                      Chain{"NoBusThenZenityCancels", false, false, 0, "exit 1", "", false, true},
                      Chain{"NoDialogAtAllThenThePicturesFolder", false, false, 0, nullptr,
                            "home/Pictures/image.jpg", false, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
