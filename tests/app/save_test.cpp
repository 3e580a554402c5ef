// The save slots, the printed page's capture and the JPEG file of the show screen, played
// through the headless driver on the real game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/Main.h"
#include "app/SaveUI.h"
#include "app/ScreenNote.h"
#include "app/SelectUI.h"
#include "canvas/BasePen.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "game_fixture.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/device/cups_scheduler.h"
#include "platform/device/print.h"
#include "platform/device/save_file.h"
#include "platform/log.h"
#include "platform/media/djpeg.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Each test starts on the colouring screen with picture 1 open. The helpers play taps as a script
// and read the outcome back from the state dump, or from PublicData::drawRecordArr where the
// bitmaps and colours themselves matter. Regions, slots and stored picture ids count from 0, while
// open counts pictures from 1.
class Slots : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    toColouring();
    open(1);
  }
  void TearDown() override {
    // The folder is set outside the fixture's own state, so it is put back here, or a folder under
    // this test's output would stay in force for the next test.
    pf::setSaveFolderForTests({});
    GameTest::TearDown();
  }
  // Picture n (1 to 10) from the selection overlay (the menu brings it back).
  void open(int n) {
    auto* sel = dynamic_cast<SelectUI*>(main().getChildByName("selectUI"));
    ASSERT_NE(sel, nullptr);
    if (!sel->visible()) run("tap menuBtn\nwait 150\n");
    std::string s;
    // The strip slides to position n - 1 to bring the thumbnail into view, but it stops at
    // LAST_POSITION, and thumbnails past that are tapped from there. Picture 10 asks for 9 and
    // gets the lower of the two.
    int want = std::clamp(n - 1, 0, SelectUI::LAST_POSITION);
    // The whole way is worked out before any tap runs: from position 3 to 1 the script gets two
    // taps on lBtn, and the other loop adds nothing.
    for (int at = sel->curId(); at < want; ++at) s += "tap selectUI.rBtn\n";
    for (int at = sel->curId(); at > want; --at) s += "tap selectUI.lBtn\n";
    run(s + "tap selectUI.selectMC.baseMC.btn" + std::to_string(n - 1) + "\nwait 150\n");
  }
  // Taps the point that the dump gives for the region, so the region takes the current colour,
  // which is 0xFFFF00 on a freshly opened picture. The point is null when no part of the region
  // can be tapped, as on the show screen.
  void fill(size_t region) {
    json h = dump()["regions"].at(region)["hit"];
    ASSERT_FALSE(h.is_null()) << "region " << region << " cannot be tapped";
    run("tap " + std::to_string(h["x"].get<double>()) + " " + std::to_string(h["y"].get<double>()) +
        "\n");
  }
  std::string regionColor(size_t region) { return dump()["regions"].at(region)["color"]; }
  void toSlots() { run("tap showBtn\ntick 1\ntap saveBtn\ntick 1\n"); }
  json slot(int i) { return dump()["slots"].at(size_t(i)); }
  SlotRecord& record(int i) { return *PublicData::drawRecordArr.at(size_t(i)); }
  pf::DisplayObject* at(const std::string& path) { return pf::findByPath(&main(), path); }
  int storedSlots() {
    int n = 0;
    // The dump is kept in a variable because the loop walks a reference into it; looping over
    // dump()["slots"] directly would outlive the temporary.
    json d = dump();
    for (auto& s : d["slots"]) n += s["snapshot"].get<bool>();
    return n;
  }
  // The thumbnail of slot i, or null.
  pf::Bitmap* thumb(int i) {
    auto* base =
        dynamic_cast<pf::DisplayObjectContainer*>(at("saveUI.btn" + std::to_string(i) + ".baseMC"));
    // A slot without a thumbnail gives null, and so does a wrong path. More than one child means
    // that storing again added a bitmap without removing the old one; that fails the test but
    // still returns the lowest child.
    if (!base || base->numChildren() == 0) return nullptr;
    EXPECT_EQ(base->numChildren(), 1) << "slot " << i << " keeps an old thumbnail";
    return dynamic_cast<pf::Bitmap*>(base->getChildAt(0));
  }
};

