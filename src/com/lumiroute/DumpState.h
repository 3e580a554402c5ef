// The promotion client's state in the driver's dump.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace lumi {
// Adds getAuthLoaded, moreGameListloaded, moreGamesEnable, master_id, udid, bannerVersion,
// bannerAlign, moreGamesVisible, moreGamesList (the keys in row order), moreGamesRows (the
// rows shown) and banner (the built banner) as top-level keys.
void addDumpState(nlohmann::json& dump);
}  // namespace lumi
