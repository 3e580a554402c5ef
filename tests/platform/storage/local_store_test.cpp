// Named records in the private storage folder: kept across runs, written atomically, and a
// broken file read as an empty record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

TEST_F(LocalStore, NamesCannotLeaveTheFolder) {
  auto rec = pf::LocalRecord::getLocal("../../escape");
  ASSERT_TRUE(rec->flush());
  EXPECT_EQ(rec->file().parent_path(), root / "colouring" / "records");
  EXPECT_FALSE(std::filesystem::exists(root / "escape.json"));
}

}  // namespace