TEST_F(Slots, TheOverlayOpensWithEightEmptySlotsAndItsTitle) {
  toSlots();
  json d = dump({"saveUI", "saveUI.txt", "saveUI.pointMC"});
  EXPECT_TRUE(d["objects"]["saveUI"]["visible"]["effective"]);
  EXPECT_EQ(d["objects"]["saveUI.txt"]["text"], "CHOOSE A SLOT");
  EXPECT_FALSE(d["objects"]["saveUI.pointMC"]["visible"]["effective"]);
  ASSERT_EQ(d["slots"].size(), 8u);
  for (auto& s : d["slots"]) {
    EXPECT_FALSE(s["snapshot"]);
    EXPECT_TRUE(s["picture"].is_null());
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(thumb(i), nullptr);
  run("tap saveUI.backBtn\ntick 1\n");
  EXPECT_FALSE(dump({"saveUI"})["objects"]["saveUI"]["visible"]["own"]);
  EXPECT_EQ(frame(), 4);
}

TEST_F(Slots, AnEmptySlotStoresAtOnceAndShowsItsThumbnail) {
  fill(1);
  toSlots();
  run("tap saveUI.btn3\ntick 1\n");
  EXPECT_FALSE(dump({"saveUI.pointMC"})["objects"]["saveUI.pointMC"]["visible"]["own"]);
  EXPECT_EQ(slot(3)["snapshot"], true);
  EXPECT_EQ(slot(3)["picture"], 0);
  EXPECT_EQ(storedSlots(), 1);
  pf::Bitmap* t = thumb(3);
  ASSERT_NE(t, nullptr);
  // The same bitmap object, not a copy of equal content: the thumbnail shows the record's own
  // snapshot at 190 by 190.
  EXPECT_EQ(t->bitmapData(), record(3).btData);
  EXPECT_TRUE(t->smoothing());
  EXPECT_NEAR(t->width(), 190, 0.01);
  EXPECT_NEAR(t->height(), 190, 0.01);
  ASSERT_TRUE(record(3).colorArr);
  EXPECT_EQ(record(3).colorArr->at(1), 0xFFFF00u);
}

TEST_F(Slots, AStoredSlotPromptsBelowItAndCancelLeavesItAsItWas) {
  fill(1);
  toSlots();
  run("tap saveUI.btn5\ntick 1\n");
  auto before = record(5).btData;
  // The colours are copied by value, so a change made in place would show; before is only a handle
  // and tells whether the bitmap was exchanged.
  auto colours = *record(5).colorArr;
  run("tap saveUI.btn5\ntick 1\n");
  auto* prompt = at("saveUI.pointMC");
  auto* slot5 = at("saveUI.btn5");
  ASSERT_TRUE(prompt && slot5);
  EXPECT_TRUE(prompt->visible());
  EXPECT_EQ(prompt->x(), slot5->x());
  EXPECT_EQ(prompt->y(), slot5->y() + 100);
  run("tap saveUI.pointMC.noBtn\ntick 1\n");
  EXPECT_FALSE(prompt->visible());
  EXPECT_EQ(record(5).btData, before);
  EXPECT_EQ(*record(5).colorArr, colours);
  EXPECT_EQ(storedSlots(), 1);
  EXPECT_EQ(frame(), 4);
}

TEST_F(Slots, OverwriteReplacesSnapshotColoursAndPicture) {
  fill(1);
  toSlots();
  run("tap saveUI.btn2\ntick 1\ntap saveUI.backBtn\ntap backBtn\ntick 1\n");
  auto oldShot = record(2).btData;
  open(2);  // another picture, fresh
  fill(2);
  toSlots();
  ASSERT_NE(thumb(2), nullptr);
  EXPECT_EQ(thumb(2)->bitmapData(), oldShot);
  run("tap saveUI.btn2\ntick 1\ntap saveUI.pointMC.replayBtn\ntick 1\n");
  EXPECT_FALSE(at("saveUI.pointMC")->visible());
  EXPECT_EQ(slot(2)["picture"], 1);
  EXPECT_NE(record(2).btData, oldShot);
  // A new handle alone would also pass for a copy of the old picture, so the pixels are compared
  // too.
  EXPECT_FALSE(record(2).btData->equals(*oldShot));
  ASSERT_TRUE(record(2).colorArr);
  EXPECT_EQ(record(2).colorArr->at(2), 0xFFFF00u);
  ASSERT_NE(thumb(2), nullptr);
  EXPECT_EQ(thumb(2)->bitmapData(), record(2).btData);
  EXPECT_EQ(storedSlots(), 1);
}

TEST_F(Slots, OpenGoesOnColouringWithTheSlotsColoursAndStoringAgainKeepsOneSlot) {
  fill(1);
  toSlots();
  run("tap saveUI.btn0\ntick 1\ntap saveUI.backBtn\ntap backBtn\ntick 1\n");
  // Another picture, zoomed in, with a fill.
  open(3);
  // Gives the game a fill record and a zoom step that opening the slot has to clear; without them
  // the zeros below would prove nothing about records and scaleNum.
  fill(1);
  run("tap largeBtn\ntick 1\n");
  toSlots();
  run("tap saveUI.btn0\ntick 1\ntap saveUI.pointMC.playBtn\nwait 150\n");
  json d = dump({"saveUI"});
  EXPECT_EQ(frame(), 3);
  EXPECT_EQ(d["curDrawId"], 0);
  EXPECT_FALSE(d["objects"]["saveUI"]["visible"]["own"]);
  EXPECT_EQ(d["scaleNum"], 0);
  EXPECT_EQ(d["records"], 0);
  EXPECT_EQ(d["nextRecords"], 0);
  EXPECT_EQ(d["penRecords"], 0);
  EXPECT_EQ(d["penNextRecords"], 0);
  EXPECT_EQ(regionColor(1), "0xFFFF00");
  EXPECT_EQ(regionColor(2), "0xFFFFFF");
  ASSERT_TRUE(PublicData::pen.get());
  // If the pen drew on the record's own bitmap, later lines would change the stored slot.
  EXPECT_NE(PublicData::pen.get()->bmd, record(0).penData) << "the layer starts anew";
  // More colouring, stored again into the same slot.
  auto firstShot = record(0).btData;
  fill(2);
  toSlots();
  run("tap saveUI.btn0\ntick 1\ntap saveUI.pointMC.replayBtn\ntick 1\n");
  EXPECT_EQ(storedSlots(), 1);
  EXPECT_EQ(slot(0)["picture"], 0);
  EXPECT_NE(record(0).btData, firstShot);
  EXPECT_EQ(record(0).colorArr->at(1), 0xFFFF00u);
  EXPECT_EQ(record(0).colorArr->at(2), 0xFFFF00u);
}

TEST_F(Slots, TheCaptureLeavesOutTheButtonsAndTheSoundButton) {
  fill(1);
  run("tap showBtn\ntick 1\n");
  // As with a more-games list in hand (without services the button stays hidden).
  main().getChildByName("moreBtn")->setVisible(true);
  pf::BitmapDataPtr shot = captureShowScreen(main());
  ASSERT_EQ(shot->width(), 1024);
  ASSERT_EQ(shot->height(), 768);
  const char* buttons[] = {"moreBtn", "printBtn", "saveBtn",   "cameraBtn",
                           "menuBtn", "backBtn",  "replayBtn", "soundBtn"};
  for (const char* b : buttons) {
    auto* o = main().getChildByName(b);
    ASSERT_NE(o, nullptr) << b;
    EXPECT_TRUE(o->visible()) << b << " is shown again";
    pf::Rect r = o->getBounds(&main());
    // Where the button is drawn on screen, the capture shows what lies under it.
    int differs = 0;
    for (int i = 1; i < 10; ++i)
      for (int k = 1; k < 10; ++k) {
        int x = int(r.x + r.w * i / 10), y = int(r.y + r.h * k / 10);
        differs += testimg::channelDistance(pixelAtStage(x, y), shot->getPixel(x, y)) > 40;
      }
    EXPECT_GE(differs, 20) << b << " shows in the capture";
  }
  // The capture, taken from the screen's own frame, matches drawing the root anew with the
  // buttons hidden.
  for (const char* b : buttons) main().getChildByName(b)->setVisible(false);
  pf::BitmapData fresh(1024, 768, true, 0);
  fresh.draw(main());
  for (const char* b : buttons) main().getChildByName(b)->setVisible(true);
  int off = 0;
  for (int y = 0; y < 768; y += 2)
    for (int x = 0; x < 1024; x += 2)
      off += testimg::channelDistance(fresh.getPixel(x, y), shot->getPixel(x, y)) > 8;
  EXPECT_LT(off, 200) << "pixels that differ from a fresh drawing";
  // The picture itself is there with its fill.
  auto* holder = PublicData::drawUI.get();
  ASSERT_NE(holder, nullptr);
  pf::Point c = holder->localToGlobal({327.5, 327.5});
  EXPECT_EQ(shot->getPixel(int(c.x), int(c.y)), pixelAtStage(c.x, c.y));
}

TEST_F(Slots, TheCameraWritesAJpegOfTheStageWithThePicturesColours) {
  if (!testimg::haveDjpeg()) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  pf::setSaveFolderForTests(out / "saved");
  fill(1);
  // Taken while still colouring, because the picture ignores taps on the show screen and its
  // regions have no hit point there.
  json hit = dump()["regions"].at(1)["hit"];
  double px = hit["x"], py = hit["y"];
  run("tap showBtn\ntick 1\ntap cameraBtn\ntick 1\n");
  fs::path file = out / "saved" / "image.jpg";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(dump()["lastSavedFile"], file.string());
  auto img = testimg::djpeg(file);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w, 1024);
  EXPECT_EQ(img->h, 768);
  // The show screen puts the picture at its home, where the colouring screen had it.
  EXPECT_LE(testimg::channelDistance(img->at(int(px), int(py)), 0xFFFF00), 12)
      << std::hex << img->at(int(px), int(py));
  // No save button on the file: its middle shows what lies under it.
  pf::Rect r = main().getChildByName("saveBtn")->getBounds(&main());
  int x = int(r.x + r.w / 2), y = int(r.y + r.h / 2);
  EXPECT_GT(testimg::channelDistance(img->at(x, y), pixelAtStage(x, y)), 40);
  // A second file never replaces the first.
  run("tap cameraBtn\ntick 1\n");
  EXPECT_TRUE(fs::exists(out / "saved" / "image-2.jpg"));
  EXPECT_EQ(dump()["lastSavedFile"], (out / "saved" / "image-2.jpg").string());
}

