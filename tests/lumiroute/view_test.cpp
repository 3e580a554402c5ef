// The more-games screen's list: kinetic scrolling, the arrow buttons, the 11 recycled rows and
// what counts as a tap.
#include <gtest/gtest.h>

#include "com/lumiroute/LumiRoute.h"
#include "com/lumiroute/MoreGamesApp.h"
#include "com/lumiroute/View.h"
#include "com/lumiroute/localization/LocLUMIROUTE.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/backend/temp_dir.h"
#include "platform/display/clip.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/stage/stage.h"
#include "platform/storage/files.h"
#include "platform/storage/local_store.h"
#include "platform/storage/paths.h"
#include "platform/text/text_field.h"
#include "promo_fixture.h"

using nlohmann::json;

namespace {

class MoreGamesList : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  std::unique_ptr<pf::Runtime> rt;
  std::unique_ptr<MoreGamesApp> app;
  std::vector<std::string> clicked;

  void SetUp() override {
    pf::setStorageRoot(dir / "data");
    pf::setLogEcho(false);
    promo_test::loadArt();
    pf::net::setOnline(false);  // icons stay spinners; nothing leaves the machine
    rt = std::make_unique<pf::Runtime>();
    app =
        std::make_unique<MoreGamesApp>("0123456789abcdef0123456789abcdef",
                                       [this](const GameInfo& gi) { clicked.push_back(gi.key()); });
  }
  void TearDown() override {
    app.reset();
    rt.reset();
    pf::net::setOnline(true);
    pf::setStorageRoot({});
    pf::setLogEcho(true);
  }
  void list(int n) {
    json games = json::array();
    for (int i = 0; i < n; ++i)
      games.push_back({{"campaign_id", 100 + i},
                       {"id_game", i},
                       {"title", "Game " + std::to_string(i)},
                       {"icon_url", "https://127.0.0.1:9/" + std::to_string(i) + ".png"},
                       {"featured", i % 3 == 0}});
    app->newGamesListFromServer({{"total", n}, {"games", games}});
    app->show(&rt->stage());
    ASSERT_TRUE(app->view().visible());
  }
  View& view() { return app->view(); }
  pf::Stage& stage() { return rt->stage(); }
  // The list indices the pool shows, top to bottom, and that they follow on.
  void expectContiguousPool() {
    const auto& rows = view().rows();
    ASSERT_EQ(rows.size(), 11u);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].inx, view().glbTop() + int(i));
      EXPECT_DOUBLE_EQ(rows[i].mc->y(), rows[i].inx * 128.0);
      bool inList = size_t(rows[i].inx) < view().listSize();
      EXPECT_EQ(rows[i].mc->visible(), inList) << rows[i].inx;
      if (inList) {
        EXPECT_EQ(rows[i].gl->key(),
                  std::to_string(100 + rows[i].inx) + "_" + std::to_string(rows[i].inx));
      }
    }
  }
  pf::Point centre(pf::DisplayObject* o) {
    pf::Rect b = o->getBounds(nullptr);
    return {b.x + b.w / 2, b.y + b.h / 2};
  }
  // A drag of the pointer over the stage, `dy` units a tick.
  void drag(double x, double y, double dy, int ticks) {
    stage().pointerDownStage(x, y);
    for (int i = 0; i < ticks; ++i) {
      y += dy;
      stage().pointerMoveStage(x, y);
      rt->runFrames(1);
    }
    stage().pointerUpStage(x, y);
  }
};

