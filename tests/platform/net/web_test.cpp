// Web requests against the local publisher services: answers, failures and the network switch,
// every completion delivered on the game loop only; address checks and the outside opener.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/backend/temp_dir.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "support/publisher_server.h"

namespace {

using pf::net::Response;

// Sends real requests to a local publisher server and checks what comes back, when it is delivered
// and what reached the server. Transfers go on in the background, but completions wait until the
// game loop runs, so tests call settle() or runPosted() before looking at results. The server's
// control() sets up an answer for a route, and its request and report lists show what arrived. The
// network switch, the log and the list of opened addresses are shared state, which tests put back
// when they are done. The encoding and opener tests need no server.
const std::string kKey = "5e0c7a2f9b3d4e61a8c2f07d1b6e9a34";  // the build's default game key

// The runtime sits behind a pointer so that a test can end one run and start another while the
// server stays up.
class Web : public ::testing::Test {
 protected:
  pf::testing::PublisherServer server;
  std::unique_ptr<pf::Runtime> rt = std::make_unique<pf::Runtime>();
  std::thread::id gameThread = std::this_thread::get_id();

  void SetUp() override {
    ASSERT_TRUE(server.running());
    pf::setLogEcho(false);
    pf::clearLog();
  }
  void TearDown() override {
    // The switch outlives a test, so one that ended offline would make the requests of the next
    // one fail.
    pf::net::setOnline(true);
    pf::setLogEcho(true);
  }
  // The route is the value of the r parameter, so callers add further parameters to it with
  // &name=value.
  std::string api(const std::string& route) { return server.base() + "/index.php?r=" + route; }

  // Sends a GET and returns its answer once settled; checks it arrived on the game thread.
  Response fetch(const std::string& url, pf::net::RequestOptions opts = {}) {
    // The completion writes to these locals by reference, so it has to run before fetch() returns;
    // settle() sees to that.
    Response got;
    bool done = false;
    pf::net::get(
        url,
        [&](const Response& r) {
          EXPECT_EQ(std::this_thread::get_id(), gameThread);
          got = r;
          done = true;
        },
        opts);
    EXPECT_TRUE(pf::net::settle());
    EXPECT_TRUE(done);
    return got;
  }
};

TEST_F(Web, GetAnswersTextAndDeliversOnlyOnTheLoop) {
  bool done = false;
  Response got;
  pf::net::get(api("getAuth/index&key=" + kKey + "&install=true&udid=u1"), [&](const Response& r) {
    got = r;
    done = true;
  });
  EXPECT_EQ(pf::net::inFlight(), 1u);
  // The server answers within moments, but nothing is delivered until the loop runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  double before = rt->now();
  // One frame may or may not deliver the answer, depending on when it arrived; settle() covers
  // both. The clock check then expects exactly one frame period, all of it from this call.
  rt->runFrames(1);
  EXPECT_TRUE(pf::net::settle());
  EXPECT_TRUE(done);
  EXPECT_EQ(pf::net::inFlight(), 0u);
  EXPECT_EQ(rt->now(), before + rt->framePeriodMs()) << "settle leaves the virtual clock alone";
  // Stops here on a failed request, since parsing a body that is not JSON would throw.
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.status, 200);
  auto j = nlohmann::json::parse(got.body);
  EXPECT_TRUE(j["success"].get<bool>());
}

TEST_F(Web, PostSendsEncodedFormFields) {
  bool done = false;
  pf::net::postForm(api("sendData/click"),
                    {{"id_game", "101"}, {"device_id", "a b&c=d/é"}, {"creative_id", "7001"}},
                    [&](const Response& r) {
                      EXPECT_TRUE(r.ok());
                      done = true;
                    });
  ASSERT_TRUE(pf::net::settle());
  ASSERT_TRUE(done);
  auto reports = server.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["method"], "POST");
  EXPECT_EQ(reports[0]["form"]["device_id"], "a b&c=d/é");
  // Fields keep the order they were given in. A space becomes %20 and not a plus sign, the
  // separators & and = are escaped inside values, and é is sent as its two UTF-8 bytes, C3 and A9.
  EXPECT_EQ(reports[0]["raw"], "id_game=101&device_id=a%20b%26c%3Dd%2F%C3%A9&creative_id=7001");
}

