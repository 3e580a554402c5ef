// The script language: the table of commands and their argument forms, and the reader that
// checks a script against it line by line before anything runs.

// Index of this file:
// [SECTION] Errors and the command table
// [SECTION] Reading a script

#include "platform/backend/script_driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace pf {

//-----------------------------------------------------------------------------
// [SECTION] Errors and the command table
//-----------------------------------------------------------------------------

std::string ScriptError::toString() const {
  // An editor or terminal that knows the "file:line:" pattern can jump to the spot.
  return file + ":" + std::to_string(line) + ": " + message;
}

void ScriptLanguage::add(CommandSpec entry) {
  // The map gets its own copy of the name as key, since the entry's name moves into the table with
  // the rest.
  std::string name = entry.name;
  commands_[name] = std::move(entry);
}

// The pointer refers into the map, so adding other commands leaves it valid; adding the same name
// again overwrites what it points to.
const CommandSpec* ScriptLanguage::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

// Built from the same forms that parseScript matches against, so the hint cannot drift from what
// is accepted. An unknown name comes back as it is.
std::string ScriptLanguage::usage(const std::string& name) const {
  const CommandSpec* entry = find(name);
  if (!entry) return name;
  std::string out;
  for (auto& form : entry->forms) {
    if (!out.empty()) out += " | ";
    out += name;
    for (auto& a : form) {
      out += ' ';
      // The brackets show that the list may be left out: a label PATH is written "[PATH ...]".
      if (a.kind == ArgKind::PathList) {
        out += "[" + a.label + " ...]";
      } else if (a.kind == ArgKind::Choice) {
        std::string alts;
        for (auto& c : a.choices) alts += (alts.empty() ? "" : "|") + c;
        out += alts;
      } else {
        out += a.label;
      }
    }
  }
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Reading a script
//-----------------------------------------------------------------------------

namespace {

// The words are views into `line`, not copies, so they last only as long as the script text. '\r'
// counts as a space, which keeps Windows line ends from sticking to the last word.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    // Trailing spaces bring `i` to the end with `start` equal to it, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word must be a number: "12px" stops at 'p' and is refused. from_chars also reads "inf"
// and "nan", which the isfinite test turns away.
std::optional<double> parseNumber(std::string_view s) {
  double v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;  // from_chars takes no plus sign
  auto [ptr, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || ptr != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Stricter than parseNumber: "3.0" stops at the point and "+3" does not start a number here.
// Negative values pass, and the caller applies the lower bound.
std::optional<long long> parseWhole(std::string_view s) {
  long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Looks only at where the dots stand, so that no part of a path is empty: "a.b" passes, while
// ".a", "a." and "a..b" fail.
bool isPath(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  return s.find("..") == std::string_view::npos;
}

bool isName(std::string_view s) {
  if (s.empty() || s.front() == '.') return false;
  // Plain ASCII ranges, so the answer does not depend on the locale. With no slash or backslash in
  // the set, a name cannot lead into another folder.
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

// The largest count a script may ask for: a day of frames at 30 per second is far below it,
// and it keeps a typo from running for hours.
constexpr long long kMaxCount = 10'000'000;

// The longest wait a script may ask for, in milliseconds: the same bound as the counts.
constexpr double kMaxWaitMs = double(kMaxCount);

// A word as error messages show it: quoted, and cut to its first 80 characters (a whole
// megabyte of garbage in one message helps nobody).
std::string shownWord(std::string_view word) {
  constexpr size_t kShown = 80;
  if (word.size() <= kShown) return "'" + std::string(word) + "'";
  // The limit counts bytes, so the cut may fall inside a UTF-8 character. While the first byte
  // left out is a continuation byte, the cut moves back: with a two-byte character at bytes 79 and
  // 80 it goes from 80 to 79, and the character is dropped whole.
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  return "'" + std::string(word.substr(0, cut)) + "...' (" + std::to_string(word.size()) +
         " bytes)";
}

// Checks `word` against `entry`; returns an error message, or nothing when it is fine.
std::optional<std::string> checkArg(const ArgSpec& entry, std::string_view word, ScriptArg& out) {
  // The text is kept for every kind, whereas `number` is set only by the numeric kinds and stays 0
  // for the others.
  out.text = std::string(word);
  const std::string shown = shownWord(word);
  switch (entry.kind) {
    case ArgKind::Number:
    case ArgKind::NonNegative:
    case ArgKind::Duration:
    case ArgKind::Factor: {
      // The four kinds share the parsing and differ only in range: "0" is a valid Duration but not
      // a valid Factor.
      auto v = parseNumber(word);
      if (!v) return entry.label + ": " + shown + " is not a number";
      if ((entry.kind == ArgKind::NonNegative || entry.kind == ArgKind::Duration) && *v < 0)
        return entry.label + ": " + shown + " must not be negative";
      if (entry.kind == ArgKind::Factor && *v <= 0)
        return entry.label + ": " + shown + " must be greater than 0";
      if (entry.kind == ArgKind::Duration && *v > kMaxWaitMs)
        return entry.label + ": " + shown + " is too long (at most " + std::to_string(kMaxCount) +
               " ms)";
      out.number = *v;
      return std::nullopt;
    }
    case ArgKind::Count:
    case ArgKind::Steps: {
      auto v = parseWhole(word);
      long long least = entry.kind == ArgKind::Steps ? 1 : 0;
      if (!v || *v < least)
        return entry.label + ": " + shown + " is not a whole number of at least " +
               std::to_string(least);
      // The bound also keeps the value within an int, so ScriptCommand::count gets it back from
      // the double unchanged.
      if (*v > kMaxCount)
        return entry.label + ": " + shown + " is too large (at most " + std::to_string(kMaxCount) +
               ")";
      out.number = double(*v);
      return std::nullopt;
    }
    case ArgKind::Name:
      if (!isName(word))
        return entry.label + ": " + shown +
               " is not a file name (letters, digits, '_', '-', '.'; no folders)";
      return std::nullopt;
    case ArgKind::Path:
    case ArgKind::PathList:
      if (!isPath(word)) return entry.label + ": " + shown + " is not a dot-joined path of names";
      return std::nullopt;
    case ArgKind::File:
      // Whether the file exists is not looked at here.
      return std::nullopt;
    case ArgKind::Choice:
      // The match is exact, upper and lower case included.
      if (std::find(entry.choices.begin(), entry.choices.end(), out.text) == entry.choices.end()) {
        std::string alts;
        for (auto& c : entry.choices) alts += (alts.empty() ? "" : ", ") + c;
        return entry.label + ": " + shown + " is not one of " + alts;
      }
      return std::nullopt;
  }
  // Each kind returns inside the switch; this line covers a value outside the enum.
  return std::nullopt;
}

bool formTakes(const std::vector<ArgSpec>& form, size_t n) {
  // The list itself may be empty, hence the + 1: a form of one name and a path list (size 2) takes
  // 1, 2 or more arguments, but not 0.
  if (!form.empty() && form.back().kind == ArgKind::PathList) return n + 1 >= form.size();
  return n == form.size();
}

}  // namespace

ParsedScript parseScript(std::string_view text, const std::string& fileName,
                         const ScriptLanguage& language) {
  ParsedScript out;
  // Drops the commands read so far, so a caller never sees half a script next to an error.
  auto fail = [&](int line, std::string message) {
    out.commands.clear();
    out.error = ScriptError{fileName, line, std::move(message)};
    return out;
  };
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // Without a further newline the count is npos, which takes the rest of the text.
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    // Counted before blank and comment lines are skipped, so the numbers match those in an editor.
    ++lineNo;
    // The cut comes before the split into words, so '#' works in the middle of a word too: "tap
    // a#b" reads as "tap a".
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = splitWords(line);
    if (words.empty()) continue;

    ScriptCommand cmd;
    cmd.line = lineNo;
    cmd.name = std::string(words[0]);
    const CommandSpec* entry = language.find(cmd.name);
    if (!entry) return fail(lineNo, "unknown command " + shownWord(cmd.name));
    size_t n = words.size() - 1;
    // The first form that takes `n` arguments wins, so the order of forms matters when a path list
    // overlaps another form. The handler learns the choice from cmd.form.
    int form = -1;
    for (size_t f = 0; f < entry->forms.size(); ++f)
      if (formTakes(entry->forms[f], n)) {
        form = int(f);
        break;
      }
    if (form < 0)
      return fail(lineNo, cmd.name + ": wrong number of arguments (" + std::to_string(n) +
                              "); usage: " + language.usage(cmd.name));
    cmd.form = form;
    const auto& specs = entry->forms[size_t(form)];
    for (size_t i = 0; i < n; ++i) {
      // Only a form ending in a path list lets `i` run past the specs, and its last spec then
      // serves the remaining words. An empty form takes no arguments, so back() is never reached
      // for it.
      const ArgSpec& as = i < specs.size() ? specs[i] : specs.back();
      ScriptArg arg;
      if (auto msg = checkArg(as, words[i + 1], arg)) return fail(lineNo, cmd.name + ": " + *msg);
      cmd.args.push_back(std::move(arg));
    }
    out.commands.push_back(std::move(cmd));
  }
  return out;
}

}  // namespace pf
