// The local publisher services themselves: the registration answer's shape, the recorded
// reports, the control routes, the pictures and pages. (The game's clients are tested against
// them elsewhere.)
#include <cairo.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "support/publisher_server.h"

// POSIX leaves this declaration to the program. posix_spawn gets it below, so the spawned process
// inherits the environment of the test.
extern char** environ;

namespace {

using nlohmann::json;
const std::string kKey = "5e0c7a2f9b3d4e61a8c2f07d1b6e9a34";  // the build's default game key

// A read position over a PNG held in memory. It keeps a pointer, not a copy, so the string must
// outlive the stream.
struct PngStream {
  const std::string* bytes;
  size_t at = 0;
};
// Cairo calls this until it has the whole picture and wants exactly n bytes each time, so a short
// rest is an error, not a partial read. With 10 bytes, a read of 8 moves at to 8; a read of 4 then
// finds 2 left and fails. As at never passes the size, the subtraction cannot wrap.
cairo_status_t readPng(void* c, unsigned char* out, unsigned int n) {
  auto* s = static_cast<PngStream*>(c);
  if (s->bytes->size() - s->at < n) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, s->bytes->data() + s->at, n);
  s->at += n;
  return CAIRO_STATUS_SUCCESS;
}
// Decodes the bytes and gives width and height, or {-1, -1} when they are no PNG. An error page or
// a cut-off picture therefore fails the size comparison of the caller instead of stopping the
// test.
std::pair<int, int> pngSize(const std::string& bytes) {
  PngStream s{&bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &s);
  std::pair<int, int> size{-1, -1};
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    size = {cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  // Cairo hands back a surface object even when reading failed, so it is released on both paths.
  cairo_surface_destroy(surface);
  return size;
}

// GoogleTest builds a new fixture object for each test, so each has its own server member. The
// exact counts of reports and requests below depend on no other test having talked to that server.
class Publisher : public ::testing::Test {
 protected:
  pf::testing::PublisherServer server;
  // A fatal failure here keeps the test body from running, so no test talks to a server that did
  // not start.
  void SetUp() override { ASSERT_TRUE(server.running()); }
  // The argument is the value of r with further parameters glued on: "campaign/view&key=K" is
  // asked for as "/index.php?r=campaign/view&key=K". A status other than 200 fails the test but
  // still returns the body, so tests that want an error status use server.get() directly.
  json api(const std::string& routeAndParams) {
    auto a = server.get("/index.php?r=" + routeAndParams);
    EXPECT_EQ(a.status, 200) << routeAndParams;
    // With exceptions switched off, a malformed body gives a discarded value, for which
    // is_object() is false.
    return json::parse(a.body, nullptr, false);
  }
  // extra lands directly behind the list of installed games: text that begins with a comma adds
  // another key to that list, text that begins with an ampersand would begin a new parameter.
  json registration(const std::string& extra = "") {
    return api("getAuth/index&key=" + kKey + "&install=true&udid=dev1&instantiate=true" +
               "&installed_games=" + kKey + extra);
  }
  // A path below the server from one of its own addresses.
  std::string local(const std::string& url) {
    // Searching backwards from position 0 can match at the start alone, so this is a "starts
    // with". The slash belongs to it: without it, a base ending in port 80 would also match an
    // address on port 8080.
    EXPECT_EQ(url.rfind(server.base() + "/", 0), 0u) << url;
    // The cut keeps the slash behind the base, so the result is a path that server.get() takes.
    return url.substr(server.base().size());
  }
};

TEST_F(Publisher, RegistrationAnswersEverythingTheClientReads) {
  json r = registration();
  ASSERT_TRUE(r.is_object()) << r;
  EXPECT_EQ(r["success"], true);
  EXPECT_TRUE(r["master_id"].is_number_integer());
  // registration() sends the same udid each time, so the number must repeat; the next call names
  // another device and must get another number.
  EXPECT_EQ(registration()["master_id"], r["master_id"]) << "one number per device";
  EXPECT_NE(api("getAuth/index&key=" + kKey + "&udid=dev2")["master_id"], r["master_id"]);
  EXPECT_FALSE(r.contains("banner_version")) << "absent unless a test asks for it";

  // The image fields are bare file names that need the uploads path in front, unlike icon_url and
  // market_url further down, which are full addresses and go through local().
  EXPECT_EQ(pngSize(server.get("/images/uploads/" + r["image_h"].get<std::string>()).body),
            std::make_pair(780, 300));
  EXPECT_EQ(pngSize(server.get("/images/uploads/" + r["image_v"].get<std::string>()).body),
            std::make_pair(300, 780));

  const json& banners = r["banners"];
  // Fatal, because the loop below would check nothing on an empty list and still pass.
  ASSERT_GE(banners["games"].size(), 3u);
  EXPECT_EQ(banners["total"], banners["games"].size());
  for (const json& g : banners["games"]) {
    for (const char* k : {"game_id", "campaign_id"}) EXPECT_TRUE(g[k].is_number_integer()) << k;
    for (const char* k : {"icon", "market_url", "name"}) EXPECT_TRUE(g[k].is_string()) << k;
    EXPECT_EQ(pngSize(server.get("/images/uploads/" + g["icon"].get<std::string>()).body).first,
              256);
  }

  const json& more = r["moreapps"];
  ASSERT_GE(more["games"].size(), 10u) << "ten or more games of the publisher";
  EXPECT_EQ(more["total"], more["games"].size());
  // A set drops duplicates, so its size equals the number of games only if no value repeats: ten
  // games of which two share a title would give nine.
  std::set<std::string> titles, icons;
  for (const json& g : more["games"]) {
    for (const char* k : {"campaign_id", "id_game", "priority", "featured"})
      EXPECT_TRUE(g[k].is_number_integer()) << k;
    for (const char* k : {"title", "icon_url", "icon_last_update", "market_url"})
      EXPECT_TRUE(g[k].is_string()) << k;
    // The field is a string, but no character in it may be other than a digit; npos means none was
    // found.
    EXPECT_EQ(g["icon_last_update"].get<std::string>().find_first_not_of("0123456789"),
              std::string::npos);
    titles.insert(g["title"].get<std::string>());
    icons.insert(g["icon_url"].get<std::string>());
    auto icon = server.get(local(g["icon_url"].get<std::string>()));
    EXPECT_EQ(icon.contentType, "image/png");
    EXPECT_EQ(pngSize(icon.body), std::make_pair(256, 256)) << g["icon_url"];
    EXPECT_EQ(server.get(local(g["market_url"].get<std::string>())).status, 200);
  }
  EXPECT_EQ(titles.size(), more["games"].size()) << "each game its own name";
  EXPECT_EQ(icons.size(), more["games"].size()) << "and its own icon";
}

TEST_F(Publisher, InstalledGamesAreNotPromotedAndUnknownKeysRefused) {
  // The comparison is with this count, not a fixed number, so the catalogue may grow without
  // breaking the test.
  size_t n = registration()["moreapps"]["games"].size();
  // The catalogue's first game is "Bubble Farm"; with its key installed it is left out.
  json without = registration(",a1b2c3d4e5f60718293a4b5c6d7e8f90");
  EXPECT_EQ(without["moreapps"]["games"].size(), n - 1);
  for (const json& g : without["moreapps"]["games"]) EXPECT_NE(g["title"], "Bubble Farm");

  // A refusal still travels with status 200, which api() checks; it shows in the body, as success
  // false and no list of games.
  for (std::string route : {"getAuth/index", "campaign/view", "campaign/viewMoreapps"}) {
    json r = api(route + "&key=00000000000000000000000000000000");
    EXPECT_EQ(r["success"], false) << route;
    EXPECT_FALSE(r.contains("games")) << route;
  }
  // The counterpart: the same two routes do give games for the known key, so their absence above
  // is due to the key.
  EXPECT_TRUE(api("campaign/view&key=" + kKey).contains("games"));
  EXPECT_TRUE(api("campaign/viewMoreapps&key=" + kKey).contains("games"));
}

// Sends five reports and one registration, then compares what the server kept in memory and on
// disk with the order of sending.
TEST_F(Publisher, EveryReportIsRecordedInOrder) {
  api("sendData/moreappsImpression&id_campaigns=7001_101,7002_102&master_id=5001&device_id=d");
  api("sendData/moreappsClick&id_campaign=7001&game_id=101&master_id=5001&device_id=d");
  api("sendData/impression&id_campaign=7003&master_id=5001&device_id=d&game_id=103");
  // The slash after the route is deliberate: the record must keep the route as it was sent, which
  // is checked on reports[3].
  api("sendData/impression/&id_campaigns=7001_101&master_id=5001&device_id=d");
  // The route stays in the address while the parameters travel in the body, so the record holds
  // them under "form" rather than "query".
  auto click = server.post("/index.php?r=sendData/click",
                           "id_game=101&device_id=d&creative_id=7001&master_id=5001");
  EXPECT_EQ(click.status, 200);
  registration();  // not a report

  json reports = server.reports();
  // Fatal, since the lines below index up to reports[4].
  ASSERT_EQ(reports.size(), 5u) << reports;
  EXPECT_EQ(reports[0]["route"], "sendData/moreappsImpression");
  EXPECT_EQ(reports[0]["query"]["id_campaigns"], "7001_101,7002_102");
  EXPECT_EQ(reports[1]["route"], "sendData/moreappsClick");
  EXPECT_EQ(reports[2]["route"], "sendData/impression");
  // "raw" is the query string unparsed, with the parameters in the order in which they were sent.
  EXPECT_EQ(reports[2]["raw"],
            "r=sendData/impression&id_campaign=7003&master_id=5001&device_id=d&game_id=103");
  EXPECT_EQ(reports[3]["route"], "sendData/impression/");
  EXPECT_EQ(reports[4]["route"], "sendData/click");
  EXPECT_EQ(reports[4]["method"], "POST");
  EXPECT_EQ(reports[4]["form"]["creative_id"], "7001");

  // The same records, one JSON line each, in the server's root.
  std::ifstream lines(server.root() / "reports.jsonl");
  int count = 0;
  // count is raised after each pass, so line k of the file is compared with reports[k]. A missing
  // file gives no passes, and the check of count after the loop catches that.
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_EQ(json::parse(line)["route"], reports[size_t(count)]["route"]);
  EXPECT_EQ(count, 5);

  // The five reports and the registration: requests() also lists what is no report. clearReports()
  // then empties both lists.
  EXPECT_EQ(server.requests().size(), 6u);
  ASSERT_TRUE(server.clearReports());
  EXPECT_TRUE(server.reports().empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Publisher, ControlSetsScenariosPerRouteAndEmptyResets) {
  // These cases use server.get() because api() would fail on the 500 and try to parse the plain
  // body.
  ASSERT_TRUE(server.control({{"route", "getAuth/index"}, {"status", 500}}));
  EXPECT_EQ(server.get("/index.php?r=getAuth/index&key=" + kKey).status, 500);
  // The new scenario for a route takes the place of the former one: no status is given here, and
  // the answer is 200 again, not 500.
  ASSERT_TRUE(server.control({{"route", "getAuth/index"}, {"body", "not json"}}));
  auto a = server.get("/index.php?r=getAuth/index&key=" + kKey);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "not json");
  ASSERT_TRUE(server.control({{"route", "campaign/view"}, {"status", 404}, {"times", 1}}));
  EXPECT_EQ(server.get("/index.php?r=campaign/view&key=" + kKey).status, 404);
  EXPECT_EQ(server.get("/index.php?r=campaign/view&key=" + kKey).status, 200) << "once only";
  // "images" is no value of r; it stands for the pictures, which have paths of their own.
  ASSERT_TRUE(server.control({{"route", "images"}, {"status", 503}}));
  EXPECT_EQ(server.get("/images/uploads/bubble_farm.png").status, 503);

  // An empty object drops the scenarios of all routes at once, so both the registration and the
  // pictures must answer normally again.
  ASSERT_TRUE(server.control(json::object()));
  EXPECT_EQ(registration()["success"], true);
  EXPECT_EQ(server.get("/images/uploads/bubble_farm.png").status, 200);

  ASSERT_TRUE(server.control({{"registration", {{"success", false}}}}));
  EXPECT_EQ(registration()["success"], false);
  ASSERT_TRUE(server.control({{"moreapps_total", 0}, {"banner_version", 1}, {"banner_align", -1}}));
  json r = registration();
  EXPECT_EQ(r["moreapps"]["total"], 0);
  EXPECT_EQ(r["banner_version"], 1);
  EXPECT_EQ(r["banner_align"], -1);
  // Needed before the next step, which expects a total of 40 and must not meet the moreapps_total
  // of 0 set above.
  ASSERT_TRUE(server.control(json::object()));

  ASSERT_TRUE(server.control({{"moreapps_count", 40}}));
  json more = api("campaign/viewMoreapps&key=" + kKey);
  ASSERT_EQ(more["games"].size(), 40u);
  EXPECT_EQ(more["total"], 40);
  // Joins the two numbers as the impression reports do, for example "7001_101". The underscore
  // keeps pairs such as 1, 11 and 11, 1 apart.
  std::set<std::string> keys;
  for (const json& g : more["games"])
    keys.insert(std::to_string(g["campaign_id"].get<int>()) + "_" +
                std::to_string(g["id_game"].get<int>()));
  EXPECT_EQ(keys.size(), 40u) << "every entry its own campaign_game key";

  // Posted by hand, since control() takes a JSON value and so could not send malformed text.
  EXPECT_EQ(server.post("/_control", "{not json", "application/json").status, 400);
}

TEST_F(Publisher, PagesOfTheSiteAndTheGameplayService) {
  auto privacy = server.get("/privacy.mobile.html");
  EXPECT_EQ(privacy.status, 200);
  // Searched for rather than compared, so a charset behind the type does no harm.
  EXPECT_NE(privacy.contentType.find("text/html"), std::string::npos);
  EXPECT_NE(privacy.body.find("<body>"), std::string::npos);
  EXPECT_EQ(server.get("/privacy/").body, privacy.body);

  json consent = json::parse(server.get("/cookie.privacy.php").body);
  EXPECT_EQ(consent["ans"], true);
  for (const char* k : {"text_msg", "learn_more_msg", "learn_more_link", "okay_button_msg"})
    EXPECT_TRUE(consent[k].is_string()) << k;
  EXPECT_EQ(server.get(local(consent["learn_more_link"].get<std::string>())).status, 200);
  // Overrides one field of the consent answer; both of its paths must then show the change.
  ASSERT_TRUE(server.control({{"consent", {{"ans", false}}}}));
  EXPECT_EQ(json::parse(server.get("/cookie.privacy.php").body)["ans"], false);
  EXPECT_EQ(json::parse(server.get("/consent/").body)["ans"], false);

  auto gameplay = server.get("/gameplay/?key=" + kKey + "&id=colouring&rand=42");
  EXPECT_EQ(gameplay.status, 200);
  EXPECT_NE(gameplay.body.find("<response>success</response>"), std::string::npos);
  EXPECT_NE(gameplay.body.find("<hide_more>0</hide_more>"), std::string::npos);
  // Both fields differ from the defaults checked just above, so the answer can only come from this
  // control.
  ASSERT_TRUE(server.control({{"gameplay", {{"response", "failure"}, {"hide_more", 1}}}}));
  gameplay = server.get("/gameplay/?key=x");
  EXPECT_NE(gameplay.body.find("<response>failure</response>"), std::string::npos);
  EXPECT_NE(gameplay.body.find("<hide_more>1</hide_more>"), std::string::npos);
  // Looks at the last request, so no other request may come between this and the gameplay call.
  EXPECT_EQ(server.requests().back()["route"], "gameplay");
}

// Needs no fixture, as it starts the program itself with options it must refuse. Each case must
// end by itself with exit code 2, since waitpid() below waits without a limit.
TEST(PublisherOptions, OnlyTheLoopbackAddressIsServed) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--host", "0.0.0.0", "--port", "0"},
        {"--host", "192.168.1.2"},
        {"--key", "NOT-A-KEY"},
        {"--port", "banana"}}) {
    // The program's name goes in front, as argv[0]; the option and its value are then args[1] and
    // args[2], which the failure message prints.
    args.insert(args.begin(), PUBLISHER_EXE);
    // Holds pointers into the strings of args, so args must not change from here until the spawn.
    // The null pointer at the end is what marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Sends the standard error of the child to /dev/null, so its complaints stay out of the test's
    // output.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PUBLISHER_EXE, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code means something only after a normal exit, so that is asked first; a crash by
    // signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[1] << " " << args[2];
  }
}

}  // namespace
