/*
 * Turns the command line and environment into one set of options and starts the game in one of two
 * ways. Control enters at launch, which parses the arguments, settles storage and services, stores
 * the options process-wide and registers the desktop extensions. It then calls runHeadless for a
 * script run or the window runner passed in by the caller. The order matters: the options are
 * stored before extensions are registered, and the service base is settled before the game is
 * asked whether its services are on. installRoot takes the stage as an argument and is not tied to
 * either way of running.
 */
#include "platform/backend/launch.h"

#include "platform/device/save_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/backend/headless.h"
#include "platform/backend/script_driver.h"
#include "platform/device/screen.h"
#include "platform/display/clip.h"
#include "platform/extensions/ads_desktop.h"
#include "platform/extensions/extension.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/stage/stage.h"
#include "platform/storage/paths.h"

namespace pf {

// The game's help is pasted in as it stands between the --version entry and the closing lines, so
// it has to end with its own line break to keep the blank line after it.
std::string usageText(const std::string& gameFlagsHelp) {
  return "usage: colouring [--size WxH] [--data DIR] [--services BASE] [--scan SECONDS]\n"
         "                 [--demo FILE [--out DIR]]\n"
         "       colouring --headless --script FILE [--out DIR] [--size WxH] [--data DIR]\n"
         "                 [--services BASE] [--ads MODE] [--pages DIR] [--scan SECONDS]\n"
         "       colouring --version | --help\n"
         "\n"
         "  --headless     run without a window on a virtual clock (needs --script)\n"
         "  --script FILE  the script to run headless (its language: see colouring(6))\n"
         "  --demo FILE    play a script in the window in real time, then go on playing\n"
         "  --out DIR      where screenshots and dumps go (default: the current folder)\n"
         "  --size WxH     window size in pixels (default: 4:3, up to 1024x768, fitting the\n"
         "                 screen; 1024x768 headless)\n"
         "  --data DIR     keep every stored file under DIR instead of the usual places\n"
         "  --services BASE  every publisher address under BASE (https, or http to a loopback\n"
         "                 host; default: $COLOURING_SERVICES, else the build's own base;\n"
         "                 a build without one makes no request of any kind). A headless\n"
         "                 run without it has its network off\n"
         "  --ads MODE     the stand-in advert services: on, nofill or off (default off)\n"
         "  --pages DIR    colouring pages of the family's own from DIR too (may be repeated)\n"
         "  --scan SECONDS one-switch scanning: the focus steps by itself every SECONDS\n"
         "                 (0.8 to 5; 1.5 is a good start); Space, Enter or a pad button picks\n"
         "  --version      print the version and exit\n" +
         gameFlagsHelp +
         "\n"
         "Where the game keeps its files, and the script language: man 6 colouring.\n";
}

#ifndef COLOURING_VERSION
// Used only when the build defines no version; --version then prints "colouring 0".
#define COLOURING_VERSION "0"
#endif

std::string versionText() { return std::string("colouring ") + COLOURING_VERSION + "\n"; }

namespace {

// A function-local static is built on first use, so the options can be read at any time, even
// before launch has run.
LaunchOptions& currentOptions() {
  static LaunchOptions o;
  return o;
}

// Reads "800x600" as 800 and 600. Both halves must be consumed to their last character and lie in
// 1 to 16384, so "800x", "800x600x2" and "0x600" fail. w may already be written when h fails, so
// the outputs count only on true.
bool parseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  auto whole = [](std::string_view v, int& out) {
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size() && out >= 1 && out <= 16384;
  };
  std::string_view sv(s);
  return whole(sv.substr(0, x), w) && whole(sv.substr(x + 1), h);
}

}  // namespace

const LaunchOptions& launchOptions() { return currentOptions(); }
// Overwrites the one shared object, so references handed out earlier by launchOptions() see the
// new values.
void setLaunchOptions(const LaunchOptions& options) { currentOptions() = options; }

