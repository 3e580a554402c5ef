// One entry of the more-games list: what the server sent for a game, and where its icon is.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "com/lumiroute/utils/JsonFields.h"
#include "platform/display/bitmap.h"

class GameInfo {
 public:
  pf::BitmapDataPtr icon_bmp;  // the decoded icon; never written to the cache
  bool icon_loaded = false;
  int32_t icon_load_try = 0;
  int32_t icon_load_timer = 0;
  int32_t campaign_id = 0;
  int32_t id_game = 0;
  std::string title;
  std::string icon_url;
  std::string icon_last_update;
  std::string market_url;
  int32_t featured = 0;
  int32_t priority = 0;

  // An entry from a record (a server entry or a cached info file): the fields by name, numbers
  // as 32-bit integers, `featured` true/false as 1/0. `icon_loaded` only when the record's is
  // true (or 1) and `takeIconLoaded` is set. Null when the record is not an object.
  static std::shared_ptr<GameInfo> fromRecord(const nlohmann::json& rec, bool takeIconLoaded);

  // The entry's key: campaign number, "_", game number ("12_345").
  std::string key() const;
  // The info file's object (icon_bmp always null).
  nlohmann::json toJson() const;
};

// Two runs of decimal digits joined by "_": the only keys that name cache folders.
bool isEntryKey(const std::string& key);

// Whether the icon version `newer` is newer than `stored`: digit by digit over the positions
// of `newer` (a non-digit, or a position past the end of `stored`, counts as 0); the first
// position that differs decides.
bool iconVersionNewer(const std::string& newer, const std::string& stored);
