/*
 * Builds the settings of one run by laying several sources over each other, and stores the choices
 * made later. A table with one row per key holds the names, defaults and switches, and the
 * lookups, the file parser and the flag functions work from it. Loading starts from the defaults,
 * then applies the system file with its locks, the user's file, the stored record and last the
 * flags, so a later source overwrites an earlier one unless a lock stands in its way. A change at
 * run time goes to the value in memory, to the record and then to the listener. Bad input costs a
 * log line and leaves the earlier value in place.
 */
#include "settings/Settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/local_store.h"
#include "platform/storage/paths.h"

namespace settings {

namespace {

constexpr const char* kLog = "[Settings] ";
constexpr const char* kRecordName = "settings";
// A settings file is a few lines; anything larger is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;

// One row ties a key to its spelling in files and record, its default and its two switches. The
// switch fields use "" and not null, because the code below reads their first character to see
// whether there is one.
struct KeyRow {
  Key key;
  const char* name;
  bool byDefault;
  const char* onFlag;   // empty where the setting has no switch for "on"
  const char* offFlag;  // the switch that sets it off (may be empty)
};

// The order of the dump and the corner.
constexpr KeyRow kRows[kKeyCount] = {
    {Key::Print, "print", true, "--print", "--no-print"},
    {Key::Camera, "camera", true, "--camera", "--no-camera"},
    {Key::Links, "links", true, "--links", "--no-links"},
    {Key::Services, "services", true, "--services", "--no-services"},
    {Key::KeepSlots, "keepSlots", false, "--keep-slots", "--no-keep-slots"},
    {Key::Fullscreen, "fullscreen", false, "--fullscreen", "--windowed"},
    {Key::NoQuit, "noQuit", false, "--no-quit", ""},
    {Key::Corner, "corner", true, "", "--no-corner"},
    // On: the platform's own --scan SECONDS says how fast for a run; the setting steps at the
    // focus's usual pace.
    {Key::Scan, "scan", false, "", "--no-scan"},
};

// Indexes by the enum's number, so the rows must stand in the order of Key: Key::Links is 2 and
// must be the third row. A row out of place would give one key the name and default of another.
const KeyRow& row(Key key) { return kRows[size_t(key)]; }

// Strips "\r" too, so files with Windows line ends parse the same; a text of blanks alone gives
// "".
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// What the file says, or none (logged) when it cannot be read; a missing file says nothing.
std::optional<FileValues> readSettingsFile(const std::filesystem::path& file, bool allowLock) {
  pf::ReadResult r = pf::readFile(file, kMaxFileBytes);
  switch (r.status) {
    case pf::ReadStatus::Missing:
      return std::nullopt;
    case pf::ReadStatus::Unreadable:
      pf::devLog(std::string(kLog) + file.string() + " cannot be read: its settings are not used");
      return std::nullopt;
    case pf::ReadStatus::TooLarge:
      pf::devLog(std::string(kLog) + file.string() + " is too large for a settings file (over " +
                 std::to_string(kMaxFileBytes) + " bytes): its settings are not used");
      return std::nullopt;
    case pf::ReadStatus::Ok:
      break;
  }
  // Bad lines are dropped one by one inside parseFile, so a file with a mistake still gives its
  // good lines.
  return parseFile(r.bytes, file.string(), allowLock);
}

}  // namespace

const char* keyName(Key key) { return row(key).name; }

// The match is exact, capitals included: "keepSlots" is found and "keepslots" is not, although
// values may be written in any case.
std::optional<Key> keyByName(const std::string& name) {
  for (const KeyRow& r : kRows)
    if (name == r.name) return r.key;
  return std::nullopt;
}

bool defaultValue(Key key) { return row(key).byDefault; }

const std::array<Key, kKeyCount>& allKeys() {
  static const std::array<Key, kKeyCount> keys = [] {
    std::array<Key, kKeyCount> k{};
    for (size_t i = 0; i < kKeyCount; ++i) k[i] = kRows[i].key;
    return k;
  }();
  return keys;
}

std::optional<bool> parseValue(const std::string& text) {
  std::string v = lower(trim(text));
  if (v == "on" || v == "true" || v == "yes" || v == "1") return true;
  if (v == "off" || v == "false" || v == "no" || v == "0") return false;
  return std::nullopt;
}

FileValues parseFile(const std::string& text, const std::string& source, bool allowLock) {
  FileValues out;
  size_t start = 0;
  int lineNo = 0;
  // A byte-order mark from an editor is not part of the first key.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  // The test is <= because start moves to one past the line's end. For "a\n" (size 2) the second
  // pass begins at 2, finds an empty line and skips it; start is then 3 and the loop ends. An
  // empty text ends the same way after one pass.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // The comment is cut before anything else is looked at, so "print = off # school" becomes
    // "print = off", and a line that is only a comment becomes empty and is skipped without being
    // counted as refused.
    if (size_t c = line.find_first_of("#;"); c != std::string::npos) line.erase(c);
    line = trim(line);
    if (line.empty()) continue;
    auto refuse = [&](const std::string& why) {
      pf::devLog(std::string(kLog) + source + ":" + std::to_string(lineNo) + ": " + why +
                 " (the line is skipped)");
      ++out.refused;
    };
    // The first '=' divides the line; a second one stays in the value, which parseValue then
    // refuses.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      refuse("'" + line + "' is not 'key = value'");
      continue;
    }
    std::string name = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    bool lock = false;
    // The name is trimmed already, so the blank after "lock" means that a key follows: "lock print
    // = off" locks print, while "lock = on" is refused as the unknown key "lock".
    if (name.compare(0, 5, "lock ") == 0 || name.compare(0, 5, "lock\t") == 0) {
      lock = true;
      name = trim(name.substr(5));
    }
    std::optional<Key> key = keyByName(name);
    if (!key) {
      refuse("unknown key '" + name + "'");
      continue;
    }
    std::optional<bool> v = parseValue(value);
    if (!v) {
      refuse("'" + value + "' is not a value of " + name + " (on or off)");
      continue;
    }
    if (lock && !allowLock) {
      // Only the system file locks; the value itself still counts.
      pf::devLog(std::string(kLog) + source + ":" + std::to_string(lineNo) +
                 ": only the system file can lock a key; " + name + " is taken unlocked");
      lock = false;
    }
    // A key written twice in one file keeps its last value.
    out.values[*key] = *v;
    if (lock) {
      bool already = false;
      for (Key k : out.locked) already = already || k == *key;
      if (!already) out.locked.push_back(*key);
    }
  }
  return out;
}

