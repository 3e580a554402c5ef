// Address checks of pf::net: which addresses may be fetched, and value encoding.
#include <cctype>
#include <string>

#include "platform/net/web.h"

namespace pf::net {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool loopbackV4(const std::string& host) {
  // Exactly four decimal parts of 0-255, the first 127 (no short or hexadecimal forms).
  int parts = 0;
  size_t i = 0;
  int first = -1;
  // Runs once more with i at the end, so that a trailing dot counts as an empty part and is
  // refused.
  while (i <= host.size()) {
    size_t j = i;
    while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j]))) ++j;
    // At most three digits get past this, so std::stoi has a number to read and cannot overflow.
    if (j == i || j - i > 3) return false;
    int v = std::stoi(host.substr(i, j - i));
    if (v > 255) return false;
    if (parts == 0) first = v;
    ++parts;
    if (j == host.size()) break;
    if (host[j] != '.') return false;
    i = j + 1;
  }
  return parts == 4 && first == 127;
}

}  // namespace

// Accepts https to any host and http to a loopback host. The host is cut out in steps: scheme,
// then authority up to the first '/', '?' or '#', then the port removed.
bool secureAddress(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  std::string low = lower(url);
  bool https = low.rfind("https://", 0) == 0;
  bool http = !https && low.rfind("http://", 0) == 0;
  if (!https && !http) return false;
  size_t start = https ? 8 : 7;
  // Lowercasing keeps the length, so a position found in `url` also fits `low`.
  size_t end = url.find_first_of("/?#", start);
  std::string authority =
      low.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // No user part: "http://127.0.0.1@elsewhere/" goes elsewhere.
  if (authority.empty() || authority.find('@') != std::string::npos ||
      authority.find('\\') != std::string::npos)
    return false;
  std::string host = authority;
  // An IPv6 host contains colons, so its port is looked for after the bracket: "[::1]:8080" gives
  // "[::1]".
  if (host[0] == '[') {
    size_t close = host.find(']');
    if (close == std::string::npos) return false;
    std::string rest = host.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return false;
    host = host.substr(0, close + 1);
  } else if (size_t colon = host.find(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  if (host.empty()) return false;
  if (https) return true;
  // The whole host must match, so "localhost.example" is refused.
  return host == "localhost" || host == "[::1]" || loopbackV4(host);
}

// Works on bytes, not characters: a space becomes "%20" and a UTF-8 "é" becomes "%C3%A9". An
// escaped byte takes three characters, hence the reserve.
std::string encodeValue(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ',') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace pf::net
