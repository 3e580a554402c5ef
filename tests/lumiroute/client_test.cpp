// The promotion client against the local publisher services over loopback: registration,
// guards and timers on the virtual clock, the list cache, reports in their exact form, bad
// answers.
#include <algorithm>
#include <fstream>

#include "com/lumiroute/BannerSlot.h"
#include "com/lumiroute/MoreGamesApp.h"
#include "com/lumiroute/View.h"
#include "com/lumiroute/construct/Frame1.h"
#include "com/lumiroute/utils/Data.h"
#include "localization/LocalizationBase.h"
#include "platform/display/clip.h"
#include "platform/storage/files.h"
#include "platform/text/text_field.h"
#include "promo_fixture.h"

using nlohmann::json;

namespace promo_test {
namespace {

// Builds the deeply nested bodies of the bad-answer test: repeating an opening bracket n times and
// the closing one n times gives n levels. With n at 0 the result is empty.
std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(PromoTest, FirstRegistrationSendsInstallTrueAndLaterOnesTheStoredIdentifier) {
  init();
  auto auth = requests("getAuth/index");
  ASSERT_EQ(auth.size(), 1u);
  // The raw query is compared as one string, so the order of the parameters and their encoding are
  // pinned as well as their values. Checks through "query", as further down, would accept any
  // order.
  EXPECT_EQ(auth[0]["raw"], "r=getAuth/index&key=" + key + "&install=true&udid=device-0001" +
                                "&instantiate=true&installed_games=" + key);
  EXPECT_EQ(Data::load("UDID"), "device-0001");
  EXPECT_EQ(LumiRoute::getAuthLoaded, 1);
  EXPECT_EQ(LumiRoute::moreGameListloaded, 1);
  EXPECT_TRUE(LumiRoute::moreGamesEnable);
  EXPECT_EQ(LumiRoute::master_id, 5001);
  EXPECT_EQ(LumiRoute::testEventText, " [++++++++ANSWER  FROM  SERVER]:getAuth: ");

  // A restart on the same device: the stored identifier, install=false, no new identifier.
  FakeIdentity::id = "another";
  // The fake identifier is changed before the new runtime starts, so a client that asked the
  // extension again would send "another". The server's list of requests spans both runtimes, which
  // is why the second registration is read at index 1.
  newRuntime();
  init();
  auth = requests("getAuth/index");
  ASSERT_EQ(auth.size(), 2u);
  EXPECT_EQ(auth[1]["query"]["install"], "false");
  EXPECT_EQ(auth[1]["query"]["udid"], "device-0001");
  EXPECT_EQ(auth[1]["query"]["instantiate"], "true");
  // The counter also spans both runtimes: one call during the first registration and none during
  // the second, because the identifier was found in the stored data.
  EXPECT_EQ(FakeIdentity::calls, 1);

  // A second init in the same run only changes the banner settings.
  LumiRoute::init(key, 1, -1);
  EXPECT_TRUE(logged("already initiated"));
  EXPECT_EQ(LumiRoute::bannerVersion, 1);
  // A repeated init leaves params holding the key alone, and the request count checked after
  // settling stays at 2, so the call sent no registration of its own.
  EXPECT_EQ(LumiRoute::params, json({{"key", key}}));
  settle();
  EXPECT_EQ(requests("getAuth/index").size(), 2u);
}

TEST_F(PromoTest, NoIdentifierMeansNoRegistrationUntilTheGuardReopens) {
  // The factory hands back a null pointer, which stands for a device where the extension cannot be
  // created. Without an identifier the client must neither send a request nor store anything under
  // "UDID".
  pf::registerExtension("com.lumiroute.Plugin", [] { return nullptr; });
  init();
  EXPECT_TRUE(logged("ERROR::The native extension context could not be created"));
  EXPECT_TRUE(requests("getAuth/index").empty());
  EXPECT_TRUE(Data::load("UDID").is_null());
  EXPECT_EQ(LumiRoute::getAuthLoaded, -1);
  pf::registerExtension("com.lumiroute.Plugin", [] { return std::make_shared<FakeIdentity>(); });
  // The guard goes to -1 even though no request went out, and its 6 s timer still runs. Once it is
  // back at 0, a network change is enough to register, now with the working extension put in place
  // above.
  wait(6000);
  EXPECT_EQ(LumiRoute::getAuthLoaded, 0);
  rt->application().dispatchEvent(pf::Event(pf::Application::NETWORK_CHANGE));
  settle();
  EXPECT_EQ(LumiRoute::testEventText, " [++++++++ANSWER  FROM  SERVER]:getAuth: ");
  EXPECT_EQ(requests("getAuth/index").size(), 1u);
  EXPECT_EQ(Data::load("UDID"), "device-0001");
}

TEST_F(PromoTest, RegistrationGuardOnTheVirtualClock) {
  // The 300 ms are real time, so the answer is still on its way when the next lines run. The
  // client's own init is called here because the test has to look at the state between sending and
  // answering: -1 while the request is out, 1 once answered, 0 when the timer has reopened the
  // guard.
  server.control({{"route", "getAuth/index"}, {"delay_ms", 300}});
  LumiRoute::init(key);
  EXPECT_EQ(LumiRoute::getAuthLoaded, -1);
  // A network change while the request is out sends nothing more.
  rt->application().dispatchEvent(pf::Event(pf::Application::NETWORK_CHANGE));
  EXPECT_EQ(LumiRoute::testEventText, "[NTWORK EVENT]:");
  settle();
  EXPECT_EQ(LumiRoute::getAuthLoaded, 1);
  EXPECT_EQ(requests("getAuth/index").size(), 1u);
  // The timer reopens the guard 6 s after the request, whatever came back: the next notice
  // registers again.
  wait(5999);
  // Settling moves no virtual time: 5999 ms after it the guard still holds, and one more
  // millisecond makes exactly 6000 and opens it.
  EXPECT_EQ(LumiRoute::getAuthLoaded, 1);
  wait(1);
  EXPECT_EQ(LumiRoute::getAuthLoaded, 0);
  // Naming the route again without a delay puts its ordinary prompt answer back, so that this
  // second registration finishes within the settle.
  server.control({{"route", "getAuth/index"}});
  rt->application().dispatchEvent(pf::Event(pf::Application::NETWORK_CHANGE));
  settle();
  EXPECT_EQ(requests("getAuth/index").size(), 2u);
  EXPECT_EQ(LumiRoute::getAuthLoaded, 1);
  // An answer after the timer fired keeps the guard at 1 for good.
  server.control({{"route", "getAuth/index"}, {"delay_ms", 200}});
  wait(6000);
  // This 0 comes from the timer of the second registration. The third request goes out next, and
  // its own timer runs down first: the guard goes from -1 to 0, then the late answer sets it to 1
  // with no timer left to reopen it. The last network change therefore sends nothing and the total
  // stays at 3.
  EXPECT_EQ(LumiRoute::getAuthLoaded, 0);
  rt->application().dispatchEvent(pf::Event(pf::Application::NETWORK_CHANGE));
  wait(6000);  // the request's timer fires before its (real-time delayed) answer is taken
  EXPECT_EQ(LumiRoute::getAuthLoaded, 1);
  rt->application().dispatchEvent(pf::Event(pf::Application::NETWORK_CHANGE));
  settle();
  EXPECT_EQ(requests("getAuth/index").size(), 3u);
}

TEST_F(PromoTest, ListGuardAsksOnlyWhenTheScreenOpensAfterTheFirstSeconds) {
  // No registration answer: the screen has to ask for its list itself.
  server.control({{"route", "getAuth/index"}, {"status", 500}});
  // The failed registration leaves getAuthLoaded at -1 and brings no list. That isolates the
  // second guard, moreGameListloaded, which stays shut for the first 1.5 s so that the screen does
  // not ask for a list the registration may still deliver.
  init();
  EXPECT_TRUE(logged("request getAuth/index failed: HTTP 500"));
  EXPECT_EQ(LumiRoute::getAuthLoaded, -1);
  auto* stageClip = &rt->stage();
  LumiRoute::showMoreGamesApp(stageClip);
  settle();
  EXPECT_TRUE(requests("campaign/viewMoreapps").empty()) << "asked within the first 1.5 s";
  wait(1500);
  EXPECT_EQ(LumiRoute::moreGameListloaded, 0);
  server.control({{"route", "campaign/viewMoreapps"}, {"delay_ms", 300}});
  // Two calls in a row while the answer is held back 300 ms: the first closes the guard and sends
  // the request, the second finds it closed. The count of one request after settling proves it.
  LumiRoute::showMoreGamesApp(stageClip);
  LumiRoute::showMoreGamesApp(stageClip);  // while it is out: nothing more
  // Nothing to show yet: no impression report, nothing on screen.
  EXPECT_FALSE(LumiRoute::moreGamesVisible());
  settle();
  EXPECT_EQ(requests("campaign/viewMoreapps").size(), 1u);
  // The list request carries just the key and the installed games; the install flag and the device
  // identifier belong to the registration.
  EXPECT_EQ(requests("campaign/viewMoreapps")[0]["raw"],
            "r=campaign/viewMoreapps&key=" + key + "&installed_games=" + key);
  EXPECT_EQ(LumiRoute::moreGameListloaded, 1);
  EXPECT_FALSE(LumiRoute::moreGamesEnable) << "a list answer never switches the screen on";
  EXPECT_TRUE(reports("sendData/moreappsImpression").empty());
  wait(3000);
  // Opening the screen once more, 3 s after the answer, still leaves the request count at one,
  // because a list that has arrived is not asked for again.
  LumiRoute::showMoreGamesApp(stageClip);
  settle();
  EXPECT_EQ(requests("campaign/viewMoreapps").size(), 1u);
}

TEST_F(PromoTest, SuccessFalseKeepsTheCachedSwitchAndBuildsNoBanner) {
  // The answer is well formed but says success false. The client still takes master_id 42 and
  // banner_id from it and counts the registration as answered, yet it builds no thumbnails and
  // leaves the list guard at -1. With an empty cache the kept switch is false.
  server.control({{"registration", {{"success", false}, {"master_id", 42}}}});
  init();
  EXPECT_TRUE(logged("Cant't load the LumiRoute API. Put a correct game key."));
  EXPECT_EQ(LumiRoute::getAuthLoaded, 1);
  EXPECT_EQ(LumiRoute::master_id, 42);
  EXPECT_FALSE(LumiRoute::banner_id.is_null());
  EXPECT_FALSE(LumiRoute::moreGamesEnable);
  EXPECT_TRUE(LumiRoute::dataNextLoaded().is_null());
  EXPECT_TRUE(LumiRoute::iconsNext().empty());
  EXPECT_EQ(LumiRoute::moreGameListloaded, -1);
}

TEST_F(PromoTest, EmptyMoreGamesListSwitchesTheScreenOffAndClosesIt) {
  init();
  ASSERT_TRUE(LumiRoute::moreGamesEnable);
  LumiRoute::showMoreGamesApp(&rt->stage());
  ASSERT_TRUE(LumiRoute::moreGamesVisible());
  int dismissed = 0;
  // The listener captures a local counter by reference while the dispatcher is static and outlives
  // the test, so it has to be removed by its id before the test returns.
  auto id = LumiRoute::DISPACHER.addEventListener(LumiRoute::MOREAPPS_DISMISSED,
                                                  [&](pf::Event&) { ++dismissed; });
  // A later registration in the same run answers an empty list.
  server.control({{"moreapps_total", 0}});
  wait(6000);
  // The guard must stand at 0 here, otherwise the network change below would send no registration
  // and the empty list would not arrive.
  LumiRoute::getAuthLoaded = 0;
  rt->application().dispatchEvent(pf::Event(pf::Application::NETWORK_CHANGE));
  settle();
  LumiRoute::DISPACHER.removeEventListener(id);
  EXPECT_FALSE(LumiRoute::moreGamesEnable);
  EXPECT_FALSE(LumiRoute::moreGamesVisible());
  EXPECT_EQ(dismissed, 1);
  // The first opening has already sent an impression, so the count is taken now and compared after
  // the second attempt. An unchanged number shows that a screen switched off reports nothing.
  size_t impressions = reports("sendData/moreappsImpression").size();
  LumiRoute::showMoreGamesApp(&rt->stage());
  settle();
  EXPECT_FALSE(LumiRoute::moreGamesVisible());
  EXPECT_EQ(reports("sendData/moreappsImpression").size(), impressions);
}

// Runs frames until the icon queue is empty and nothing is on its way.
void loadIcons(pf::Runtime& rt) {
  // Both conditions are needed, since an icon that has left the queue may still be downloading.
  // The loop gives up after 400 rounds of 5 frames, 2000 in all, so an icon that keeps failing
  // cannot hang the test; a caller that needs an empty queue has to check it afterwards.
  for (int i = 0; i < 400 && (LumiRoute::moreGamesApp()->queueSize() ||
                              LumiRoute::moreGamesApp()->loadsInProgress());
       ++i) {
    rt.runFrames(5);
    pf::net::settle(10000);
  }
}

TEST_F(PromoTest, TheCachedListComesBackWithoutANetwork) {
  init();
  loadIcons(*rt);
  MoreGamesApp* app = LumiRoute::moreGamesApp();
  ASSERT_EQ(app->queueSize(), 0u);
  std::vector<std::string> shown = app->viewList();
  ASSERT_GE(shown.size(), 5u);
  auto dir = app->cacheDir();
  EXPECT_EQ(dir, data() / "Documents" / "lumiroutemoreApps");
  // The list file holds nothing but the keys of the shown entries, joined with commas in display
  // order. Details and picture of each entry lie in its own folder, so restoring starts from this
  // file and follows each key.
  auto list = pf::readStringFile(dir / ("list_" + key + ".jsn"));
  ASSERT_EQ(list.status, pf::ReadStatus::Ok);
  std::string joined;
  for (auto& k : shown) joined += (joined.empty() ? "" : ",") + k;
  EXPECT_EQ(list.bytes, joined);
  for (auto& k : shown) {
    auto gi = app->dicList().at(k);
    EXPECT_TRUE(gi->icon_loaded && gi->icon_bmp) << k;
    auto info = pf::readStringFile(app->entryDir(*gi) / "info.jsn");
    ASSERT_EQ(info.status, pf::ReadStatus::Ok) << k;
    auto j = json::parse(info.bytes);
    // The picture is not part of the JSON: icon_bmp is written as null and the pixels go to
    // ico.ibm beside it, while icon_loaded records that they are there.
    EXPECT_TRUE(j["icon_bmp"].is_null());
    EXPECT_EQ(j["icon_loaded"], true);
    EXPECT_EQ(j["title"], gi->title);
    EXPECT_GT(pf::readFile(app->entryDir(*gi) / "ico.ibm").bytes.size(), 100u);
  }

  // The next start, offline: the list, the switch and the icons come from the cache.
  newRuntime();
  pf::net::setOnline(false);
  init();
  // The app is fetched again after the new runtime instead of reusing the pointer from before. The
  // order of the keys is back right after init, while the pictures are checked after one frame has
  // run.
  app = LumiRoute::moreGamesApp();
  EXPECT_TRUE(LumiRoute::moreGamesEnable);
  EXPECT_EQ(app->viewList(), shown);
  rt->runFrames(1);
  for (auto& k : shown) EXPECT_TRUE(app->dicList().at(k)->icon_bmp) << k;
  EXPECT_EQ(app->queueSize(), 0u);
  LumiRoute::showMoreGamesApp(&rt->stage());
  EXPECT_TRUE(LumiRoute::moreGamesVisible());

  // A server list equal to the cached one writes nothing.
  auto before = std::filesystem::last_write_time(dir / ("list_" + key + ".jsn"));
  // The write time was read after the offline start and is compared after an online one. It would
  // differ if the client rewrote the file for a list equal to the one it already holds.
  newRuntime();
  pf::net::setOnline(true);
  init();
  EXPECT_EQ(std::filesystem::last_write_time(dir / ("list_" + key + ".jsn")), before);
}

TEST_F(PromoTest, CacheRestoreSkipsHostileKeysAndBrokenInfoFiles) {
  auto dir = data() / "Documents" / "lumiroutemoreApps";
  // A key made of two numbers maps to two nested folders: 1_2 is read from 1/2/info.jsn. This is
  // the one entry whose file parses and matches its key, so it is the one expected back.
  auto good = GameInfo::fromRecord({{"campaign_id", 1}, {"id_game", 2}, {"title", "Good"}}, true);
  good->icon_loaded = true;
  ASSERT_TRUE(pf::writeStringFile(dir / "1" / "2" / "info.jsn", good->toJson().dump()));
  ASSERT_TRUE(pf::writeStringFile(dir / "3" / "4" / "info.jsn", "not json {"));
  ASSERT_TRUE(pf::writeStringFile(dir / "5" / "6" / "info.jsn", "[1,2]"));
  // The record in folder 7/8 says it is 9_9. Key and content disagree, so 7_8 is dropped; the key
  // 9_9, also listed below, has no folder and is dropped too.
  auto other = GameInfo::fromRecord({{"campaign_id", 9}, {"id_game", 9}}, true);
  ASSERT_TRUE(pf::writeStringFile(dir / "7" / "8" / "info.jsn", other->toJson().dump()));
  // A file outside the cache that a hostile key would name.
  ASSERT_TRUE(
      pf::writeStringFile(data() / "Documents" / "secret" / "info.jsn", good->toJson().dump()));
  ASSERT_TRUE(pf::writeStringFile(dir / ("list_" + key + ".jsn"),
                                  "../secret_x,1_2,3_4,5_6,7_8,9_9,..%2F_1,1_2/../.."));
  // Offline, no server list can replace the restored one, so viewList shows exactly what the cache
  // reader accepted out of the eight listed keys.
  pf::net::setOnline(false);
  init();
  MoreGamesApp* app = LumiRoute::moreGamesApp();
  EXPECT_EQ(app->viewList(), std::vector<std::string>{"1_2"});
  EXPECT_TRUE(LumiRoute::moreGamesEnable);
  EXPECT_TRUE(logged("skipped the key '../secret_x'"));
  EXPECT_TRUE(logged("cached entry 3_4: its info file is not a JSON object"));
  // Its icon file is missing: it waits for a download, no file is invented.
  EXPECT_FALSE(app->dicList().at("1_2")->icon_loaded);
}

TEST_F(PromoTest, ReportsInTheirExactForm) {
  // The registration brings the two campaigns of the examples and master number 678.
  json banners = {{"total", 2},
                  {"games",
                   {{{"game_id", 345},
                     {"campaign_id", 12},
                     {"icon", "ico_bubble_farm.png"},
                     {"market_url", server.base() + "/store/a"},
                     {"name", "Bubble Farm"}},
                    {{"game_id", 346},
                     {"campaign_id", 13},
                     {"icon", "ico_moon_puzzles.png"},
                     {"market_url", server.base() + "/store/b"},
                     {"name", "Moon Puzzles"}}}}};
  // The second campaign set follows the same shape as the first, so the numbers 12_345 and 13_346
  // can be traced through each report below together with master number 678.
  server.control({{"registration", {{"master_id", 678}, {"banners", banners}}}});
  // The identifier contains a space and three characters with a meaning in a query string. Encoded
  // they become %20, %26, %3D and %23; left as they are, the ampersand would end device_id early
  // and the hash would cut off the rest.
  FakeIdentity::id = "dev a&b=c#d";
  init();
  ASSERT_EQ(LumiRoute::master_id, 678);
  const std::string dev = "dev%20a%26b%3Dc%23d";

  GameInfo gi;
  gi.campaign_id = 12;
  gi.id_game = 345;
  gi.market_url = server.base() + "/store/a";
  int clicked = 0;
  auto id = LumiRoute::DISPACHER.addEventListener(LumiRoute::MOREAPPS_CLICKED,
                                                  [&](pf::Event&) { ++clicked; });
  LumiRoute::moreAppSendClick(gi);
  // There is no settle between the click and this removal, so the event must be dispatched inside
  // moreAppSendClick itself, as must the opening of the store address checked next.
  LumiRoute::DISPACHER.removeEventListener(id);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(pf::net::openedAddresses(), std::vector<std::string>{server.base() + "/store/a"});

  // The batch impression of the three-thumbnail banner.
  LumiRoute::bannerVersion = 1;
  auto holder = std::make_shared<pf::Sprite>();
  rt->stage().addChild(holder);
  LumiRoute::show("horizontal", 0, 0, 780, 300, holder.get(), 20, 20, 742, 264, 242);
  wait(100);
  auto click = reports("sendData/moreappsClick");
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0]["raw"],
            "r=sendData/moreappsClick&id_campaign=12&game_id=345&master_id=678&device_id=" + dev);
  // The trailing slash matters: this route takes the whole banner in one request, with its
  // campaign_game pairs joined by commas. The carousel reports one entry at a time to the route
  // without the slash.
  auto batch = reports("sendData/impression/");
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0]["raw"],
            "r=sendData/impression/&id_campaigns=12_345,13_346&master_id=678&device_id=" + dev);
  EXPECT_TRUE(logged("Impression: "));
  EXPECT_EQ(requests("campaign/view").size(), 1u);

  // A tap on a thumbnail: "bannerClicked", the POST, the store page.
  ASSERT_EQ(LumiRoute::icons().size(), 2u);
  int banner = 0;
  id = LumiRoute::DISPACHER.addEventListener(LumiRoute::BANNER_CLICKED,
                                             [&](pf::Event&) { ++banner; });
  // Index 1 is the second thumbnail, so campaign 13 and game 346 must appear in the report; the
  // campaign number travels as creative_id. The server shows the form decoded, hence the
  // identifier in plain characters and all values as text.
  LumiRoute::icons()[1]->dispatchEvent(pf::MouseEvent(pf::ev::MOUSE_UP, true, 0, 0));
  LumiRoute::DISPACHER.removeEventListener(id);
  settle();
  EXPECT_EQ(banner, 1);
  auto post = reports("sendData/click");
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(post[0]["method"], "POST");
  EXPECT_EQ(post[0]["form"], json({{"id_game", "346"},
                                   {"device_id", "dev a&b=c#d"},
                                   {"creative_id", "13"},
                                   {"master_id", "678"}}));
  EXPECT_EQ(pf::net::openedAddresses().back(), server.base() + "/store/b");

  // The more-games impression carries the list as it stood.
  LumiRoute::showMoreGamesApp(&rt->stage());
  settle();
  auto imp = reports("sendData/moreappsImpression");
  ASSERT_EQ(imp.size(), 1u);
  // The expected text is read from moreGamesAppList and not written out, because this test
  // replaces the banners and leaves the list of games to the server.
  EXPECT_EQ(imp[0]["query"]["id_campaigns"], LumiRoute::moreGamesAppList);
  EXPECT_EQ(imp[0]["raw"], "r=sendData/moreappsImpression&id_campaigns=" +
                               LumiRoute::moreGamesAppList + "&master_id=678&device_id=" + dev);
}

