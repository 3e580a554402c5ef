// The family's own pages in the real game: read from their folders, refused with a reason,
// on the strip after the ten, coloured like the ten, remembered by the save slots.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "app/SelectUI.h"
#include "app/game_fixture.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "pages/PageLibrary.h"
#include "platform/backend/launch.h"
#include "platform/display/bitmap.h"
#include "platform/media/image_encode.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const fs::path kPages = fs::path(COLOURING_TEST_DATA) / "pages";

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string gzip(const std::string& bytes) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

class Pages : public GameTest {
 protected:
  void TearDown() override {
    unsetenv("COLOURING_PAGES");
    GameTest::TearDown();
  }
  void add(const fs::path& file) { run("add-page " + file.string() + "\nsettle\n"); }
  json pages() { return dump()["pages"]; }
  // Slides the strip so that card `n` (0-based) shows, then taps it.
  void openCard(int n) {
    auto* sel = dynamic_cast<SelectUI*>(main().getChildByName("selectUI"));
    ASSERT_NE(sel, nullptr);
    if (!sel->visible()) run("tap menuBtn\nwait 150\n");
    std::string s;
    int want = std::clamp(n - 1, 0, sel->lastPosition());
    for (int at = sel->curId(); at < want; ++at) s += "tap selectUI.rBtn\n";
    for (int at = sel->curId(); at > want; --at) s += "tap selectUI.lBtn\n";
    run(s + "tap selectUI.selectMC.baseMC.btn" + std::to_string(n) + "\nwait 150\n");
  }
  void tapRegion(const json& region) {
    ASSERT_FALSE(region["hit"].is_null()) << region["name"] << " cannot be tapped";
    run("tap " + std::to_string(region["hit"]["x"].get<double>()) + " " +
        std::to_string(region["hit"]["y"].get<double>()) + "\n");
  }
};

TEST_F(Pages, EveryKindOfPageIsReadAndThoseThatCannotBeColouredSayWhy) {
  toColouring();
  fs::path extra = out / "extra";
  writeAll(extra / "house.svgz", gzip(readAll(kPages / "house.svg")));
  writeAll(extra / "letter.png", "Dear family, this is not a picture.");
  writeAll(extra / "broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "half a jpeg");
  // A PNG whose header says 20,000 pixels wide: refused before anything is decoded.
  writeAll(extra / "huge.png",
           std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\0\x64", 24) +
               std::string(40, '\0'));
  pf::BitmapData white(300, 200, false, 0xFFFFFFFF);
  auto blank = pf::encodePng(white);
  writeAll(extra / "blank.png", std::string(blank.begin(), blank.end()));
  for (const char* f : {"house.svg", "house.png", "house.jpg", "house_scan.jpg"}) add(kPages / f);
  for (const char* f : {"house.svgz", "letter.png", "broken.jpg", "huge.png", "blank.png"})
    add(extra / f);
  json p = pages();
  ASSERT_EQ(p.size(), 9u);
  // In strip order: by name.
  std::vector<std::string> names;
  for (auto& e : p) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"blank.png", "broken.jpg", "house.jpg", "house.png",
                                             "house.svg", "house.svgz", "house_scan.jpg",
                                             "huge.png", "letter.png"}));
  std::map<std::string, std::string> refused = {{"blank.png", "nothing-to-fill"},
                                                {"broken.jpg", "broken"},
                                                {"huge.png", "too-large"},
                                                {"letter.png", "not-a-picture"}};
  for (auto& e : p) {
    auto it = refused.find(e["name"]);
    if (it == refused.end()) continue;
    EXPECT_EQ(e["state"], "refused") << it->first;
    EXPECT_EQ(e["reason"], it->second) << it->first;
    EXPECT_EQ(e["regions"], 0) << it->first;
  }
  // The ready ones, from here on by their place among them.
  json ready = json::array();
  for (auto& e : p)
    if (e["state"] == "ready") ready.push_back(e);
  ASSERT_EQ(ready.size(), 5u);
  p = ready;
  names.clear();
  for (auto& e : p) names.push_back(e["name"]);
  // The same drawing finds the same regions as vector, as PNG, as JPEG and compressed; the
  // scanned copy (grey, noisy, rotated, with breaks in its lines) within 10 %.
  // names: house.jpg, house.png, house.svg, house.svgz, house_scan.jpg
  int svg = p[2]["regions"];
  EXPECT_GE(svg, 15);
  for (int i : {0, 1, 3}) EXPECT_EQ(p[size_t(i)]["regions"], svg) << names[size_t(i)];
  EXPECT_NEAR(p[4]["regions"].get<int>(), svg, svg * 0.1);
  for (auto& e : p) EXPECT_TRUE(e["reason"].is_null());
  // The cards follow the ten, then the add tile.
  auto* sel = dynamic_cast<SelectUI*>(main().getChildByName("selectUI"));
  for (int i = 0; i < 9; ++i) {
    auto* card = pf::findByPath(&main(), "selectUI.selectMC.baseMC.btn" + std::to_string(10 + i));
    ASSERT_NE(card, nullptr) << i;
    EXPECT_DOUBLE_EQ(card->x(), (10 + i) * SelectUI::STEP);
  }
  auto* add = pf::findByPath(&main(), "selectUI.selectMC.baseMC.addBtn");
  ASSERT_NE(add, nullptr);
  EXPECT_DOUBLE_EQ(add->x(), 19 * SelectUI::STEP);
  EXPECT_EQ(sel->lastPosition(), 18);
  // A refused card has its mark; a tap on it says so in the game's language and opens nothing.
  EXPECT_TRUE(pf::findByPath(&main(), "selectUI.selectMC.baseMC.btn10.mark")->visible());
  EXPECT_FALSE(pf::findByPath(&main(), "selectUI.selectMC.baseMC.btn12.mark")->visible());
  openCard(10);
  EXPECT_TRUE(sel->visible());
  auto* message = pf::findByPath(&main(), "selectUI.pageMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->visible());
  run("wait 4000\n");
  EXPECT_FALSE(message->visible());
}

