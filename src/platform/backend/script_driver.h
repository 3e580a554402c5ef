// The script driver: plays a script of input, time and capture commands against a running
// game. Headless runs use it for end-to-end tests (exact virtual time); the window uses it as
// the game's demo mode (real time). The language is described in docs/driver.md.
//
// A script is parsed whole before anything runs, so a typing mistake on line 40 is reported
// before 39 lines of play. Commands are a table (ScriptLanguage): each has one or more forms,
// told apart by their number of arguments, and a handler.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom.h"

namespace pf {

class DisplayObject;
class MovieClip;
class Runtime;
class Stage;
class ScriptDriver;

// One argument as written; `number` holds its value when its kind is numeric.
struct ScriptArg {
  std::string text;
  double number = 0;
};

struct ScriptCommand {
  int line = 0;
  std::string name;
  int form = 0;  // which of the command's forms matched
  std::vector<ScriptArg> args;

  size_t size() const { return args.size(); }
  double num(size_t i) const { return args.at(i).number; }
  int count(size_t i) const { return int(args.at(i).number); }
  const std::string& text(size_t i) const { return args.at(i).text; }
  Point point(size_t i) const { return {num(i), num(i + 1)}; }
};

struct ScriptError {
  std::string file;
  int line = 0;
  std::string message;
  // "file:LINE: message"
  std::string toString() const;
};

// Thrown by command handlers; the driver adds the file and line.
class ScriptFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ArgKind {
  Number,       // any finite number
  NonNegative,  // a number >= 0
  Duration,     // milliseconds: a number from 0 to 10,000,000
  Count,        // a whole number >= 0
  Steps,        // a whole number >= 1
  Factor,       // a number > 0
  Name,         // an output file name: letters, digits, '_', '-', '.'; not starting with '.'
  Path,         // dot-joined instance names
  Choice,       // one of `choices`
  PathList,     // zero or more paths (last argument only)
  File,         // a file on disk: any word (no spaces)
};

struct ArgSpec {
  ArgKind kind;
  std::string label;                 // as written in messages: "X", "N", "PATH"
  std::vector<std::string> choices;  // for Choice
};

using CommandHandler = std::function<void(ScriptDriver&, const ScriptCommand&)>;

struct CommandSpec {
  std::string name;
  std::vector<std::vector<ArgSpec>> forms;  // alternatives, each with its own argument count
  CommandHandler run;
};

// The set of commands a script may use: the built-in ones, plus those a game adds.
class ScriptLanguage {
 public:
  // tick, wait, tap, press, move, release, drag, pinch, key, deactivate, activate,
  // screenshot, dump, quit.
  static ScriptLanguage builtin();
  // Adds a command (replacing one of the same name).
  void add(CommandSpec entry);
  const CommandSpec* find(const std::string& name) const;
  // "tap X Y | tap PATH"
  std::string usage(const std::string& name) const;

 private:
  std::map<std::string, CommandSpec> commands_;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::optional<ScriptError> error;  // the first error; commands is empty then
};

// One command a line; '#' starts a comment that runs to the end of the line; blank lines and
// surrounding spaces are ignored. Numbers are checked here; paths are resolved when run.
ParsedScript parseScript(std::string_view text, const std::string& fileName,
                         const ScriptLanguage& language = ScriptLanguage::builtin());

// What a script runs against: the headless backend, or the window in demo mode.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual Runtime& runtime() = 0;
  // The root clip "Main" from which paths are resolved (null when the game has none).
  virtual MovieClip* root() = 0;
  // Lets `n` frames pass (headless: runs them at once; window: waits for them in real time).
  virtual void frames(int n) = 0;
  // Lets `ms` of the clock pass; frames and timers that fall due on the way run.
  virtual void wait(double ms) = 0;
  // Renders what changed and writes the whole window picture as a PNG.
  virtual bool writeScreenshot(const std::filesystem::path& file) = 0;
  // Extra state the game puts into every dump.
  virtual void addDumpState(nlohmann::json&) {}
  // True when the run must stop (the window was closed during a demo).
  virtual bool stopRequested() { return false; }
};

class ScriptDriver {
 public:
  ScriptDriver(ScriptHost& host, std::filesystem::path outDir, std::string fileName = "script",
               ScriptLanguage language = ScriptLanguage::builtin());

  // Parses and runs; returns the first error (parse or run). After the last command, or a
  // command that ended the program, the run is over without error.
  std::optional<ScriptError> runText(std::string_view text);
  // The file must be a regular file of at most kMaxScriptBytes.
  std::optional<ScriptError> runFile(const std::filesystem::path& file);
  static constexpr size_t kMaxScriptBytes = 1024 * 1024;
  std::optional<ScriptError> run(const std::vector<ScriptCommand>& commands);

  // Whether the script ended the program (quit, an unhandled back key, the game's own exit).
  bool programEnded() const { return programEnded_; }

  // --- for command handlers
  ScriptHost& host() { return host_; }
  Stage& stage();
  const std::filesystem::path& outDir() const { return outDir_; }
  // The object at a dot-joined path below the root clip; null when absent.
  DisplayObject* resolve(const std::string& path) const;
  // A stage point where a hit test on the stage really reaches `o` (see docs/driver.md).
  std::optional<Point> findTapPoint(DisplayObject& o) const;
  // The state dump of the root clip and of the objects at `paths`.
  nlohmann::json dump(const std::vector<std::string>& paths);
  // Ends the program after this command (the rest of the script is not run).
  void endProgram(const std::string& why);

 private:
  ScriptHost& host_;
  std::filesystem::path outDir_;
  std::string fileName_;
  ScriptLanguage language_;
  bool programEnded_ = false;
};

}  // namespace pf
