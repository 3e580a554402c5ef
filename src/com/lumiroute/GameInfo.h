// One entry of the more-games list: what the server sent for a game, and where its icon is.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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

namespace lumi {
// A JSON value as a 32-bit integer the way the server's numbers are read: numbers truncated
// and wrapped, booleans 1/0, texts of an integer parsed, anything else 0.
int32_t toInt32(const nlohmann::json& v);
// Whether the value is a JSON integer (a number without a fractional part).
bool isInteger(const nlohmann::json& v);
// A JSON value as text: strings as they are, numbers in decimal, anything else empty.
std::string toText(const nlohmann::json& v);
// At most `maxBytes` of a text, cut on a character boundary (for log lines).
std::string clipForLog(const std::string& text, size_t maxBytes = 200);
}  // namespace lumi
