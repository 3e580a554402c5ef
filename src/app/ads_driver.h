// The driver's view of the adverts, the exit dialog and the shell's advert flags: dump keys and
// the commands that act on the advert on screen (docs/driver.md).
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace pf {
class ScriptLanguage;
}

namespace app {

void addAdsDumpState(nlohmann::json& dump);
void addAdsScriptCommands(pf::ScriptLanguage& language);

}  // namespace app
