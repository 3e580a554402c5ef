#include "platform/json.h"

namespace pf::json {

nlohmann::json parse(std::string_view text, std::string* why, int maxDepth) {
  // The callback parser builds no value below a refused level and reads on iteratively, so
  // the refusal costs one pass over the text whatever its depth.
  bool tooDeep = false;
  auto limit = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using E = nlohmann::json::parse_event_t;
    if ((event == E::object_start || event == E::array_start) && depth >= maxDepth) tooDeep = true;
    return !tooDeep;
  };
  nlohmann::json v = nlohmann::json::parse(text.begin(), text.end(), limit, false);
  if (tooDeep) {
    if (why) *why = "nested more than " + std::to_string(maxDepth) + " levels deep";
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return v;
}

}  // namespace pf::json
