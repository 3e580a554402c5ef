// Starting the game: the command line, the hooks through which the game hands over its root
// clip, and the choice of backend (headless script run or window).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class MovieClip;
class ScriptLanguage;
class Stage;

// What the game gives the platform at start. Every member may be empty.
struct GameHooks {
  // The root clip, named "Main" (an empty clip named "Main" is used when this is empty).
  std::function<std::shared_ptr<MovieClip>()> createRoot;
  // Extra game state for every script dump.
  std::function<void(nlohmann::json&)> addDumpState;
  // Game-specific script commands.
  std::function<void(ScriptLanguage&)> addScriptCommands;
  // Loads the game's art before anything is shown. Returns what is wrong when the game cannot
  // start without it (art missing or unreadable): the run then ends with that message and
  // exit code 1.
  std::function<std::optional<std::string>()> loadArt;
  // Points the game's publisher addresses at one base (--services / COLOURING_SERVICES);
  // false refuses the base (not https, nor http to a loopback host).
  std::function<bool(const std::string& base)> useServices;
  // Whether this run may reach the publisher's services at all (after useServices); the
  // window's network stays off while it answers false. Unset: the network is on.
  std::function<bool()> servicesOn;
  // The publisher's key of the device identity (the game's build setting).
  std::string publisherKey;
  // The game's own switches without a value ("--no-print"), and a line of help for them.
  // The launcher accepts them and keeps them, in order, in LaunchOptions::gameFlags.
  std::vector<std::string> gameFlags;
  std::string gameFlagsHelp;
};

struct LaunchOptions {
  bool headless = false;
  std::filesystem::path script;  // --script FILE (headless)
  std::filesystem::path demo;    // --demo FILE (window)
  std::filesystem::path out = ".";
  int width = 1024;  // --size WxH: window size in pixels
  int height = 768;
  bool sizeGiven = false;      // --size was given (else the window fits the screen)
  std::filesystem::path data;  // --data DIR: root of every storage place
  // --services BASE (or COLOURING_SERVICES): base of every publisher address. A headless run
  // without one has its network off.
  std::string services;
  bool help = false;
  bool version = false;
  // --ads on|nofill|off: the desktop stand-ins of the advert services (docs/services.md)
  std::string ads = "off";
  // --pages DIR (repeatable): more folders of the family's own colouring pages
  std::vector<std::filesystem::path> pages;
  // The game's own switches given (GameHooks::gameFlags), in order.
  std::vector<std::string> gameFlags;
  // --scan SECONDS: one-switch scanning from the start, a step every SECONDS (0.8 to 5)
  std::optional<double> scanSeconds;
};

// The options of this run as the launcher parsed them (defaults before launch()).
const LaunchOptions& launchOptions();
void setLaunchOptions(const LaunchOptions& options);

struct ParsedCommandLine {
  LaunchOptions options;
  std::optional<std::string> error;
};

// Arguments after the program name; `gameFlags` are the game's own switches.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<std::string>& gameFlags = {});
// The usage, with the game's line of help for its switches when it has one.
std::string usageText(const std::string& gameFlagsHelp = "");
// "colouring VERSION" and a line end, for --version.
std::string versionText();

// Builds the game's root clip (named "Main"), puts it on the stage and starts its timeline.
// A root that cannot be built is logged and replaced by an empty clip: the game goes on.
std::shared_ptr<MovieClip> installRoot(Stage& stage, const GameHooks& hooks);

// `colouring --headless --script FILE ...`: 0 after the script, 1 on a script error.
int runHeadless(const LaunchOptions& options, const GameHooks& hooks);

using WindowRunner = std::function<int(const LaunchOptions&, const GameHooks&)>;

// The whole of main(): parses the command line, sets the storage root and runs the headless
// driver or `window`. Usage errors exit with 2; --help and --version print and exit with 0.
int launch(int argc, char** argv, const GameHooks& hooks, const WindowRunner& window);

}  // namespace pf
