// The promotion client's record in the local key-value storage ("LumiRoute_data"): it keeps
// the device identifier once the server has seen it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

class Data {
 public:
  static constexpr const char* NAME = "LumiRoute_data";
  // Sets the field and writes the record through (a failed write is ignored: logged only).
  static void save(const std::string& key, const nlohmann::json& value);
  // The stored value; null when absent.
  static nlohmann::json load(const std::string& key);
  static void clear();
};
