// The family's pages in the grown-ups' corner, in the real game: the list follows the library,
// "add" is the desktop's chooser, the bin removes only the game's own copy and asks first, pages
// of another folder stay, and a slot whose page went away opens nothing broken.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/game_fixture.h"
#include "pages/PageLibrary.h"
#include "platform/device/file_dialog.h"
#include "platform/runtime.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The source pictures. Tests copy from here or name a file directly to add-page, and expect the
// game to work on copies.
const fs::path kPages = fs::path(COLOURING_TEST_DATA) / "pages";
// The path of the list among the game's objects; card() and the tap commands build on it. As a
// plain C string it needs a std::string around it before anything can be added.
constexpr const char* kList = "grownUpsCorner.familyPages";

// Environment variables of one test, put back afterwards.
class Env {
 public:
  // The old value must be noted before setenv() overwrites it.
  void set(const char* name, const std::string& value) {
    remember(name);
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    remember(name);
    ::unsetenv(name);
  }
  // An empty optional marks a variable that did not exist before; it is removed again rather than
  // left behind as an empty string.
  ~Env() {
    for (auto& [n, v] : old_) v ? ::setenv(n.c_str(), v->c_str(), 1) : ::unsetenv(n.c_str());
  }

 private:
  // Notes the first value seen for a name and ignores later calls. If a test sets PATH twice, the
  // second call finds PATH noted already, so the destructor restores the value from before the
  // test, not that of the first change.
  void remember(const char* name) {
    for (auto& [n, v] : old_)
      if (n == name) return;
    // Copied into a string, because the memory getenv() points to may change with the next
    // setenv().
    const char* v = std::getenv(name);
    old_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

// Tests drive the game with scripted commands through run() and read the outcome from dump(), or
// from the files under out. env is a member, so the environment is put back when the fixture is
// destroyed, even after a failed assertion.
class CornerPages : public GameTest {
 protected:
  Env env;
  // Where the game keeps its own copies. This is the folder the bin may delete from.
  fs::path own() { return out / "data" / "colouring" / "pages"; }
  fs::path shared() { return out / "shared"; }
  // A folder of pages the game only reads, as a school's COLOURING_PAGES.
  void sharedPages(std::initializer_list<std::string> names) {
    fs::create_directories(shared());
    // One picture under different names: the tests that use this look at names and counts, not at
    // the contents.
    for (const auto& n : names) fs::copy_file(kPages / "house.png", shared() / n);
    env.set("COLOURING_PAGES", shared().string());
  }
  // Goes the grown-up's way: waits for the start screen, holds the corner button for two seconds,
  // answers the gate and opens the list. A failed assertion leaves this helper alone, so the
  // calling test would carry on.
  void openList() {
    run("wait 7000\nhold cornerBtn 2000\ngate-answer right\ntap grownUpsCorner.pages\n");
    ASSERT_FALSE(list().is_null());
  }
  // Null while the list is closed; tests use that to tell whether it is open.
  json list() { return dump()["cornerPages"]; }
  json object(const std::string& path) { return dump({path})["objects"][path]; }
  // An object that does not exist counts as not visible, so EXPECT_FALSE(visible(...)) also passes
  // for a path that is absent.
  bool visible(const std::string& path) {
    json o = object(path);
    return !o.is_null() && o["visible"]["effective"].get<bool>();
  }
  // card(0) gives "grownUpsCorner.familyPages.grid.card0", card(0, "mark") the same with ".mark"
  // behind it. The number is the place in the current view, not in the whole library.
  std::string card(int i, const std::string& part = "") {
    return std::string(kList) + ".grid.card" + std::to_string(i) + (part.empty() ? "" : "." + part);
  }
};

TEST_F(CornerPages, TheListFollowsTheLibraryAPageBeingReadThenReady) {
  openList();
  EXPECT_EQ(list()["pages"], 0);
  EXPECT_TRUE(visible(std::string(kList) + ".emptyTxt"));
  EXPECT_FALSE(visible(card(0)));

  // A single tick, so that the page is caught while it is still being read; "settle" further down
  // lets the reading finish.
  run("add-page " + (kPages / "house.svg").string() + "\ntick 1\n");
  json c = list()["cards"];
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["name"], "house.svg");
  EXPECT_EQ(c[0]["state"], "analysing");
  EXPECT_TRUE(visible(card(0, "spinner")));
  EXPECT_FALSE(visible(std::string(kList) + ".emptyTxt"));

  run("settle\ntick 1\n");
  EXPECT_EQ(list()["cards"][0]["state"], "ready");
  EXPECT_FALSE(visible(card(0, "spinner")));
  EXPECT_FALSE(visible(card(0, "mark")));
  // The page's picture shows on the card: its lines are dark.
  json pic = object(card(0, "pic"))["bounds"];
  // Makes sure there is an area to search; an empty rectangle would leave ink false for the wrong
  // reason.
  ASSERT_GT(pic["w"].get<double>(), 100);
  bool ink = false;
  // Walks the card's picture point by point and stops at the first one whose lowest colour byte is
  // under 0x80, half of the range. White paper has 0xFF there.
  for (double y = pic["y"]; y < pic["y"].get<double>() + pic["h"].get<double>() && !ink; y += 1)
    for (double x = pic["x"]; x < pic["x"].get<double>() + pic["w"].get<double>() && !ink; x += 1)
      ink = (pixelAtStage(x, y) & 0xFF) < 0x80;
  EXPECT_TRUE(ink);

  // A page that cannot be coloured keeps its card, with the strip's mark.
  fs::path bad = out / "notes.png";
  // The unnamed stream is closed at the end of the statement, so the file is complete before
  // add-page reads it.
  std::ofstream(bad) << "not a picture";
  run("add-page " + bad.string() + "\nsettle\ntick 1\n");
  // c is a copy from before the second page was added, so it has to be fetched again.
  c = list()["cards"];
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1]["name"], "notes.png");
  EXPECT_EQ(c[1]["state"], "refused");
  EXPECT_TRUE(visible(card(1, "mark")));

  // Back on the corner's screen, its row counts them.
  run("tap " + std::string(kList) + ".backBtn\n");
  EXPECT_TRUE(list().is_null());
  // Two: the refused page is counted as well.
  EXPECT_EQ(object("grownUpsCorner.pages.pill.count")["text"], "2");
}