TEST_F(Slots, AStoredPictureFlashesTheScreenAndAFailedSaveDoesNot) {
  auto flash = [&] { return main().getChildByName(kFlashName); };
  pf::setSaveFolderForTests(out / "saved");
  run("tap showBtn\ntick 1\ntap cameraBtn\n");
  ASSERT_NE(flash(), nullptr);
  // On top of everything, covering the stage, and fading.
  EXPECT_EQ(main().getChildIndex(flash()), main().numChildren() - 1);
  EXPECT_FALSE(flash()->mouseEnabled());
  pf::Rect r = flash()->getBounds(&main());
  EXPECT_EQ(r, (pf::Rect{0, 0, 1024, 768}));
  run("wait 200\n");
  ASSERT_NE(flash(), nullptr);
  EXPECT_GT(flash()->alpha(), 0);
  EXPECT_LT(flash()->alpha(), kFlashAlpha);
  run("wait 300\n");
  EXPECT_EQ(flash(), nullptr);
  // The file holds the screen, not the flash.
  ASSERT_TRUE(fs::exists(out / "saved" / "image.jpg"));

  // A folder that cannot be made: the save fails, says why in the log, and nothing flashes.
  std::ofstream(out / "taken") << "a file where the folder would go";
  // The path runs through a regular file, so no folder can be created beneath it, whatever the
  // user's rights.
  pf::setSaveFolderForTests(out / "taken" / "saved");
  pf::clearLog();
  run("tap cameraBtn\ntick 1\n");
  EXPECT_EQ(flash(), nullptr);
  EXPECT_TRUE(pf::logContains("[Save] failed: cannot write into")) << "no reason in the log";
}

