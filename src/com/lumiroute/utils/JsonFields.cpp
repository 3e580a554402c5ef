/*
 * Turns loosely typed JSON values into 32-bit integers or text, and shortens text for logs. There
 * are two integer readings: toInt32 always gives a number, wrapping or falling back to 0, while
 * int32Of gives none for whatever is not exactly a 32-bit integer. The functions share no state
 * and can be called in any order.
 */
#include "com/lumiroute/utils/JsonFields.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumi {

int32_t toInt32(const nlohmann::json& v) {
  auto wrap = [](double d) -> int32_t {
    if (!std::isfinite(d)) return 0;
    double t = std::trunc(d);
    // Reduces modulo 2^32 into the unsigned range first, since casting an out-of-range double is
    // undefined: 4294967295.0 becomes -1.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    auto u = static_cast<uint32_t>(m);
    return static_cast<int32_t>(u);
  };
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) {
    if (v.is_number_unsigned())
      return static_cast<int32_t>(static_cast<uint32_t>(v.get<uint64_t>()));
    return static_cast<int32_t>(static_cast<uint32_t>(v.get<int64_t>()));
  }
  if (v.is_number_float()) return wrap(v.get<double>());
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > 32) return 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole text must parse, so "12abc" gives 0, while "12.9" passes and is truncated to 12.
    if (end == s.c_str() || *end != '\0') return 0;
    return wrap(d);
  }
  return 0;
}

bool isInteger(const nlohmann::json& v) {
  if (v.is_number_integer()) return true;
  if (v.is_number_float()) {
    double d = v.get<double>();
    return std::isfinite(d) && std::trunc(d) == d;
  }
  return false;
}

std::optional<int32_t> int32Of(const nlohmann::json& v) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(),
                    hi = std::numeric_limits<int32_t>::max();
  // Tested before the signed case because is_number_integer() is also true for unsigned values,
  // and a huge one read as int64_t could turn negative.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    return u <= uint64_t(hi) ? std::optional(int32_t(u)) : std::nullopt;
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    return i >= lo && i <= hi ? std::optional(int32_t(i)) : std::nullopt;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d || d < double(lo) || d > double(hi))
      return std::nullopt;
    return int32_t(d);
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // Refuses a lone sign, and more than ten digits, so stoll below cannot overflow; "2147483648"
    // gets through here but fails the range check.
    if (i == s.size() || s.size() - i > 10) return std::nullopt;
    for (size_t k = i; k < s.size(); ++k)
      if (s[k] < '0' || s[k] > '9') return std::nullopt;
    long long n = std::stoll(s);
    return n >= lo && n <= hi ? std::optional(int32_t(n)) : std::nullopt;
  }
  return std::nullopt;
}

std::string toText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Whole floats drop the ".0" that dump() would print: 5.0 gives "5".
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15)
      return std::to_string(static_cast<long long>(d));
    return v.dump();
  }
  return {};
}

std::string clipForLog(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Steps back while the first dropped byte continues a UTF-8 character; the suffix comes on top
  // of maxBytes.
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace lumi
