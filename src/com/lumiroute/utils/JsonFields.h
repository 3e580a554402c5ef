// The field helpers of the promotion client's JSON: numbers and texts read the way the
// server's answers and the cached info files are read, and texts cut for log lines.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lumi {
// A JSON value as a 32-bit integer the way the server's numbers are read: numbers truncated
// and wrapped, booleans 1/0, texts of an integer parsed, anything else 0.
int32_t toInt32(const nlohmann::json& v);
// Whether the value is a JSON integer (a number without a fractional part).
bool isInteger(const nlohmann::json& v);
// The value as a 32-bit integer when it is one: a JSON number without a fractional part, or a
// text of decimal digits (with an optional sign), within the 32-bit range; none otherwise.
// Ids go into folder names and keys: anything else must be skipped, never wrapped.
std::optional<int32_t> int32Of(const nlohmann::json& v);
// A JSON value as text: strings as they are, numbers in decimal, anything else empty.
std::string toText(const nlohmann::json& v);
// At most `maxBytes` of a text, cut on a character boundary (for log lines).
std::string clipForLog(const std::string& text, size_t maxBytes = 200);
}  // namespace lumi
