// The real executable against the local publisher services when every route answers with
// documents nested far past what the game reads (objects and arrays 100,000 levels deep, and a
// normal answer carrying such a field): each answer is refused with one log line and the game
// plays on, start screen, more-games button, privacy page, a picture coloured.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "config/BuildSettings.h"
#include "platform/backend/temp_dir.h"
#include "support/publisher_server.h"

extern char** environ;

namespace {

#ifdef COLOURING_EXE

std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the game headless with the script and the developer log on standard error (in `err`).
int runGame(const pf::testing::TempDir& dir, const std::string& base, const std::string& script,
            std::string* err) {
  std::ofstream(dir / "script.txt", std::ios::binary) << script;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_", 4) != 0 && std::strncmp(*e, "COLOURING_", 10) != 0)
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

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}
std::string deepObject(size_t n) { return repeat("{\"a\":", n) + "1" + repeat("}", n); }
std::string deepArray(size_t n) { return repeat("[", n) + repeat("]", n); }
// A normal answer with one more field at its end.
std::string withField(std::string answer, const std::string& value) {
  answer.erase(answer.find_last_of('}'));
  return answer + ",\"extra\":" + value + "}";
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The JSON routes the game reads, and the documents of the XML and HTML ones.
const std::vector<std::string> kJsonRoutes = {"getAuth/index", "campaign/view",
                                              "campaign/viewMoreapps", "consent"};

const char* kPlay =
    "wait 7000\n"
    "settle\n"
    "tick 1\n"
    "consent-zone\n"
    "settle\n"
    "tick 30\n"
    "settle\n"
    "tap privacyText\n"
    "settle\n"
    "tick 30\n"
    "tap privacy.btnClose\n"
    "tick 30\n"
    "tap startUI.playBtn\n"
    "wait 500\n"
    "settle\n"
    "tap selectUI.selectMC.baseMC.btn0\n"
    "wait 500\n"
    "settle\n"
    "tap 512 400\n"
    "wait 500\n"
    "dump played\n";

TEST(DeepAnswersEndToEnd, EveryRouteNestedPastTheLimitIsRefusedAndTheGamePlays) {
  pf::testing::PublisherServer server;
  ASSERT_TRUE(server.running());
  const auto normalAuth = server.get("/index.php?r=getAuth/index&key=" + config::gameKey() +
                                     "&install=true&udid=x&instantiate=true&installed_games=");
  ASSERT_EQ(normalAuth.status, 200);
  const std::string normalList = "{\"total\":0,\"games\":[]}";
  const std::string normalConsent =
      "{\"ans\":true,\"text_msg\":\"We keep nothing.\",\"learn_more_msg\":\"Learn More\","
      "\"learn_more_link\":\"" +
      server.base() + "/privacy/\",\"okay_button_msg\":\"Okay\"}";
  struct Case {
    const char* name;
    std::function<std::string(const std::string& route)> body;
  };
  const Case cases[] = {
      {"objects", [](const std::string&) { return deepObject(100000); }},
      {"arrays", [](const std::string&) { return deepArray(100000); }},
      {"inside a normal answer",
       [&](const std::string& route) {
         const std::string& normal = route == "getAuth/index" ? normalAuth.body
                                     : route == "consent"     ? normalConsent
                                                              : normalList;
         return withField(normal, deepArray(300000));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.control(nlohmann::json::object()));
    for (const std::string& route : kJsonRoutes)
      ASSERT_TRUE(server.control({{"route", route}, {"body", c.body(route)}}));
    // The markup documents nest 20 times past their readers' limit of 256: deep enough to show
    // the bound, small enough that a sanitizer build reads them well within the local
    // services' idle time.
    ASSERT_TRUE(server.control(
        {{"route", "gameplay"},
         {"body", "<?xml version=\"1.0\"?>" + repeat("<a>", 5000) + repeat("</a>", 5000)}}));
    ASSERT_TRUE(server.control(
        {{"route", "privacy"},
         {"body", "<html><body>" + repeat("<div><b>", 5000) + "Hello</body></html>"}}));
    ASSERT_TRUE(server.clearReports());
    pf::testing::TempDir dir;
    std::string err;
    ASSERT_EQ(runGame(dir, server.base(), kPlay, &err), 0) << err.substr(0, 4000);
    nlohmann::json played = nlohmann::json::parse(readAll(dir / "out/played.json"), nullptr, false);
    ASSERT_TRUE(played.is_object()) << err.substr(0, 4000);

    size_t answers = 0;
    for (const auto& r : server.requests()) {
      std::string route = r.value("route", "");
      for (const std::string& j : kJsonRoutes)
        if (route == j || r.value("path", "").find(j) != std::string::npos) ++answers;
    }
    EXPECT_GE(answers, 2u) << server.requests().dump();
    EXPECT_EQ(count(err, "nested more than 64 levels deep"), answers) << err.substr(0, 4000);
    // Played on: the picture open on the colouring screen, the tap a fill.
    EXPECT_EQ(played["currentLabel"], "colour");
    EXPECT_EQ(played["records"], 1);
    EXPECT_EQ(played["getAuthLoaded"], 0);
    EXPECT_EQ(played["moreGameListloaded"], 0);
  }
}

#endif

}  // namespace