// Stops at the first bad argument and returns with error set; the options read up to there stay in
// the result but are incomplete. A repeated option overwrites its earlier value, except --pages
// and the game's switches, which add up.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<std::string>& gameFlags) {
  ParsedCommandLine r;
  LaunchOptions& o = r.options;
  auto fail = [&](std::string msg) {
    r.error = std::move(msg);
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the outer loop does not read it again as an argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--services" &&
               std::find(gameFlags.begin(), gameFlags.end(), a) != gameFlags.end() &&
               (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
      // A game that has a switch "--services" takes it where no base follows.
      o.gameFlags.push_back(a);
    } else if (a == "--script" || a == "--demo" || a == "--out" || a == "--data" || a == "--size" ||
               a == "--services" || a == "--ads" || a == "--pages" || a == "--scan") {
      // An empty value counts as missing, so later code can take an empty string or path to mean
      // "not given".
      if (!value(v) || v.empty()) return fail(a + " needs a value");
      if (a == "--script") o.script = v;
      if (a == "--demo") o.demo = v;
      if (a == "--out") o.out = v;
      if (a == "--data") o.data = v;
      if (a == "--services") o.services = v;
      if (a == "--pages") o.pages.push_back(v);
      if (a == "--ads" && !parseAdsMode(v))
        return fail("--ads: '" + v + "' is not on, nofill or off");
      if (a == "--ads") o.ads = v;
      if (a == "--size" && !parseSize(v, o.width, o.height))
        return fail("--size: '" + v + "' is not WIDTHxHEIGHT (e.g. 800x600)");
      if (a == "--size") o.sizeGiven = true;
      if (a == "--scan") {
        double secs = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), secs);
        // The range test is written as a negation so that "nan", which from_chars accepts, is
        // refused too: every comparison with it is false.
        if (ec != std::errc() || p != v.data() + v.size() || !(secs >= 0.8 && secs <= 5))
          return fail("--scan: '" + v + "' is not a number of seconds from 0.8 to 5");
        o.scanSeconds = secs;
      }
    } else if (std::find(gameFlags.begin(), gameFlags.end(), a) != gameFlags.end()) {
      // Built-in names are matched first, so a game switch of the same name does not get here,
      // apart from the --services case above.
      o.gameFlags.push_back(a);
    } else {
      return fail("unknown argument '" + a + "'");
    }
  }
  // Help and version skip the checks on combinations, so "--headless --help" prints the usage
  // instead of asking for a script.
  if (o.help || o.version) return r;
  if (o.headless && o.script.empty()) return fail("--headless needs --script FILE");
  if (!o.headless && !o.script.empty()) return fail("--script is for --headless runs");
  if (o.headless && !o.demo.empty()) return fail("--demo plays in the window, not --headless");
  return r;
}

std::shared_ptr<MovieClip> installRoot(Stage& stage, const GameHooks& hooks) {
  // The game's screen is this stage's window, from the first thing the game builds on.
  DeviceScreen::init(stage);
  std::shared_ptr<MovieClip> root;
  if (hooks.createRoot) {
    try {
      root = hooks.createRoot();
    } catch (const std::exception& e) {
      devLog(std::string("[Launch] the game's root clip could not be built: ") + e.what());
    }
  }
  // Reached with no root when the hook is unset, threw or returned null; all three continue with
  // an empty clip.
  if (!root) root = std::make_shared<MovieClip>();
  if (root->name().empty()) root->setName("Main");
  stage.addChild(root);
  root->startTimeline();
  return root;
}