TEST_F(MoreGamesList, ArrowsFlicksAndRecyclingOverFortyEntries) {
  list(40);
  auto* down = view().skin()->getChildByName("btnDown");
  auto* up = view().skin()->getChildByName("btnUp");
  rt->runFrames(1);
  EXPECT_DOUBLE_EQ(view().contentY(), 384);
  EXPECT_TRUE(down->visible());
  EXPECT_FALSE(up->visible());
  expectContiguousPool();

  // Holding the down arrow: 32 units a tick (36, times 0.9, cut to a whole step). The very
  // first step from the top only settles the recycle offset.
  pf::Point p = centre(down);
  stage().pointerDownStage(p.x, p.y);
  rt->runFrames(1);
  double y0 = view().contentY();
  for (int i = 1; i <= 5; ++i) {
    rt->runFrames(1);
    EXPECT_DOUBLE_EQ(view().contentY(), y0 - 32 * i);
  }
  stage().pointerUpStage(p.x, p.y);
  // After the release the speed decays by 0.9 a tick until it falls below 1.
  double speed = view().speedY();
  rt->runFrames(1);
  EXPECT_NEAR(view().speedY(), speed * 0.9, 1e-9);
  rt->runFrames(60);
  EXPECT_LT(std::fabs(view().speedY()), 1);
  double rest = view().contentY();
  rt->runFrames(5);
  EXPECT_DOUBLE_EQ(view().contentY(), rest);
  EXPECT_TRUE(up->visible());
  expectContiguousPool();

  // Fast flicks up the list (more than a row a tick): the rows follow two at a time.
  for (int k = 0; k < 12; ++k) {
    drag(500, 700, -160, 3);
    rt->runFrames(30);
    expectContiguousPool();
  }
  rt->runFrames(200);
  // The end of the list: the last row ends at the bottom limit, the pool shows 30 to 40.
  EXPECT_DOUBLE_EQ(view().contentY(), -128.0 * (40 - 9) + 75);
  EXPECT_EQ(view().glbTop(), 30);
  EXPECT_FALSE(view().rows().back().mc->visible());  // index 40 does not exist
  EXPECT_FALSE(down->visible());
  expectContiguousPool();

  // And back to the top.
  for (int k = 0; k < 12; ++k) {
    drag(500, 150, 160, 3);
    rt->runFrames(30);
    expectContiguousPool();
  }
  rt->runFrames(200);
  EXPECT_DOUBLE_EQ(view().contentY(), 384);
  EXPECT_EQ(view().glbTop(), 0);
}

TEST_F(MoreGamesList, TapsDragsAndReleasesOnAnotherRow) {
  list(40);
  rt->runFrames(1);
  auto row = [&](int i) { return view().rows()[size_t(i)].mc.get(); };
  pf::Point a = centre(row(1)), b = centre(row(2));
  // A tap: press and release on the same row, no movement.
  stage().pointerDownStage(a.x, a.y);
  rt->runFrames(1);
  stage().pointerUpStage(a.x, a.y);
  EXPECT_EQ(clicked, std::vector<std::string>{"101_1"});
  // A release on another row ends the press and opens nothing.
  stage().pointerDownStage(a.x, a.y);
  stage().pointerUpStage(b.x, b.y);
  EXPECT_EQ(clicked.size(), 1u);
  // A press that moved more than 3 units in one tick is a drag, even back on its own row.
  stage().pointerDownStage(a.x, a.y);
  rt->runFrames(1);
  stage().pointerMoveStage(a.x, a.y - 8);
  rt->runFrames(1);
  stage().pointerMoveStage(a.x, a.y);
  rt->runFrames(1);
  stage().pointerUpStage(a.x, a.y);
  EXPECT_EQ(clicked.size(), 1u);
  // The close button hides the screen (and says so once).
  int dismissed = 0;
  auto id = LumiRoute::DISPACHER.addEventListener(LumiRoute::MOREAPPS_DISMISSED,
                                                  [&](pf::Event&) { ++dismissed; });
  pf::Point c = centre(pf::findByPath(view().skin(), "mcHead.btnClose"));
  rt->runFrames(60);
  stage().pointerDownStage(c.x, c.y);
  stage().pointerUpStage(c.x, c.y);
  LumiRoute::DISPACHER.removeEventListener(id);
  EXPECT_FALSE(view().visible());
  EXPECT_FALSE(view().skin()->stage());
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(app->hide());
}

