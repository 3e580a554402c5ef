// The settings as a family's or a school's computer meets them: the real program with a system
// file, a user's file and flags together, with the publisher's services switched off against a
// real local server, and save slots kept across two runs; and a kept slot's file under a real
// kill in the middle of its write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/SlotStore.h"
#include "canvas/PublicData.h"
#include "platform/backend/temp_dir.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/paths.h"
#include "support/publisher_server.h"

extern char** environ;

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct ExeRun {
  int exitCode = -1;
  std::string err;
};

// The program with `args`, the system file `systemFile` and no services from the environment.
ExeRun runColouring(const pf::testing::TempDir& dir, std::vector<std::string> args,
                    const fs::path& systemFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "COLOURING_SERVICES=", 19) != 0 &&
        std::strncmp(*e, "COLOURING_SYSTEM_SETTINGS=", 26) != 0)
      env.push_back(*e);
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("COLOURING_SYSTEM_SETTINGS=" + systemFile.string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), COLOURING_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string errFile = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ExeRun r;
  int rc = posix_spawn(&pid, COLOURING_EXE, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = readAll(errFile);
  return r;
}

class Lockdown : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  json play(const std::string& script, std::vector<std::string> flags) {
    std::ofstream(dir / "s.txt") << script;
    std::vector<std::string> args = {
        "--headless",        "--script", (dir / "s.txt").string(), "--out",
        dir.path().string(), "--data",   (dir / "data").string()};
    args.insert(args.end(), flags.begin(), flags.end());
    ExeRun r = runColouring(dir, args, dir / "system.conf");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return json::parse(readAll(dir / "d.json"), nullptr, false);
  }
};

TEST_F(Lockdown, TheSystemFileTheUsersFileAndTheFlagsTogetherAndNoRequestWithServicesOff) {
  pf::testing::PublisherServer server;
  ASSERT_TRUE(server.running());
  std::ofstream(dir / "system.conf") << "# the school\n"
                                        "lock links = off\n"
                                        "print = off\n"
                                        "camera = off\n"
                                        "fullscreen = off\n";
  fs::create_directories(dir / "data" / "config" / "colouring");
  std::ofstream(dir / "data" / "config" / "colouring" / "settings.conf") << "links = on\n"
                                                                            "camera = on\n"
                                                                            "keepSlots = on\n"
                                                                            "colour = blue\n";
  json d = play("wait 7000\ntap startUI.playBtn\ntick 1\nwait 3000\nsettle\ndump d\nquit\n",
                {"--services", server.base(), "--no-services", "--fullscreen"});
  json want = {{"print", false},    {"camera", true},     {"links", false},  {"services", false},
               {"keepSlots", true}, {"fullscreen", true}, {"noQuit", false}, {"corner", true},
               {"scan", false},     {"locked", {"links"}}};
  EXPECT_EQ(d["settings"], want);
  EXPECT_TRUE(d["fullScreenRequested"]);
  EXPECT_TRUE(server.requests().empty()) << "services off: " << server.requests().dump();

  // The same run with the services on reaches the server: the check above is a real one.
  d = play("wait 7000\nsettle\ndump d\nquit\n", {"--services", server.base()});
  EXPECT_TRUE(d["settings"]["services"]);
  EXPECT_FALSE(server.requests().empty());
}

TEST_F(Lockdown, KeptSlotsComeBackInTheNextRunOfTheProgram) {
  std::ofstream(dir / "system.conf") << "keepSlots = on\n";
  json d = play(
      "wait 7000\ntap startUI.playBtn\ntick 1\ntap selectUI.selectMC.baseMC.btn1\nwait 150\n"
      "tap showBtn\ntick 1\ntap saveBtn\ntick 1\ntap saveUI.btn6\ntick 1\ndump d\nquit\n",
      {});
  ASSERT_EQ(d["slots"][6]["picture"], 1);
  d = play("wait 7000\ndump d\nquit\n", {});
  EXPECT_EQ(d["slots"][6]["picture"], 1);
  EXPECT_EQ(d["slots"][6]["snapshot"], true);
  d = play("wait 7000\ndump d\nquit\n", {"--no-keep-slots"});
  EXPECT_TRUE(d["slots"][6]["picture"].is_null()) << "not kept in this run";
}

