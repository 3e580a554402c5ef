// The game's executable: a window, or a headless script run (see docs/driver.md).
#include "app/game_entry.h"
#include "config/BuildSettings.h"
#include "platform/backend/launch.h"
#include "platform/backend/sdl_window.h"
#include "settings/Settings.h"

// The services setter, the services query and the app functions are handed over uncalled, for the
// launcher to use. The publisher key, the flags and their help text are worked out here, before
// pf::launch() gets the arguments. Its result is the exit code.
int main(int argc, char** argv) {
  pf::GameHooks hooks;
  hooks.createRoot = app::createRoot;
  hooks.addDumpState = app::addDumpState;
  hooks.addScriptCommands = app::addScriptCommands;
  hooks.loadArt = app::loadArt;
  hooks.useServices = config::setServicesBase;
  hooks.servicesOn = config::servicesOn;
  hooks.publisherKey = config::publisherKey();
  hooks.gameFlags = settings::commandLineFlags();
  hooks.gameFlagsHelp = settings::commandLineHelp();
  return pf::launch(argc, argv, hooks, pf::runWindow);
}
