// The pictures the server hands out, drawn as SVG in tools/publisher/art/ and rendered to PNG
// when the server starts.
#pragma once

#include <map>
#include <string>

namespace publisher {

// NAME.svg of `dir` rendered at the size its root element gives: "NAME.png" -> PNG bytes.
// Pictures that cannot be rendered are left out (with a line on standard error).
std::map<std::string, std::string> renderArt(const std::string& dir);

}  // namespace publisher
