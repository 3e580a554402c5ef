// The script language as parsed: every built-in command, comments, and errors with their lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/script_driver.h"

namespace pf {
namespace {

// Checks how parseScript turns script text into commands, or into a single error with file name
// and line, without running anything. Good cases hold one command each and are compared by name,
// form, argument text and numbers. Bad cases may span several lines and must leave no commands at
// all. Both tables feed parameterized tests, and the PrintTo overloads keep their failure output
// readable. The remaining tests cover line counting, empty scripts, huge tokens and a language
// extended with a further command.
struct GoodCase {
  const char* line;
  const char* name;
  // Which of the command's argument patterns matched, counted from 0: "tap 10 -20.5" is form 0,
  // "tap startUI.playBtn" is form 1.
  int form;
  // The arguments as written, so "+2" keeps its sign here while its number is 2.
  std::vector<std::string> args;
  std::vector<double> numbers;  // expected values of the numeric arguments, in order
};

// Scripts print on one line, with their line breaks shown as \n.
void printScript(const char* s, std::ostream* os) {
  *os << '"';
  // The last branch builds a string from the character, so that both sides of the conditional have
  // a common type.
  for (; *s; ++s) *os << (*s == '\n' ? "\\n" : *s == '\r' ? "\\r" : std::string(1, *s));
  *os << '"';
}

void PrintTo(const GoodCase& c, std::ostream* os) { printScript(c.line, os); }

class ParseGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParseGood, ParsesCommandAndArguments) {
  const GoodCase& c = GetParam();
  ParsedScript p = parseScript(c.line, "s.txt");
  // The streamed message is evaluated only when the assertion fails, so the error is read only if
  // there is one.
  ASSERT_FALSE(p.error) << p.error->toString();
  // This must stop the test on a wrong count, since the next line takes the first command. The
  // size check on the arguments guards the loops below in the same way.
  ASSERT_EQ(p.commands.size(), 1u);
  const ScriptCommand& cmd = p.commands[0];
  EXPECT_EQ(cmd.line, 1);
  EXPECT_EQ(cmd.name, c.name);
  EXPECT_EQ(cmd.form, c.form);
  ASSERT_EQ(cmd.size(), c.args.size());
  for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(cmd.text(i), c.args[i]);
  // The list may be shorter than args and is empty for words and paths. Its index is also the
  // argument's index, so numbers have to stand first in a command for this check to fit.
  for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_DOUBLE_EQ(cmd.num(i), c.numbers[i]) << i;
}

// The pairs of tap and finger show the form being chosen from the arguments: two numbers give 0,
// one path gives 1. Numbers may have a sign, a fraction or an exponent, so "3e2" is 300. The last
// two cases show that tabs, a trailing comment and a carriage return do not get into the
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParseGood,
    ::testing::Values(
        GoodCase{"tick 5", "tick", 0, {"5"}, {5}}, GoodCase{"tick 0", "tick", 0, {"0"}, {0}},
        GoodCase{"wait 250.5", "wait", 0, {"250.5"}, {250.5}},
        GoodCase{"tap 10 -20.5", "tap", 0, {"10", "-20.5"}, {10, -20.5}},
        GoodCase{"tap startUI.playBtn", "tap", 1, {"startUI.playBtn"}, {}},
        GoodCase{"press 1 +2", "press", 0, {"1", "+2"}, {1, 2}},
        GoodCase{"move 3e2 4", "move", 0, {"3e2", "4"}, {300, 4}},
        GoodCase{"release 0 0", "release", 0, {"0", "0"}, {0, 0}},
        GoodCase{
            "drag 0 0 100 50 10", "drag", 0, {"0", "0", "100", "50", "10"}, {0, 0, 100, 50, 10}},
        GoodCase{"pinch 512 384 0.5 8", "pinch", 0, {"512", "384", "0.5", "8"}, {512, 384, 0.5, 8}},
        GoodCase{"finger 10 20", "finger", 0, {"10", "20"}, {10, 20}},
        GoodCase{"finger startUI.playBtn", "finger", 1, {"startUI.playBtn"}, {}},
        GoodCase{
            "swipe 0 0 100 50 4", "swipe", 0, {"0", "0", "100", "50", "4"}, {0, 0, 100, 50, 4}},
        GoodCase{"key back", "key", 0, {"back"}, {}}, GoodCase{"key menu", "key", 0, {"menu"}, {}},
        GoodCase{"key search", "key", 0, {"search"}, {}},
        GoodCase{"key other", "key", 0, {"other"}, {}}, GoodCase{"key tab", "key", 0, {"tab"}, {}},
        GoodCase{"key shift-ctrl-z", "key", 0, {"shift-ctrl-z"}, {}},
        GoodCase{"key-down space", "key-down", 0, {"space"}, {}},
        GoodCase{"key-up right", "key-up", 0, {"right"}, {}},
        GoodCase{"pad a", "pad", 0, {"a"}, {}}, GoodCase{"pad lb", "pad", 0, {"lb"}, {}},
        GoodCase{"deactivate", "deactivate", 0, {}, {}},
        GoodCase{"activate", "activate", 0, {}, {}},
        GoodCase{"screenshot start-1_a.b", "screenshot", 0, {"start-1_a.b"}, {}},
        GoodCase{"dump state", "dump", 0, {"state"}, {}},
        GoodCase{"dump state a.b c", "dump", 0, {"state", "a.b", "c"}, {}},
        GoodCase{"quit", "quit", 0, {}, {}},
        // Spacing, comments after a command, and Windows line ends.
        GoodCase{"  \ttick\t 3   # three frames", "tick", 0, {"3"}, {3}},
        GoodCase{"tap 1 2\r", "tap", 0, {"1", "2"}, {1, 2}}));