TEST_F(PromoTest, ThreeThumbnailBannerFitsAndPlacesAtMostTheEntriesThereAre) {
  server.control({{"banners_count", 2}});
  init();
  LumiRoute::bannerVersion = 1;
  auto holder = std::make_shared<pf::Sprite>();
  rt->stage().addChild(holder);
  LumiRoute::show("horizontal", 10, 20, 400, 150, holder.get(), 0, 0, 400, 150, 0);
  wait(100);
  // Zero was passed as the last argument of show, yet thumb_size ends as a third of 395, about
  // 131.67. Three thumbnails of that size fit the width of 400, and the height of 150 leaves room
  // to spare.
  EXPECT_NEAR(LumiRoute::params["thumb_size"].get<double>(), 395.0 / 3, 1e-9);
  ASSERT_EQ(LumiRoute::icons().size(), 2u);
  double ts = 395.0 / 3, sep = 1.25, step = ts + sep;
  // A step is 131.67 + 1.25 = 132.92. The added sep cancels the gap counted after the last
  // thumbnail, so two of them start at (400 - 265.83 + 1.25) / 2 = 67.71 and 200.63 and leave
  // equal margins on both sides. The size is still the one for three; a missing entry moves the
  // others to the middle.
  double offset = (400 - 2 * step + sep) / 2;
  for (size_t i = 0; i < 2; ++i) {
    auto& f = LumiRoute::icons()[i];
    EXPECT_TRUE(f->stage()) << i;
    EXPECT_NEAR(f->x(), step * double(i) + offset, 1e-9);
    EXPECT_NEAR(f->y(), (150 - ts) / 2, 1e-9);
    EXPECT_NEAR(f->width(), ts, 1e-6);
  }
  EXPECT_TRUE(LumiRoute::back());
  LumiRoute::hide();
  EXPECT_FALSE(LumiRoute::back());
  EXPECT_TRUE(LumiRoute::icons().empty());
  // A type that is neither builds nothing.
  LumiRoute::show("diagonal", 0, 0, 400, 150, holder.get(), 0, 0, 400, 150, 0);
  wait(100);
  EXPECT_FALSE(LumiRoute::back());
  EXPECT_TRUE(logged("LumiRoute.construct: You need enter a valid type"));
}