TEST_F(MoreGamesList, ShortListsStayOrStopAtTheirBottomLimit) {
  struct Case {
    int n;
    bool moves;
  } cases[] = {{6, false}, {8, true}, {10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    app =
        std::make_unique<MoreGamesApp>("0123456789abcdef0123456789abcdef", [](const GameInfo&) {});
    list(c.n);
    for (int k = 0; k < 6; ++k) {
      drag(500, 700, -60, 4);
      rt->runFrames(40);
      EXPECT_FALSE(view().skin()->getChildByName("btnUp")->visible() && c.n <= 8);
      EXPECT_FALSE(view().skin()->getChildByName("btnDown")->visible() && c.n <= 8);
    }
    if (!c.moves) {
      EXPECT_DOUBLE_EQ(view().contentY(), 384);
    } else {
      // The last row ends at 959 of the design: holder -268 + content + n × 128.
      EXPECT_DOUBLE_EQ(-268 + view().contentY() + c.n * 128.0, 959);
    }
    app->hide();
  }
}

TEST_F(MoreGamesList, ANewServerListMergesWithWhatIsKnown) {
  auto entry = [](int c, const char* title, const char* version, int featured) {
    return json{{"campaign_id", c},
                {"id_game", 1},
                {"title", title},
                {"icon_url", "https://127.0.0.1:9/i.png"},
                {"icon_last_update", version},
                {"featured", featured}};
  };
  auto send = [&](json games) {
    app->newGamesListFromServer({{"total", games.size()}, {"games", games}});
  };
  send({entry(1, "One", "101", 0), entry(2, "Two", "123", 0), entry(3, "Three", "5", 0)});
  auto one = app->dicList().at("1_1"), two = app->dicList().at("2_1");
  auto listFile = [&] { return pf::readStringFile(app->listFile()).bytes; };
  EXPECT_EQ(listFile(), "1_1,2_1,3_1");
  // Same versions, a new title: the known entry stays as it was.
  send({entry(1, "One renamed", "101", 0), entry(2, "Two", "12", 0), entry(3, "Three", "5", 1)});
  EXPECT_EQ(app->dicList().at("1_1"), one);
  EXPECT_EQ(app->dicList().at("1_1")->title, "One");
  // "12" against a cached "123" is not newer; a changed badge replaces the entry.
  EXPECT_EQ(app->dicList().at("2_1"), two);
  EXPECT_EQ(app->dicList().at("3_1")->featured, 1);
  // A newer icon version replaces it; an entry the server drops still shows this run, while
  // the list file already holds the server's list.
  send({entry(2, "Two new", "124", 0), entry(1, "One", "102", 0)});
  EXPECT_EQ(app->dicList().at("2_1")->title, "Two new");
  EXPECT_EQ(app->dicList().at("1_1")->icon_last_update, "102");
  EXPECT_EQ(listFile(), "2_1,1_1");
  EXPECT_EQ(app->viewList(), (std::vector<std::string>{"1_1", "2_1", "3_1"}));
}

TEST_F(MoreGamesList, ShowingFollowsALanguageChosenInTheGame) {
  list(3);
  auto text = [&](const std::string& path) {
    return pf::findAs<pf::TextField>(view().skin(), path)->text();
  };
  auto install = [&] {
    return pf::findAs<pf::TextField>(view().rows()[0].mc.get(), "btnInstall.txt")->text();
  };
  EXPECT_EQ(text("mcHead.txt"), "MORE GAMES");
  EXPECT_EQ(install(), "INSTALL");
  app->hide();
  // The player picks French in the game: the stored choice changes.
  auto rec = pf::LocalRecord::getLocal("localization");
  rec->setString("loc", "FR");
  rec->flush();
  app->show(&rt->stage());
  EXPECT_EQ(text("mcHead.txt"), "PLUS DE JEUX");
  EXPECT_EQ(install(), "INSTALLER");
  EXPECT_EQ(pf::findAs<pf::TextField>(view().rows()[0].mc.get(), "featured.txt")->text(),
            "NOUVEAU");
  rec->setString("loc", "EN");
  rec->flush();
  app->hide();
  app->show(&rt->stage());
  EXPECT_EQ(text("mcHead.txt"), "MORE GAMES");
}

// Titles fit the row: one or two lines in its middle, smaller down to a readable size, and an
// ellipsis for what is still too long. Icons are clipped to their rounded frame.
TEST_F(MoreGamesList, TitlesStayInsideTheirRowsAndIconsInsideTheirFrames) {
  const std::string two = "The Great Big Adventure of the Little Moon Puzzle Makers";
  std::string endless;
  for (int i = 0; i < 12; ++i) endless += "Wonderful ";
  json games = json::array();
  int n = 0;
  for (const std::string& t : {std::string("Star Bakery"), two, endless})
    games.push_back({{"campaign_id", 7}, {"id_game", n++}, {"title", t}});
  app->newGamesListFromServer({{"total", 3}, {"games", games}});
  app->show(&rt->stage());
  const auto& rows = view().rows();
  double middle = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* row = rows[size_t(i)].mc.get();
    auto* t = pf::findAs<pf::TextField>(row, "txtTitle");
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->numLines(), 2);
    EXPECT_GE(t->getTextFormat().size, 20);
    // The text lies inside the row's card (8 to 120 in the row), centred alike in every row.
    EXPECT_GE(t->y(), 8);
    EXPECT_LE(t->y() + t->textHeight(), 120);
    double m = t->y() + t->textHeight() / 2;
    if (i == 0) middle = m;
    EXPECT_NEAR(m, middle, 1);
  }
  auto title = [&](int i) {
    return pf::findAs<pf::TextField>(rows[size_t(i)].mc.get(), "txtTitle")->text();
  };
  EXPECT_EQ(pf::findAs<pf::TextField>(rows[1].mc.get(), "txtTitle")->numLines(), 2);
  std::string cut = title(2);
  const std::string ellipsis = "\xE2\x80\xA6";
  ASSERT_TRUE(cut.ends_with(ellipsis)) << cut;
  EXPECT_TRUE(endless.starts_with(cut.substr(0, cut.size() - ellipsis.size()) + " ")) << cut;

  // The icon, square as a server sends it, shows only inside the frame's rounded square.
  auto gi = app->getGameInfo(0);
  gi->icon_loaded = true;
  gi->icon_bmp = std::make_shared<pf::BitmapData>(64, 64, false, 0xFFFF0000);
  view().redraw(app->viewList());
  auto* ico = dynamic_cast<pf::DisplayObjectContainer*>(rows[0].mc->getChildByName("ico"));
  ASSERT_NE(ico, nullptr);
  auto* icon = ico->getChildByName("icon");
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->mask(), nullptr);
  pf::Rect frame = ico->getChildByName("skeleton")->getBounds(nullptr);
  pf::Rect clip = icon->mask()->getBounds(nullptr);
  EXPECT_NEAR(clip.x, frame.x, 0.5);
  EXPECT_NEAR(clip.w, frame.w, 0.5);
  // A corner of the square lies outside the rounded frame: the mask leaves it out.
  EXPECT_FALSE(icon->mask()->hitTestPoint(frame.x + 1, frame.y + 1, true));
  EXPECT_TRUE(icon->mask()->hitTestPoint(frame.x + frame.w / 2, frame.y + frame.h / 2, true));
  // Redrawn again, the row keeps one mask.
  view().redraw(app->viewList());
  int masks = 0;
  for (int i = 0; i < ico->numChildren(); ++i) masks += ico->getChildAt(i)->name() == "iconMask";
  EXPECT_EQ(masks, 1);
}

