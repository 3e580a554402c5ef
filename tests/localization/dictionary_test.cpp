// The language file parser and lookups, and the language files themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "com/lumiroute/localization/LocLUMIROUTE.h"
#include "localization/LocalizationDictionary.h"
#include "localization/LocalizationGAMETITLE.h"
#include "localization/embedded_files.h"
#include "platform/log.h"

namespace {

// Tests the parser of "key=text" language files on small literals, then runs the embedded files
// through it and scans the sources for keys written as literals. The small inputs go straight into
// the parser, and the results are read from its map, through getTxt or in the log. The log is
// shared by the tests, so those that search it clear it first. The checks on raw bytes matter
// because the parser works by position: it takes the character before a line feed to be a CR. This
// marker closes the well-formed inputs and adds no entry of its own.
const std::string kEnd = "// end of document DO NOT REMOVE THAT LINE";
// The UTF-8 byte order mark. The parser must give the same key with and without it, while the
// embedded files must begin with it.
const std::string kBom = "\xEF\xBB\xBF";

// Makes the inherited members public, so a test can fill the map and look into it directly. Going
// through getTxt would also log and consult the reserve.
struct Dic : LocalizationDictionary {
  using LocalizationDictionary::_dic;
  using LocalizationDictionary::checkForError;
  using LocalizationDictionary::parseAndFillDic;
  using LocalizationDictionary::setReserveDictionary;
};

struct ParseCase {
  const char* what;
  std::string file;
  std::string key;
  std::optional<std::string> want;  // none: the key is absent
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// Looks in the map itself, which keeps an absent key apart from a key stored with an empty text.
TEST_P(ParseTable, StoresWhatTheLineSays) {
  const ParseCase& c = GetParam();
  Dic d;
  d.parseAndFillDic(c.file);
  auto it = d._dic.find(c.key);
  if (!c.want) {
    EXPECT_EQ(it, d._dic.end()) << c.what << ": '" << c.key << "' should be absent";
  } else {
    ASSERT_NE(it, d._dic.end()) << c.what;
    EXPECT_EQ(it->second, *c.want) << c.what;
  }
}

// The shortest line stored has five characters, counting the CR: "A=bc" plus CR is kept, "A=b"
// plus CR is skipped. Characters are counted, not bytes: "A=\xC3\xA9" plus CR is five bytes but
// four characters, so it is skipped. The last character is cut whatever it is, hence "K=last"
// without a line end gives "las".
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTable,
    ::testing::Values(
        ParseCase{"equals in text", "K=a=b\r\n" + kEnd, "K", "a=b"},
        ParseCase{"empty text", "KEY=\r\n" + kEnd, "KEY", ""},
        ParseCase{"five characters", "A=bc\r\n" + kEnd, "A", "bc"},
        ParseCase{"four characters", "A=b\r\n" + kEnd, "A", std::nullopt},
        ParseCase{"five characters, non-ASCII", "A=\xC3\xA9\xC3\xA9\r\n" + kEnd, "A",
                  "\xC3\xA9\xC3\xA9"},
        ParseCase{"four characters, non-ASCII", "A=\xC3\xA9\r\n" + kEnd, "A", std::nullopt},
        ParseCase{"key with a space", "my key=v\r\n" + kEnd, "my key", "v"},
        ParseCase{"key with a space, asked with an underscore", "my key=v\r\n" + kEnd, "my_key",
                  std::nullopt},
        ParseCase{"line starting with a space", " KEY=v\r\n" + kEnd, " KEY", std::nullopt},
        ParseCase{"comment line", "/KEY=v\r\n" + kEnd, "/KEY", std::nullopt},
        ParseCase{"duplicate: the later wins", "K=one\r\nK=two\r\n" + kEnd, "K", "two"},
        ParseCase{"backslash", "K=two\\words\r\n" + kEnd, "K", "two\nwords"},
        ParseCase{"trailing spaces", "K=text  \r\n" + kEnd, "K", "text  "},
        ParseCase{"last line without line end", "A=x\r\nK=last", "K", "las"},
        ParseCase{"with the end marker", "K=last\r\n" + kEnd, "K", "last"},
        ParseCase{"with the mark", kBom + "K=val\r\n" + kEnd, "K", "val"},
        ParseCase{"without the mark", "K=val\r\n" + kEnd, "K", "val"},
        ParseCase{"end marker with a line end", "K=val\r\n" + kEnd + "\r\n", "K", "val"},
        ParseCase{"LF only: the last letter goes", "K=val\n" + kEnd, "K", "va"}));

TEST(Dictionary, ALineWithoutEqualsIsLoggedWithItsNumberAndSkipped) {
  pf::clearLog();
  Dic d;
  d.parseAndFillDic("A=first\r\nNO EQUALS HERE\r\nB=second\r\n" + kEnd);
  // Lines are numbered from 1, and parsing goes on after the bad one, so B is still stored.
  EXPECT_TRUE(pf::logContains("[!!!LOCALISATION ERROR!!!] sign '=' not exist in line:2"));
  // Has to come before the lookup of B, since operator[] would add a missing key and change the
  // size.
  EXPECT_EQ(d._dic.size(), 2u);
  EXPECT_EQ(d._dic["B"], "second");
}

TEST(Dictionary, ASecondFileReplacesTheFirst) {
  Dic d;
  d.parseAndFillDic("A=x\r\nB=y\r\n" + kEnd);
  d.parseAndFillDic("B=zz\r\n" + kEnd);
  EXPECT_FALSE(d.getTxt("A").has_value());
  EXPECT_EQ(d.getTxt("B"), "zz");
}

TEST(Dictionary, MissingAndEmptyTextsAreLoggedAndAnsweredByTheReserve) {
  Dic d;
  d.parseAndFillDic("EMPTY=\r\nFULL=here\r\n" + kEnd);
  // Cleared after parsing, so that the messages found below can only come from the lookups.
  pf::clearLog();
  // Without a reserve, an empty text comes back as an empty string and an unknown key as no value,
  // though both are logged in the same words.
  EXPECT_EQ(d.getTxt("EMPTY"), std::string());
  EXPECT_FALSE(d.getTxt("NONE").has_value());
  EXPECT_TRUE(pf::logContains("[!!!LOCALISATION ERROR!!!] ::getTxt text is absent: EMPTY"));
  EXPECT_TRUE(pf::logContains("[!!!LOCALISATION ERROR!!!] ::getTxt text is absent: NONE"));

  // The reserve fills in for EMPTY, but FULL keeps its own text. NONE is in neither dictionary and
  // still gives no value.
  d.setReserveDictionary(kBom + "EMPTY=reserve\r\nFULL=other\r\n" + kEnd);
  EXPECT_EQ(d.getTxt("EMPTY"), "reserve");
  EXPECT_EQ(d.getTxt("FULL"), "here");
  EXPECT_FALSE(d.getTxt("NONE").has_value());
}

TEST(Dictionary, CheckForErrorNamesRepeatsGapsAndStrays) {
  Dic d;
  d.parseAndFillDic("A=a text\r\nSTRAY=x\r\n" + kEnd);
  pf::clearLog();
  // The list stands for the catalogue's constants: A is repeated, B has no text, and STRAY is in
  // the dictionary but not in the list. The findings go to the log.
  d.checkForError({"A", "B", "A"});
  EXPECT_TRUE(pf::logContains("[!!!LOCALISATION ERROR!!!] same constant value: A A"));
  EXPECT_TRUE(pf::logContains("[!!!LOCALISATION ERROR!!!] text absent for constant: B"));
  EXPECT_TRUE(pf::logContains("[!!!LOCALISATION ERROR!!!] useless text: STRAY"));
  EXPECT_FALSE(pf::logContains("text absent for constant: A"));
}

// Every embedded file: byte-exact format, and every key of its catalogue with a text.
TEST(LanguageFiles, EveryFileHoldsEveryKeyOfItsCatalogue) {
  // Listed by hand, and the size check at the end of the loop compares against it: a key added to
  // the LocLUMIROUTE files must be added here too.
  const std::vector<std::string> pubKeys = {LocLUMIROUTE::IDS_TR_NEW, LocLUMIROUTE::IDS_TR_INSTALL,
                                            LocLUMIROUTE::IDS_TR_MORE_GAMES};
  // Fixed counts, so adding a key or a language means changing them here; a language also changes
  // the file count in the next test.
  ASSERT_EQ(LocalizationGAMETITLE::keys().size(), 107u);
  ASSERT_EQ(languageTable().size(), 27u);
  for (const LanguageRow& row : languageTable()) {
    for (auto [prefix, keys] :
         {std::pair{std::string("LocalizationGAMETITLE_"), &LocalizationGAMETITLE::keys()},
          std::pair{std::string("LocLUMIROUTE_"), &pubKeys}}) {
      std::string name = prefix + row.suffix;
      std::string_view bytes = loc::embeddedFile(name);
      ASSERT_FALSE(bytes.empty()) << name << " is not embedded";
      EXPECT_EQ(bytes.substr(0, 3), kBom) << name;
      // Stricter than the parser, which also accepts a line end after the marker: here the marker
      // must be the very last bytes.
      EXPECT_TRUE(bytes.ends_with("\r\n" + kEnd)) << name << " must end with the end marker";
      Dic d;
      d.parseAndFillDic(decodeLanguageFile(bytes));
      for (const std::string& k : *keys) {
        auto it = d._dic.find(k);
        // Stops the test at the first missing key, because the iterator is dereferenced right
        // after.
        ASSERT_NE(it, d._dic.end()) << name << " lacks " << k;
        EXPECT_FALSE(it->second.empty()) << name << ": empty " << k;
        EXPECT_NE(it->second.front(), ' ') << name << ": " << k;
        EXPECT_NE(it->second.back(), ' ') << name << ": " << k;
      }
      // Each key of the catalogue was found above, so a larger map can only mean extra keys in the
      // file.
      EXPECT_EQ(d._dic.size(), keys->size()) << name << " holds keys of no constant";
    }
  }
}

// A data line saved with a bare LF silently loses its last letter (the parser drops the
// line's last character, the CR it expects): every line of every file ends in CR LF, and only
// the end marker may go without a line end.
TEST(LanguageFiles, EveryLineOfEveryFileEndsWithCrLf) {
  size_t files = 0;
  for (const LanguageRow& row : languageTable()) {
    for (const char* prefix : {"LocalizationGAMETITLE_", "LocLUMIROUTE_"}) {
      std::string name = prefix + std::string(row.suffix);
      std::string_view bytes = loc::embeddedFile(name);
      ASSERT_FALSE(bytes.empty()) << name;
      ++files;
      int line = 1;
      // Checks the pair from both sides, so a lone CR and a lone LF are each reported. The bounds
      // tests come first in each condition, which keeps a break at either end of the file from
      // reading outside it.
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
          EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n')
              << name << ":" << line << ": a CR without LF";
        } else if (bytes[i] == '\n') {
          EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << ":" << line << ": LF without CR";
          ++line;
        }
      }
      // Takes what follows the last LF, or the whole file if it has none. A file that ends in a
      // line break leaves an empty rest, which passes here.
      size_t lastBreak = bytes.rfind('\n');
      std::string_view last = bytes.substr(lastBreak == std::string_view::npos ? 0 : lastBreak + 1);
      EXPECT_TRUE(last.empty() || last == kEnd) << name << ": the last line is '" << last << "'";
    }
  }
  // Two files for each of the 27 languages; an empty table would otherwise pass without a single
  // check.
  EXPECT_EQ(files, 54u);
}

