// The rate prompt, the privacy screen and the consent bar in runs of the script driver: their
// state in the dump, the calendar command, and what a new run of the game starts from.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace pf {
class ScriptLanguage;
}

namespace services {

// A new root is a new run: the privacy screen and the gameplay service are made anew, links
// in rich text open through the safe opener only.
void resetRun();
// "ratePrompt", "privacy" and "consentBar" (docs/driver.md).
void addDumpState(nlohmann::json& dump);
// "days N": the calendar the rate prompt reads moves by N days; "consent-zone": asks the
// consent-zone service as a caller of the dormant check would.
void addScriptCommands(pf::ScriptLanguage& language);

}  // namespace services