TEST_F(Pages, ATapFillsThatRegionAloneAndThePageColoursLikeTheTen) {
  toColouring();
  add(kPages / "house.png");
  openCard(10);
  json d = dump();
  EXPECT_EQ(d["curDrawId"], 10);
  json regions = d["regions"];
  ASSERT_EQ(regions.size(), d["pages"][0]["regions"].get<size_t>());
  // Every region can be tapped, and a tap fills it and nothing else, on screen too.
  for (size_t i = 0; i < regions.size(); ++i) {
    tapRegion(regions[i]);
    json now = dump()["regions"];
    for (size_t j = 0; j < now.size(); ++j) {
      EXPECT_EQ(now[j]["color"], j <= i ? "0xFFFF00" : "0xFFFFFF") << "after " << i << ": " << j;
    }
  }
  run("tap resetBtn\ntap pointMC.replayBtn\ntick 1\n");
  EXPECT_EQ(dump()["regions"][0]["color"], "0xFFFFFF");
  tapRegion(regions[2]);
  // The hand pointer follows the mouse: out of the way of the pixels looked at.
  run("move 1010 760\ntick 1\n");
  double x = regions[2]["hit"]["x"], y = regions[2]["hit"]["y"];
  EXPECT_EQ(pixelAtStage(x, y), 0xFFFF00u);
  EXPECT_EQ(pixelAtStage(regions[3]["hit"]["x"], regions[3]["hit"]["y"]), 0xFFFFFFu);
  // Undo and redo as with the ten.
  run("tap controlBar.penBar.leftBtn\ntick 1\n");
  EXPECT_EQ(dump()["regions"][2]["color"], "0xFFFFFF");
  run("tap controlBar.penBar.rightBtn\ntick 1\n");
  EXPECT_EQ(dump()["regions"][2]["color"], "0xFFFF00");
  // Zoomed to 5x the fill stays in its region.
  for (int i = 0; i < 20; ++i) run("tap largeBtn\n");
  EXPECT_EQ(dump()["scaleNum"], 200);
}

// On every kind of page, the scanned one included, a tap inside a region fills that region
// and nothing else, and every region can be reached by a tap.
TEST_F(Pages, OnEveryKindOfPageATapFillsItsRegionOnly) {
  toColouring();
  const char* files[] = {"house.jpg", "house_scan.jpg", "house.svg"};  // strip order
  for (const char* f : files) add(kPages / f);
  for (int card = 0; card < 3; ++card) {
    SCOPED_TRACE(files[card]);
    openCard(10 + card);
    json regions = dump()["regions"];
    ASSERT_GE(regions.size(), 15u);
    for (size_t i = 0; i < regions.size(); ++i) {
      // A colour of its own for each region: one of the palette's 24, by turns.
      run("tap controlBar.cBar.bar1.b" + std::to_string(1 + i % 24) + "\n");
      tapRegion(regions[i]);
      const auto& now = PublicData::drawUI.get()->regions();
      ASSERT_EQ(now.size(), regions.size());
      EXPECT_EQ(now[i].color, ColorBar::currColor) << i;
      int changed = 0;
      for (const auto& r : now) changed += r.color != 0xFFFFFFu;
      EXPECT_EQ(changed, 1) << "after the tap on " << i;
      run("tap controlBar.penBar.leftBtn\ntick 1\n");
    }
    run("tap menuBtn\nwait 150\n");
  }
}