TEST_F(PromoTest, CarouselPromotesThePendingSetStepsEvery151TicksAndReportsOncePerBuild) {
  auto holder = std::make_shared<pf::Sprite>();
  rt->stage().addChild(holder);
  // Before any set: nothing is built, the campaign request still goes out.
  server.control({{"route", "getAuth/index"}, {"status", 503}});
  init();
  // Showing a banner uses the set that is already waiting and asks for the next one. With the
  // registration failed none is waiting, so this call builds nothing, but its campaign request
  // fills the pending set that the following show puts on screen.
  LumiRoute::show("horizontal", 0, 0, 780, 300, holder.get(), 20, 20, 742, 264, 242);
  wait(100);
  EXPECT_FALSE(LumiRoute::back());
  EXPECT_EQ(requests("campaign/view").size(), 1u);
  ASSERT_TRUE(LumiRoute::dataNextLoaded().is_object());
  json pending = LumiRoute::dataNextLoaded();
  auto pendingThumbs = LumiRoute::iconsNext();
  ASSERT_EQ(pendingThumbs.size(), 5u);
  EXPECT_EQ(pendingThumbs[0]->size(), 140);

  // The next show puts that set on screen and asks for the one after.
  LumiRoute::show("horizontal", 0, 0, 780, 300, holder.get(), 20, 20, 742, 264, 242);
  wait(100);
  ASSERT_TRUE(LumiRoute::back());
  EXPECT_EQ(LumiRoute::dataLoaded(), pending);
  // The same thumbnail objects move from the pending list to the shown one; they are not built a
  // second time.
  EXPECT_EQ(LumiRoute::icons(), pendingThumbs);
  EXPECT_EQ(requests("campaign/view").size(), 2u);
  pf::MovieClip* mc = LumiRoute::bannerMc();
  ASSERT_TRUE(mc && mc->stage());
  EXPECT_NEAR(mc->height(), 1.15 * 264, 12);
  EXPECT_EQ(reports("sendData/impression").size(), 1u);
  EXPECT_EQ(LumiRoute::iconInxNow(), 0);
  auto name = [&] { return mc->child<pf::TextField>("txt")->text(); };
  EXPECT_EQ(name(), LocalizationBase::applyCase(pending["games"][0]["name"], "caseUp"));

  // From one automatic step to the next: 151 ticks (150 of 1/30.001 s fall short of 5 s).
  for (int i = 0; i < 200 && LumiRoute::iconInxNow() == 0; ++i) rt->runFrames(1);
  // The carousel had already run for a while during the wait above, so the test first goes frame
  // by frame to a step and counts from there. Then 150 frames make 4.9998 s, just short, and the
  // next one passes 5 s.
  ASSERT_EQ(LumiRoute::iconInxNow(), 1);
  rt->runFrames(150);
  EXPECT_EQ(LumiRoute::iconInxNow(), 1);
  rt->runFrames(1);
  EXPECT_EQ(LumiRoute::iconInxNow(), 2);
  // The arrow steps at once and pauses the timing for 5 s.
  auto left = [&] {
    mc->getChildByName("btnLeft")->dispatchEvent(pf::MouseEvent(pf::ev::MOUSE_DOWN, true, 0, 0));
  };
  // Three presses go from 2 to 1, to 0 and round to 4, the last of five entries. The pause then
  // takes 151 frames and the ordinary interval another 151, so nothing moves for 301 frames and
  // the 302nd brings entry 0.
  left();
  EXPECT_EQ(LumiRoute::iconInxNow(), 1);
  left();
  left();
  EXPECT_EQ(LumiRoute::iconInxNow(), 4) << "back from the first to the last";
  rt->runFrames(151 + 150);
  EXPECT_EQ(LumiRoute::iconInxNow(), 4);
  rt->runFrames(1);
  EXPECT_EQ(LumiRoute::iconInxNow(), 0) << "wraps from the last to the first";
  // In the background the carousel waits.
  rt->application().signalDeactivate();
  // In the foreground 400 frames would be enough for two steps. The index stays at 0, so time
  // spent in the background is not made up.
  rt->runFrames(400);
  EXPECT_EQ(LumiRoute::iconInxNow(), 0);
  rt->application().signalActivate();
  settle();
  // Every entry was shown; each was reported once.
  auto one = reports("sendData/impression");
  // The carousel went through 0, 1, 2, 1, 0, 4 and 0. Repeats send nothing, and entry 3 was
  // skipped because the arrow wrapped backwards from 0 to 4.
  EXPECT_EQ(one.size(), 4u);  // 0, 1, 2 and 4
  EXPECT_EQ(LumiRoute::bannerAlreadySendedImpressions().size(), 4u);
  // The master number is 0 because the registration that would have brought it failed with status
  // 503.
  EXPECT_EQ(one[0]["raw"],
            "r=sendData/impression&id_campaign=" + pending["games"][0]["campaign_id"].dump() +
                "&master_id=0" +
                "&device_id=device-0001&game_id=" + pending["games"][0]["game_id"].dump());

  // A new build reports again.
  LumiRoute::show("horizontal", 0, 0, 780, 300, holder.get(), 20, 20, 742, 264, 242);
  wait(100);
  // Four reports from the first build and one for the opening entry of the new one: the record of
  // what was already reported starts afresh with each build.
  EXPECT_EQ(reports("sendData/impression").size(), 5u);
}