const std::vector<std::string>& commandLineFlags() {
  static const std::vector<std::string> flags = [] {
    std::vector<std::string> f;
    for (const KeyRow& r : kRows) {
      if (*r.onFlag) f.emplace_back(r.onFlag);
      if (*r.offFlag) f.emplace_back(r.offFlag);
    }
    return f;
  }();
  return flags;
}

std::string commandLineHelp() {
  return "\n"
         "  Settings for this run only (files and the grown-ups' corner: docs/settings.md):\n"
         "  --print, --no-print            printing allowed or not\n"
         "  --camera, --no-camera          saving pictures as files allowed or not\n"
         "  --links, --no-links            links out of the game (store, more games, web)\n"
         "  --services, --no-services      the publisher's services, or no request at all\n"
         "  --keep-slots, --no-keep-slots  the eight save slots kept for the next start\n"
         "  --fullscreen, --windowed       start in full screen or in a window\n"
         "  --no-quit                      the exit dialog offers no YES\n"
         "  --no-corner                    no grown-ups' corner on the start screen\n"
         "  --no-scan                      no one-switch scanning (--scan SECONDS: on)\n";
}

// The value comes from the column that matches, not from the spelling: "--no-quit" is the "on"
// switch of noQuit and gives true, "--windowed" gives false for fullscreen. The check for an empty
// column keeps an empty argument from matching a row without that switch.
std::optional<std::pair<Key, bool>> flagValue(const std::string& flag) {
  for (const KeyRow& r : kRows) {
    if (*r.onFlag && flag == r.onFlag) return std::pair{r.key, true};
    if (*r.offFlag && flag == r.offFlag) return std::pair{r.key, false};
  }
  return std::nullopt;
}

