// Named records in the private storage folder: kept across runs, written atomically, and a
// broken file read as an empty record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/log.h"
#include "platform/storage/local_store.h"
#include "platform/storage/paths.h"

namespace {

class LocalStore : public ::testing::Test {
 protected:
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("colouring-store-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { pf::setStorageRoot(root); }
  void TearDown() override {
    pf::setStorageRoot("");
    std::filesystem::remove_all(root);
  }
};

TEST_F(LocalStore, ValuesSurviveARunOnceFlushedAndNotBefore) {
  {
    auto rec = pf::LocalRecord::getLocal("localization");
    EXPECT_EQ(rec, pf::LocalRecord::getLocal("localization")) << "one object while held";
    rec->setString("loc", "FR");
    rec->data()["count"] = 3;
  }
  EXPECT_FALSE(pf::LocalRecord::getLocal("localization")->getString("loc")) << "not flushed";
  {
    auto rec = pf::LocalRecord::getLocal("localization");
    rec->setString("loc", "FR");
    ASSERT_TRUE(rec->flush());
    EXPECT_EQ(rec->file(), root / "colouring" / "records" / "localization.json");
  }
  auto again = pf::LocalRecord::getLocal("localization");
  EXPECT_EQ(again->getString("loc"), "FR");
  // Nothing but the record is left in the folder (the temporary file was renamed).
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(again->file().parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(LocalStore, ABrokenFileIsReadAsEmptyWithALogLine) {
  auto file = root / "colouring" / "records" / "settings.json";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "{\"loc\": \"FR\"";  // cut off
  pf::clearLog();
  auto rec = pf::LocalRecord::getLocal("settings");
  EXPECT_TRUE(rec->data().empty());
  EXPECT_TRUE(pf::logContains("[Storage] record 'settings'"));
  rec->setString("loc", "DE");
  EXPECT_TRUE(rec->flush());
}

TEST_F(LocalStore, ADeeplyNestedRecordIsReadAsEmptyWithALogLine) {
  auto file = root / "colouring" / "records" / "settings.json";
  std::filesystem::create_directories(file.parent_path());
  // 64 KB of nesting: copying or printing such a value would overflow the stack.
  std::ofstream(file) << "{\"loc\": " << std::string(32000, '[') << std::string(32000, ']') << "}";
  pf::clearLog();
  auto rec = pf::LocalRecord::getLocal("settings");
  EXPECT_TRUE(rec->data().empty());
  EXPECT_TRUE(pf::logContains("is not a record (nested more than 64 levels deep); starting empty"));
  rec->setString("loc", "DE");
  EXPECT_TRUE(rec->flush());
}

TEST_F(LocalStore, ARecordLargerThan64KBIsReadAsBroken) {
  auto file = root / "colouring" / "records" / "settings.json";
  std::filesystem::create_directories(file.parent_path());
  // 300 MB that take no disk: a sparse file. Reading it whole took seconds and 1.5 GB.
  std::ofstream(file) << "{\"loc\": \"FR\"}";
  std::filesystem::resize_file(file, 300u << 20);
  pf::clearLog();
  auto rec = pf::LocalRecord::getLocal("settings");
  EXPECT_TRUE(rec->data().empty());
  EXPECT_FALSE(rec->unreadable());
  EXPECT_TRUE(pf::logContains("is larger than 64 KB"));
  // Just under the limit is still a record.
  rec.reset();
  std::string body = "{\"loc\": \"FR\", \"pad\": \"" + std::string(60000, 'x') + "\"}";
  std::ofstream(file, std::ios::trunc) << body;
  EXPECT_EQ(pf::LocalRecord::getLocal("settings")->getString("loc"), "FR");
}

// A file that is there but cannot be read (here a folder and a pipe in its place; tests run as
// root, where permissions do not stop a read) keeps what it holds: the run starts with an empty
// record and writes nothing over it.
TEST_F(LocalStore, ARecordThatCannotBeReadIsLeftUntouched) {
  auto dir = root / "colouring" / "records";
  std::filesystem::create_directories(dir / "settings.json");
  ASSERT_EQ(::mkfifo((dir / "progress.json").c_str(), 0600), 0);
  for (const char* name : {"settings", "progress"}) {
    pf::clearLog();
    auto rec = pf::LocalRecord::getLocal(name);
    EXPECT_TRUE(rec->unreadable()) << name;
    EXPECT_TRUE(rec->data().empty());
    EXPECT_TRUE(pf::logContains("left untouched and not written in this run")) << name;
    rec->setString("loc", "DE");
    EXPECT_FALSE(rec->flush());
    rec->clear();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.json"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "progress.json"));
}

// A run killed while writing leaves "NAME.json.tmp-PID"; the next run removes those of
// processes that are gone.
TEST_F(LocalStore, TemporariesOfAKilledWriteAreSwept) {
  auto dir = root / "colouring" / "records";
  std::filesystem::create_directories(dir);
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  auto stale = dir / ("settings.json.tmp-" + std::to_string(gone));
  auto live = dir / ("settings.json.tmp-" + std::to_string(::getppid()));
  std::ofstream(stale) << "{\"half";
  std::ofstream(live) << "{\"in flight";
  std::ofstream(dir / "notes.tmp-x") << "not ours";
  pf::LocalRecord::getLocal("settings");
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(dir / "notes.tmp-x"));
}

TEST_F(LocalStore, NamesCannotLeaveTheFolder) {
  auto rec = pf::LocalRecord::getLocal("../../escape");
  ASSERT_TRUE(rec->flush());
  EXPECT_EQ(rec->file().parent_path(), root / "colouring" / "records");
  EXPECT_FALSE(std::filesystem::exists(root / "escape.json"));
}

}  // namespace
