// JSON from outside the game (web answers, cache files, records), read with nlohmann::json
// under a nesting limit: a parsed value is copied, compared and printed by recursion, so a
// document nested thousands of levels deep would overflow the stack the first time it is
// touched. Such a document is refused while it is read, before any value exists.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pf::json {

// Far more than any answer or file of ours nests (the deepest, a registration answer, nests
// four levels), and far less than what would strain the stack.
inline constexpr int kMaxDepth = 64;

// Parses `text`; a discarded value (`is_discarded()`) when it is not JSON or nests objects and
// arrays more than `maxDepth` levels deep (`{}` is one level). A refusal for depth writes its
// reason into `why`; other text leaves `why` as the caller set it ("not a JSON object", ...).
nlohmann::json parse(std::string_view text, std::string* why = nullptr, int maxDepth = kMaxDepth);

}  // namespace pf::json