// A slot whose write is cut by a kill is the old slot or the new one, never a broken one.
TEST(KeptSlots, AKillDuringTheWriteLeavesTheSlotWhole) {
  pf::testing::TempDir dir;
  pf::setStorageRoot(dir.path());
  auto record = [](int picture, uint32_t colour) {
    SlotRecord r;
    r.curDrawId = picture;
    r.btData = std::make_shared<pf::BitmapData>(655, 655, false, 0xFF000000 | colour);
    // A noisy picture, so that its file is large and takes a while to write.
    std::mt19937 noise{unsigned(picture)};
    for (int y = 0; y < 655; y += 3)
      for (int x = 0; x < 655; x += 3)
        r.btData->setPixel32(x, y, 0xFF000000 | (noise() & 0xFFFFFF));
    r.colorArr = std::vector<std::optional<uint32_t>>{colour, std::nullopt};
    return r;
  };
  const std::string a = slotstore::encode(record(3, 0x336699)),
                    b = slotstore::encode(record(7, 0xCC3311));
  ASSERT_GT(a.size(), 100000u);
  // The slot as a last run left it; the child overwrites it again and again until it is
  // killed, whenever that falls: the slot read back is always one of the two, whole.
  ASSERT_TRUE(pf::writeFileAtomic(slotstore::slotFile(0), a));
  std::mt19937 rng(42);
  for (int round = 0; round < 12; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (unsigned i = 0;; ++i) pf::writeFileAtomic(slotstore::slotFile(0), i % 2 ? a : b);
    }
    ::usleep(useconds_t(1000 + rng() % 20000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    pf::clearLog();
    std::shared_ptr<SlotRecord> back = slotstore::read(0);
    ASSERT_NE(back, nullptr) << "round " << round;
    EXPECT_FALSE(pf::logContains("[Slots]")) << "round " << round;
    ASSERT_TRUE(back->curDrawId == 3 || back->curDrawId == 7);
    EXPECT_EQ(back->btData->getPixel32(1, 1) & 0xFFFFFF,
              back->curDrawId == 3 ? 0x336699u : 0xCC3311u);
  }
  pf::setStorageRoot({});
}

TEST(KeptSlots, AFileThatIsNoSlotIsOneLineAndAnEmptySlot) {
  pf::testing::TempDir dir;
  pf::setStorageRoot(dir.path());
  const std::string good = [] {
    SlotRecord r;
    r.curDrawId = 0;
    r.btData = std::make_shared<pf::BitmapData>(655, 655, false, 0xFFFFFFFF);
    r.colorArr = std::vector<std::optional<uint32_t>>{};
    return slotstore::encode(r);
  }();
  json j = json::from_cbor(good);
  auto with = [&](const char* key, json value) {
    json k = j;
    k[key] = value;
    auto v = json::to_cbor(k);
    return std::string(v.begin(), v.end());
  };
  auto page = [&](json key) {
    json k = j;
    k["picture"] = 10;
    k["page"] = key;
    auto v = json::to_cbor(k);
    return std::string(v.begin(), v.end());
  };
  const std::pair<std::string, const char*> cases[] = {
      {"not cbor at all", "not CBOR"},
      {good.substr(0, good.size() / 2), "not CBOR"},
      {with("picture", 11), "no picture number"},
      {with("picture", 10), "no page key"},
      {page("../../etc/passwd"), "no page key"},
      {page(7), "no page key"},
      {with("picture", "0"), "no picture number"},
      {with("colors", {0x1000000}), "a colour out of range"},
      {with("snapshot", json::binary({1, 2, 3})), "snapshot:"},
  };
  for (const auto& [bytes, why] : cases) {
    SCOPED_TRACE(why);
    pf::writeFileAtomic(slotstore::slotFile(1), bytes);
    pf::clearLog();
    EXPECT_EQ(slotstore::read(1), nullptr);
    EXPECT_TRUE(pf::logContains(why));
  }
  pf::writeFileAtomic(slotstore::slotFile(1), good);
  EXPECT_NE(slotstore::read(1), nullptr);
  pf::setStorageRoot({});
}

// A family's page is kept by its content: the next run finds it wherever it now stands.
TEST(KeptSlots, APageOfTheFamilyIsKeptByItsContentKey) {
  SlotRecord r;
  r.curDrawId = 13;  // the page's place on this run's strip
  r.page = "0123456789abcdef0123456789abcdef";
  r.btData = std::make_shared<pf::BitmapData>(655, 655, false, 0xFFFFFFFF);
  r.colorArr = std::vector<std::optional<uint32_t>>{std::nullopt, 0xFF0000u};
  auto back = slotstore::decode(slotstore::encode(r), "test");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->page, r.page);
  EXPECT_EQ(back->curDrawId, 10);
  EXPECT_EQ(*back->colorArr, *r.colorArr);
}

}  // namespace