TEST_F(PromoTest, ANewPendingSetReplacesTheOlderThumbnails) {
  init();
  auto first = LumiRoute::iconsNext();
  ASSERT_EQ(first.size(), 5u);
  // The set that came with the registration has five entries and later ones have three, so the
  // sizes tell which set is on screen and which is waiting.
  server.control({{"banners_count", 3}});
  auto holder = std::make_shared<pf::Sprite>();
  rt->stage().addChild(holder);
  LumiRoute::show("vertical", 0, 0, 300, 780, holder.get(), 18, 28, 264, 742, 242);
  wait(100);  // promotes the registration's set, asks for the next
  EXPECT_EQ(LumiRoute::icons(), first);
  EXPECT_EQ(LumiRoute::iconsNext().size(), 3u);
  // A second campaign answer before any show: it replaces, not appends.
  LumiRoute::show("vertical", 0, 0, 300, 780, holder.get(), 18, 28, 264, 742, 242);
  LumiRoute::hide();
  wait(100);
  // Had the second answer been added to a set of three still waiting, the count here would be 6.
  EXPECT_EQ(LumiRoute::iconsNext().size(), 3u);
}

TEST_F(PromoTest, BannerSlotMeasuresItselfAndAsksForItsBanner) {
  init();
  struct Case {
    double w, h;
    const char* type;
    json cont;  // cont_x, cont_y, cont_width, cont_height, thumb_size
  } cases[] = {
      {390, 150, "horizontal", {10, 10, 371, 132, 121}},
      {200, 200, "vertical", {12, 7, 176, 190, 62}},  // exactly square counts as vertical
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto parent = std::make_shared<pf::Sprite>();
    parent->setName("slotParent");
    // The library creates the object by its symbol name under a base type, so the cast checks that
    // the name really yields a slot; a null result stops the test before it is used.
    auto slot =
        std::dynamic_pointer_cast<Lumiroute>(pf::SymbolLibrary::instance().create("Lumiroute"));
    ASSERT_TRUE(slot);
    parent->addChild(slot);
    // The size is set before the parent joins the stage, because the slot has to know it when it
    // measures itself and calls for a banner. It then goes back to scale 1, so that the banner
    // inside is not stretched along with it.
    slot->setWidth(c.w);
    slot->setHeight(c.h);
    rt->stage().addChild(parent);
    EXPECT_EQ(slot->type(), c.type);
    EXPECT_EQ(slot->scaleX(), 1);
    EXPECT_FALSE(slot->getChildByName("lumiroute_btn")->visible());
    EXPECT_EQ(LumiRoute::params["type"], c.type);
    // The five values are gathered into one JSON array in the order of the last five arguments of
    // show, so a single comparison covers them all and a failure prints both sides.
    json got = {LumiRoute::params["cont_x"], LumiRoute::params["cont_y"],
                LumiRoute::params["cont_width"], LumiRoute::params["cont_height"],
                LumiRoute::params["thumb_size"]};
    EXPECT_EQ(got, c.cont);
    EXPECT_EQ(Lumiroute::getInstance(parent.get()), slot.get());
    wait(100);
    EXPECT_TRUE(LumiRoute::back());
    // Off the stage, the banner goes.
    rt->stage().removeChild(parent.get());
    EXPECT_FALSE(LumiRoute::back());
  }
}