// An empty variable counts as unset. XDG_CONFIG_HOME must also be an absolute path, or HOME is
// tried instead; when neither serves, userFile stays empty and load() passes over it.
Sources defaultSources() {
  namespace fs = std::filesystem;
  Sources s;
  const char* sys = std::getenv("COLOURING_SYSTEM_SETTINGS");
  s.systemFile = sys && *sys ? fs::path(sys) : fs::path("/etc/colouring/settings.conf");
  // A run that keeps its files under --data DIR (and every test) reads its own user file.
  if (auto root = pf::storageRootOverride()) {
    s.userFile = *root / "config" / "colouring" / "settings.conf";
  } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/') {
    s.userFile = fs::path(xdg) / "colouring" / "settings.conf";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    s.userFile = fs::path(home) / ".config" / "colouring" / "settings.conf";
  }
  return s;
}

GameSettings& GameSettings::instance() {
  static GameSettings s;
  return s;
}

// Leaves the listener in place, so loading again does not disconnect it.
void GameSettings::reset() {
  for (const KeyRow& r : kRows) {
    values_[size_t(r.key)] = r.byDefault;
    locked_[size_t(r.key)] = false;
  }
}

// Writes the values directly and does not call the listener; whoever acts on settings must read
// them after loading. The system file has to come first, since its locks decide what the user's
// file and the record may still set.
void GameSettings::load(const Sources& sources) {
  reset();
  if (sources.systemFile) {
    if (auto f = readSettingsFile(*sources.systemFile, true)) {
      for (auto [k, v] : f->values) values_[size_t(k)] = v;
      for (Key k : f->locked) locked_[size_t(k)] = true;
    }
  }
  // Logs only a real conflict: a source that repeats the locked value passes in silence.
  auto unlessLocked = [this](Key k, bool v, const std::string& source) {
    if (!locked_[size_t(k)]) {
      values_[size_t(k)] = v;
    } else if (v != values_[size_t(k)]) {
      pf::devLog(std::string(kLog) + keyName(k) + " is locked by the system file: " + source +
                 " cannot change it");
    }
  };
  if (sources.userFile) {
    if (auto f = readSettingsFile(*sources.userFile, false))
      for (auto [k, v] : f->values) unlessLocked(k, v, sources.userFile->string());
  }
  if (sources.record && sources.record->is_object()) {
    for (auto& [name, value] : sources.record->items()) {
      std::optional<Key> k = keyByName(name);
      if (!k || !value.is_boolean()) {
        pf::devLog(std::string(kLog) + "the stored choice '" + name +
                   "' is not a setting: skipped");
        continue;
      }
      unlessLocked(*k, value.get<bool>(), "the corner's stored choice");
    }
  }
  // The command line is the grown-up at the keyboard: it holds for this run, locks or not.
  for (const std::string& f : sources.flags)
    if (auto kv = flagValue(f)) values_[size_t(kv->first)] = kv->second;
}

// `rec` must live until load() returns, because the sources hold only a pointer into its data.
void GameSettings::loadForRun(const std::vector<std::string>& flags) {
  Sources s = defaultSources();
  auto rec = pf::LocalRecord::getLocal(kRecordName);
  s.record = &rec->data();
  s.flags = flags;
  load(s);
}

std::vector<std::string> GameSettings::lockedNames() const {
  std::vector<std::string> names;
  for (const KeyRow& r : kRows)
    if (locked_[size_t(r.key)]) names.emplace_back(r.name);
  return names;
}

// The choice is stored even when the value is the same, so that it outlasts a later change of the
// default or the files; the listener is called only on a difference. The value is set before that
// call, so a listener that asks get() sees the new one. Only this key is written, which keeps
// values given by flags for other keys out of the record.
bool GameSettings::change(Key key, bool value) {
  if (locked_[size_t(key)]) {
    pf::devLog(std::string(kLog) + keyName(key) + " is locked by the system file: not changed");
    return false;
  }
  bool was = values_[size_t(key)];
  values_[size_t(key)] = value;
  auto rec = pf::LocalRecord::getLocal(kRecordName);
  rec->data()[keyName(key)] = value;
  rec->flush();
  if (was != value && listener_) listener_(key, value);
  return true;
}

// Replaces whatever `out` held before.
void GameSettings::addDump(nlohmann::json& out) const {
  out = nlohmann::json::object();
  for (const KeyRow& r : kRows) out[r.name] = values_[size_t(r.key)];
  out["locked"] = lockedNames();
}

}  // namespace settings
