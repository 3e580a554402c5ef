// The script driver: runs the commands of a parsed script against a host, resolves paths to
// display objects, finds where to tap them and dumps their state.

// Index of this file:
// [SECTION] Running scripts
// [SECTION] Paths and tap points
// [SECTION] Dumps

#include "platform/backend/script_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/display/clip.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/stage/focus.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace pf {

//-----------------------------------------------------------------------------
// [SECTION] Running scripts
//-----------------------------------------------------------------------------

ScriptDriver::ScriptDriver(ScriptHost& host, std::filesystem::path outDir, std::string fileName,
                           ScriptLanguage language)
    : host_(host),
      outDir_(std::move(outDir)),
      fileName_(std::move(fileName)),
      language_(std::move(language)) {}

Stage& ScriptDriver::stage() { return host_.runtime().stage(); }

// Parsing comes first and an error returns at once, so a script with a syntax error runs none of
// its commands.
std::optional<ScriptError> ScriptDriver::runText(std::string_view text) {
  ParsedScript parsed = parseScript(text, fileName_, language_);
  if (parsed.error) return parsed.error;
  return run(parsed.commands);
}

// O_NONBLOCK keeps open from waiting for a writer when the path is a named pipe, which the check
// for a regular file then turns away.
std::optional<ScriptError> ScriptDriver::runFile(const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) {
    return ScriptError{fileName_, 0, "cannot read the script " + file.string() + ": " + why};
  };
  // Only a regular file of sensible size: a folder would run nothing and pass, and a device
  // such as /dev/zero would be read for ever.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  // Zeroed so that the mode tests below read a defined value even if fstat fails.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
  }
  std::string text;
  // A size already over the limit skips reading altogether. The same test is repeated in the loop
  // because the file may grow after fstat; a script of exactly kMaxScriptBytes is accepted.
  bool tooLarge = size_t(st.st_size) > kMaxScriptBytes, readError = false;
  char buf[65536];
  while (!tooLarge) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = true;
    if (n <= 0) break;
    text.append(buf, size_t(n));
    tooLarge = text.size() > kMaxScriptBytes;
  }
  ::close(fd);
  if (readError) return fail(std::strerror(errno));
  if (tooLarge)
    return fail("larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB");
  return runText(text);
}

// Runs the commands in order until one fails, the window closes or the program ends; only a
// failure returns an error. programEnded_ is not cleared here, so once the program has ended, a
// later call runs nothing.
std::optional<ScriptError> ScriptDriver::run(const std::vector<ScriptCommand>& commands) {
  Application& app = host_.runtime().application();
  for (size_t i = 0; i < commands.size() && !programEnded_; ++i) {
    const ScriptCommand& cmd = commands[i];
    // Closing the window is the player's choice and not a script error, so the result is empty.
    if (host_.stopRequested()) {
      devLog("[Driver] the window closed; the script stops before line " +
             std::to_string(cmd.line));
      return std::nullopt;
    }
    // The game can ask to exit by itself while an earlier command runs frames, so this is checked
    // before each command.
    if (app.exitRequested()) {
      endProgram("the game exited");
      break;
    }
    const CommandSpec* entry = language_.find(cmd.name);
    if (!entry) return ScriptError{fileName_, cmd.line, "unknown command '" + cmd.name + "'"};
    // Only these two exception types become script errors with a line number; others pass through
    // to the caller.
    try {
      entry->run(*this, cmd);
    } catch (const ScriptFailure& f) {
      return ScriptError{fileName_, cmd.line, f.what()};
    } catch (const std::filesystem::filesystem_error& f) {
      return ScriptError{fileName_, cmd.line, cmd.name + ": " + f.what()};
    }
    // With 10 commands and the end reached at i = 3, 10 - 3 - 1 = 6 are reported as not run.
    if (programEnded_ && i + 1 < commands.size())
      devLog("[Driver] the program ended at line " + std::to_string(cmd.line) + "; " +
             std::to_string(commands.size() - i - 1) + " command(s) not run");
  }
  // Catches an exit requested during the last command, after which the loop does not test again.
  if (app.exitRequested()) programEnded_ = true;
  return std::nullopt;
}

// Sets the flag that stops run after the current command. An exit the game has already requested
// is left alone, so its exit code survives.
void ScriptDriver::endProgram(const std::string& why) {
  devLog("[Driver] " + why);
  programEnded_ = true;
  Application& app = host_.runtime().application();
  if (!app.exitRequested()) app.exit(0);
}

//-----------------------------------------------------------------------------
// [SECTION] Paths and tap points
//-----------------------------------------------------------------------------

DisplayObject* ScriptDriver::resolve(const std::string& path) const {
  // The root clip is searched first, so its path wins when an object on the stage has the same
  // name. Returns null when neither search finds the path.
  MovieClip* root = host_.root();
  DisplayObject* o = root ? findByPath(root, path) : nullptr;
  // Dialogs and adverts put on the stage itself are reached by their own names.
  if (!o) o = findByPath(&host_.runtime().stage(), path);
  return o;
}

// Shared by the tap, hold and finger commands. The point is in stage units, and an empty result
// makes those commands fail.
std::optional<Point> ScriptDriver::findTapPoint(DisplayObject& o) const {
  return reachablePoint(host_.runtime().stage(), o);
}

//-----------------------------------------------------------------------------
// [SECTION] Dumps
//-----------------------------------------------------------------------------

nlohmann::json ScriptDriver::dump(const std::vector<std::string>& paths) {
  using nlohmann::json;
  Runtime& rt = host_.runtime();
  json j;
  MovieClip* root = host_.root();
  j["currentFrame"] = root ? json(root->currentFrame()) : json(nullptr);
  j["currentLabel"] = root ? json(root->currentLabel()) : json(nullptr);
  j["frames"] = rt.frameCount();
  j["timeMs"] = rt.now();
  j["active"] = rt.application().active();
  json objects = json::object();
  for (const std::string& path : paths) {
    DisplayObject* o = resolve(path);
    if (!o) {
      // An unknown path is written as null instead of failing, so a script can check that an
      // object is absent.
      objects[path] = nullptr;
      continue;
    }
    // Effective visibility needs the object to be on the stage and every parent up the chain to be
    // visible: a visible button in a hidden panel gives own true, effective false.
    bool effective = o->stage() != nullptr;
    for (DisplayObject* p = o; p && effective; p = p->parent()) effective = p->visible();
    Rect b = o->getBounds(nullptr);
    json e;
    e["visible"] = {{"own", o->visible()}, {"effective", effective}};
    // Objects that are not movie clips keep the keys "frame" and "label", with null values.
    auto* clip = dynamic_cast<MovieClip*>(o);
    e["frame"] = clip ? json(clip->currentFrame()) : json(nullptr);
    e["label"] = clip ? json(clip->currentLabel()) : json(nullptr);
    e["bounds"] = {{"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}};
    // These three keys exist for text fields only.
    if (auto* tf = dynamic_cast<TextField*>(o)) {
      e["text"] = tf->text();
      e["fontSize"] = tf->getTextFormat().size;
      e["position"] = {{"x", tf->x()}, {"y", tf->y()}};
    }
    objects[path] = std::move(e);
  }
  j["objects"] = std::move(objects);
  // runHeadless empties this list at its start, so a headless dump holds only addresses from its
  // own run.
  j["opened"] = net::openedAddresses();
  // Called last, so the host receives the filled object and can add to it or replace keys.
  host_.addDumpState(j);
  return j;
}

}  // namespace pf
