// The grown-ups' settings: what a family or a school decides once for the game on a shared
// computer (printing, the camera, links out of the game, the publisher's services, keeping the
// save slots, full screen, the exit dialog's YES, the corner itself, one-switch scanning).
//
// Each setting is read, later sources winning:
//   1. the default of the game;
//   2. the system file, /etc/colouring/settings.conf (COLOURING_SYSTEM_SETTINGS=FILE stands in);
//   3. the user's file, $XDG_CONFIG_HOME/colouring/settings.conf (~/.config when unset; under
//      DIR/config/ for a run with --data DIR);
//   4. the choices made in the grown-ups' corner (the local record "settings");
//   5. the command line (--print / --no-print ...), for the run only, never stored.
// A key that the system file writes as `lock KEY = VALUE` keeps that value against the user's
// file and the corner (the corner shows it locked); a flag still holds for its run.
//
// The files are lines of `key = value`; `#` and `;` begin comments; values are on/off
// (also true/false, yes/no, 1/0). An unknown key, a bad value or an unreadable file is one log
// line and the value from before: the game always starts. docs/settings.md has it all.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace settings {

enum class Key { Print, Camera, Links, Services, KeepSlots, Fullscreen, NoQuit, Corner, Scan };
inline constexpr int kKeyCount = 9;

// The key's name in the files, the record and the dump ("print", "keepSlots").
const char* keyName(Key key);
std::optional<Key> keyByName(const std::string& name);
bool defaultValue(Key key);
// Every key, in the order of the dump and the corner.
const std::array<Key, kKeyCount>& allKeys();

// "on", "off" and their other spellings; none for anything else.
std::optional<bool> parseValue(const std::string& text);

// One settings file read: the values it gives, the keys it locks (system file only), and how
// many lines were refused (each logged once).
struct FileValues {
  std::map<Key, bool> values;
  std::vector<Key> locked;
  int refused = 0;
};
// `source` names the file in log lines; `allowLock` is for the system file.
FileValues parseFile(const std::string& text, const std::string& source, bool allowLock);

// The command-line switches of the settings, each with its opposite: "--print" / "--no-print",
// "--fullscreen" / "--windowed", "--no-quit", "--no-corner".
const std::vector<std::string>& commandLineFlags();
// Their lines of the usage text.
std::string commandLineHelp();
// The setting and value of one switch; none when it is not one of them.
std::optional<std::pair<Key, bool>> flagValue(const std::string& flag);

// Where the settings come from for one run (tests fill these in themselves).
struct Sources {
  std::optional<std::filesystem::path> systemFile;  // none: no system file
  std::optional<std::filesystem::path> userFile;
  nlohmann::json* record = nullptr;  // the corner's stored choices (may be null)
  std::vector<std::string> flags;    // command-line switches, in order
};
// The system file and the user's file of this machine (see above), and no record or flags.
Sources defaultSources();

class GameSettings {
 public:
  // The settings of this run (defaults until load()).
  static GameSettings& instance();

  // Reads every source in order; what was there before is forgotten.
  void load(const Sources& sources);
  // The sources of this machine, the local record "settings" and the run's flags.
  void loadForRun(const std::vector<std::string>& flags);

  bool get(Key key) const { return values_[size_t(key)]; }
  bool locked(Key key) const { return locked_[size_t(key)]; }
  std::vector<std::string> lockedNames() const;

  // A change from the corner: refused (false) for a locked key; else it takes effect at once
  // (the listeners hear it) and is stored in the local record "settings".
  bool change(Key key, bool value);

  // Told of every change, with the key and its new value (the shell installs what acts on them).
  using Listener = std::function<void(Key, bool)>;
  void setListener(Listener listener) { listener_ = std::move(listener); }

  // The settings for the dump: every key's value, and "locked", the names the system file locks.
  void addDump(nlohmann::json& out) const;

  // Back to the defaults with nothing locked (tests).
  void reset();

 private:
  std::array<bool, kKeyCount> values_{};
  std::array<bool, kKeyCount> locked_{};
  Listener listener_;
  GameSettings() { reset(); }
};

}  // namespace settings
