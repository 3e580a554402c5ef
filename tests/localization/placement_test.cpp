// The text placement engine: fitting, case modes, re-placement; and the choice of language.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "com/lumiroute/localization/LocLUMIROUTE.h"
#include "localization/LocalizationBase.h"
#include "localization/LocalizationGAMETITLE.h"
#include "localization/McComboBox.h"
#include "localization/embedded_files.h"
#include "platform/art/symbol_library.h"
#include "platform/backend/headless.h"
#include "platform/device/language.h"
#include "platform/log.h"
#include "platform/storage/local_store.h"
#include "platform/storage/paths.h"
#include "platform/text/text_field.h"

namespace {

// TestLoc::add appends this directly to the body, so each body has to end in CR LF or the marker
// would run into its last text.
const std::string kEnd = "// end of document DO NOT REMOVE THAT LINE";

// An engine with languages made from literal files.
struct TestLoc : LocalizationBase {
  TestLoc() : LocalizationBase("[TestLoc]") {}
  using LocalizationBase::_dSclX;
  using LocalizationBase::addLanguage;
  using LocalizationBase::changeLang;
  // Builds a complete language file around `body`, mark in front and end marker behind, and
  // registers it. The icon label is passed a second time as the last argument, since these tests
  // need no separate name there.
  void add(const std::string& icon, const std::string& code, const std::string& body) {
    files.push_back("\xEF\xBB\xBF" + body + kEnd);
    addLanguage(files.back(), icon, code, icon);
  }
  // Gives the engine's own record of a placed field, so a test can read the size, line limit and
  // centre fixed at the first placement. The field must have been placed before.
  const PlaceRecord& record(pf::TextField* tf) {
    for (auto& e : _redrawList)
      if (e.field == tf) return *e.rec;
    throw std::runtime_error("not placed");
  }
  // A deque leaves its existing elements where they are when it grows at the end, so what
  // addLanguage was given for an earlier language is not moved by the next add; a vector could
  // move it.
  std::deque<std::string> files;
};

class Placement : public ::testing::Test {
 protected:
  pf::HeadlessBackend backend;
  // The process id and the test name keep runs apart, so a language stored by one test cannot
  // decide the selection in another.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("colouring-loc-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    pf::setStorageRoot(root);
    // Set before any catalogue is made, because the first selection reads the device language when
    // nothing is stored.
    pf::setDeviceLanguageOverride("en_US");
  }
  // The storage root and the override belong to the whole process, so they are reset here for
  // whichever test follows.
  void TearDown() override {
    pf::setDeviceLanguageOverride("");
    pf::setStorageRoot("");
    std::filesystem::remove_all(root);
  }
  // Makes a field as a designer would leave it: box, font size and position, with no text. With
  // the default y of 100 and a height of 40 its centre line is 120.
  static std::shared_ptr<pf::TextField> field(double w, double h, double size, double y = 100) {
    auto tf = std::make_shared<pf::TextField>();
    tf->setBoxSize(w, h);
    pf::TextFormat f;
    f.size = size;
    tf->setTextFormat(f);
    tf->setY(y);
    return tf;
  }
  // Width of `text`, bold, at `size`, as a field measures it.
  static double widthOf(const std::string& text, double size) {
    // The box is far larger than any sample, so neither wrapping nor fitting affects the
    // measurement.
    auto tf = field(2000, 2000, size);
    pf::TextFormat f = tf->getTextFormat();
    // Placed labels are bold, and a regular face would give other widths than the ones the engine
    // compares.
    f.bold = true;
    tf->setTextFormat(f);
    tf->setText(text);
    return tf->textWidth();
  }
  static double lineHeight(const std::string& text, double size) {
    auto tf = field(2000, 2000, size);
    pf::TextFormat f = tf->getTextFormat();
    f.bold = true;
    tf->setTextFormat(f);
    tf->setText(text);
    return tf->textHeight();
  }
  // Only US English has TWO and LONG; the other languages carry just PLAY. The selection comes
  // last because it chooses among the languages added so far, and until it has run there is no
  // current language and locText does nothing.
  std::unique_ptr<TestLoc> engine() {
    auto e = std::make_unique<TestLoc>();
    e->add("en_us", "EN", "PLAY=play\r\nTWO=play again\r\nLONG=supercalifragilistic\r\n");
    e->add("sv", "SV", "PLAY=spela\r\n");
    e->add("fr", "FR", "PLAY=jouer\r\n");
    e->add("pl", "PL", "PLAY=graj\r\n");
    e->loadCookiesOrUseOSlangOrSetDefault();
    return e;
  }
};