// Printing runs on a worker; its outcome comes back to the loop once it is done.
void waitForPrinting() {
  while (pf::printJobsInFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The worker hands its outcome over as a posted call, which runs here on the test's thread;
  // without this step the log would not yet hold the result.
  pf::Runtime::instance().runPosted();
}

TEST_F(Slots, PrintWithoutAPrinterDoesNothingAndTheShowScreenGoesOn) {
  testcups::Scheduler cups("noprinter");
  if (!cups.skipReason().empty()) GTEST_SKIP() << cups.skipReason();
  pf::setPrintServer(cups.socket());
  run("tap showBtn\ntick 1\ntap printBtn\ntick 1\n");
  // While the page is on its way a note says so, and more taps send nothing more.
  ScreenNote* note = ScreenNote::on(backend.stage());
  ASSERT_NE(note, nullptr);
  auto said = [](const char* key) { return LocalizationGAMETITLE::txtOr(key, "?"); };
  EXPECT_EQ(note->text(), said(LocalizationGAMETITLE::IDS_TR_PRINTING));
  EXPECT_FALSE(note->mouseEnabled()) << "the note takes no taps";
  run("tap printBtn\ntap printBtn\ntap printBtn\ntap printBtn\n");
  EXPECT_LE(pf::printJobsInFlight(), 1);
  waitForPrinting();
  pf::setPrintServer({});
  EXPECT_EQ(frame(), 4);
  EXPECT_TRUE(pf::logContains("[Print] no default printer")) << "the outcome reached the loop";
  EXPECT_TRUE(main().getChildByName("printBtn")->visible());
  // The outcome: there is no printer, says the note, which then goes by itself.
  note = ScreenNote::on(backend.stage());
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), said(LocalizationGAMETITLE::IDS_TR_NO_PRINTER));
  run("wait 4000\n");
  EXPECT_EQ(ScreenNote::on(backend.stage()), nullptr);
  // Handed over, the button prints again.
  EXPECT_FALSE(printInFlight());
}