TEST_F(Web, FailuresAreAnswersThatAreNotOk) {
  ASSERT_TRUE(server.control({{"route", "campaign/view"}, {"status", 503}, {"body", "busy"}}));
  Response r = fetch(api("campaign/view&key=" + kKey));
  // transportOk says only that an answer came back; ok() also takes the status into account, so a
  // 503 passes the first and fails the second.
  EXPECT_TRUE(r.transportOk);
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body, "busy");
  EXPECT_FALSE(r.ok());

  // Over the size cap: the transfer is cut off, no body is handed on.
  ASSERT_TRUE(server.control({{"route", "campaign/view"}, {"body", std::string(5000, 'x')}}));
  // The body is 5000 bytes, so a cap of 4096 is passed during the transfer and one of 5000 is not.
  pf::net::RequestOptions small;
  small.maxBytes = 4096;
  r = fetch(api("campaign/view&key=" + kKey), small);
  EXPECT_FALSE(r.transportOk);
  EXPECT_EQ(r.error, "answer too large");
  EXPECT_TRUE(r.body.empty());
  small.maxBytes = 5000;
  EXPECT_TRUE(fetch(api("campaign/view&key=" + kKey), small).ok()) << "exactly the cap is fine";

  // Nobody listening.
  r = fetch("http://127.0.0.1:1/");
  EXPECT_FALSE(r.transportOk);
  // Status 0 means that no HTTP answer came at all, unlike the 503 above.
  EXPECT_EQ(r.status, 0);
}

TEST_F(Web, OfflineRequestsFailOnTheLoopAndTheSwitchIsAnnounced) {
  int notices = 0;
  rt->application().addEventListener(pf::Application::NETWORK_CHANGE,
                                     [&](pf::Event&) { ++notices; });
  pf::net::setOnline(false);
  pf::net::setOnline(false);
  EXPECT_EQ(notices, 1) << "only a change is announced";
  bool done = false;
  pf::net::get(api("getAuth/index&key=" + kKey), [&](const Response& r) {
    EXPECT_FALSE(r.transportOk);
    EXPECT_EQ(r.error, "offline");
    done = true;
  });
  EXPECT_FALSE(done) << "not delivered from inside get()";
  // An offline failure is queued like a real answer, so a caller's completion does not run while
  // the caller is still inside get().
  rt->runPosted();
  EXPECT_TRUE(done);
  pf::net::setOnline(true);
  EXPECT_EQ(notices, 2);
  EXPECT_TRUE(fetch(api("getAuth/index&key=" + kKey)).ok());
  // The one request counted is the fetch made after going back online.
  EXPECT_EQ(server.requests().size(), 1u) << "the offline request never left";
}

TEST_F(Web, PlainHttpOnlyToLoopback) {
  Response r = fetch("http://example.com/index.php?r=getAuth/index");
  EXPECT_FALSE(r.transportOk);
  EXPECT_EQ(r.error, "address refused");
  EXPECT_TRUE(pf::logContains("[Net] address refused"));

  struct Case {
    const char* url;
    bool secure;
  };
  const Case cases[] = {
      {"https://promo.example/index.php?r=", true},
      {"HTTPS://promo.example/", true},
      {"http://127.0.0.1:8470/x", true},
      {"http://127.9.8.7/", true},
      {"http://localhost:99/", true},
      {"http://LOCALHOST/", true},
      {"http://[::1]:8470/", true},
      {"http://example.com/", false},
      {"http://10.0.0.1/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://127.0.0.1@example.com/", false},
      {"http://localhost.example.com/", false},
      {"http://0x7f000001/", false},
      {"http://127.1/", false},
      {"http://[::2]/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"https://promo.example/a b", false},
      {"https:///path", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::net::secureAddress(c.url), c.secure) << c.url;
}

TEST_F(Web, CancelledAndOrphanedRequestsNeverComplete) {
  // The delay keeps the request unanswered while it is cancelled.
  ASSERT_TRUE(server.control({{"route", "campaign/view"}, {"delay_ms", 300}}));
  bool called = false;
  auto id = pf::net::get(api("campaign/view&key=" + kKey), [&](const Response&) { called = true; });
  pf::net::cancel(id);
  EXPECT_EQ(pf::net::inFlight(), 0u);
  EXPECT_TRUE(pf::net::settle());
  // Waits past the 300 ms delay, so a late answer has had time to arrive, and runPosted() then
  // gives it the chance to be delivered.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  rt->runPosted();
  EXPECT_FALSE(called);

  // A run that ends with a request out: the completion (which holds the run's objects) is
  // dropped, and the worker stops with the last runtime.
  auto flag = std::make_shared<bool>(false);
  // The completion owns a share of the flag, so writing to it would be valid even after the run
  // has ended, and a wrong delivery would show up as true.
  pf::net::get(api("campaign/view&key=" + kKey), [flag](const Response&) { *flag = true; });
  // Destroying the only runtime ends the run while the request is still out.
  rt.reset();
  EXPECT_EQ(pf::net::inFlight(), 0u);
  rt = std::make_unique<pf::Runtime>();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(pf::net::settle());
  EXPECT_FALSE(*flag);
  EXPECT_TRUE(fetch(api("getAuth/index&key=" + kKey)).ok()) << "a new run starts the worker again";
}

TEST_F(Web, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
  // Sized up front so that each completion writes to its own slot, whatever order the answers come
  // in. The index is captured by value because the loop moves on before they arrive.
  std::vector<std::string> got(12);
  for (int i = 0; i < 12; ++i)
    pf::net::get(api("getAuth/index&key=" + kKey + "&udid=device" + std::to_string(i)),
                 [&, i](const Response& r) {
                   got[size_t(i)] =
                       std::to_string(nlohmann::json::parse(r.body)["master_id"].get<int>());
                 });
  ASSERT_TRUE(pf::net::settle());
  // The set drops duplicates, so two devices given the same number would leave fewer than 12.
  std::set<std::string> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), 12u) << "every device has its own number";
}

