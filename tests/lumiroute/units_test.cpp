// The promotion client's small pieces: icon versions, cache keys, the installed-games store,
// entries read from records, picture addresses and the device-identity wrapper.
#include <gtest/gtest.h>

#include "com/lumiroute/GameInfo.h"
#include "com/lumiroute/StorageInstalledGames.h"
#include "com/lumiroute/extension/Lumiroute.h"
#include "com/lumiroute/utils/Path.h"
#include "config/BuildSettings.h"
#include "platform/backend/temp_dir.h"
#include "platform/extensions/extension.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/local_store.h"
#include "platform/storage/paths.h"

namespace {

// The walk goes digit by digit from the left, not by value: "99" beats "100" because 9 > 1, and
// "100" loses to "99" for the same reason. The rows agree with a missing or non-digit character
// counting as 0: "124" beats "12" since 4 > 0, "0" does not beat an empty text, and "1a3" ties
// with "103". A tie is not newer.
TEST(IconVersion, ComparesDigitByDigitOverTheNewText) {
  struct Case {
    const char* newer;
    const char* stored;
    bool isNewer;
  } cases[] = {
      {"102", "101", true},  {"12", "123", false}, {"124", "12", true},
      {"101", "101", false}, {"100", "99", false}, {"99", "100", true},
      {"", "5", false},      {"5", "", true},      {"1a3", "103", false},
      {"104", "1a3", true},  {"0", "", false},     {"20200101", "20191231", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(iconVersionNewer(c.newer, c.stored), c.isNewer) << c.newer << " vs " << c.stored;
}

TEST(EntryKey, OnlyTwoRunsOfDigitsNameACacheFolder) {
  for (const char* good : {"12_345", "0_0", "2147483647_1"}) EXPECT_TRUE(isEntryKey(good)) << good;
  // The refused keys include path climbs such as "../12_3", which matter because the key becomes a
  // folder name, and a run of eleven digits, while the ten of "2147483647" pass.
  for (const char* bad : {"", "_", "12_", "_345", "12-345", "12_34_5", "../12_3", "12_3/..", "-1_3",
                          "1 _3", "12_345 ", "a_1", "12345678901_1", "1_\xc3\xa9"})
    EXPECT_FALSE(isEntryKey(bad)) << bad;
}

// The record mixes types on purpose: numbers arrive as text, text as numbers, a flag as a boolean.
// 4294967298 is 2^32 + 2, so campaign_id wraps to 2 and the key becomes "2_77"; 3.9 is cut to 3,
// not rounded to 4.
TEST(GameInfoRecord, TakesTheFieldsByNameAsThirtyTwoBitIntegers) {
  auto rec = nlohmann::json::parse(R"({"campaign_id": 4294967298, "id_game": "77", "title": 5,
    "icon_url": "https://h/i.png", "icon_last_update": 102, "market_url": "market://x",
    "featured": true, "priority": 3.9, "icon_loaded": 1, "extra": "ignored"})");
  auto gi = GameInfo::fromRecord(rec, true);
  ASSERT_TRUE(gi);
  EXPECT_EQ(gi->campaign_id, 2);  // wrapped to 32 bits
  EXPECT_EQ(gi->id_game, 77);
  EXPECT_EQ(gi->title, "5");
  EXPECT_EQ(gi->icon_last_update, "102");
  EXPECT_EQ(gi->featured, 1);
  EXPECT_EQ(gi->priority, 3);
  EXPECT_TRUE(gi->icon_loaded);
  EXPECT_EQ(gi->key(), "2_77");
  // The second argument decides whether the record's own icon_loaded counts. With false, the
  // record's 1 is ignored and the icon starts as not loaded.
  EXPECT_FALSE(GameInfo::fromRecord(rec, false)->icon_loaded);
  // A record that is not an object gives a null result rather than an entry with default fields.
  EXPECT_FALSE(GameInfo::fromRecord(nlohmann::json::array(), true));
  // The info file holds every public field, with no bitmap.
  auto j = gi->toJson();
  EXPECT_TRUE(j["icon_bmp"].is_null());
  // The count includes icon_bmp, which is present but null. A field added to the info file has to
  // change this number too.
  EXPECT_EQ(j.size(), 12u);
}

// Space, &, = and # are percent-encoded so that they stay part of the name, while the slash in
// "sub/x.png" is kept as a folder separator. For the climbing name the test requires just that no
// "/../" is left, not an exact address.
TEST(PromoPath, PictureNamesAreEncodedAndStayUnderTheImageFolder) {
  const std::string base = config::promoImageBase();
  EXPECT_EQ(Path::icon("banner_bg_h.png"), base + "banner_bg_h.png");
  EXPECT_EQ(Path::icon("a b&c=d#e.png"), base + "a%20b%26c%3Dd%23e.png");
  EXPECT_EQ(Path::icon("sub/x.png"), base + "sub/x.png");
  std::string climbing = Path::icon("../../etc/passwd");
  EXPECT_EQ(climbing.find("/../"), std::string::npos) << climbing;
  EXPECT_EQ(Path::url(), config::promoApiBase());
}

// ------------------------------------------------------------------ installed games

class InstalledGames : public ::testing::Test {
 protected:
  pf::testing::TempDir dir;
  void SetUp() override {
    pf::setStorageRoot(dir / "data");
    pf::setLogEcho(false);
  }
  // Storage root and log echo are process-wide, so they are put back here, before the fixture's
  // members, and with them the temporary folder, are destroyed.
  void TearDown() override {
    pf::setStorageRoot({});
    pf::setLogEcho(true);
  }
  // A well-formed game key for the tests: one lower-case hex letter, 32 times.
  static std::string k(char c) { return std::string(32, c); }
  void put(int place, const std::string& text) {
    ASSERT_TRUE(pf::writeStringFile(StorageInstalledGames::placeFile(place), text));
  }
  // The text at a place, or the read status in angle brackets, so that a failed comparison shows
  // why the file could not be read.
  std::string at(int place) {
    auto r = pf::readStringFile(StorageInstalledGames::placeFile(place));
    return r.status == pf::ReadStatus::Ok ? r.bytes : "<" + std::to_string(int(r.status)) + ">";
  }
  std::string record() {
    auto s = pf::LocalRecord::getLocal("lumirouteinstalledList")->getString("list");
    return s ? *s : "<none>";
  }
};

// The expected order follows from how the union is built: app folder, documents, home, then the
// local record, each list taken from its end, with repeats skipped and this game added last if
// absent. So "B,A" and "C,B" give A, B from the first, then C from the second, then ME.
TEST_F(InstalledGames, MergeTable) {
  const std::string A = k('a'), B = k('b'), C = k('c'), D = k('d'), ME = k('e');
  struct Case {
    std::string app, doc, home, rec;
    std::vector<std::string> want;
    bool written;
  } cases[] = {
      // First run of the publisher's first game: only this game, written everywhere.
      {"", "", "", "", {ME}, true},
      // B,A in the app folder and C,B in the documents folder give A, B, C (and this game).
      {B + "," + A, C + "," + B, "", "", {A, B, C, ME}, true},
      // This game is there already: nothing is written, the union is still reported.
      {ME, A, B + "," + ME, C, {ME, A, B, C}, false},
      // Only game keys: short items, empty items, upper case, other lengths, spaces dropped.
      {"x,," + A + ",ab,ABCDEFABCDEFABCDEFABCDEFABCDEFAB," + B + "c",
       " " + C,
       D + ",../../x",
       "",
       {A, D, ME},
       true},
      // Duplicates across places appear once.
      {A + "," + B, B + "," + A, A, B, {B, A, ME}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Folder and record are both emptied, or keys left by the previous case would join this one's
    // union.
    std::filesystem::remove_all(dir / "data");
    pf::LocalRecord::getLocal("lumirouteinstalledList")->clear();
    // An empty text in the table means that the place has no file at all, not a file with an empty
    // list.
    if (!c.app.empty()) put(0, c.app);
    if (!c.doc.empty()) put(1, c.doc);
    if (!c.home.empty()) put(2, c.home);
    if (!c.rec.empty()) {
      auto r = pf::LocalRecord::getLocal("lumirouteinstalledList");
      r->setString("list", c.rec);
      r->flush();
    }
    // Constructing the store does the whole merge, reading and writing included, so all the
    // sources must be in place before this line.
    StorageInstalledGames store(ME);
    EXPECT_TRUE(store.externalWrite());
    EXPECT_EQ(store.list(), c.want) << "case " << i;
    std::string joined;
    for (auto& s : c.want) joined += (joined.empty() ? "" : ",") + s;
    EXPECT_EQ(store.istalledGames(), joined) << "case " << i;
    if (c.written) {
      for (int p = 0; p < 3; ++p) EXPECT_EQ(at(p), joined) << "case " << i << " place " << p;
      EXPECT_EQ(record(), joined) << "case " << i;
    } else {
      // In the unwritten case the app folder still holds its own short list, although list()
      // reports the longer union.
      EXPECT_EQ(at(0), c.app) << "case " << i;
    }
  }
}

// The unreadable copy adds nothing to the union and does not stop the merge: the app and home
// copies still receive the result, while the documents file keeps its bytes.
TEST_F(InstalledGames, AFileThatCannotBeReadIsNotWrittenOver) {
  const std::string A = k('a'), ME = k('e');
  put(0, A);
  // The documents copy: a count that promises more bytes than there are.
  auto docs = StorageInstalledGames::placeFile(1);
  // The explicit length 2 keeps the zero byte, at which a plain literal would end. Read high byte
  // first the count is 256, but five bytes follow.
  ASSERT_TRUE(pf::writeFileAtomic(docs, std::string("\x01\x00", 2) + "short"));
  StorageInstalledGames store(ME);
  EXPECT_EQ(store.istalledGames(), A + "," + ME);
  EXPECT_EQ(at(0), A + "," + ME);
  EXPECT_EQ(at(2), A + "," + ME);
  // Compared as raw bytes, since reading it as a counted string would fail.
  EXPECT_EQ(pf::readFile(docs).bytes, std::string("\x01\x00", 2) + "short");
}

TEST_F(InstalledGames, WithoutTheSharedPlacesOnlyThePrivateOnesAreUsed) {
  const std::string A = k('a'), ME = k('e');
  put(2, A);  // the home copy is not read when the documents folder cannot be written
  // A file where the documents folder should be: the probe fails.
  std::filesystem::remove_all(pf::placeDir(pf::Place::Documents));
  // The old folder has to go first and its parent has to exist, or the plain file could not take
  // the folder's name.
  std::filesystem::create_directories(pf::placeDir(pf::Place::Documents).parent_path());
  ASSERT_TRUE(pf::writeFileAtomic(pf::placeDir(pf::Place::Documents), "not a folder"));
  StorageInstalledGames store(ME);
  EXPECT_FALSE(store.externalWrite());
  EXPECT_EQ(store.istalledGames(), ME);
  EXPECT_EQ(at(0), ME);
  // The home copy is left alone as well as unread: it still holds A, and A is missing from the
  // list above.
  EXPECT_EQ(at(2), A);
  EXPECT_EQ(record(), ME);
}

// ------------------------------------------------------------------ the extension wrapper

class ScriptedExtension : public pf::ExtensionContext {
 public:
  // When false, both version queries fall through to the throw at the end of call(), like an
  // extension that lacks them.
  bool answerVersion = true;
  std::string lastScope;
  nlohmann::json call(const std::string& name, const nlohmann::json& args) override {
    if (name == "version" && answerVersion) return "7";
    if (name == "implementation" && answerVersion) return "test";
    // The comma operator stores the scope first and then returns the identifier, so the test can
    // check what was asked for.
    if (name == "deviceUniqueId") return lastScope = args.get<std::string>(), "id-1";
    throw std::runtime_error("no " + name);
  }
};

// The steps depend on their order. The instance is shared across the process, so the failing cases
// run while none exists, and the last lines dispose of it and unregister the factory for the tests
// that follow.
TEST(DeviceIdentity, WrapperMakesOneInstanceAndAsksForTheVendorScope) {
  using W = com::lumiroute::extension::Lumiroute;
  auto ext = std::make_shared<ScriptedExtension>();
  pf::registerExtension(W::EXT_CONTEXT_ID, [] { return nullptr; });
  try {
    W::service();
    ADD_FAILURE() << "no extension, yet an instance";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), W::ERROR_CREATION);
  }
  // A failed creation must leave no half-made instance behind, otherwise the later service() call
  // could not succeed.
  EXPECT_FALSE(W::exists());
  try {
    W direct;
    ADD_FAILURE() << "constructed directly";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), W::ERROR_SINGLETON);
  }
  // The factory hands out the same object the test holds, which lets the test read lastScope and
  // switch answerVersion while the wrapper is in use.
  pf::registerExtension(W::EXT_CONTEXT_ID, [ext] { return ext; });
  W& w = W::service();
  EXPECT_EQ(&w, &W::service());
  EXPECT_EQ(w.uniqueId(), "id-1");
  EXPECT_EQ(ext->lastScope, "vendor");
  EXPECT_EQ(w.version(), "1.test.7");
  ext->answerVersion = false;
  // Each failed query gets its own fallback, "unknown" for the implementation and "0" for the
  // version, and the exception does not reach the caller.
  EXPECT_EQ(w.version(), "1.unknown.0");
  w.dispose();
  EXPECT_FALSE(W::exists());
  pf::registerExtension(W::EXT_CONTEXT_ID, {});
}

}  // namespace