TEST_F(CornerPages, AddIsTheDesktopsChooserAndTheChosenPagesJoinTheListAndTheStrip) {
  fs::path originals = out / "Pictures";
  fs::create_directories(originals);
  fs::copy_file(kPages / "house.png", originals / "one.png");
  // The space in the name checks that a path is taken whole and not split into words.
  fs::copy_file(kPages / "house.jpg", originals / "two words.jpg");
  fs::create_directories(out / "bin");
  std::ofstream(out / "bin" / "zenity")
      << "#!/bin/sh\necho '" << (originals / "one.png").string() << "'\necho '"
      << (originals / "two words.jpg").string() << "'\n";
  // A newly written file is not executable, so the script needs this before it can be started.
  fs::permissions(out / "bin" / "zenity", fs::perms::owner_all);
  // The folder of the script comes first, so it is found before a real zenity in the system's
  // folders.
  env.set("PATH", (out / "bin").string() + ":/usr/bin:/bin");
  // Without a session bus and a desktop name, the desktop of the machine running the test does not
  // answer in the script's place.
  env.unset("DBUS_SESSION_BUS_ADDRESS");
  env.unset("XDG_CURRENT_DESKTOP");
  openList();
  int clicks = dump()["sound"]["clicks"];
  // A tap is enough here: the gate was the grown-up's proof.
  run("tap " + std::string(kList) + ".addBtn\n");
  // Compared with the count from just before the tap, as the way through the corner clicks too.
  EXPECT_EQ(dump()["sound"]["clicks"], clicks + 1);
  // The chooser answers on its worker; the loop takes the answer when it next runs.
  while (pf::fileDialogOpen()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pf::Runtime::instance().runPosted();
  }
  run("settle\ntick 1\n");
  json c = list()["cards"];
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]["name"], "one.png");
  EXPECT_EQ(c[1]["name"], "two words.jpg");
  EXPECT_EQ(c[1]["state"], "ready");
  EXPECT_TRUE(fs::exists(own() / "one.png")) << "copied into the family's folder";
  // Adding copies the file and must not move it away from the family.
  EXPECT_TRUE(fs::exists(originals / "one.png"));
  // On the strip too.
  run("tap " + std::string(kList) +
      ".backBtn\ntap grownUpsCorner.okBtn\n"
      "tap startUI.playBtn\ntick 1\n");
  EXPECT_EQ(dump()["pages"].size(), 2u);
  // The ten built-in pictures are btn0 to btn9, so the two added pages are btn10 and btn11.
  EXPECT_FALSE(object("selectUI.selectMC.baseMC.btn11").is_null());
}