TEST_F(Placement, AFittingLabelEndsOnePointAboveItsDesignedSizeLessTheLanguageAdjustment) {
  auto loc = engine();
  struct Row {
    const char* icon;
    double want;
  };
  // The first size tried is 12 + 1 = 13. Swedish takes 2 off, giving 11, while French and Polish
  // take 1 off, giving 12.
  for (Row r : {Row{"en_us", 13}, Row{"sv", 11}, Row{"fr", 12}, Row{"pl", 12}}) {
    ASSERT_TRUE(loc->changeLangByIconLabel(r.icon));
    // Roomy enough that no text has to shrink, so the final size is the first one tried.
    auto tf = field(400, 60, 12);
    loc->locText(tf.get(), "PLAY", 2, true, LocalizationBase::CASE_UP);
    EXPECT_EQ(tf->getTextFormat().size, r.want) << r.icon;
    EXPECT_TRUE(tf->getTextFormat().bold);
  }
}

TEST_F(Placement, ALongWordIsShrunkNeverSplit) {
  auto loc = engine();
  auto tf = field(80, 60, 20);
  loc->locText(tf.get(), "LONG", 2, true, LocalizationBase::CASE_UP);
  EXPECT_EQ(tf->text(), "SUPERCALIFRAGILISTIC");
  EXPECT_LT(tf->getTextFormat().size, 20);
  // The fit keeps 5 units free beside the text, so in a box 80 wide the word may measure at most
  // 75.
  EXPECT_LE(tf->textWidth() + 5, 80);
}

TEST_F(Placement, TwoWordsBreakAtTheSpaceWithTwoLinesAndShrinkWithOne) {
  auto loc = engine();
  const double size = 15;  // the first size tried: designed 14 plus 1
  // Wide enough for the longer word alone, with 8 to spare against the 5 the fit keeps free, but
  // too narrow for both words side by side. That leaves two ways out: break or shrink.
  double w = std::max(widthOf("play", size), widthOf("again", size)) + 8;
  ASSERT_GT(widthOf("play again", size), w) << "the fixture needs a text too wide for one line";
  double h = lineHeight("play\nagain", size) + 8;
  auto two = field(w, h, 14);
  loc->locText(two.get(), "TWO", 2);
  EXPECT_EQ(two->text(), "play\nagain");
  // Breaking at the space was enough, so the first size was kept.
  EXPECT_EQ(two->getTextFormat().size, size);

  // The same box and text with one line allowed: now only a smaller size can make it fit.
  auto one = field(w, h, 14);
  loc->locText(one.get(), "TWO", 1);
  EXPECT_EQ(one->text(), "play again");
  EXPECT_LT(one->getTextFormat().size, size);
  EXPECT_LE(one->textWidth() + 5, w);
}

// A box wide enough for the text at its first size but too low for its line: only the
// height rule shrinks it, to the largest size whose line, with its margin of 5, fits.
TEST_F(Placement, ABoxTooLowForTheLineShrinksTheTextUntilTheLineFits) {
  auto loc = engine();
  const double designed = 30;  // the first size tried is 31
  for (double fitsAt : {26.0, 20.0}) {
    const int h = int(std::ceil(lineHeight("PLAY", fitsAt))) + 5;
    double want = designed + 1;
    while (lineHeight("PLAY", want) + 5 > h) --want;
    ASSERT_LT(want, designed + 1) << "the fixture needs a line too tall for the box";
    ASSERT_LT(widthOf("PLAY", designed + 1) + 5, 1000) << "and a box wide enough";
    auto placed = field(1000, h, designed);
    loc->locText(placed.get(), "PLAY", 1, true, LocalizationBase::CASE_UP);
    EXPECT_EQ(placed->getTextFormat().size, want) << h;
    EXPECT_EQ(placed->text(), "PLAY");
    EXPECT_LE(placed->textHeight() + 5, h);
    auto area = field(1000, h, designed);
    loc->writeInArea(area.get(), "PLAY", 1);
    EXPECT_EQ(area->getTextFormat().size, want) << h;
  }
}

