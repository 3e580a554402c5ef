// Files in the three storage places, atomic writes, and the single-string file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/backend/temp_dir.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/paths.h"

namespace {

// Checks how the storage places map to folders, how files are replaced atomically, and how the
// string file with its leading count is written and read. bytesOf and writeRaw use plain streams
// instead of the storage functions, so a test can lay down or inspect bytes independently of the
// code it checks. The Files tests redirect every place under a temporary root, while the FilesXdg
// tests let the places follow HOME and the XDG variables, which they change for the whole process.
// Some tests also read the log, since a refused or failed write must say so there.
std::string bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parent folders are made first because an ofstream does not create them and would fail
// without a word. The stream is a temporary, closed at the end of its statement, so the bytes can
// be read back straight away.
void writeRaw(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

class Files : public ::testing::Test {
 protected:
  pf::testing::TempDir tmp;
  // The log is shared by the whole process, so it is cleared to make logContains see this test's
  // lines only. Echo is off because several tests provoke failures on purpose.
  void SetUp() override {
    pf::setStorageRoot(tmp.path());
    pf::setLogEcho(false);
    pf::clearLog();
  }
  // Ends the redirection into tmp, whose folder belongs to this fixture. The FilesXdg tests also
  // depend on this, as a root left in place would hide the environment they set.
  void TearDown() override {
    pf::setStorageRoot("");
    pf::setLogEcho(true);
  }
};

TEST_F(Files, PlacesLiveUnderTheRedirectedRoot) {
  EXPECT_EQ(pf::placeDir(pf::Place::App), tmp.path() / "colouring");
  EXPECT_EQ(pf::placeDir(pf::Place::Documents), tmp.path() / "Documents");
  EXPECT_EQ(pf::placeDir(pf::Place::Home), tmp.path() / "home");
  EXPECT_EQ(pf::placePath(pf::Place::Documents, "lumirouteinstalledList/installedGames.str"),
            tmp.path() / "Documents/lumirouteinstalledList/installedGames.str");
}

// A refusal is an empty path, which callers must check for. Even "a/.." is refused, though it
// leads only back to the place itself, while two dots inside a name pass, so whole path components
// count. An absolute path must be refused too, because joining one to a folder with the filesystem
// library discards the folder.
TEST_F(Files, PathsThatLeaveTheirPlaceAreRefused) {
  for (const char* bad : {"../x", "a/../../x", "a/..", "/etc/passwd", ""})
    EXPECT_TRUE(pf::placePath(pf::Place::App, bad).empty()) << bad;
  EXPECT_FALSE(pf::placePath(pf::Place::App, "a/b..c/d").empty()) << "dots inside a name are fine";
}

TEST(FilesXdg, SharedPlacesLiveUnderTheDataHomeAndTheOldDocumentsFollowTheUserDirsFile) {
  pf::testing::TempDir home;
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldData = std::getenv("XDG_DATA_HOME");
  // The value is copied because setenv and unsetenv may invalidate what getenv returned. From here
  // on oldData serves only to tell whether the variable was set.
  std::string keptData = oldData ? oldData : "";
  setenv("HOME", home.path().c_str(), 1);
  // Inherited values of these variables would take the place of the paths derived from the
  // temporary HOME.
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(pf::placeDir(pf::Place::App), home.path() / ".local/share/colouring");
  EXPECT_EQ(pf::placeDir(pf::Place::Documents), home.path() / ".local/share/lumiroute");
  // Documents and Home now share one folder, while their legacy folders, checked below, stay
  // distinct.
  EXPECT_EQ(pf::placeDir(pf::Place::Home), home.path() / ".local/share/lumiroute");
  setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  EXPECT_EQ(pf::placeDir(pf::Place::Documents), home.path() / "data/lumiroute");
  // Where earlier versions wrote: the documents folder as xdg-user-dir finds it, and home.
  using Dirs = std::vector<std::filesystem::path>;
  // There is no user-dirs.dirs file yet, so this is the fallback, Documents under HOME.
  EXPECT_EQ(pf::legacyPlaceDirs(pf::Place::Documents), Dirs{home.path() / "Documents"});
  writeRaw(home / ".config/user-dirs.dirs",
           "# written by xdg-user-dirs-update\n"
           "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  // Finding Dokumente takes three things: passing over the comment, choosing the documents line
  // and not the desktop one, and expanding $HOME inside the quotes.
  EXPECT_EQ(pf::legacyPlaceDirs(pf::Place::Documents), Dirs{home.path() / "Dokumente"});
  EXPECT_EQ(pf::legacyPlaceDirs(pf::Place::Home), Dirs{home.path()});
  EXPECT_TRUE(pf::legacyPlaceDirs(pf::Place::App).empty());
  // The file still names Dokumente here, so the environment variable must win over it.
  setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
  EXPECT_EQ(pf::legacyPlaceDirs(pf::Place::Documents), Dirs{std::filesystem::path("/srv/docs")});
  unsetenv("XDG_DOCUMENTS_DIR");
  // A variable that was absent is removed again, since being set to nothing is not the same as
  // being unset. The checks above use EXPECT, which carries on after a failure; an ASSERT would
  // return early and skip this restoring.
  if (oldData)
    setenv("XDG_DATA_HOME", keptData.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  setenv("HOME", oldHome.c_str(), 1);
}

TEST(FilesXdg, WhatAnOldVersionLeftIsMovedOnceAndTheNewPlacesOwnFilesWin) {
  pf::testing::TempDir home;
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldData = std::getenv("XDG_DATA_HOME");
  std::string keptData = oldData ? oldData : "";
  setenv("HOME", home.path().c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  writeRaw(home / "Documents/oldCache/a/info.txt", "old a");
  writeRaw(home / "Documents/oldCache/list.txt", "old list");
  writeRaw(home / "data/lumiroute/oldCache/list.txt", "new list");
  // Only a/info.txt is carried over and counted. list.txt already exists in the new place, so the
  // old copy is dropped along with its folder.
  EXPECT_EQ(pf::adoptLegacyFolder(pf::Place::Documents, "oldCache"), 1);
  EXPECT_EQ(bytesOf(home / "data/lumiroute/oldCache/a/info.txt"), "old a");
  EXPECT_EQ(bytesOf(home / "data/lumiroute/oldCache/list.txt"), "new list");
  EXPECT_FALSE(std::filesystem::exists(home / "Documents/oldCache")) << "the old folder is gone";
  // Once per run: a folder that turns up again later is left for the next run.
  writeRaw(home / "Documents/oldCache/b.txt", "b");
  EXPECT_EQ(pf::adoptLegacyFolder(pf::Place::Documents, "oldCache"), 0);
  EXPECT_EQ(pf::adoptLegacyFolder(pf::Place::Home, "nothingThere"), 0);
  // Asking for a folder that was never there must not create an empty one in the new place.
  EXPECT_FALSE(std::filesystem::exists(home / "data/lumiroute/nothingThere"));
  if (oldData)
    setenv("XDG_DATA_HOME", keptData.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(Files, AtomicWriteMakesFoldersAndLeavesNoTemporary) {
  auto file = pf::placePath(pf::Place::Documents, "deep/er/file.bin");
  // The length is given because the bytes include a zero, where a string built from the bare
  // literal would end. The zero and the 0xff show that content is not treated as text.
  std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(pf::writeFileAtomic(file, bytes));
  ASSERT_TRUE(pf::writeFileAtomic(file, bytes + bytes)) << "replaces the old file";
  EXPECT_EQ(bytesOf(file), bytes + bytes);
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) (void)e, ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file left beside it";

  auto r = pf::readFile(file);
  EXPECT_EQ(r.status, pf::ReadStatus::Ok);
  EXPECT_EQ(r.bytes, bytes + bytes);
  // The file holds 8 bytes, the 4 written twice over, so a limit of 7 is one too few.
  EXPECT_EQ(pf::readFile(file, 7).status, pf::ReadStatus::TooLarge);
  EXPECT_EQ(pf::readFile(tmp / "none").status, pf::ReadStatus::Missing);
  EXPECT_EQ(pf::readFile(file.parent_path()).status, pf::ReadStatus::Unreadable) << "a folder";
}

TEST_F(Files, AWriteThatCannotHappenIsLoggedAndFalse) {
  // A plain file in the way makes creating the folder fail even for root, whom permissions would
  // not stop.
  writeRaw(tmp / "blocker", "x");  // a file where a folder should be
  EXPECT_FALSE(pf::writeFileAtomic(tmp / "blocker/file.txt", "text", "[Test] "));
  EXPECT_TRUE(pf::logContains("[Test] "));
}

// The single-string file, written then read back, or read from bytes laid down by hand.
struct StringCase {
  const char* name;
  std::string text;     // written with writeStringFile when `raw` is empty
  std::string raw;      // else these bytes are the file
  bool writes;          // writeStringFile accepts the text
  pf::ReadStatus read;  // what readStringFile then says
  std::string expect;   // the text read
};

TEST_F(Files, SingleStringFile) {
  // 65535 is the largest count that fits in two bytes, so these two strings sit on either side of
  // the limit.
  std::string max(65535, 'a');
  std::string over(65536, 'a');
  // In the truncated case the count says 5 but only 3 bytes follow. C3 28 is a lead byte without
  // its continuation byte, and C0 AF spends two bytes on a character that fits in one, which UTF-8
  // forbids. The bytes 01 00 mean 256 in big-endian order; read the other way round they would
  // mean 1.
  const StringCase cases[] = {
      {"round trip", "12ab,cd34,ef56", "", true, pf::ReadStatus::Ok, "12ab,cd34,ef56"},
      {"utf-8", "Ünïcødé 色", "", true, pf::ReadStatus::Ok, "Ünïcødé 色"},
      {"empty", "", "", true, pf::ReadStatus::Ok, ""},
      {"65535 bytes", max, "", true, pf::ReadStatus::Ok, max},
      {"65536 bytes refused", over, "", false, pf::ReadStatus::Missing, ""},
      {"not utf-8 refused",
       "a\xff"
       "b",
       "", false, pf::ReadStatus::Missing, ""},
      {"truncated", "",
       std::string("\x00\x05"
                   "abc",
                   5),
       true, pf::ReadStatus::Unreadable, ""},
      {"one byte", "", std::string("\x00", 1), true, pf::ReadStatus::Unreadable, ""},
      {"bad utf-8 on disk", "", std::string("\x00\x02\xc3\x28", 4), true,
       pf::ReadStatus::Unreadable, ""},
      {"overlong utf-8", "", std::string("\x00\x02\xc0\xaf", 4), true, pf::ReadStatus::Unreadable,
       ""},
      {"count read big-endian", "", std::string("\x01\x00", 2) + std::string(256, 'z'), true,
       pf::ReadStatus::Ok, std::string(256, 'z')},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a file name of its own, so after a refused write the read finds Missing and
    // not the file of an earlier case.
    auto file = tmp / ("s" + std::to_string(i++) + ".str");
    // Cases with raw bytes skip writeStringFile, so their writes value is not looked at.
    if (c.raw.empty()) {
      EXPECT_EQ(pf::writeStringFile(file, c.text), c.writes);
    } else {
      writeRaw(file, c.raw);
    }
    auto r = pf::readStringFile(file);
    EXPECT_EQ(r.status, c.read);
    EXPECT_EQ(r.bytes, c.expect);
  }
  // The layout on disk: two bytes of count, big-endian, then the text.
  ASSERT_TRUE(pf::writeStringFile(tmp / "layout.str", std::string(300, 'q')));
  std::string disk = bytesOf(tmp / "layout.str");
  // 300 is 0x012C, so the count is stored as 01 then 2C, and the two bytes plus the text make 302.
  ASSERT_EQ(disk.size(), 302u);
  EXPECT_EQ(static_cast<unsigned char>(disk[0]), 0x01);
  EXPECT_EQ(static_cast<unsigned char>(disk[1]), 0x2C);
  // This line comes from the 65536-byte case in the loop above, as the log is not cleared in
  // between.
  EXPECT_TRUE(pf::logContains("65535")) << "the refusal says why";
}

TEST_F(Files, ARefusedStringLeavesTheOldFile) {
  auto file = tmp / "keep.str";
  ASSERT_TRUE(pf::writeStringFile(file, "old"));
  // 70000 bytes exceed the 65535 limit. The old text must still be readable, so the refusal has to
  // come before anything replaces the file.
  EXPECT_FALSE(pf::writeStringFile(file, std::string(70000, 'x')));
  EXPECT_EQ(pf::readStringFile(file).bytes, "old");
}

}  // namespace
