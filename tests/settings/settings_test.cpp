// The grown-ups' settings: the order of their sources (defaults, system file, user's file, the
// corner's record, the command line), locks of the system file, and what a bad file does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/backend/launch.h"
#include "platform/backend/temp_dir.h"
#include "platform/log.h"
#include "platform/storage/paths.h"
#include "settings/Settings.h"

namespace {

using settings::GameSettings;
using settings::Key;

// Writes small settings files into a temporary folder, loads them through the one shared
// GameSettings object, and checks the values that result and the lines that were logged. A test
// fills a Sources with just the sources it is about and calls load; the storage test goes through
// loadForRun instead. The object outlives a single test, so the fixture resets it after each one
// and no value or lock leaks into the next. Tests that look at the log clear it just before
// loading. The last test needs no fixture, because it only parses command lines.
class SettingsOrder : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  GameSettings& s = GameSettings::instance();
  void TearDown() override { s.reset(); }
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is handed to load. Binary mode keeps "\r\n" and the byte order mark exactly as the test
  // spells them.
  std::filesystem::path file(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
};

TEST_F(SettingsOrder, EachSourceWinsOverTheOnesBeforeIt) {
  // Both files say camera = off and the system file says keepSlots = off, so a true for either key
  // can only have come from this record.
  nlohmann::json record = {{"camera", true}, {"keepSlots", true}};
  settings::Sources src;
  src.systemFile = file("system.conf",
                        "# the school's choices\n"
                        "print = off\n"
                        "camera = off\n"
                        "links = off   ; no store pages\n"
                        "keepSlots = off\n");
  src.userFile = file("user.conf", "camera = off\nlinks = on\nfullscreen = yes\n");
  src.record = &record;
  // "--no-quit" sets the key NoQuit to true, while "--windowed" sets Fullscreen to false against
  // the user's "yes".
  src.flags = {"--windowed", "--no-quit"};
  s.load(src);
  EXPECT_FALSE(s.get(Key::Print)) << "system file over the default";
  EXPECT_TRUE(s.get(Key::Links)) << "user's file over the system file";
  EXPECT_TRUE(s.get(Key::Camera)) << "the corner's choice over the user's file";
  EXPECT_TRUE(s.get(Key::KeepSlots)) << "the corner's choice over the system file";
  EXPECT_FALSE(s.get(Key::Fullscreen)) << "a flag over the user's file";
  EXPECT_TRUE(s.get(Key::NoQuit));
  EXPECT_TRUE(s.get(Key::Services)) << "untouched: the default";
  EXPECT_TRUE(s.lockedNames().empty());
}

TEST_F(SettingsOrder, ALockOfTheSystemFileHoldsAgainstTheUserAndTheCornerButNotAFlag) {
  nlohmann::json record = {{"print", true}, {"links", true}};
  settings::Sources src;
  // The second lock is followed by a tab instead of a space and must still count as a lock.
  src.systemFile = file("system.conf", "lock print = off\nlock\tlinks = off\ncamera = off\n");
  src.userFile = file("user.conf", "print = on\ncamera = on\n");
  src.record = &record;
  s.load(src);
  EXPECT_FALSE(s.get(Key::Print));
  EXPECT_FALSE(s.get(Key::Links));
  EXPECT_TRUE(s.get(Key::Camera)) << "an unlocked key of the system file is only a default";
  EXPECT_EQ(s.lockedNames(), (std::vector<std::string>{"print", "links"}));
  EXPECT_FALSE(s.change(Key::Print, true)) << "the corner cannot move a locked key";
  EXPECT_FALSE(s.get(Key::Print));

  // The files and the record in src are the same as before, so the flag is the only difference
  // between the two loads.
  src.flags = {"--print"};
  s.load(src);
  EXPECT_TRUE(s.get(Key::Print)) << "the command line holds for its run";
  EXPECT_TRUE(s.locked(Key::Print)) << "and the corner still shows it locked";
}

TEST_F(SettingsOrder, OnlyTheSystemFileLocks) {
  settings::Sources src;
  src.userFile = file("user.conf", "lock print = off\n");
  pf::clearLog();
  s.load(src);
  EXPECT_FALSE(s.get(Key::Print)) << "the value counts";
  EXPECT_TRUE(s.lockedNames().empty());
  EXPECT_TRUE(pf::logContains("only the system file can lock a key"));
  // A change that is accepted proves that no lock was set, beyond the empty list of names.
  EXPECT_TRUE(s.change(Key::Print, true));
}

TEST_F(SettingsOrder, EveryBadLineIsOneLogLineAndTheValueFromBefore) {
  struct Case {
    const char* line;
    const char* logged;
  };
  // An empty key or value is still quoted in the message, as ''. Only the first "lock" is taken as
  // the word; the second becomes part of the key's name.
  const Case cases[] = {
      {"volume = on", "unknown key 'volume'"},
      {"print = maybe", "'maybe' is not a value of print"},
      {"print", "'print' is not 'key = value'"},
      {"print =", "'' is not a value of print"},
      {"= off", "unknown key ''"},
      {"lock lock print = off", "unknown key 'lock print'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    settings::Sources src;
    src.systemFile = file("system.conf", std::string("camera = off\n") + c.line + "\n");
    pf::clearLog();
    s.load(src);
    EXPECT_TRUE(s.get(Key::Print));
    EXPECT_FALSE(s.get(Key::Camera)) << "the good lines still count";
    EXPECT_TRUE(pf::logContains(c.logged));
    EXPECT_TRUE(pf::logContains("system.conf:2:")) << "the line is named";
  }
}

TEST_F(SettingsOrder, ValuesAndLinesInEveryUsualSpelling) {
  settings::Sources src;
  // The byte order mark stands right before the first key: if it were not skipped, the key would
  // be unknown and print would not be turned off.
  src.systemFile = file("system.conf",
                        "\xEF\xBB\xBFprint = OFF\r\n"
                        "  camera=No  \r\n"
                        "links = false # a comment after the value\n"
                        "services = 0\n"
                        "keepSlots = TRUE\n"
                        "fullscreen = yes\n"
                        "noQuit = 1\n"
                        "corner = off");  // no line end at the end
  pf::clearLog();
  s.load(src);
  for (Key k : {Key::Print, Key::Camera, Key::Links, Key::Services, Key::Corner})
    EXPECT_FALSE(s.get(k)) << settings::keyName(k);
  for (Key k : {Key::KeepSlots, Key::Fullscreen, Key::NoQuit})
    EXPECT_TRUE(s.get(k)) << settings::keyName(k);
  EXPECT_FALSE(pf::logContains("[Settings]")) << "nothing was refused";
}

TEST_F(SettingsOrder, AMissingFileSaysNothingAndAnUnreadableOneIsOneLine) {
  settings::Sources src;
  src.systemFile = dir / "none.conf";
  // A folder under the file's name exists but cannot be read as a file, which separates this case
  // from the missing one.
  src.userFile = dir / "folder.conf";
  std::filesystem::create_directory(dir / "folder.conf");  // there, but no file to read
  pf::clearLog();
  s.load(src);
  EXPECT_FALSE(pf::logContains("none.conf"));
  EXPECT_TRUE(pf::logContains("folder.conf cannot be read"));
  for (Key k : settings::allKeys()) EXPECT_EQ(s.get(k), settings::defaultValue(k));

  // The whole text is one long comment line, so nothing but its size can be the reason for
  // refusing it.
  src.userFile = file("huge.conf", std::string(100000, '#'));
  pf::clearLog();
  s.load(src);
  EXPECT_TRUE(pf::logContains("huge.conf is too large"));
}

TEST_F(SettingsOrder, AStoredChoiceThatIsNoSettingIsSkipped) {
  // A string where a boolean belongs, an unknown name and one good entry: the good one must count
  // although the others are skipped.
  nlohmann::json record = {{"print", "off"}, {"volume", true}, {"camera", false}};
  settings::Sources src;
  src.record = &record;
  pf::clearLog();
  s.load(src);
  EXPECT_TRUE(s.get(Key::Print));
  EXPECT_FALSE(s.get(Key::Camera));
  EXPECT_TRUE(pf::logContains("'volume' is not a setting"));
}

TEST_F(SettingsOrder, ACornerChangeIsHeardAndStoredInTheRecord) {
  std::vector<std::pair<Key, bool>> heard;
  s.setListener([&](Key k, bool v) { heard.emplace_back(k, v); });
  // The corner's record is written below the storage root, so the root is moved into the temporary
  // folder first and put back at the end.
  pf::setStorageRoot(dir.path());
  s.loadForRun({});
  EXPECT_TRUE(s.change(Key::Links, false));
  EXPECT_TRUE(s.change(Key::Links, false)) << "the same value again is no change";
  // The listener holds a reference to the local vector, so it is removed before that vector goes
  // away.
  s.setListener({});
  EXPECT_EQ(heard, (std::vector<std::pair<Key, bool>>{{Key::Links, false}}));
  // With the values in memory forgotten, links = false can only come back from storage.
  s.reset();
  s.loadForRun({});
  EXPECT_FALSE(s.get(Key::Links)) << "the next run reads the choice back";
  pf::setStorageRoot({});
}

TEST(SettingsFlags, TheLauncherTakesTheGamesSwitchesBesideItsOwnOptions) {
  const auto& flags = settings::commandLineFlags();
  // Here "--services" is followed by another option, so it counts as a switch and services stays
  // empty. The switches keep their order.
  pf::ParsedCommandLine cl = pf::parseCommandLine(
      {"--no-print", "--services", "--size", "800x600", "--no-services", "--fullscreen"}, flags);
  ASSERT_FALSE(cl.error) << *cl.error;
  EXPECT_EQ(cl.options.gameFlags, (std::vector<std::string>{"--no-print", "--services",
                                                            "--no-services", "--fullscreen"}));
  EXPECT_TRUE(cl.options.services.empty());
  EXPECT_EQ(cl.options.width, 800);

  cl = pf::parseCommandLine({"--services", "http://127.0.0.1:9", "--no-corner"}, flags);
  ASSERT_FALSE(cl.error);
  EXPECT_EQ(cl.options.services, "http://127.0.0.1:9") << "a base after --services is its value";
  EXPECT_EQ(cl.options.gameFlags, std::vector<std::string>{"--no-corner"});

  cl = pf::parseCommandLine({"--services"}, flags);
  ASSERT_FALSE(cl.error);
  EXPECT_EQ(cl.options.gameFlags, std::vector<std::string>{"--services"});

  EXPECT_TRUE(pf::parseCommandLine({"--no-print"}).error) << "unknown without the game's list";
  // Sharing the beginning "--no-print" is not enough: a flag has to match as a whole.
  EXPECT_TRUE(pf::parseCommandLine({"--no-printing"}, flags).error);
  // A flag added to the list without a key and value behind it fails here.
  for (const std::string& f : flags) EXPECT_TRUE(settings::flagValue(f)) << f;
  EXPECT_EQ(settings::flagValue("--windowed"), (std::pair{Key::Fullscreen, false}));
  EXPECT_EQ(settings::flagValue("--no-quit"), (std::pair{Key::NoQuit, true}));
}

}  // namespace