TEST_F(Placement, MaxLinesAreClampedAndTheFirstCallFixesTheRecord) {
  auto loc = engine();
  auto a = field(200, 40, 12), b = field(200, 40, 12);
  // The line limit is held between 1 and 999, so 0 is recorded as 1 and 1000 as 999.
  loc->locText(a.get(), "PLAY", 0);
  loc->locText(b.get(), "PLAY", 1000);
  EXPECT_EQ(loc->record(a.get()).maxLines, 1);
  EXPECT_EQ(loc->record(b.get()).maxLines, 999);
  EXPECT_EQ(loc->record(a.get()).startSize, 13);
  // The field's y plus half its height: 100 + 40 / 2. Later placements centre on this line and not
  // on the y that the engine itself has moved.
  EXPECT_EQ(loc->record(a.get()).centerLine, 120);

  // A second call for a field already placed is ignored altogether: key, line limit and case mode
  // stay as first given. To show another text the caller cannot simply call locText again.
  loc->locText(a.get(), "TWO", 2, true, LocalizationBase::CASE_UP);
  EXPECT_EQ(a->text(), "play");
  EXPECT_EQ(loc->record(a.get()).key, "PLAY");
}

TEST_F(Placement, AMissingKeyShowsItsPlaceholderInTheCaseAsked) {
  auto loc = engine();
  auto tf = field(600, 40, 12);
  // The key is in small letters on purpose: the placeholder is built first and the case mode
  // applied to it afterwards, so the key comes out in capitals.
  loc->locText(tf.get(), "ids_tr_nowhere", 1, true, LocalizationBase::CASE_UP);
  EXPECT_EQ(tf->text(), "!!!IDS_TR_NOWHERE!!!");
}

TEST_F(Placement, ASquashedFieldIsFittedAsIfItsTextWereWider) {
  auto loc = engine();
  struct Row {
    double sx;
    double factor;
  };
  // Only the scales 0.75 and 0.8 give the factor 1.1; 0.9 and 1 above them and 0.7 below them stay
  // at 1. The factor therefore belongs to a band of scales and does not grow as the field gets
  // narrower.
  for (Row r : {Row{0.8, 1.1}, Row{0.75, 1.1}, Row{0.9, 1}, Row{1, 1}, Row{0.7, 1}}) {
    auto tf = field(200, 40, 12);
    tf->setScaleX(r.sx);
    // writeInArea takes the text itself and not a key, so no dictionary is involved.
    loc->writeInArea(tf.get(), "play", 1);
    EXPECT_DOUBLE_EQ(loc->_dSclX, r.factor) << r.sx;
  }
  // The same word in a box just wide enough at factor 1 must shrink at factor 1.1 (with no
  // start size the first size tried is the field's own).
  double w = std::trunc(widthOf("play", 12)) + 6;
  // The squashed box is made wider by 1 / 0.8, so that after scaling both boxes cover the same
  // width and only the factor tells them apart.
  auto plain = field(w, 40, 12), squashed = field(w / 0.8, 40, 12);
  squashed->setScaleX(0.8);
  loc->writeInArea(plain.get(), "play", 1);
  loc->writeInArea(squashed.get(), "play", 1);
  EXPECT_EQ(plain->getTextFormat().size, 12);
  EXPECT_LT(squashed->getTextFormat().size, 12);
}

TEST_F(Placement, AChangeOfLanguageReplacesEveryTextAndReCentresIt) {
  auto loc = engine();
  auto tf = field(200, 40, 12, 50);
  loc->locText(tf.get(), "PLAY", 2, true, LocalizationBase::CASE_UP);
  double enY = tf->y();
  // The centre line is 50 + 40 / 2 = 70. The text's middle lies 2 plus half its height below the
  // field's y, so y is that much above 70.
  EXPECT_NEAR(enY, 70 - 2 - tf->textHeight() / 2, 1e-9);
  ASSERT_TRUE(loc->changeLangByIconLabel("fr"));
  EXPECT_EQ(tf->text(), "JOUER");
  EXPECT_EQ(tf->language(), "fr");
  // The same centre line holds for the new text: the position is worked out again from the record,
  // so changes of language do not make the field wander.
  EXPECT_NEAR(tf->y(), 70 - 2 - tf->textHeight() / 2, 1e-9);
  // A field that is gone is dropped at the next re-placement.
  {
    // The field dies at the end of this block, since the engine does not keep it alive.
    auto gone = field(200, 40, 12);
    loc->locText(gone.get(), "PLAY", 1);
  }
  // The dead field is still counted here; entries are cleared out during a re-placement, not at
  // the moment a field goes.
  EXPECT_EQ(loc->placedFieldCount(), 2u);
  loc->redrawTextFieldsText();
  EXPECT_EQ(loc->placedFieldCount(), 1u);
}

