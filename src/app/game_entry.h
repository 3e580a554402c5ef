// What the game hands the platform when it starts (see pf::GameHooks): its root clip, the extra
// state of a script dump, and any script commands of its own.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace pf {
class MovieClip;
class ScriptLanguage;
}  // namespace pf

namespace app {

// Loads the art of the assets folder once. Returns what is wrong when the game cannot start:
// the folder is missing, an art file in it cannot be read, or the main screen is not there.
std::optional<std::string> loadArt();

// The root clip "Main", built from the art symbol "Main" (an empty clip when there is none).
// Called once the runtime exists, before the clip goes on the stage.
std::shared_ptr<pf::MovieClip> createRoot();

// Adds the game's own state to a script dump (top-level keys beside "objects").
void addDumpState(nlohmann::json& dump);

// Adds game-specific commands to the script language.
void addScriptCommands(pf::ScriptLanguage& language);

}  // namespace app
