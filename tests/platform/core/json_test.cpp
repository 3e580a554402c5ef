// The bounded JSON reader: documents up to the nesting limit are read as nlohmann reads them;
// deeper ones (objects, arrays, mixed, at the top or deep inside a normal document) are refused
// while they are read, with the reason; brackets inside strings are text, not nesting.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nest(const std::string& open, const std::string& close, int n,
                 const std::string& core = "1") {
  std::string s;
  for (int i = 0; i < n; ++i) s += open;
  s += core;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

TEST(BoundedJson, ReadsUpToTheLimitAndRefusesBeyondIt) {
  const int limit = pf::json::kMaxDepth;
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {"arrays at the limit", nest("[", "]", limit), false},
      {"arrays one past", nest("[", "]", limit + 1), true},
      {"objects at the limit", nest("{\"k\":", "}", limit - 1, "{}"), false},
      {"objects one past", nest("{\"k\":", "}", limit, "{}"), true},
      {"mixed one past", nest("{\"k\":[", "]}", (limit + 1) / 2 + 1), true},
      {"300,000 arrays", nest("[", "]", 300000), true},
      {"100,000 objects", nest("{\"a\":", "}", 100000), true},
      {"unclosed 100,000 arrays", std::string(100000, '['), true},
      {"deep in a normal answer",
       "{\"success\":true,\"games\":[1,2],\"extra\":" + nest("[", "]", 300000) + "}", true},
      {"brackets in strings are text", "{\"a\":\"" + std::string(1000, '[') + "\"}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    nlohmann::json v = pf::json::parse(c.text, &why);
    EXPECT_EQ(v.is_discarded(), c.refused);
    if (c.refused)
      EXPECT_EQ(why, "nested more than " + std::to_string(limit) + " levels deep");
    else
      EXPECT_EQ(v, nlohmann::json::parse(c.text));
  }
}

TEST(BoundedJson, BrokenTextIsNotJson) {
  std::string why = "broken";
  EXPECT_TRUE(pf::json::parse("{\"a\":", &why).is_discarded());
  EXPECT_EQ(why, "broken");
  EXPECT_TRUE(pf::json::parse("", &why).is_discarded());
  EXPECT_EQ(pf::json::parse("[[2]]", &why, 2), nlohmann::json::parse("[[2]]"));
  EXPECT_TRUE(pf::json::parse("[[[2]]]", &why, 2).is_discarded());
}

}  // namespace