TEST_F(Slots, ThePrintButtonSendsTheShowScreenToTheDefaultQueue) {
  testcups::Scheduler cups("game");
  if (!cups.skipReason().empty()) GTEST_SKIP() << cups.skipReason();
  if (!cups.addPdfQueue()) GTEST_SKIP() << cups.skipReason();
  if (!fs::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";
  pf::setPrintServer(cups.socket());
  fill(1);
  // Five quick taps: one page.
  run("tap showBtn\ntick 1\ntap printBtn\ntap printBtn\ntap printBtn\ntap printBtn\n"
      "tap printBtn\ntick 1\n");
  waitForPrinting();
  std::vector<fs::path> files = cups.finishedPdfs();
  pf::setPrintServer({});
  ASSERT_EQ(files.size(), 1u) << cups.log();
  fs::path prefix = out / "page";
  std::string cmd =
      "/usr/bin/pdftoppm -r 30 -singlefile '" + files[0].string() + "' '" + prefix.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxv = 0;
  in >> magic >> w >> h >> maxv;
  in.get();
  ASSERT_EQ(magic, "P6");
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
  in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
  // The filled region shows in yellow over a good part of the page.
  size_t yellow = 0;
  for (size_t i = 0; i + 2 < px.size(); i += 3)
    yellow += px[i] > 220 && px[i + 1] > 220 && px[i + 2] < 60;
  EXPECT_GT(yellow, px.size() / 3 / 50) << "hardly any of the fill on the page";
}

}  // namespace