TEST(ParseScript, CountsLinesAcrossCommentsAndBlankLines) {
  ParsedScript p = parseScript("# title\n\ntick 1\n   \n  # note\nwait 10\n# end", "s.txt");
  ASSERT_FALSE(p.error) << p.error->toString();
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0].line, 3);
  EXPECT_EQ(p.commands[1].line, 6);
}

TEST(ParseScript, EmptyScriptHasNoCommands) {
  ParsedScript p = parseScript("\n# nothing\n\n", "s.txt");
  EXPECT_FALSE(p.error);
  EXPECT_TRUE(p.commands.empty());
}

struct BadCase {
  const char* script;
  // The line of the first error, counted from 1 and including comments and blank lines.
  int line;
  const char* fragment;  // part of the message
};

void PrintTo(const BadCase& c, std::ostream* os) { printScript(c.script, os); }

class ParseBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParseBad, ReportsFileLineAndCause) {
  const BadCase& c = GetParam();
  ParsedScript p = parseScript(c.script, "script.txt");
  ASSERT_TRUE(p.error) << c.script;
  // Commands read before the error are dropped too: "tick 1\nfly 3" leaves none, so a caller
  // cannot run half a script.
  EXPECT_TRUE(p.commands.empty());
  EXPECT_EQ(p.error->line, c.line);
  std::string text = p.error->toString();
  // rfind with position 0 can match only at the very start, so this checks that the text begins
  // with, for example, "script.txt:2: ".
  EXPECT_EQ(text.rfind("script.txt:" + std::to_string(c.line) + ": ", 0), 0u) << text;
  EXPECT_NE(text.find(c.fragment), std::string::npos) << text;
}

