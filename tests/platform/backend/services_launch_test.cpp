// A headless run and the network: off without a services base, on with one; the driver's
// `network`, `settle` and the dump's `opened`; the real executable with --services and
// COLOURING_SERVICES against the local publisher services.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/backend/launch.h"
#include "platform/backend/script_driver.h"
#include "platform/backend/temp_dir.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "support/publisher_server.h"

// Runs scripts that use the network in two ways: inside this process through runHeadless with
// small game hooks, and as a child process of the real executable. Both can reach a
// PublisherServer started by the test, whose list of requests shows what really went out. The
// first way compares the outcome of every fetch; the second sees only the exit code, the error
// output and those requests. POSIX leaves it to the program to declare environ, from which the
// environment of the child is built.
extern char** environ;

namespace pf {
namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up in the checks of
// the caller.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Game hooks without a game: "fetch" sends one request to `url` and notes how it ended;
// "open" asks to open a store page outside.
struct FetchingHooks {
  std::string url;
  std::vector<std::string> outcomes;
  // The hooks hold a pointer to this object, so it must stay in place until the run is over.
  GameHooks hooks() {
    GameHooks h;
    h.addScriptCommands = [this](ScriptLanguage& lang) {
      // The inner braces are one form without arguments.
      lang.add({"fetch", {{}}, [this](ScriptDriver&, const ScriptCommand&) {
                  net::get(url, [this](const net::Response& r) {
                    outcomes.push_back(r.ok() ? "ok" : r.error);
                  });
                }});
      lang.add({"open", {{}}, [](ScriptDriver&, const ScriptCommand&) {
                  net::openOutside("market://details?id=bubble.farm");
                }});
    };
    return h;
  }
};

class HeadlessNetwork : public ::testing::Test {
 protected:
  testing::TempDir dir;
  pf::testing::PublisherServer server;
  FetchingHooks game;
  void SetUp() override {
    // A failure here skips the test body, which would otherwise run against no server.
    ASSERT_TRUE(server.running());
    game.url = server.base() + "/index.php?r=campaign/view&key=5e0c7a2f9b3d4e61a8c2f07d1b6e9a34";
    setLogEcho(false);
  }
  void TearDown() override { setLogEcho(true); }
  // Writes the script into the test's folder, which also receives the output, and returns the exit
  // code, 0 for success. An empty services base leaves the network off.
  int run(const std::string& script, const std::string& services) {
    std::ofstream(dir / "s.txt") << script;
    LaunchOptions o;
    o.headless = true;
    o.script = dir / "s.txt";
    o.out = dir.path();
    o.services = services;
    return runHeadless(o, game.hooks());
  }
};

TEST_F(HeadlessNetwork, WithoutABaseTheNetworkIsOff) {
  ASSERT_EQ(run("fetch\nsettle\nquit\n", ""), 0);
  EXPECT_EQ(game.outcomes, std::vector<std::string>{"offline"});
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(net::online()) << "the switch is put back after the run";
}

TEST_F(HeadlessNetwork, NetworkSwitchSettleAndOpened) {
  ASSERT_EQ(run("fetch\n"
                "settle\n"
                "network off\n"
                "fetch\n"
                "open\n"
                "settle\n"
                "network on\n"
                "fetch\n"
                "settle\n"
                "dump d\n",
                server.base()),
            0);
  // The second fetch falls between network off and network on. It ends as offline without reaching
  // the server, so three outcomes go with two requests.
  EXPECT_EQ(game.outcomes, (std::vector<std::string>{"ok", "offline", "ok"}));
  EXPECT_EQ(server.requests().size(), 2u);
  auto dump = nlohmann::json::parse(readAll(dir / "d.json"));
  // The page was opened while the network was off and is still listed.
  EXPECT_EQ(dump["opened"], nlohmann::json::array({"market://details?id=bubble.farm"}));
  EXPECT_EQ(dump["timeMs"], 0) << "settle never moves the virtual clock";
}

// The real program.
struct ExeRun {
  // Stays at -1 when the program could not be started at all.
  int exitCode = -1;
  std::string err;
};

ExeRun runColouring(const testing::TempDir& dir, std::vector<std::string> args,
                    const std::string& servicesEnv) {
  std::vector<std::string> env;
  // Drops an inherited setting, so that only servicesEnv decides; 19 is the length of the name
  // with its equals sign.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "COLOURING_SERVICES=", 19) != 0) env.push_back(*e);
  // The dummy drivers of SDL need neither a display nor a sound device.
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  if (!servicesEnv.empty()) env.push_back("COLOURING_SERVICES=" + servicesEnv);
  std::vector<char*> envp;
  // The pointers lead into the strings of env, which must not change from here until the spawn;
  // the same holds for args and argv.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), COLOURING_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string errFile = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child reads nothing from standard input and its error output goes to a file; standard
  // output is shared with the test.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ExeRun r;
  int rc = posix_spawn(&pid, COLOURING_EXE, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns its error number directly, and without a child there is nothing to wait
  // for.
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is mapped as shells do it, so signal 11 gives 139 and cannot pass for
  // success.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = readAll(errFile);
  return r;
}

TEST(ServicesOption, TheGameRegistersWithTheGivenBase) {
  pf::testing::PublisherServer server;
  ASSERT_TRUE(server.running());
  testing::TempDir dir;
  std::ofstream(dir / "s.txt") << "wait 1000\nsettle\nquit\n";
  for (bool viaEnv : {false, true}) {
    SCOPED_TRACE(viaEnv ? "COLOURING_SERVICES" : "--services");
    server.clearReports();
    std::vector<std::string> args = {
        "--headless",        "--script", (dir / "s.txt").string(), "--out",
        dir.path().string(), "--data",   (dir / "data").string()};
    // The option gets the base with a slash at the end and the variable gets it without, so both
    // spellings have to work.
    if (!viaEnv) args.insert(args.end(), {"--services", server.base() + "/"});
    ExeRun r = runColouring(dir, args, viaEnv ? server.base() : "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool registered = false;
    for (const auto& q : server.requests())
      if (q["route"] == "getAuth/index") registered = true;
    EXPECT_TRUE(registered) << server.requests().dump();
  }
}

TEST(ServicesOption, ABaseThatIsNotSecureIsAUsageError) {
  testing::TempDir dir;
  std::ofstream(dir / "s.txt") << "quit\n";
  // Refused are plain http to another host, a scheme that is not http, and a base that carries a
  // query.
  for (std::string base : {"http://example.com", "ftp://127.0.0.1", "http://127.0.0.1/?x=1"}) {
    ExeRun r = runColouring(
        dir, {"--headless", "--script", (dir / "s.txt").string(), "--services", base}, "");
    // Exit code 2 marks a usage error, and the message has to name the option.
    EXPECT_EQ(r.exitCode, 2) << base;
    EXPECT_NE(r.err.find("--services"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace pf