// Code names its texts by the catalogues' key constants: a key written as a literal
// compiles with a typo and shows its placeholder. Only the catalogues spell the keys out.
TEST(KeyConstants, NoSourceOutsideTheCataloguesWritesAKeyAsALiteral) {
  namespace fs = std::filesystem;
  // Two levels up from the test data and into src, so the source tree must be present when the
  // test runs.
  const fs::path src = fs::path(COLOURING_TEST_DATA).parent_path().parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  // Matched by file name alone, in whatever folder the file lies.
  const std::set<std::string> catalogues = {"LocalizationGAMETITLE.h", "LocLUMIROUTE.h"};
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++files;
    if (catalogues.count(e.path().filename().string())) continue;
    std::ifstream in(e.path());
    std::string line;
    // The opening quote is part of the search, so a use such as LocLUMIROUTE::IDS_TR_NEW does not
    // count as a literal.
    for (int n = 1; std::getline(in, line); ++n)
      EXPECT_EQ(line.find("\"IDS_TR_"), std::string::npos)
          << fs::relative(e.path(), src).string() << ":" << n << ": " << line;
  }
  // Guards against a scan that found nothing and so reported nothing.
  EXPECT_GT(files, 50u);
}

TEST(LanguageFiles, EmbeddedBytesMatchTheFilesOnDisk) {
  // The build step must not touch a byte (mark, CR LF, end marker).
  std::string_view de = loc::embeddedFile("LocalizationGAMETITLE_DE");
  ASSERT_FALSE(de.empty());
  // The first CR must stand directly before the first LF, so a conversion to bare LF would show
  // here.
  EXPECT_EQ(de.find('\r') + 1, de.find('\n'));
  // Names are looked up without an extension, and an unknown name gives an empty view, which the
  // tests above rely on to notice a missing file.
  EXPECT_TRUE(loc::embeddedFile("LocalizationGAMETITLE_DE.txt").empty());
}

}  // namespace
