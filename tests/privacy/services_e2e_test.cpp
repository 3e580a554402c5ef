// The game itself, headless, with the local publisher services: the start screen's privacy
// link shows the policy from the network, and offline from the cache in the next run; the rate
// prompt asks in the second run and remembers "Don't ask again".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/temp_dir.h"
#include "support/publisher_server.h"

// POSIX leaves the declaration of this variable to the program. It is handed to posix_spawn so
// that the game inherits the test's environment.
extern char** environ;

namespace {

#ifdef COLOURING_EXE

// Runs the game headless with `script`; the exit code.
int runGame(const pf::testing::TempDir& dir, const std::string& script, const std::string& out,
            std::vector<std::string> extra) {
  // `out` names the script, the output directory and the error log, so each run in a directory
  // needs its own name. The data directory is the same for all of them, and through it one run
  // leaves its state to the next.
  std::filesystem::path file = dir / (out + ".txt");
  // The temporary stream closes at the end of this statement, so the script is completely written
  // before the game starts.
  std::ofstream(file, std::ios::binary) << script;
  std::vector<std::string> args = {
      COLOURING_EXE, "--headless",         "--script", file.string(),
      "--out",       (dir / out).string(), "--data",   (dir / "data").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must not grow or change from here until
  // the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  std::string err = (dir / (out + ".err")).string();
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, COLOURING_EXE, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns an error number instead of setting errno; without a child there is nothing
  // to wait for.
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is reported as the shell does it: signal 11 gives 139, which cannot be taken
  // for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

nlohmann::json readJson(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  // With exceptions turned off, a missing or malformed file gives a discarded value, for which
  // is_object() is false.
  return nlohmann::json::parse(ss.str(), nullptr, false);
}

TEST(ServicesEndToEnd, ThePolicyFromTheNetworkThenFromTheCacheOffline) {
  pf::testing::TempDir dir;
  pf::testing::PublisherServer server;
  ASSERT_TRUE(server.running());
  // Both runs play this same script, so their dumps can be compared field by field.
  const std::string script =
      "wait 7000\n"
      "tap privacyText\n"
      "settle\n"
      "tick 1\n"
      "screenshot policy\n"
      "dump policy privacy.txt\n"
      "drag 500 500 500 300 5\n"
      "dump dragged\n"
      "tap privacy.btnClose\n"
      "dump closed\n";
  ASSERT_EQ(runGame(dir, script, "online", {"--services", server.base()}), 0);
  nlohmann::json online = readJson(dir / "online" / "policy.json");
  // Must come before the lookups: indexing a discarded value by key would throw.
  ASSERT_TRUE(online.is_object());
  EXPECT_EQ(online["privacy"]["shown"], true);
  EXPECT_EQ(online["privacy"]["source"], "network");
  EXPECT_EQ(online["privacy"]["scroll"], 0);
  std::string text = online["objects"]["privacy.txt"]["text"];
  EXPECT_NE(text.find("Hello, grown-ups!"), std::string::npos);
  // The drag goes 200 up, from 500 to 300, which moves the text away from its top.
  EXPECT_GT(readJson(dir / "online" / "dragged.json")["privacy"]["scroll"].get<double>(), 0);
  EXPECT_EQ(readJson(dir / "online" / "closed.json")["privacy"]["shown"], false);
  EXPECT_TRUE(std::filesystem::exists(dir / "online" / "policy.png"));

  // Without services the run is offline: the policy comes from the cache the first run left.
  ASSERT_EQ(runGame(dir, script, "offline", {}), 0);
  nlohmann::json offline = readJson(dir / "offline" / "policy.json");
  EXPECT_EQ(offline["privacy"]["source"], "cache");
  // The cached copy must give exactly the text that the network page gave.
  EXPECT_EQ(offline["objects"]["privacy.txt"]["text"], text);
}

TEST(ServicesEndToEnd, TheRatePromptAsksInTheSecondRunAndRemembersNever) {
  pf::testing::TempDir dir;
  const std::string look = "wait 7000\ntick 1\ndump start\n";
  // First run on an empty data directory: the launch is counted, but the prompt does not show yet.
  ASSERT_EQ(runGame(dir, look, "run1", {"--ads", "on"}), 0);
  nlohmann::json first = readJson(dir / "run1" / "start.json")["ratePrompt"];
  EXPECT_EQ(first["launches"], 1);
  EXPECT_EQ(first["events"], 1) << "the first entry is counted after its test";
  EXPECT_EQ(first["showing"], false);

  // The start dump is taken before the added tap, so run2 records the prompt both showing and
  // answered.
  ASSERT_EQ(runGame(dir, look + "tap ratePrompt.dialog.neverBtn\ndays 3\ndump answered\n", "run2",
                    {"--ads", "on"}),
            0);
  EXPECT_EQ(readJson(dir / "run2" / "start.json")["ratePrompt"]["showing"], true);
  nlohmann::json answered = readJson(dir / "run2" / "answered.json")["ratePrompt"];
  EXPECT_EQ(answered["showing"], false);
  EXPECT_EQ(answered["never"], true);
  EXPECT_EQ(answered["days"], 3);

  // A new process knows of the answer only through the shared data directory.
  ASSERT_EQ(runGame(dir, look, "run3", {"--ads", "on"}), 0);
  EXPECT_EQ(readJson(dir / "run3" / "start.json")["ratePrompt"]["showing"], false);

  // No advert network, no rate prompt either.
  ASSERT_EQ(runGame(dir, look, "noads", {"--ads", "off"}), 0);
  EXPECT_TRUE(readJson(dir / "noads" / "start.json")["ratePrompt"].is_null());
}

#endif

}  // namespace
