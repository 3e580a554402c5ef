// The platform's include arrows point down: each folder of src/platform/ includes its own files
// and the layers below it (docs/architecture.md, "The layers"), never the game. The arrows that
// still climb are listed below with why; each goes from the list when its fix lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first. `base` is the platform's root headers (log, geometry, colour, bounded JSON);
// `runtime` is runtime.h and runtime.cpp, the hub that owns the stage, the clock, the scheduler and
// the loop. Layers of the same rank are side by side and include none of each other.
const std::map<std::string, int>& ranks() {
  static const std::map<std::string, int> r = {
      {"base", 0},    {"events", 1}, {"data", 1},        {"storage", 1},  {"time", 2},
      {"display", 3}, {"stage", 4},  {"text", 5},        {"art", 6},      {"net", 7},
      {"media", 8},   {"device", 9}, {"extensions", 10}, {"runtime", 11}, {"backend", 12},
  };
  return r;
}

// The layer of a path below src/ ("platform/time/time.cpp"); empty outside the platform.
std::string layerOf(const std::string& path) {
  const std::string prefix = "platform/";
  if (path.rfind(prefix, 0) != 0) return "";
  std::string rest = path.substr(prefix.size());
  auto slash = rest.find('/');
  if (slash != std::string::npos) return rest.substr(0, slash);
  if (rest == "runtime.h" || rest == "runtime.cpp") return "runtime";
  return "base";
}

struct Climb {
  std::string file;     // below src/
  std::string include;  // as written
  const char* why;
};

// The climbs that remain. Most are services that find the one loop through Runtime::instance():
// the fix is a loop interface of the lower layer (post, scheduler, clock, stage, language) that
// the runtime hands in when it starts, which needs runtime.h and runtime.cpp.
const std::vector<Climb>& remaining() {
  static const std::vector<Climb> c = {
      {"platform/net/web.cpp", "platform/runtime.h",
       "completions go to the runtime's loop and the network signal to its application; the "
       "worker should be handed the post box and the signal"},
      {"platform/media/silent_sound.cpp", "platform/runtime.h",
       "silent channels end on the runtime's scheduler and clock; they should be handed those"},
  };
  return c;
}

struct Include {
  std::string file;
  std::string include;
};

// The header of a line `#include "name"` (spaces allowed around `#` and after `include`).
std::optional<std::string> quotedInclude(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return std::nullopt;
  size_t end = line.find('"', i + 1);
  if (end == std::string::npos) return std::nullopt;
  return line.substr(i + 1, end - i - 1);
}

std::vector<Include> platformIncludes() {
  fs::path src = fs::path(COLOURING_TEST_DATA).parent_path().parent_path() / "src";
  std::vector<Include> out;
  for (const auto& e : fs::recursive_directory_iterator(src / "platform")) {
    if (!e.is_regular_file()) continue;
    auto ext = e.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::string file = fs::relative(e.path(), src).generic_string();
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line))
      if (auto name = quotedInclude(line)) out.push_back({file, *name});
  }
  return out;
}

TEST(PlatformLayers, IncludesPointDown) {
  std::vector<Include> includes = platformIncludes();
  ASSERT_GT(includes.size(), 100u) << "the platform's sources were not found";
  std::set<std::pair<std::string, std::string>> listed, seen;
  for (const Climb& c : remaining()) listed.insert({c.file, c.include});

  for (const Include& i : includes) {
    std::string from = layerOf(i.file), to = layerOf(i.include);
    ASSERT_TRUE(ranks().count(from)) << i.file << " lies in no layer of the table";
    bool down;
    if (to.empty()) {
      down = false;  // the game, or the build's settings: the platform knows nothing of them
    } else {
      ASSERT_TRUE(ranks().count(to)) << i.include << " (in " << i.file << ") lies in no layer";
      down = to == from || ranks().at(to) < ranks().at(from);
    }
    if (down) continue;
    if (listed.count({i.file, i.include})) {
      seen.insert({i.file, i.include});
      continue;
    }
    ADD_FAILURE() << i.file << " (" << from << ") includes " << i.include << " ("
                  << (to.empty() ? "outside the platform" : to)
                  << "): a lower layer never includes a higher one; hand the lower layer what it "
                     "needs (an interface it declares, a callback, an event)";
  }
  for (const Climb& c : remaining())
    EXPECT_TRUE(seen.count({c.file, c.include}))
        << c.file << " no longer includes " << c.include << ": take it off the list";
}

// The table itself: every folder of the platform has a layer, so a new folder is placed on
// purpose.
TEST(PlatformLayers, EveryFolderHasALayer) {
  fs::path platform =
      fs::path(COLOURING_TEST_DATA).parent_path().parent_path() / "src" / "platform";
  for (const auto& e : fs::directory_iterator(platform)) {
    if (!e.is_directory()) continue;
    EXPECT_TRUE(ranks().count(e.path().filename().string()))
        << e.path().filename() << " has no place in the platform's layers";
  }
}

}  // namespace