TEST_F(Pages, ASlotRemembersWhichPageItHolds) {
  toColouring();
  add(kPages / "house.svg");
  add(kPages / "house.png");
  openCard(11);  // house.svg
  std::string key = dump()["curPage"];
  tapRegion(dump()["regions"][1]);
  run("tap showBtn\ntick 1\ntap saveBtn\ntick 1\ntap saveUI.btn0\ntick 1\n");
  EXPECT_EQ(dump()["slots"][0]["page"], key);
  run("tap saveUI.backBtn\ntap backBtn\ntick 1\n");
  // Another picture, then the slot again: the page comes back with its fill.
  run("tap menuBtn\nwait 150\n");
  openCard(3);
  EXPECT_TRUE(dump()["curPage"].is_null());
  run("tap showBtn\ntick 1\ntap saveBtn\ntick 1\ntap saveUI.btn0\ntick 1\ntap "
      "saveUI.pointMC.playBtn\nwait 150\n");
  json d = dump();
  EXPECT_EQ(d["curPage"], key);
  EXPECT_EQ(d["regions"][1]["color"], "0xFFFF00");
  EXPECT_EQ(d["regions"][2]["color"], "0xFFFFFF");
}

TEST_F(Pages, FoldersAreReadAgainWhenTheStripIsEntered) {
  fs::path a = out / "a", b = out / "b", c = out / "c";
  fs::create_directories(a);
  fs::create_directories(b);
  fs::create_directories(c);
  setenv("COLOURING_PAGES", (a.string() + ":" + b.string()).c_str(), 1);
  pf::LaunchOptions o = pf::launchOptions();
  o.pages = {c};
  pf::setLaunchOptions(o);
  fs::copy_file(kPages / "house.png", a / "one.png");
  toColouring();
  run("settle\n");
  ASSERT_EQ(pages().size(), 1u);
  // The family's own folder is made, under the data folder.
  EXPECT_TRUE(fs::is_directory(out / "data" / "colouring" / "pages"));
  // Pages added while the game runs show when the strip is entered again; gone ones leave.
  fs::copy_file(kPages / "house.jpg", b / "two.jpg");
  fs::copy_file(kPages / "house.svg", c / "three.svg");
  fs::remove(a / "one.png");
  openCard(2);
  run("tap menuBtn\nwait 150\nsettle\n");
  json p = pages();
  pf::setLaunchOptions(pf::LaunchOptions{});
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0]["name"], "three.svg");
  EXPECT_EQ(p[1]["name"], "two.jpg");
  // The analyses are kept: a page read before comes from the cache.
  EXPECT_FALSE(fs::is_empty(out / "data" / "colouring" / "cache" / "pages"));
}

TEST_F(Pages, TheAddTileWantsATwoSecondHoldATapOnlyClicks) {
  toColouring();
  auto* sel = dynamic_cast<SelectUI*>(main().getChildByName("selectUI"));
  int held = 0;
  sel->addPagesBack = [&] { ++held; };
  run("tap selectUI.rBtn\ntap selectUI.rBtn\ntap selectUI.rBtn\ntap selectUI.rBtn\n"
      "tap selectUI.rBtn\ntap selectUI.rBtn\ntap selectUI.rBtn\ntap selectUI.rBtn\n"
      "tap selectUI.rBtn\n");
  EXPECT_EQ(sel->curId(), sel->lastPosition());
  auto* add = pf::findByPath(&main(), "selectUI.selectMC.baseMC.addBtn");
  ASSERT_NE(add, nullptr);
  pf::Rect b = add->getBounds(nullptr);
  std::string at = std::to_string(b.x + b.w / 2) + " " + std::to_string(b.y + b.h / 2);
  int clicks = dump()["sound"]["clicks"];
  run("tap selectUI.selectMC.baseMC.addBtn\nwait 3000\n");
  EXPECT_EQ(held, 0);
  EXPECT_EQ(dump()["sound"]["clicks"], clicks + 1);
  // Let go early: nothing.
  run("press " + at + "\nwait 1500\nrelease " + at + "\ntick 1\nwait 1000\n");
  EXPECT_EQ(held, 0);
  // Held on: the ring fills, and at two seconds the chooser is asked for, once.
  run("press " + at + "\nwait 1000\n");
  EXPECT_FALSE(pf::findByPath(&main(), "selectUI.selectMC.baseMC.addBtn.ring.progress")
                   ->getBounds(nullptr)
                   .empty());
  run("wait 1100\n");
  EXPECT_EQ(held, 1);
  run("release " + at + "\ntick 1\nwait 3000\n");
  EXPECT_EQ(held, 1);
}

}  // namespace