// The NEW badge has room for its longest translations ("NOUVEAU", "НОВИНКА", "NOWOŚĆ",
// "NOVINKA"): in every language it shows at its designed size (17) or one point below, before
// the language's own size change, on one line.
TEST_F(MoreGamesList, TheNewBadgeShowsNearItsDesignedSizeInEveryLanguage) {
  list(3);
  LocLUMIROUTE& pub = LocLUMIROUTE::INS();
  auto* badge = pf::findAs<pf::TextField>(view().rows()[0].mc.get(), "featured.txt");
  ASSERT_NE(badge, nullptr);
  for (const LanguageRow& row : languageTable()) {
    ASSERT_TRUE(pub.changeLangByIconLabel(row.iconLabel));
    const double size = badge->getTextFormat().size - pub.langSizeAdditive(row.shortCode);
    EXPECT_GE(size, 16) << row.iconLabel << " " << badge->text();
    EXPECT_EQ(badge->text().find('\n'), std::string::npos) << row.iconLabel;
    EXPECT_LE(badge->textWidth() + 4, badge->boxWidth()) << row.iconLabel;
  }
  pub.changeLangByIconLabel("en_uk");
}

// The rows are not mirrored in Arabic, as no screen of the game is: a title, English or
// Arabic, starts beside the icon at the left of its box, as in English.
TEST_F(MoreGamesList, InArabicTheRowsTitlesStayBesideTheirIcons) {
  LocLUMIROUTE& pub = LocLUMIROUTE::INS();
  json games = json::array();
  for (const char* title : {"Bubble Farm",
                            "\xD9\x85\xD8\xB2\xD8\xB1\xD8\xB9\xD8\xA9 "
                            "\xD8\xA7\xD9\x84\xD9\x81\xD9\x82\xD8\xA7\xD8\xB9\xD8\xA7\xD8\xAA"})
    games.push_back({{"campaign_id", 1},
                     {"id_game", games.size()},
                     {"title", title},
                     {"icon_url", "https://127.0.0.1:9/a.png"},
                     {"featured", 0}});
  app->newGamesListFromServer({{"total", 2}, {"games", games}});
  for (const char* lang : {"en_uk", "ar"}) {
    ASSERT_TRUE(pub.changeLangByIconLabel(lang));
    app->show(&rt->stage());
    for (size_t i = 0; i < 2; ++i) {
      auto* t = pf::findAs<pf::TextField>(view().rows()[i].mc.get(), "txtTitle");
      ASSERT_NE(t, nullptr);
      double left = 1e9;
      for (int c = 0; c < int(t->text().size()); ++c)
        if (auto b = t->getCharBoundaries(c)) left = std::min(left, b->x);
      EXPECT_NEAR(left, pf::TextField::kGutter, 1.5) << lang << ": " << t->text();
    }
    app->hide();
  }
  pub.changeLangByIconLabel("en_uk");
}

}  // namespace