TEST_F(Placement, AnAreaFieldStartsEveryReFitAtItsFirstSize) {
  auto loc = engine();
  auto tf = field(400, 40, 12);
  // The last argument is the first size to try. It replaces the field's own 12 and, unlike in
  // locText, nothing is added to it.
  loc->writeInArea(tf.get(), "svenska", 1, 20);
  EXPECT_EQ(tf->getTextFormat().size, 20);
  ASSERT_TRUE(loc->changeLangByIconLabel("sv"));
  // 20 less the 2 for Swedish. Going back to English below must give 20 again; a re-fit that began
  // from the current size would stay at 18.
  EXPECT_EQ(tf->getTextFormat().size, 18);
  ASSERT_TRUE(loc->changeLangByIconLabel("en_us"));
  EXPECT_EQ(tf->getTextFormat().size, 20);
  // A re-fit starts again from the text as first fitted and ends where the first fit did.
  auto two = field(78, 22, 12);
  // The box is tight on purpose and only one line is allowed, so a re-fit that worked on its own
  // previous result could show up as a different text or size.
  loc->writeInArea(two.get(), "bahasa Melayu", 1, 12);
  const std::string first = two->text();
  const double size = two->getTextFormat().size;
  EXPECT_EQ(first.find('\n'), std::string::npos);
  // Twice, so that a small drift in each re-fit would add up and show.
  loc->redrawAreas();
  loc->redrawAreas();
  EXPECT_EQ(two->text(), first);
  EXPECT_EQ(two->getTextFormat().size, size);
}

// Arabic, Devanagari and Thai faces carry line boxes far taller than (or placed away from)
// their letters; labels in them still come out about as large as the Latin ones, on a button
// and on a title, and their ink stays inside the box that clips it.
TEST_F(Placement, ArabicHindiAndThaiLabelsAreAsLargeAsLatinOnes) {
  LocalizationGAMETITLE loc;
  // Width, height, designed size and line limit for each box.
  struct Box {
    double w, h, size;
    int lines;
  } boxes[] = {{134, 35, 21, 2}, {700, 80, 46, 2}, {132, 30, 17, 1}};
  const char* keys[] = {LocalizationGAMETITLE::IDS_TR_MENU, LocalizationGAMETITLE::IDS_TR_SHOW,
                        LocalizationGAMETITLE::IDS_TR_BACK, LocalizationGAMETITLE::IDS_TR_PLAY};
  // Makes a new field for every combination, because the first locText on a field fixes its
  // record. The language is set before placing, so the field is fitted once, directly in the
  // language under test.
  auto place = [&](const char* icon, Box b, const char* key) {
    EXPECT_TRUE(loc.changeLangByIconLabel(icon));
    auto tf = field(b.w, b.h, b.size);
    loc.locText(tf.get(), key, b.lines, true, LocalizationBase::CASE_UP);
    return tf;
  };
  for (Box b : boxes) {
    for (const char* key : keys) {
      // The fitted size of the English label in the same box is the yardstick: if it ends at 20,
      // the other scripts must reach at least 18.
      double latin = place("en_us", b, key)->getTextFormat().size;
      for (const char* icon : {"ar", "hi", "th"}) {
        auto tf = place(icon, b, key);
        SCOPED_TRACE(testing::Message()
                     << icon << " " << key << " '" << tf->text() << "' in " << b.w << " x " << b.h);
        EXPECT_GE(tf->getTextFormat().size, 0.9 * latin);
        pf::Rect ink = tf->textInkBounds();
        // The ink is measured from the start of the text area, which lies one gutter inside the
        // box. Adding the gutter gives box coordinates, where 0 is the upper edge and the height
        // the lower one.
        EXPECT_GE(pf::TextField::kGutter + ink.y, 0);
        EXPECT_LE(pf::TextField::kGutter + ink.y + ink.h, b.h);
      }
    }
  }
}

TEST_F(Placement, NoCurrentLanguageLeavesTheFieldAlone) {
  // No language is added and none selected, so langNow has nothing to offer.
  TestLoc loc;
  auto tf = field(200, 40, 12);
  tf->setText("designed");
  loc.locText(tf.get(), "PLAY", 1);
  EXPECT_EQ(tf->text(), "designed");
  // The field is not recorded either, so this call does not use up the first placement that fixes
  // a record.
  EXPECT_EQ(loc.placedFieldCount(), 0u);
}