TEST_F(CornerPages, TheBinAsksThenDeletesOnlyTheGamesOwnCopy) {
  fs::path original = out / "Pictures" / "house.png";
  fs::create_directories(original.parent_path());
  fs::copy_file(kPages / "house.png", original);
  openList();
  run("add-page " + original.string() + "\nsettle\ntick 1\n");
  ASSERT_TRUE(fs::exists(own() / "house.png"));
  ASSERT_TRUE(list()["cards"][0]["removable"]);
  fs::path cache = out / "data" / "colouring" / "cache" / "pages";
  // Without something in the cache now, finding it empty after the removal would prove nothing.
  ASSERT_FALSE(fs::is_empty(cache));

  // "Sure?" and NO: nothing happens.
  run("tap " + card(0, "removeBtn") + "\n");
  // "asking" names the page the question is about and is null when no question is open.
  EXPECT_EQ(list()["asking"], "house.png");
  EXPECT_TRUE(visible(std::string(kList) + ".confirm.yesBtn"));
  run("tap " + std::string(kList) + ".confirm.noBtn\n");
  EXPECT_TRUE(list()["asking"].is_null());
  EXPECT_FALSE(visible(std::string(kList) + ".confirm"));
  EXPECT_TRUE(fs::exists(own() / "house.png"));
  EXPECT_EQ(list()["pages"], 1);

  // YES: the copy goes, with what the game kept of it; the family's original stays.
  run("tap " + card(0, "removeBtn") + "\ntap " + std::string(kList) + ".confirm.yesBtn\n");
  EXPECT_FALSE(fs::exists(own() / "house.png"));
  EXPECT_TRUE(fs::exists(original));
  // The files in the cache are gone but the folder stays: is_empty() would throw if it were
  // missing.
  EXPECT_TRUE(fs::is_empty(cache));
  EXPECT_EQ(list()["pages"], 0);
  EXPECT_TRUE(visible(std::string(kList) + ".emptyTxt"));
  EXPECT_TRUE(dump()["pages"].empty()) << "the strip's list follows";
}

// One page of each kind side by side. The bin and the folder sign exclude each other on a card,
// and the family's own page comes first.
TEST_F(CornerPages, PagesOfAnotherFolderShowAFolderAndNoBinAndStay) {
  sharedPages({"school.png"});
  openList();
  run("add-page " + (kPages / "house.svg").string() + "\nsettle\ntick 1\n");
  json c = list()["cards"];
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]["name"], "house.svg");
  EXPECT_TRUE(c[0]["removable"]);
  EXPECT_EQ(c[1]["name"], "school.png");
  EXPECT_FALSE(c[1]["removable"]);
  EXPECT_TRUE(visible(card(0, "removeBtn")));
  EXPECT_FALSE(visible(card(0, "shared")));
  EXPECT_FALSE(visible(card(1, "removeBtn")));
  EXPECT_TRUE(visible(card(1, "shared")));
  EXPECT_TRUE(visible(std::string(kList) + ".sharedNote"));
  // Even asked directly, the library leaves a page of another folder alone.
  auto page = pages::PageLibrary::instance().pages().at(1);
  // Index 1 is school.png, in the same order as the cards. The file must survive as well, not just
  // the entry in the list.
  EXPECT_FALSE(pages::PageLibrary::instance().remove(page));
  EXPECT_TRUE(fs::exists(shared() / "school.png"));
}

