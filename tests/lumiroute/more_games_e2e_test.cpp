// The game as a player meets it, end to end: the real executable with --services pointed at
// the local publisher services, the start screen's more-games button, the list scrolled, a row
// tapped; what opened and what the server heard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/temp_dir.h"
#include "support/publisher_server.h"

extern char** environ;

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the game headless with the script; its exit code (standard error in `err`).
int runGame(const pf::testing::TempDir& dir, const std::string& base, const std::string& script,
            std::string* err) {
  std::ofstream(dir / "script.txt", std::ios::binary) << script;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_", 4) != 0 && std::strncmp(*e, "COLOURING_SERVICES=", 19) != 0)
      env.push_back(*e);
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {COLOURING_EXE, "--headless",
                                   "--services",  base,
                                   "--script",    (dir / "script.txt").string(),
                                   "--out",       (dir / "out").string(),
                                   "--data",      (dir / "data").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string errFile = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, COLOURING_EXE, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  *err = readAll(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

nlohmann::json readJson(const std::filesystem::path& p) {
  return nlohmann::json::parse(readAll(p), nullptr, false);
}

// Through the loading bar, the list opened, its icons fetched, one flick down the list.
const char* kOpenAndScroll =
    "wait 7000\n"
    "settle\n"
    "tick 1\n"
    "tap moreBtn\n"
    "settle\n"
    "tick 150\nsettle\ntick 150\nsettle\ntick 150\nsettle\ntick 150\nsettle\ntick 150\nsettle\n"
    "drag 500 600 500 300 5\n"
    "tick 90\n"
    "settle\n"
    "screenshot list\n"
    "dump list\n";

TEST(MoreGamesEndToEnd, OpenScrollAndTapARow) {
#ifndef COLOURING_EXE
  GTEST_SKIP() << "no executable in this build";
#else
  pf::testing::PublisherServer server;
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(server.control({{"moreapps_count", 40}}));
  pf::testing::TempDir dir;
  std::string err;
  ASSERT_EQ(runGame(dir, server.base(), kOpenAndScroll, &err), 0) << err;
  nlohmann::json list = readJson(dir / "out/list.json");
  ASSERT_TRUE(list.is_object()) << err;
  EXPECT_EQ(list["currentFrame"], 2);
  // Registered (the guard reopened 6 s after the request, as it does).
  EXPECT_EQ(list["getAuthLoaded"], 0);
  EXPECT_EQ(list["moreGameListloaded"], 1);
  EXPECT_GT(list["master_id"].get<int>(), 5000);
  EXPECT_EQ(list["moreGamesVisible"], true);
  EXPECT_EQ(list["moreGamesList"].size(), 40u);
  EXPECT_EQ(list["opened"], nlohmann::json::array());
  // The flick moved the list on: the first row shown is no longer the first entry, and
  // every row shown has its icon.
  const auto& rows = list["moreGamesRows"];
  ASSERT_GE(rows.size(), 6u) << list.dump();
  EXPECT_GT(rows[0]["index"].get<int>(), 0) << rows.dump();
  EXPECT_LT(list["moreGamesScroll"]["content"].get<double>(), 384);
  for (const auto& r : rows) EXPECT_TRUE(r["iconShown"].get<bool>()) << r.dump();

  // The same run again, with a tap on a row that lies well inside the screen.
  const nlohmann::json* target = nullptr;
  for (const auto& r : rows)
    if (r["bounds"]["y"].get<double>() > 200 && r["bounds"]["y"].get<double>() < 500) {
      target = &r;
      break;
    }
  ASSERT_TRUE(target) << rows.dump();
  double x = 300,
         y = (*target)["bounds"]["y"].get<double>() + (*target)["bounds"]["h"].get<double>() / 2;
  ASSERT_TRUE(server.clearReports());
  std::filesystem::remove_all(dir / "out");
  std::ostringstream script;
  script << kOpenAndScroll << "tap " << x << " " << y << "\nsettle\ntick 2\ndump tapped\n";
  ASSERT_EQ(runGame(dir, server.base(), script.str(), &err), 0) << err;
  nlohmann::json tapped = readJson(dir / "out/tapped.json");
  ASSERT_TRUE(tapped.is_object()) << err;
  // The same layout as in the first run (the virtual clock makes every run alike).
  nlohmann::json again = readJson(dir / "out/list.json");
  EXPECT_EQ(again["moreGamesRows"][0]["index"], rows[0]["index"]);

  std::string key = (*target)["key"];
  std::string campaign = key.substr(0, key.find('_')), game = key.substr(key.find('_') + 1);
  ASSERT_EQ(tapped["opened"].size(), 1u) << tapped["opened"].dump();
  EXPECT_NE(tapped["opened"][0].get<std::string>().find(server.base() + "/store/"),
            std::string::npos);
  nlohmann::json clicks = nlohmann::json::array(), impressions = nlohmann::json::array();
  for (const auto& r : server.reports()) {
    if (r["route"] == "sendData/moreappsClick") clicks.push_back(r);
    if (r["route"] == "sendData/moreappsImpression") impressions.push_back(r);
  }
  ASSERT_EQ(clicks.size(), 1u) << server.reports().dump();
  EXPECT_EQ(clicks[0]["raw"], "r=sendData/moreappsClick&id_campaign=" + campaign +
                                  "&game_id=" + game +
                                  "&master_id=" + std::to_string(tapped["master_id"].get<int>()) +
                                  "&device_id=" + tapped["udid"].get<std::string>());
  ASSERT_EQ(impressions.size(), 1u);
  // The impression of the screen names all 40 entries.
  std::string ids = impressions[0]["query"]["id_campaigns"];
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ','), 39) << ids;
#endif
}

}  // namespace
