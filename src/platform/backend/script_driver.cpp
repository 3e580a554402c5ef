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
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace pf {

std::string ScriptError::toString() const {
  return file + ":" + std::to_string(line) + ": " + message;
}

// ---------------------------------------------------------------- the language

void ScriptLanguage::add(CommandSpec entry) {
  std::string name = entry.name;
  commands_[name] = std::move(entry);
}

const CommandSpec* ScriptLanguage::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::string ScriptLanguage::usage(const std::string& name) const {
  const CommandSpec* entry = find(name);
  if (!entry) return name;
  std::string out;
  for (auto& form : entry->forms) {
    if (!out.empty()) out += " | ";
    out += name;
    for (auto& a : form) {
      out += ' ';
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

namespace {

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::optional<double> parseNumber(std::string_view s) {
  double v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;  // from_chars takes no plus sign
  auto [ptr, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || ptr != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long long> parseWhole(std::string_view s) {
  long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

bool isPath(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  return s.find("..") == std::string_view::npos;
}

bool isName(std::string_view s) {
  if (s.empty() || s.front() == '.') return false;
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
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  return "'" + std::string(word.substr(0, cut)) + "...' (" + std::to_string(word.size()) +
         " bytes)";
}

// Checks `word` against `entry`; returns an error message, or nothing when it is fine.
std::optional<std::string> checkArg(const ArgSpec& entry, std::string_view word, ScriptArg& out) {
  out.text = std::string(word);
  const std::string shown = shownWord(word);
  switch (entry.kind) {
    case ArgKind::Number:
    case ArgKind::NonNegative:
    case ArgKind::Duration:
    case ArgKind::Factor: {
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
    case ArgKind::Choice:
      if (std::find(entry.choices.begin(), entry.choices.end(), out.text) == entry.choices.end()) {
        std::string alts;
        for (auto& c : entry.choices) alts += (alts.empty() ? "" : ", ") + c;
        return entry.label + ": " + shown + " is not one of " + alts;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

bool formTakes(const std::vector<ArgSpec>& form, size_t n) {
  if (!form.empty() && form.back().kind == ArgKind::PathList) return n + 1 >= form.size();
  return n == form.size();
}

}  // namespace

ParsedScript parseScript(std::string_view text, const std::string& fileName,
                         const ScriptLanguage& language) {
  ParsedScript out;
  auto fail = [&](int line, std::string message) {
    out.commands.clear();
    out.error = ScriptError{fileName, line, std::move(message)};
    return out;
  };
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = splitWords(line);
    if (words.empty()) continue;

    ScriptCommand cmd;
    cmd.line = lineNo;
    cmd.name = std::string(words[0]);
    const CommandSpec* entry = language.find(cmd.name);
    if (!entry) return fail(lineNo, "unknown command " + shownWord(cmd.name));
    size_t n = words.size() - 1;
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
      const ArgSpec& as = i < specs.size() ? specs[i] : specs.back();
      ScriptArg arg;
      if (auto msg = checkArg(as, words[i + 1], arg)) return fail(lineNo, cmd.name + ": " + *msg);
      cmd.args.push_back(std::move(arg));
    }
    out.commands.push_back(std::move(cmd));
  }
  return out;
}

// ---------------------------------------------------------------- built-in commands

namespace {

// Distance between the two synthetic fingers of a pinch when it starts, in stage units.
constexpr double kPinchStartSpread = 200;

void tapAt(ScriptDriver& d, Point p) {
  d.stage().pointerDownStage(p.x, p.y);
  d.stage().pointerUpStage(p.x, p.y);
  d.host().frames(1);
}

Point toWindow(ScriptDriver& d, Point stagePoint) {
  return d.stage().windowMatrix().apply(stagePoint);
}

// Two fingers (1 and 2) on the stage: down where `at(0)` puts them, then `steps` moves to
// `at(i)`, each followed by a frame, then both lift and one more frame runs. Positions are
// stage units. `frameAfterDown` runs a frame between touching down and the first move;
// `secondLiftsFirst` lifts finger 2 before finger 1.
void twoFingers(ScriptDriver& d, int steps, const std::function<std::pair<Point, Point>(int)>& at,
                bool frameAfterDown, bool secondLiftsFirst) {
  Stage& st = d.stage();
  auto [a, b] = at(0);
  Point l = toWindow(d, a), r = toWindow(d, b);
  st.touchBegin(1, l.x, l.y);
  st.touchBegin(2, r.x, r.y);
  if (frameAfterDown) d.host().frames(1);
  for (int i = 1; i <= steps; ++i) {
    auto [p, q] = at(i);
    l = toWindow(d, p);
    r = toWindow(d, q);
    st.touchMove(1, l.x, l.y);
    st.touchMove(2, r.x, r.y);
    d.host().frames(1);
  }
  if (secondLiftsFirst) {
    st.touchEnd(2, r.x, r.y);
    st.touchEnd(1, l.x, l.y);
  } else {
    st.touchEnd(1, l.x, l.y);
    st.touchEnd(2, r.x, r.y);
  }
  d.host().frames(1);
}

void writeFileAtomically(const std::filesystem::path& file, const std::string& content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << content;
    f.flush();
    if (!f) throw ScriptFailure("could not write " + file.string());
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw ScriptFailure("could not write " + file.string());
  }
}

const ArgSpec X{ArgKind::Number, "X", {}};
const ArgSpec Y{ArgKind::Number, "Y", {}};

}  // namespace

ScriptLanguage ScriptLanguage::builtin() {
  ScriptLanguage lang;
  lang.add({"tick", {{{ArgKind::Count, "N", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.host().frames(c.count(0));
            }});
  lang.add({"wait", {{{ArgKind::Duration, "MS", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.host().wait(c.num(0));
            }});
  lang.add(
      {"tap", {{X, Y}, {{ArgKind::Path, "PATH", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
         if (c.form == 0) return tapAt(d, c.point(0));
         DisplayObject* o = d.resolve(c.text(0));
         if (!o) throw ScriptFailure("tap: unknown path '" + c.text(0) + "'");
         auto p = d.findTapPoint(*o);
         if (!p)
           throw ScriptFailure("tap: no point of '" + c.text(0) +
                               "' can be hit (hidden, covered, not interactive or off the "
                               "stage)");
         tapAt(d, *p);
       }});
  lang.add({"press", {{X, Y}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.stage().pointerDownStage(c.num(0), c.num(1));
            }});
  lang.add({"move", {{X, Y}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.stage().pointerMoveStage(c.num(0), c.num(1));
            }});
  lang.add({"release", {{X, Y}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.stage().pointerUpStage(c.num(0), c.num(1));
            }});
  lang.add({"drag",
            {{{ArgKind::Number, "X1", {}},
              {ArgKind::Number, "Y1", {}},
              {ArgKind::Number, "X2", {}},
              {ArgKind::Number, "Y2", {}},
              {ArgKind::Steps, "STEPS", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              Point a = c.point(0), b = c.point(2);
              int steps = c.count(4);
              d.stage().pointerDownStage(a.x, a.y);
              for (int i = 1; i <= steps; ++i) {
                double t = double(i) / steps;
                d.stage().pointerMoveStage(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
                d.host().frames(1);
              }
              d.stage().pointerUpStage(b.x, b.y);
              d.host().frames(1);
            }});
  lang.add({"pinch",
            {{X, Y, {ArgKind::Factor, "FACTOR", {}}, {ArgKind::Steps, "STEPS", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              // Two fingers on a horizontal line through the centre, moving apart (or together)
              // so that their distance grows by the same ratio on every step.
              Point centre = c.point(0);
              double factor = c.num(2);
              int steps = c.count(3);
              twoFingers(
                  d, steps,
                  [&](int i) {
                    double spread = kPinchStartSpread * std::pow(factor, double(i) / steps);
                    return std::pair{Point{centre.x - spread / 2, centre.y},
                                     Point{centre.x + spread / 2, centre.y}};
                  },
                  false, false);
            }});
  lang.add(
      {"drag2",
       {{X, Y, X, Y, {ArgKind::Steps, "STEPS", {}}}},
       [](ScriptDriver& d, const ScriptCommand& c) {
         // Two fingers side by side (kPinchStartSpread apart) move together from the first
         // point to the second: a two-finger drag.
         Point from = c.point(0), to = c.point(2);
         int steps = c.count(4);
         twoFingers(
             d, steps,
             [&](int i) {
               Point at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
               return std::pair{Point{at.x - kPinchStartSpread / 2, at.y},
                                Point{at.x + kPinchStartSpread / 2, at.y}};
             },
             true, true);
       }});
  lang.add({"key",
            {{{ArgKind::Choice, "KEY", {"back", "menu", "search", "other"}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              const std::string& k = c.text(0);
              AppKey key = k == "back"     ? AppKey::Back
                           : k == "menu"   ? AppKey::Menu
                           : k == "search" ? AppKey::Search
                                           : AppKey::Other;
              bool notPrevented = d.stage().appKey(key);
              // The back key's default action is leaving the game, as in the window.
              if (key == AppKey::Back && notPrevented)
                d.endProgram("the game left the back key to its default: the game exits");
            }});
  lang.add({"deactivate", {{}}, [](ScriptDriver& d, const ScriptCommand&) {
              d.host().runtime().application().signalDeactivate();
            }});
  lang.add({"activate", {{}}, [](ScriptDriver& d, const ScriptCommand&) {
              d.host().runtime().application().signalActivate();
            }});
  lang.add(
      {"screenshot", {{{ArgKind::Name, "NAME", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
         std::filesystem::path file = d.outDir() / (c.text(0) + ".png");
         std::error_code ec;
         std::filesystem::create_directories(d.outDir(), ec);
         if (!d.host().writeScreenshot(file))
           throw ScriptFailure("screenshot: could not write " + file.string());
       }});
  lang.add({"dump",
            {{{ArgKind::Name, "NAME", {}}, {ArgKind::PathList, "PATH", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              std::vector<std::string> paths;
              for (size_t i = 1; i < c.size(); ++i) paths.push_back(c.text(i));
              writeFileAtomically(d.outDir() / (c.text(0) + ".json"), d.dump(paths).dump(2) + "\n");
            }});
  lang.add({"network",
            {{{ArgKind::Choice, "off|on", {"off", "on"}}}},
            [](ScriptDriver&, const ScriptCommand& c) { net::setOnline(c.text(0) == "on"); }});
  lang.add({"settle", {{}}, [](ScriptDriver&, const ScriptCommand&) {
              // Real time, never the virtual clock: a real server answers in its own time.
              if (!net::settle(10000))
                devLog("[Driver] settle: requests still out after 10 s; the script goes on");
            }});
  lang.add({"quit", {{}}, [](ScriptDriver& d, const ScriptCommand&) {
              d.endProgram("the script quits");
            }});
  return lang;
}

// ---------------------------------------------------------------- the driver

ScriptDriver::ScriptDriver(ScriptHost& host, std::filesystem::path outDir, std::string fileName,
                           ScriptLanguage language)
    : host_(host),
      outDir_(std::move(outDir)),
      fileName_(std::move(fileName)),
      language_(std::move(language)) {}

Stage& ScriptDriver::stage() { return host_.runtime().stage(); }

std::optional<ScriptError> ScriptDriver::runText(std::string_view text) {
  ParsedScript parsed = parseScript(text, fileName_, language_);
  if (parsed.error) return parsed.error;
  return run(parsed.commands);
}

std::optional<ScriptError> ScriptDriver::runFile(const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) {
    return ScriptError{fileName_, 0, "cannot read the script " + file.string() + ": " + why};
  };
  // Only a regular file of sensible size: a folder would run nothing and pass, and a device
  // such as /dev/zero would be read for ever.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
  }
  std::string text;
  bool tooLarge = size_t(st.st_size) > kMaxScriptBytes, readError = false;
  char buf[65536];
  while (!tooLarge) {
    ssize_t n = ::read(fd, buf, sizeof buf);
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

std::optional<ScriptError> ScriptDriver::run(const std::vector<ScriptCommand>& commands) {
  Application& app = host_.runtime().application();
  for (size_t i = 0; i < commands.size() && !programEnded_; ++i) {
    const ScriptCommand& cmd = commands[i];
    if (host_.stopRequested()) {
      devLog("[Driver] the window closed; the script stops before line " +
             std::to_string(cmd.line));
      return std::nullopt;
    }
    if (app.exitRequested()) {
      endProgram("the game exited");
      break;
    }
    const CommandSpec* entry = language_.find(cmd.name);
    if (!entry) return ScriptError{fileName_, cmd.line, "unknown command '" + cmd.name + "'"};
    try {
      entry->run(*this, cmd);
    } catch (const ScriptFailure& f) {
      return ScriptError{fileName_, cmd.line, f.what()};
    } catch (const std::filesystem::filesystem_error& f) {
      return ScriptError{fileName_, cmd.line, cmd.name + ": " + f.what()};
    }
    if (programEnded_ && i + 1 < commands.size())
      devLog("[Driver] the program ended at line " + std::to_string(cmd.line) + "; " +
             std::to_string(commands.size() - i - 1) + " command(s) not run");
  }
  if (app.exitRequested()) programEnded_ = true;
  return std::nullopt;
}

void ScriptDriver::endProgram(const std::string& why) {
  devLog("[Driver] " + why);
  programEnded_ = true;
  Application& app = host_.runtime().application();
  if (!app.exitRequested()) app.exit(0);
}

DisplayObject* ScriptDriver::resolve(const std::string& path) const {
  MovieClip* root = host_.root();
  DisplayObject* o = root ? findByPath(root, path) : nullptr;
  // Dialogs and adverts put on the stage itself are reached by their own names.
  if (!o) o = findByPath(&host_.runtime().stage(), path);
  return o;
}

namespace {

// The object that receives the input of a hit on `o`'s own drawing: `o` itself or its nearest
// interactive ancestor, raised to the highest ancestor that keeps its children from input.
DisplayObject* inputReceiver(DisplayObject& o) {
  DisplayObject* t = &o;
  while (t && !t->isInteractive()) t = t->parent();
  if (!t) return nullptr;
  for (DisplayObject* p = t->parent(); p; p = p->parent()) {
    auto* c = dynamic_cast<DisplayObjectContainer*>(p);
    if (c && !c->mouseChildren()) t = p;
  }
  return t->mouseEnabled() ? t : nullptr;
}

}  // namespace

std::optional<Point> ScriptDriver::findTapPoint(DisplayObject& o) const {
  Stage& st = host_.runtime().stage();
  if (o.stage() != &st) return std::nullopt;
  Rect b =
      o.getBounds(nullptr).intersect({0, 0, double(st.stageWidth()), double(st.stageHeight())});
  if (b.empty()) return std::nullopt;
  auto* asContainer = dynamic_cast<DisplayObjectContainer*>(&o);
  DisplayObject* receiver = inputReceiver(o);
  auto reaches = [&](Point p) {
    DisplayObject* t = st.hitTarget(p);
    if (!t) return false;
    if (t == &o || (asContainer && asContainer->contains(t))) return true;
    // A shape, or an object inside a clip that takes its children's input: the hit counts
    // where the object itself is drawn and the input goes where its own input would go.
    return t == receiver && o.hitTestPoint(p.x, p.y, true);
  };
  // Ever finer grids of cell centres over the bounds, each tried from the centre outwards;
  // the centres of one grid are never those of a coarser one.
  Point mid{b.x + b.w / 2, b.y + b.h / 2};
  for (int level = 0; level <= 6; ++level) {
    int n = 1 << level;
    std::vector<Point> pts;
    pts.reserve(size_t(n) * size_t(n));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        pts.push_back({b.x + b.w * (i + 0.5) / n, b.y + b.h * (j + 0.5) / n});
    auto dist = [&](Point p) { return std::hypot(p.x - mid.x, p.y - mid.y); };
    std::stable_sort(pts.begin(), pts.end(), [&](Point p, Point q) { return dist(p) < dist(q); });
    for (Point p : pts)
      if (reaches(p)) return p;
  }
  return std::nullopt;
}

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
      objects[path] = nullptr;
      continue;
    }
    bool effective = o->stage() != nullptr;
    for (DisplayObject* p = o; p && effective; p = p->parent()) effective = p->visible();
    Rect b = o->getBounds(nullptr);
    json e;
    e["visible"] = {{"own", o->visible()}, {"effective", effective}};
    auto* clip = dynamic_cast<MovieClip*>(o);
    e["frame"] = clip ? json(clip->currentFrame()) : json(nullptr);
    e["label"] = clip ? json(clip->currentLabel()) : json(nullptr);
    e["bounds"] = {{"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}};
    if (auto* tf = dynamic_cast<TextField*>(o)) {
      e["text"] = tf->text();
      e["fontSize"] = tf->getTextFormat().size;
      e["position"] = {{"x", tf->x()}, {"y", tf->y()}};
    }
    objects[path] = std::move(e);
  }
  j["objects"] = std::move(objects);
  j["opened"] = net::openedAddresses();
  host_.addDumpState(j);
  return j;
}

}  // namespace pf