// The cases cover unknown names, which are case-sensitive, wrong argument counts, values out of
// range and malformed words. Some sit right at a limit: 10000000.5 ms is just over the longest
// wait, and 0 is refused for STEPS although "tick 0" is valid. "key-down back" fails although "key
// back" parses, because key-down takes a narrower set of keys.
INSTANTIATE_TEST_SUITE_P(
    Errors, ParseBad,
    ::testing::Values(
        BadCase{"tick 1\nfly 3", 2, "unknown command 'fly'"},
        BadCase{"Tick 1", 1, "unknown command 'Tick'"},
        BadCase{"# c\n\ntick x", 3, "'x' is not a whole number"},
        BadCase{"tick 1.5", 1, "'1.5' is not a whole number"}, BadCase{"tick -1", 1, "at least 0"},
        BadCase{"tick 99999999999", 1, "too large"},
        BadCase{"tick", 1, "wrong number of arguments"},
        BadCase{"wait -5", 1, "must not be negative"}, BadCase{"wait abc", 1, "is not a number"},
        BadCase{"wait 10ms", 1, "is not a number"}, BadCase{"tap 1 nan", 1, "is not a number"},
        // A wait is bounded like the counts: 1e300 ms would never end.
        BadCase{"wait 1e300", 1, "MS: '1e300' is too long (at most 10000000 ms)"},
        BadCase{"wait 10000000.5", 1, "too long"},
        BadCase{"tap 1 2 3", 1, "usage: tap X Y | tap PATH"},
        BadCase{"tap a..b", 1, "is not a dot-joined path"},
        BadCase{"move 1", 1, "wrong number of arguments"},
        BadCase{"drag 0 0 1 1 0", 1, "STEPS: '0' is not a whole number of at least 1"},
        BadCase{"pinch 0 0 0 5", 1, "FACTOR: '0' must be greater than 0"},
        BadCase{"swipe 0 0 1 1 0", 1, "STEPS: '0' is not a whole number of at least 1"},
        BadCase{"pinch 0 0 inf 5", 1, "is not a number"},
        BadCase{"key jump", 1, "is not one of back, menu, search, other, tab, shift-tab"},
        // Typing is no key of the game's.
        BadCase{"key a", 1, "is not one of"},
        BadCase{"key-down back", 1, "is not one of tab, shift-tab"},
        BadCase{"pad z", 1, "is not one of a, b, x, y, back, start"},
        BadCase{"screenshot ../x", 1, "is not a file name"},
        BadCase{"screenshot a/b", 1, "is not a file name"},
        BadCase{"dump", 1, "wrong number of arguments"},
        BadCase{"dump d a. b", 1, "'a.' is not a dot-joined path"},
        BadCase{"quit now", 1, "wrong number of arguments"},
        // The first error wins, even with later ones.
        BadCase{"tick 1\ntick 2\nwait -1\nfly", 3, "must not be negative"}));

TEST(ParseScript, AHugeBadTokenIsQuotedByItsFirst80Characters) {
  std::string token(1 << 20, 'x');
  // A different first character shows that the quote starts at the beginning of the token: y and
  // 79 times x make the 80 characters.
  token[0] = 'y';
  // The token is tried once as an argument and once as a command name, as both kinds of error
  // quote it.
  for (const std::string& script : {"tick " + token, token + " 1"}) {
    ParsedScript p = parseScript(script, "s.txt");
    ASSERT_TRUE(p.error);
    std::string text = p.error->toString();
    // The message must stay short although the token has 1 << 20 = 1048576 bytes. The failure
    // output is cut as well, so that a broken limit does not flood the log.
    EXPECT_LT(text.size(), 200u) << text.substr(0, 300);
    EXPECT_NE(text.find("'y" + std::string(79, 'x') + "...' (1048576 bytes)"), std::string::npos)
        << text;
  }
}

TEST(ScriptLanguage, GameCommandsJoinTheBuiltInOnes) {
  ScriptLanguage lang = ScriptLanguage::builtin();
  // A command is its name, a list of forms with their arguments, and a handler. The handler can be
  // empty here because parsing does not call it.
  lang.add({"colour",
            {{{ArgKind::Path, "PATH", {}}, {ArgKind::Count, "N", {}}}},
            [](ScriptDriver&, const ScriptCommand&) {}});
  // The extended language has to be passed in for colour to be known; tick still parses beside it,
  // so add() keeps the built-in commands.
  ParsedScript p = parseScript("tick 1\ncolour pic.region 3", "s.txt", lang);
  ASSERT_FALSE(p.error) << p.error->toString();
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[1].name, "colour");
  // num() goes by the position among all arguments: the path is 0 and the count is 1.
  EXPECT_EQ(p.commands[1].num(1), 3);
  ParsedScript q = parseScript("colour pic.region x", "s.txt", lang);
  ASSERT_TRUE(q.error);
  // The argument's name given to add() turns up in the message, so errors in added commands read
  // like those of the built-in ones.
  EXPECT_NE(q.error->message.find("N: 'x'"), std::string::npos) << q.error->message;
}

}  // namespace
}  // namespace pf