// The mode is a plain string here, so the table can also hold one that does not exist.
struct CaseRow {
  const char* mode;
  const char* in;
  const char* out;
};

TEST(CaseModes, FollowUnicodeCaseMapping) {
  // One letter may become two (STRASSE), so the length can change. caseUpFirst raises the first
  // letter after leading spaces and leaves the rest as it is: hELLO gives HELLO. In caseUpFirstAll
  // only a space starts a new word, so the words after a line break or a tab stay small. An
  // unknown mode returns the text unchanged. Some literals are split because a hex escape would
  // swallow a following letter from a to f.
  for (CaseRow r : {
           CaseRow{"caseUp",
                   "stra\xC3\x9F"
                   "e",
                   "STRASSE"},
           CaseRow{"caseUp",
                   "\xC3\xA7"
                   "a va",
                   "\xC3\x87"
                   "A VA"},
           CaseRow{"caseUp", "geri", "GERI"},
           CaseRow{"caseUp", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0",
                   "\xD0\x98\xD0\x93\xD0\xA0\xD0\x90"},
           CaseRow{"caseUp", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
           CaseRow{"caseLow",
                   "\xC3\x89"
                   "COLE",
                   "\xC3\xA9"
                   "cole"},
           CaseRow{"caseUpFirst", "  hello world", "  Hello world"},
           CaseRow{"caseUpFirst", "hELLO", "HELLO"},
           CaseRow{"caseUpFirst",
                   "\xC3\xA9"
                   "t\xC3\xA9",
                   "\xC3\x89"
                   "t\xC3\xA9"},
           CaseRow{"caseUpFirstAll", "hello big\nworld  again", "Hello Big\nworld  Again"},
           CaseRow{"caseUpFirstAll", " two\twords", " Two\twords"},
           CaseRow{"caseNo", "Mixed Case", "Mixed Case"},
           CaseRow{"shout", "Mixed Case", "Mixed Case"},
       }) {
    EXPECT_EQ(LocalizationBase::applyCase(r.in, r.mode), r.out) << r.mode << " '" << r.in << "'";
  }
}

// Turkish pairs i with İ and ı with I; other languages keep the general mapping.
TEST(CaseModes, TurkishKeepsTheDotsOfItsIs) {
  // Kept as separate strings so that no letter after them can be read as part of the hex escape.
  const std::string I_DOT = "\xC4\xB0", i_DOTLESS = "\xC4\xB1";
  // The language decides the pairing: in Turkish "geri" gets a dotted capital, in en_us it becomes
  // plain GERI. The tag "tr-TR" counts as Turkish too, so the region does not matter.
  struct Row {
    const char* mode;
    const char* language;
    std::string in, out;
  } rows[] = {
      {"caseUp", "tr", "geri " + i_DOTLESS + "s" + i_DOTLESS + "k", "GER" + I_DOT + " ISIK"},
      {"caseLow", "tr", "GER" + I_DOT + " ISIK", "geri " + i_DOTLESS + "s" + i_DOTLESS + "k"},
      {"caseUpFirst", "tr-TR", "ilk", I_DOT + "lk"},
      {"caseUpFirstAll", "tr", "iyi ikon", I_DOT + "yi " + I_DOT + "kon"},
      {"caseUp", "en_us", "geri", "GERI"},
      {"caseUp", "", "geri", "GERI"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(LocalizationBase::applyCase(r.in, r.mode, r.language), r.out)
        << r.mode << " " << r.language << " '" << r.in << "'";
}

// The Turkish file writes its texts in their natural case; the labels in capitals come out
// with Turkish capitals, and the wait message (shown as written) is not shouted.
TEST_F(Placement, TurkishLabelsAreCapitalisedTheTurkishWay) {
  LocalizationGAMETITLE loc;
  ASSERT_TRUE(loc.changeLangByIconLabel("tr"));
  auto tf = field(300, 40, 20);
  loc.locText(tf.get(), LocalizationGAMETITLE::IDS_TR_BACK, 2, true, LocalizationBase::CASE_UP);
  EXPECT_EQ(tf->text(), "GER\xC4\xB0");
  auto history = field(300, 40, 20);
  loc.locText(history.get(), LocalizationGAMETITLE::IDS_TR_HISTORY, 1, true,
              LocalizationBase::CASE_UP);
  EXPECT_EQ(history->text(), "GE\xC3\x87M\xC4\xB0\xC5\x9E");
  // getTxt gives the text as the file has it, since the case mode belongs to the placement and not
  // to the lookup.
  std::string wait = loc.getTxt(LocalizationGAMETITLE::IDS_TR_LOADING).value_or("");
  EXPECT_EQ(wait, "Y\xC3\xBCkleniyor");
  // Every text of the file is in its natural case: none is all capitals.
  for (const std::string& key : LocalizationGAMETITLE::keys()) {
    std::string t = loc.getTxt(key).value_or("");
    // A text counts as all capitals when raising it changes nothing. The size is in bytes, and
    // texts of three bytes or fewer are let through, as is the empty string that stands in for a
    // missing key.
    EXPECT_FALSE(t.size() > 3 &&
                 LocalizationBase::applyCase(t, LocalizationBase::CASE_UP, "tr") == t)
        << key << " = " << t;
  }
}

// The real catalogue's choice of language, from the stored choice or the device language.
class Selection : public Placement {
 protected:
  // Leaves a choice behind as an earlier run would. The flush puts it on disk before the test
  // creates a catalogue.
  void store(const std::string& code) {
    auto rec = pf::LocalRecord::getLocal("localization");
    rec->setString("loc", code);
    rec->flush();
  }
  // Reads the file itself and not the record object, which shows that the choice was really
  // written and is not merely held in memory.
  std::string storedOnDisk() {
    std::ifstream in(pf::privateStorageDir() / "records" / "localization.json");
    // With exceptions switched off, a missing or broken file gives a value that is not an object,
    // and the function answers with an empty string.
    auto j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() && j.contains("loc") ? j["loc"].get<std::string>() : "";
  }
};

TEST_F(Selection, PicksByStoredChoiceThenDeviceLanguageSearchingFromTheEnd) {
  struct Row {
    const char* stored;  // "" for nothing stored
    const char* device;
    const char* icon;
    const char* saved;
  };
  // Both English entries share the code EN, and the search from the end meets en_uk first; so a
  // bare "en" gives UK English, while an unknown language falls back to en_us. A stored code beats
  // the device: AR wins over "de". Encoding, region and letter case do not get in the way: "pt_BR"
  // gives pt and "ZH-hans" gives zh.
  for (Row r :
       {Row{"", "fr_FR.UTF-8", "fr", "FR"}, Row{"", "en", "en_uk", "EN"},
        Row{"", "xx_YY", "en_us", "EN"}, Row{"", "ar-EG", "ar", "AR"}, Row{"AR", "de", "ar", "AR"},
        Row{"MX", "fr", "es_mx", "MX"}, Row{"", "pt_BR", "pt", "PT"}, Row{"", "de-AT", "de", "DE"},
        Row{"", "sv", "sv", "SV"}, Row{"", "ZH-hans", "zh", "ZH"}}) {
    // Clears what the previous row saved; left in place, that choice would win over this row's
    // device language.
    std::filesystem::remove_all(root);
    if (*r.stored) store(r.stored);
    pf::setDeviceLanguageOverride(r.device);
    // The constructor already makes the selection, so the store and the device language have to be
    // ready before this line.
    LocalizationGAMETITLE loc;
    ASSERT_NE(loc.langNow(), nullptr);
    EXPECT_EQ(loc.langNow()->iconLabel, r.icon) << r.stored << "/" << r.device;
    // The code is written even when it came from the device, so it counts as the stored choice in
    // the next run.
    EXPECT_EQ(storedOnDisk(), r.saved) << r.stored << "/" << r.device;
  }
}

// Every language the player picks comes back as itself at the next start, and the promotion
// catalogue follows it, also where two languages share a short code (US and UK English,
// Argentine Spanish and Arabic). The device speaks German throughout, so a lost choice shows.
TEST_F(Selection, EveryPickedLanguageComesBackAsItselfInBothCatalogues) {
  pf::setDeviceLanguageOverride("de_DE");
  ASSERT_EQ(languageTable().size(), 27u);
  for (const LanguageRow& row : languageTable()) {
    std::filesystem::remove_all(root);
    {
      LocalizationGAMETITLE first;
      ASSERT_TRUE(first.changeLangByIconLabel(row.iconLabel));
      LocLUMIROUTE& pub = LocLUMIROUTE::INS();
      pub.loadCookiesOrUseOSlangOrSetDefault();
      EXPECT_EQ(pub.langNow()->iconLabel, row.iconLabel) << "promotion, same run";
      // Its texts are the picked language's own (Argentine Spanish, not Arabic).
      std::string_view file = loc::embeddedFile(std::string("LocLUMIROUTE_") + row.suffix);
      std::string line = std::string(LocLUMIROUTE::IDS_TR_NEW) + "=" +
                         pub.getTxt(LocLUMIROUTE::IDS_TR_NEW).value_or("?") + "\r\n";
      EXPECT_NE(file.find(line), std::string_view::npos) << row.iconLabel;
    }
    EXPECT_EQ(storedOnDisk(), row.shortCode) << "the short code stays where it always was";
    LocalizationGAMETITLE next;
    EXPECT_EQ(next.langNow()->iconLabel, row.iconLabel) << "next start";
    LocLUMIROUTE::INS().loadCookiesOrUseOSlangOrSetDefault();
    EXPECT_EQ(LocLUMIROUTE::INS().langNow()->iconLabel, row.iconLabel) << "promotion, next start";
  }
}

// Records written before the exact choice was kept hold a short code alone, read as always
// ("AR" is Arabic, "EN" UK English); a short code that disagrees with the exact choice beside
// it was written later by a build that knows only the code, and wins.
TEST_F(Selection, OldRecordsOfAShortCodeAloneAreReadAsBefore) {
  struct Row {
    const char* code;
    const char* label;  // "" for none
    const char* icon;
  };
  pf::setDeviceLanguageOverride("de_DE");
  for (Row r : {Row{"AR", "", "ar"}, Row{"EN", "", "en_uk"}, Row{"MX", "", "es_mx"},
                Row{"AR", "es_ar", "es_ar"}, Row{"EN", "en_us", "en_us"}, Row{"FR", "es_ar", "fr"},
                Row{"AR", "en_us", "ar"}, Row{"xx", "en_us", "en_us"}, Row{"EN", "xx", "en_uk"},
                Row{"ar", "es_ar", "es_ar"}}) {
    std::filesystem::remove_all(root);
    {
      auto rec = pf::LocalRecord::getLocal("localization");
      rec->setString("loc", r.code);
      if (*r.label) rec->setString("locLabel", r.label);
      rec->flush();
    }
    LocalizationGAMETITLE loc;
    EXPECT_EQ(loc.langNow()->iconLabel, r.icon) << r.code << "/" << r.label;
  }
}

// The device's languages are walked in the order it prefers them; the first one offered
// wins. A device that names no language (C, POSIX, nothing set) starts in US English, as an
// unknown language does.
TEST_F(Selection, WalksTheDevicesLanguagesAndStartsInUsEnglishWhenNoneIsOffered) {
  struct Row {
    std::vector<std::pair<const char*, const char*>> env;
    const char* icon;
  };
  const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char* v : vars) {
    // The value is copied at once, because the pointer from getenv may stop being valid when the
    // environment changes. No value means the variable was not set, which differs from set but
    // empty.
    const char* old = std::getenv(v);
    saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
  }
  pf::setDeviceLanguageOverride("");
  // Without locale files to read, the settings of the machine running the test cannot supply a
  // language. The two usual paths are put back at the end.
  pf::setSystemLocaleFilesForTests({});
  // In the first row "eo" is not offered, so the next in the list, "de", wins before LANG is
  // looked at. In the second the list runs out and LANG decides. The fourth shows LC_MESSAGES
  // going before LANG.
  for (const Row& r : {Row{{{"LANGUAGE", "eo:de"}, {"LANG", "fr_FR.UTF-8"}}, "de"},
                       Row{{{"LANGUAGE", "eo"}, {"LANG", "fr_FR.UTF-8"}}, "fr"},
                       Row{{{"LANGUAGE", "en_GB:fr"}}, "en_uk"},
                       Row{{{"LC_MESSAGES", "pt_BR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "pt"},
                       Row{{{"LANG", "C"}}, "en_us"}, Row{{{"LC_ALL", "POSIX"}}, "en_us"},
                       Row{{{"LANG", "C.UTF-8"}}, "en_us"}, Row{{}, "en_us"}}) {
    std::filesystem::remove_all(root);
    // All four are removed before each row, so a row sees only the variables it names.
    for (const char* v : vars) ::unsetenv(v);
    std::string what;
    for (auto [k, v] : r.env) {
      ::setenv(k, v, 1);
      what += std::string(k) + "=" + v + " ";
    }
    LocalizationGAMETITLE loc;
    EXPECT_EQ(loc.langNow()->iconLabel, r.icon) << what;
  }
  // Puts the environment back as it was; a variable that was not set before is removed and not
  // left empty.
  for (size_t i = 0; i < std::size(vars); ++i) {
    if (saved[i])
      ::setenv(vars[i], saved[i]->c_str(), 1);
    else
      ::unsetenv(vars[i]);
  }
  pf::setSystemLocaleFilesForTests({"/etc/locale.conf", "/etc/default/locale"});
}

// US English, chosen for want of the device's language, is stored as itself: the next run
// starts in US English too, not in UK English (which shares its short code).
TEST_F(Selection, AnUnknownDeviceLanguageStartsInUsEnglishAndTheNextRunToo) {
  pf::setDeviceLanguageOverride("xx");
  {
    LocalizationGAMETITLE first;
    EXPECT_EQ(first.langNow()->iconLabel, "en_us");
  }
  LocalizationGAMETITLE second;
  EXPECT_EQ(second.langNow()->iconLabel, "en_us");
}

TEST_F(Selection, TheBoxListsTwoLeftAlignedColumnsRisingFromTheHead) {
  auto& lib = pf::SymbolLibrary::instance();
  // The symbol library is shared by the whole process, so the artwork is loaded only when no
  // earlier test has done so.
  if (!lib.has("LocBtnMc")) lib.loadDirectory(pf::assetsDirectory().string());
  LocalizationGAMETITLE loc;
  auto box = loc.mcComboBox();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->buttons().size(), 27u);
  double w = std::trunc(box->buttons()[0]->width());
  ASSERT_GT(w, 0);
  auto at = [&](size_t n) { return std::pair{box->buttons()[n]->x(), box->buttons()[n]->y()}; };
  // Buttons fill two to a row, and each row lies 23 above the one before, starting at -26. Button
  // 26 is alone in row 13: -26 - 13 * 23 = -325.
  EXPECT_EQ(at(0), (std::pair{0.0, -26.0}));
  EXPECT_EQ(at(1), (std::pair{w, -26.0}));
  EXPECT_EQ(at(2), (std::pair{0.0, -49.0}));
  EXPECT_EQ(at(26), (std::pair{0.0, -325.0}));
  // Later buttons lie behind earlier ones.
  EXPECT_EQ(box->selectPopUp()->getChildIndex(box->buttons()[26].get()), 0);
  EXPECT_EQ(box->languageOf(box->buttons()[18].get())->long_,
            "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9");
}

}  // namespace

namespace {

TEST_F(Selection, ThePromotionCatalogueFollowsTheStoredChoiceWhenItSelectsAgain) {
  pf::setDeviceLanguageOverride("en_GB");
  LocalizationGAMETITLE game;
  // This catalogue is one shared instance that may already have chosen a language in an earlier
  // test, so it is told to select again before anything is checked.
  LocLUMIROUTE& pub = LocLUMIROUTE::INS();
  pub.loadCookiesOrUseOSlangOrSetDefault();
  ASSERT_EQ(pub.langNow()->iconLabel, "en_uk");
  EXPECT_EQ(pub.getTxt(LocLUMIROUTE::IDS_TR_MORE_GAMES), "more games");
  EXPECT_EQ(pub.getTxt(LocLUMIROUTE::IDS_TR_NEW), "New");
  EXPECT_EQ(pub.getTxt(LocLUMIROUTE::IDS_TR_INSTALL), "Install");
  EXPECT_FALSE(pub.getTxt(LocalizationGAMETITLE::IDS_TR_PLAY).has_value())
      << "the catalogues keep separate dictionaries";

  auto banner = field(300, 40, 12);
  pub.locText(banner.get(), LocLUMIROUTE::IDS_TR_MORE_GAMES, 1, true, LocalizationBase::CASE_UP);
  EXPECT_EQ(banner->text(), "MORE GAMES");
  // Changes and stores the language through the game's catalogue only. The shared instance is not
  // informed and keeps both its language and its placed texts.
  ASSERT_TRUE(game.changeLangByIconLabel("de"));
  EXPECT_EQ(banner->text(), "MORE GAMES") << "the promotion texts wait for their own selection";
  pub.loadCookiesOrUseOSlangOrSetDefault();
  // The device still says en_GB, so "de" can only have come from the choice the game stored.
  EXPECT_EQ(pub.langNow()->iconLabel, "de");
  // Selecting again also re-places the texts already shown, with no new locText call for the
  // banner.
  EXPECT_NE(banner->text(), "MORE GAMES");
}

}  // namespace
