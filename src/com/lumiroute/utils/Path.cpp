/*
 * Joins the configured promotion bases with what is asked for; a picture name is split at its
 * slashes.
 */
#include "com/lumiroute/utils/Path.h"

#include "config/BuildSettings.h"
#include "platform/net/web.h"

std::string Path::url() { return config::promoApiBase(); }

std::string Path::icon(const std::string& fileName) {
  std::string out = config::promoImageBase();
  size_t from = 0;
  while (true) {
    size_t slash = fileName.find('/', from);
    std::string part =
        fileName.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    // Dot segments would climb out of the pictures' folder on the server.
    if (part == "." || part == "..") part = "%2E" + part.substr(1);
    // Encoding part by part keeps the separators: "a/b c" stays two parts, with the space escaped
    // inside the second.
    out += pf::net::encodeValue(part);
    if (slash == std::string::npos) break;
    out += '/';
    from = slash + 1;
  }
  return out;
}