TEST(WebEncode, ValuesArePercentEncoded) {
  EXPECT_EQ(pf::net::encodeValue("aZ09-_.~,"), "aZ09-_.~,");
  // A plus sign must be escaped, since form decoding would turn it into a space.
  EXPECT_EQ(pf::net::encodeValue("a b+c&d=e/f?"), "a%20b%2Bc%26d%3De%2Ff%3F");
  EXPECT_EQ(pf::net::encodeValue("é\n"), "%C3%A9%0A");
  // The explicit length is needed: built from the literal alone, the string would stop at the zero
  // byte and be empty.
  EXPECT_EQ(pf::net::encodeValue(std::string("\0", 1)), "%00");
}

TEST(WebOpen, OnlyBrowserAndStoreAddressesAreOpenedAndRecorded) {
  pf::setLogEcho(false);
  // With launching off, accepted addresses are recorded without starting a program.
  pf::net::setLaunchOutsidePrograms(false);
  pf::net::clearOpenedAddresses();
  struct Case {
    std::string url;
    bool accepted;
  };
  // Beyond the scheme, an address must have a host and no blanks or line breaks. A text such as
  // --help must not get through, as an opener could take it for an option.
  const Case cases[] = {
      {"https://store.example/app?id=1&x=2", true},
      {"http://127.0.0.1:8470/store/bubble.farm", true},
      {"market://details?id=bubble.farm", true},
      {"itms-apps://itunes.example/app/id123", true},
      {"amzn://apps/android?p=bubble.farm", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"sms:123", false},
      {"https://store.example/a\nb", false},
      {"https://store.example/a b", false},
      {"https://", false},
      {"", false},
  };
  // Built in table order, so the final comparison also checks the order and that refused addresses
  // were not recorded.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(pf::net::openOutside(c.url), c.accepted) << c.url;
    if (c.accepted) expected.push_back(c.url);
  }
  EXPECT_EQ(pf::net::openedAddresses(), expected);
  EXPECT_TRUE(pf::logContains("[Net] not opened"));
  pf::net::clearOpenedAddresses();
  EXPECT_TRUE(pf::net::openedAddresses().empty());
  pf::setLogEcho(true);
}

}  // namespace

namespace {

// The window's opener gets the address as one argument, never through a shell: a stand-in
// xdg-open on PATH writes what it was given.
TEST(WebOpen, TheDesktopOpenerGetsTheAddressAsOneArgument) {
  pf::testing::TempDir bin;
  {
    // The inner block closes the file before it is run.
    std::ofstream script(bin / "xdg-open");
    // The script writes the argument count and the first argument to got.tmp and then renames it,
    // so the waiting loop cannot see a half-written note.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/got.tmp\"\n"
              "mv \"$(dirname \"$0\")/got.tmp\" \"$(dirname \"$0\")/got\"\n";
  }
  // A newly written file is not executable, and the lookup on PATH needs it to be.
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The test folder goes first so that its xdg-open is found before an installed one. The old path
  // stays behind it because the script itself needs dirname and mv.
  setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);
  // Through a shell, the semicolon would end the command and ${IFS} would act as a space, so touch
  // would create a file named x. The $(id), the pipe and the backquotes would be acted on as well.
  const std::string url = "https://store.example/app?id=1;touch${IFS}x&y=$(id)|z`w`";
  pf::net::setLaunchOutsidePrograms(true);
  EXPECT_TRUE(pf::net::openOutside(url));
  EXPECT_FALSE(pf::net::openOutside("file:///etc/passwd"));
  pf::net::setLaunchOutsidePrograms(false);
  setenv("PATH", oldPath.c_str(), 1);
  // The opener runs on its own; wait for its note.
  for (int i = 0; i < 1000 && !std::filesystem::exists(bin / "got"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream got(bin / "got");
  std::string count, arg;
  // The first line is the number of arguments, the second the address as received.
  std::getline(got, count);
  std::getline(got, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(std::filesystem::exists("x")) << "nothing of the address ran";
  pf::net::clearOpenedAddresses();
}

}  // namespace