// Returns 1 when the art cannot be loaded or the script fails, otherwise the application's exit
// code.
int runHeadless(const LaunchOptions& options, const GameHooks& hooks) {
  setLaunchOptions(options);
  // A headless run reaches no service unless it was given one, and never starts an outside
  // program: addresses the game opens are only recorded (the dump's "opened").
  bool wasOnline = net::online();
  if (options.services.empty()) net::setOnline(false);
  net::setLaunchOutsidePrograms(false);
  net::clearOpenedAddresses();
  // Puts the network switch back on every return path. It is declared before the backend, so the
  // backend is destroyed first, while the run's own setting still holds.
  struct RestoreNetwork {
    bool online;
    ~RestoreNetwork() { net::setOnline(online); }
  } restore{wasOnline};
  // A headless run never opens a dialog: without --data or COLOURING_SAVE_DIR, saved pictures
  // go to the output folder.
  const char* saveDir = std::getenv("COLOURING_SAVE_DIR");
  if (!storageRootOverride() && !(saveDir && *saveDir)) setSaveFolderForTests(options.out);
  // Runs before the backend and the root clip exist, so a failure here leaves no stage to take
  // down.
  if (hooks.loadArt) {
    if (auto err = hooks.loadArt()) {
      std::fprintf(stderr, "colouring: %s\n", err->c_str());
      return 1;
    }
  }
  HeadlessBackend backend(options.width, options.height);
  if (hooks.addDumpState) backend.setDumpHook(hooks.addDumpState);
  ScriptLanguage language = ScriptLanguage::builtin();
  // The game's commands must be in the language before it is moved into the driver, which parses
  // the script with it.
  if (hooks.addScriptCommands) hooks.addScriptCommands(language);
  backend.installRoot(hooks);
  ScriptDriver driver(backend, options.out, options.script.string(), std::move(language));
  if (auto err = driver.runFile(options.script)) {
    std::fprintf(stderr, "%s\n", err->toString().c_str());
    return 1;
  }
  // A script that ends by "quit" gives 0, because endProgram exits with 0; a code the game set by
  // exiting itself is kept.
  return backend.runtime().application().exitCode();
}

// Returns the process exit code: 2 for a bad command line or a refused service base, 0 after help
// or version, otherwise whatever the chosen run returns.
int launch(int argc, char** argv, const GameHooks& hooks, const WindowRunner& window) {
  // Leaves out the program name, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedCommandLine cl = parseCommandLine(args, hooks.gameFlags);
  if (cl.error) {
    std::fprintf(stderr, "colouring: %s\n%s", cl.error->c_str(),
                 usageText(hooks.gameFlagsHelp).c_str());
    return 2;
  }
  const LaunchOptions& o = cl.options;
  if (o.help) {
    std::fputs(usageText(hooks.gameFlagsHelp).c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }
  // Set before the extensions, the art and the root clip, so whatever they store or load already
  // goes by the chosen root.
  if (!o.data.empty()) setStorageRoot(o.data);
  // A copy, because the environment may still supply the service base and the parsed options are
  // const.
  LaunchOptions run = o;
  // The command line wins over the environment, and a variable set to an empty string counts as
  // unset.
  if (run.services.empty())
    if (const char* env = std::getenv("COLOURING_SERVICES"); env && *env) run.services = env;
  if (!run.services.empty()) {
    // The game's own hook decides when there is one; otherwise only the form of the address is
    // checked. With no base at all, neither is asked.
    bool taken = hooks.useServices ? hooks.useServices(run.services)
                                   : net::secureAddress(run.services + "/");
    if (!taken) {
      std::fprintf(stderr,
                   "colouring: --services: '%s' is neither https nor http to a loopback host\n",
                   run.services.c_str());
      return 2;
    }
  }
  // Stored after the environment was merged in, so launchOptions() shows the base really in use.
  setLaunchOptions(run);
  registerDesktopExtensions(hooks.publisherKey);
  registerDesktopAdServices(parseAdsMode(o.ads).value_or(AdsMode::Off));
  // The headless run makes its own network decisions, so servicesOn is asked for window runs only.
  if (run.headless) return runHeadless(run, hooks);
  // A build without services makes no request of any kind: the network itself stays off.
  if (hooks.servicesOn && !hooks.servicesOn()) net::setOnline(false);
  net::setLaunchOutsidePrograms(true);
  return window(run, hooks);
}

}  // namespace pf
