/*
 * Converts more-games entries between JSON and GameInfo, and checks the two strings the icon cache
 * goes by: the entry key and the icon version. A missing field is read as JSON null, so a partial
 * record still gives an entry.
 */
#include "com/lumiroute/GameInfo.h"

std::shared_ptr<GameInfo> GameInfo::fromRecord(const nlohmann::json& rec, bool takeIconLoaded) {
  if (!rec.is_object()) return nullptr;
  auto field = [&rec](const char* name) -> const nlohmann::json& {
    // One shared null, static because the lambda returns a reference that must outlive the call.
    static const nlohmann::json none;
    auto it = rec.find(name);
    return it != rec.end() ? *it : none;
  };
  auto gi = std::make_shared<GameInfo>();
  gi->campaign_id = lumi::toInt32(field("campaign_id"));
  gi->id_game = lumi::toInt32(field("id_game"));
  gi->title = lumi::toText(field("title"));
  gi->icon_url = lumi::toText(field("icon_url"));
  gi->icon_last_update = lumi::toText(field("icon_last_update"));
  gi->market_url = lumi::toText(field("market_url"));
  gi->featured = lumi::toInt32(field("featured"));
  gi->priority = lumi::toInt32(field("priority"));
  gi->icon_load_try = lumi::toInt32(field("icon_load_try"));
  gi->icon_load_timer = lumi::toInt32(field("icon_load_timer"));
  if (takeIconLoaded) {
    const auto& l = field("icon_loaded");
    // Accepts true, 1 and 1.0; the text "1" does not count.
    gi->icon_loaded = (l.is_boolean() && l.get<bool>()) || (l.is_number() && l.get<double>() == 1);
  }
  return gi;
}

std::string GameInfo::key() const {
  return std::to_string(campaign_id) + "_" + std::to_string(id_game);
}

nlohmann::json GameInfo::toJson() const {
  return {{"icon_bmp", nullptr},
          {"icon_loaded", icon_loaded},
          {"icon_load_try", icon_load_try},
          {"icon_load_timer", icon_load_timer},
          {"campaign_id", campaign_id},
          {"id_game", id_game},
          {"title", title},
          {"icon_url", icon_url},
          {"icon_last_update", icon_last_update},
          {"market_url", market_url},
          {"featured", featured},
          {"priority", priority}};
}

// "12_345" passes; "_5", "12_" and "1_2_3" fail, the last because its second underscore is not a
// digit.
bool isEntryKey(const std::string& key) {
  size_t us = key.find('_');
  if (us == std::string::npos || us == 0 || us + 1 >= key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (i == us) continue;
    if (key[i] < '0' || key[i] > '9') return false;
  }
  // At most ten digits a side: the numbers are 32-bit.
  return us <= 10 && key.size() - us - 1 <= 10;
}

// "2024-01" against "2023-12" is settled at the fourth character, 4 against 3, so the later digits
// do not matter. Equal versions give false, and an empty `stored` loses to a version with a digit
// above 0.
bool iconVersionNewer(const std::string& newer, const std::string& stored) {
  auto digit = [](const std::string& s, size_t i) {
    return i < s.size() && s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : 0;
  };
  for (size_t i = 0; i < newer.size(); ++i) {
    int a = digit(newer, i), b = digit(stored, i);
    if (a != b) return a > b;
  }
  return false;
}
