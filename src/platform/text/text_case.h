// Unicode case mapping of UTF-8 text, for upper-cased labels and titles.
#pragma once

#include <string>

namespace pf::text {

// The text in upper or lower case by the Unicode mapping (ß becomes SS, Greek loses its
// accents as the mapping says); text that is not valid UTF-8 comes back unchanged.
std::string upperCase(const std::string& utf8);
std::string lowerCase(const std::string& utf8);

}  // namespace pf::text