// ------------------------------------------------------------------ bad answers

TEST_F(PromoTest, BadRegistrationAnswersAreLoggedAndMoveNothing) {
  // Each case holds a label for the trace, the server's answer and a piece of the log line
  // expected for it. The two deeply nested bodies are about 600,000 bytes each, well under a
  // mebibyte, so it is the depth check and not the size limit that has to turn them down.
  struct Case {
    const char* what;
    json scenario;
    const char* log;
  } cases[] = {
      {"not JSON", {{"route", "getAuth/index"}, {"body", "<html>oops"}}, "not a JSON object"},
      {"a list", {{"route", "getAuth/index"}, {"body", "[1,2,3]"}}, "not a JSON object"},
      {"no moreapps",
       {{"route", "getAuth/index"},
        {"body", R"({"success":true,"banners":{"total":0,"games":[]}})"}},
       "'moreapps' is rejected (missing)"},
      {"games not a list",
       {{"route", "getAuth/index"},
        {"body",
         R"({"success":true,"banners":{"total":1,"games":{"a":1}},"moreapps":{"total":0,"games":[]}})"}},
       "'banners' is rejected ('games' is not a list)"},
      {"total not an integer",
       {{"route", "getAuth/index"},
        {"body",
         R"({"success":true,"banners":{"total":0,"games":[]},"moreapps":{"total":"3","games":[]}})"}},
       "'moreapps' is rejected ('total' is not an integer)"},
      {"status 500 with a good body",
       {{"route", "getAuth/index"}, {"status", 500}},
       "request getAuth/index failed: HTTP 500"},
      {"over a mebibyte",
       {{"route", "getAuth/index"}, {"body", std::string(1200000, ' ') + "{}"}},
       "request getAuth/index failed"},
      // Copying such a value once overflowed the stack at every start.
      {"objects 100,000 deep",
       {{"route", "getAuth/index"}, {"body", repeat("{\"a\":", 100000) + repeat("}", 100000)}},
       "the answer is nested more than 64 levels deep"},
      {"arrays 300,000 deep in a normal answer",
       {{"route", "getAuth/index"},
        {"body", R"({"success":true,"banners":{"total":0,"games":[]},)"
                 R"("moreapps":{"total":0,"games":[]},"extra":)" +
                     repeat("[", 300000) + repeat("]", 300000) + "}"}},
       "the answer is nested more than 64 levels deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new runtime, an empty log and a server with its earlier scenario
    // cleared. Otherwise the message or the guard value of the case before could satisfy the
    // checks of this one.
    newRuntime();
    pf::clearLog();
    server.control(json::object());
    server.control(c.scenario);
    init();
    EXPECT_TRUE(logged(c.log)) << c.log;
    EXPECT_EQ(LumiRoute::getAuthLoaded, -1);
    EXPECT_EQ(LumiRoute::moreGameListloaded, -1);
    EXPECT_TRUE(LumiRoute::banner_id.is_null());
    EXPECT_TRUE(LumiRoute::dataNextLoaded().is_null());
    // A rejected answer must leave no trace on disk either, or the next start would restore a list
    // from it.
    EXPECT_FALSE(std::filesystem::exists(LumiRoute::moreGamesApp()->listFile()));
  }
}

TEST_F(PromoTest, HostileEntriesAreSurvived) {
  std::string huge(200000, 'W');
  // The scenario below announces 9 entries while this array has 5, so the client has to go by the
  // array. Positions in the log count from 0: entry 2 is the one with text for a campaign number,
  // entry 3 the bare string.
  json games = json::array({
      // a fine entry, but its icon is not https and its store page a script
      {{"campaign_id", 1},
       {"id_game", 1},
       {"title", "Plain"},
       {"icon_url", "http://example.com/x.png"},
       {"market_url", "javascript:alert(1)"},
       {"icon_last_update", "1"},
       {"featured", 0}},
      // negative numbers would name a folder outside the two-runs-of-digits form
      {{"campaign_id", -5},
       {"id_game", 3},
       {"title", "Negative"},
       {"icon_url", "file:///etc/passwd"}},
      // a huge title, a hostile address, texts where numbers belong
      {{"campaign_id", "../../x"},
       {"id_game", 2},
       {"title", huge},
       {"icon_url", server.base() + "/images/uploads/../../etc/passwd"},
       {"featured", "yes"}},
      "not an object",
      // an icon that is not a picture
      {{"campaign_id", 3},
       {"id_game", 3},
       {"title", "Broken icon"},
       {"icon_url", server.base() + "/privacy/"}},
  });
  server.control({{"registration", {{"moreapps", {{"total", 9}, {"games", games}}}}}});
  init();
  EXPECT_TRUE(logged("more-games list: total 9 but 5 entries; reading those"));
  EXPECT_TRUE(logged("is not https; not fetched"));
  EXPECT_TRUE(logged("entry -5_3 has a negative number; skipped"));
  EXPECT_TRUE(logged("entry 3 is not an object; skipped"));
  EXPECT_TRUE(logged("entry 2: campaign_id \"../../x\" is not a 32-bit integer; skipped"));
  MoreGamesApp* app = LumiRoute::moreGamesApp();
  // A refused icon address does not cost the entry its place: 1_1 is listed without a picture, and
  // 3_3 stays although its download will not decode.
  EXPECT_EQ(app->viewList(), (std::vector<std::string>{"1_1", "3_3"}));
  loadIcons(*rt);
  // These extra frames give the failed icon time for another attempt, which the count of at least
  // 2 below relies on.
  rt->runFrames(200);
  settle();
  // The undecodable icon is a failed attempt: not loaded, nothing written, tried again.
  auto broken = app->dicList().at("3_3");
  EXPECT_FALSE(broken->icon_loaded);
  EXPECT_GE(broken->icon_load_try, 2);
  EXPECT_FALSE(std::filesystem::exists(app->entryDir(*broken) / "info.jsn"));
  // Nothing was written outside the cache folder, and nothing was opened.
  for (auto& e : std::filesystem::recursive_directory_iterator(data())) {
    if (e.is_regular_file() && e.path().filename() == "info.jsn") {
      // A position of 0 means the path begins with the cache folder, so each info file found under
      // the data folder lies inside it.
      EXPECT_EQ(e.path().string().find(app->cacheDir().string()), 0u) << e.path();
    }
  }
  LumiRoute::showMoreGamesApp(&rt->stage());
  ASSERT_TRUE(LumiRoute::moreGamesVisible());
  LumiRoute::moreAppSendClick(*app->dicList().at("1_1"));
  EXPECT_TRUE(pf::net::openedAddresses().empty());
  rt->runFrames(3);
}

// Ids that are not 32-bit integers once became entry 0_0 or 0_7, shared one cache folder and
// were listed in the cache; they are skipped with a log line, as negative ones are.
TEST_F(PromoTest, IdsThatAreNotThirtyTwoBitIntegersAreSkipped) {
  // Seven values that are no 32-bit integer. The long one is 2 to the power of 64 plus 1, which a
  // wrapping conversion would turn into 1, and 2147483648 is one above the largest allowed value.
  const json ids[] = {
      "../../x", json::parse("18446744073709551617"), 7.5, 2147483648LL, "12abc", json::array({1}),
      nullptr};
  json games = json::array();
  for (const json& id : ids) {
    // Each bad value is tried once in either position beside a valid partner, giving 14 entries at
    // positions 0 to 13. The two good ones follow at the end, which is why the loop over the log
    // lines stops two short of the size.
    games.push_back({{"campaign_id", id}, {"id_game", 7}, {"title", "Bad"}});
    games.push_back({{"campaign_id", 9}, {"id_game", id}, {"title", "Bad"}});
  }
  // The accepted borderline forms: a text made of digits alone, the largest 32-bit value, and a
  // float with no fraction, which is keyed as 4.
  games.push_back({{"campaign_id", "12"}, {"id_game", 2147483647}, {"title", "Text digits"}});
  games.push_back({{"campaign_id", 4.0}, {"id_game", 5}, {"title", "Whole float"}});
  server.control({{"registration", {{"moreapps", {{"total", games.size()}, {"games", games}}}}}});
  init();
  MoreGamesApp* app = LumiRoute::moreGamesApp();
  EXPECT_EQ(app->viewList(), (std::vector<std::string>{"12_2147483647", "4_5"}));
  for (size_t i = 0; i + 2 < games.size(); ++i)
    EXPECT_TRUE(logged("entry " + std::to_string(i) + ": ")) << i;
  // Folder 0 would appear if a bad number were read as zero, folder 9 if an entry were kept on the
  // strength of its valid half.
  EXPECT_FALSE(std::filesystem::exists(app->cacheDir() / "0"));
  EXPECT_FALSE(std::filesystem::exists(app->cacheDir() / "9"));
  std::string list = pf::readStringFile(app->listFile()).bytes;
  EXPECT_EQ(list, "12_2147483647,4_5");
}

TEST_F(PromoTest, BadListAndCampaignAnswersAreLogged) {
  // With the registration refused, no list or banner set is there to hide the effect of the two
  // bad answers that follow. The 1.5 s wait opens the list guard so that showing the screen does
  // send its request.
  server.control({{"route", "getAuth/index"}, {"status", 404}});
  init();
  wait(1500);
  server.control({{"route", "campaign/viewMoreapps"}, {"body", R"({"total":1})"}});
  LumiRoute::showMoreGamesApp(&rt->stage());
  settle();
  EXPECT_TRUE(logged("LumiRoute.getMoreApps: 'games' is not a list"));
  EXPECT_EQ(LumiRoute::moreGameListloaded, -1) << "a broken answer does not close the guard";
  // The body is valid JSON but not an object, so it passes the parser and has to be caught by the
  // type check. The pending set then stays null and nothing is built from it.
  server.control({{"route", "campaign/view"}, {"body", "null"}});
  auto holder = std::make_shared<pf::Sprite>();
  LumiRoute::show("horizontal", 0, 0, 780, 300, holder.get(), 20, 20, 742, 264, 242);
  wait(100);
  EXPECT_TRUE(logged("LumiRoute.getCampaign: not a JSON object: null"));
  EXPECT_TRUE(LumiRoute::dataNextLoaded().is_null());
}

}  // namespace
}  // namespace promo_test
