// Which way a text runs, as its own letters say: for a page whose language is not the game's.
#pragma once

#include <string>

namespace pf::text {

enum class Direction { Neutral, LeftToRight, RightToLeft };

// The direction of the first letter that has one (digits and punctuation have none).
Direction baseDirection(const std::string& utf8);
// Whether the texts of this language run right to left ("ar", "he", "fa", ...).
bool rightToLeftLanguage(const std::string& lang);

}  // namespace pf::text