// Eleven pages at eight a view make two views, with 8 cards and then 3. An arrow that leads
// nowhere is hidden.
TEST_F(CornerPages, ManyPagesComeEightAtATimeBetweenArrows) {
  std::initializer_list<std::string> names = {"p01.png", "p02.png", "p03.png", "p04.png",
                                              "p05.png", "p06.png", "p07.png", "p08.png",
                                              "p09.png", "p10.png", "p11.png"};
  sharedPages(names);
  openList();
  run("settle\ntick 1\n");
  json l = list();
  EXPECT_EQ(l["pages"], 11);
  EXPECT_EQ(l["views"], 2);
  EXPECT_EQ(l["cards"].size(), 8u);
  EXPECT_FALSE(visible(std::string(kList) + ".prevBtn"));
  // The text counts views from one, while "view" in the dump counts from zero: the second view is
  // 1 there.
  EXPECT_EQ(object(std::string(kList) + ".pageTxt")["text"], "1 / 2");
  run("tap " + std::string(kList) + ".nextBtn\n");
  l = list();
  EXPECT_EQ(l["view"], 1);
  ASSERT_EQ(l["cards"].size(), 3u);
  EXPECT_EQ(l["cards"][0]["name"], "p09.png");
  EXPECT_FALSE(visible(std::string(kList) + ".nextBtn"));
  // The second view fills card0 to card2, so the fourth card, seen in the first view, must be
  // gone.
  EXPECT_FALSE(visible(card(3)));
  run("tap " + std::string(kList) + ".prevBtn\n");
  EXPECT_EQ(list()["view"], 0);
}

TEST_F(CornerPages, ASlotWhosePageWasRemovedGoesBackToTheStripAndSaysSo) {
  toColouring();
  // The only added page, so it follows the ten built-in ones as btn10. The taps on the right arrow
  // bring it within reach.
  run("add-page " + (kPages / "house.png").string() + "\nsettle\n");
  for (int i = 0; i < 9; ++i) run("tap selectUI.rBtn\n");
  run("tap selectUI.selectMC.baseMC.btn10\nwait 150\n");
  // A point inside region 1 of the open page; tapping there gives the slot something coloured to
  // save.
  json hit = dump()["regions"][1]["hit"];
  run("tap " + std::to_string(hit["x"].get<double>()) + " " +
      std::to_string(hit["y"].get<double>()) +
      "\ntap showBtn\ntick 1\ntap saveBtn\ntick 1\ntap saveUI.btn0\ntick 1\n"
      "tap saveUI.backBtn\ntap replayBtn\nwait 3000\n");
  // The slot must refer to the added page, or removing that page would not touch it and the rest
  // would test nothing.
  ASSERT_FALSE(dump()["slots"][0]["page"].is_null());
  run("hold cornerBtn 2000\ngate-answer right\ntap grownUpsCorner.pages\n"
      "tap " +
      card(0, "removeBtn") + "\ntap " + std::string(kList) + ".confirm.yesBtn\ntap " +
      std::string(kList) + ".backBtn\ntap grownUpsCorner.okBtn\n");
  ASSERT_EQ(list(), json(nullptr));
  // Another picture, then the slot of the page that is gone.
  run("tap startUI.playBtn\ntick 1\ntap selectUI.selectMC.baseMC.btn0\nwait 150\n"
      "tap showBtn\ntick 1\ntap saveBtn\ntick 1\ntap saveUI.btn0\ntick 1\n"
      "tap saveUI.pointMC.playBtn\nwait 150\ntick 2\n");
  // The attempt ends on the strip with its message, and no spinner may be left turning for a page
  // that will not come.
  EXPECT_EQ(frame(), 3);
  EXPECT_TRUE(visible("selectUI"));
  EXPECT_TRUE(visible("selectUI.pageMessage"));
  EXPECT_FALSE(visible("drawMC.pageSpinner"));
  EXPECT_TRUE(dump()["slots"][0]["snapshot"].get<bool>()) << "the slot itself stays";
  // The strip still works: one of the ten opens.
  run("tap selectUI.selectMC.baseMC.btn1\nwait 150\n");
  EXPECT_EQ(dump()["curDrawId"], 1);
  EXPECT_FALSE(visible("selectUI"));
}

}  // namespace
