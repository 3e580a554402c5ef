// The layers of the source tree and what each may include. A lower layer never includes a
// higher one or a sibling: it raises an event, calls a callback it was handed, or declares a
// small interface that the layer above fills in. The runtime includes only itself (and
// libraries), so it knows nothing of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every folder of src/ and the folders its files may include, its own among them.
// `main.cpp` at the top is the program: it may include everything.
const std::map<std::string, std::set<std::string>>& allowedIncludes() {
  static const std::set<std::string> base = {"platform", "config", "localization"};
  auto with = [](std::set<std::string> s, std::initializer_list<std::string> more) {
    s.insert(more);
    return s;
  };
  static const std::map<std::string, std::set<std::string>> table = {
      // No exception: what the runtime needs of the game's build settings (the publisher's key
      // of the device identity) is handed down at launch, not read from config/.
      {"platform", {"platform"}},
      {"config", {"platform", "config"}},
      {"localization", base},
      // The four beside each other: none includes another.
      {"canvas", with(base, {"canvas"})},
      {"com/lumiroute", with(base, {"com/lumiroute"})},
      {"ads", with(base, {"ads"})},
      {"privacy", with(base, {"privacy"})},
      {"pages", with(base, {"pages"})},
      // The grown-ups' corner and its settings: the shell hands it the sound switch and acts
      // on its changes.
      {"settings", with(base, {"settings"})},
      {"app",
       with(base, {"canvas", "com/lumiroute", "ads", "privacy", "pages", "settings", "app"})},
      {"main.cpp",
       with(base, {"canvas", "com/lumiroute", "ads", "privacy", "pages", "settings", "app"})},
  };
  return table;
}

// The folder (table key) a path relative to src/ belongs to; none for an unknown one.
std::optional<std::string> layerOf(const std::string& path) {
  std::optional<std::string> best;
  for (const auto& [layer, allowed] : allowedIncludes()) {
    bool file = layer.find('.') != std::string::npos;
    bool match = file ? path == layer : path.rfind(layer + "/", 0) == 0;
    if (match && (!best || layer.size() > best->size())) best = layer;
  }
  return best;
}

struct Include {
  int line;
  std::string target;
};

// The header a line includes, quoted or angled alike (a game header must not come in as
// <app/Main.h> either); none for another line.
std::optional<std::string> includedBy(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return std::nullopt;
  size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
  if (end == std::string::npos) return std::nullopt;
  return line.substr(i + 1, end - i - 1);
}

std::vector<Include> includesOf(const fs::path& file) {
  std::vector<Include> out;
  std::ifstream in(file);
  std::string text;
  for (int n = 1; std::getline(in, text); ++n)
    if (auto target = includedBy(text)) out.push_back({n, *target});
  return out;
}

fs::path sourceRoot() { return fs::path(COLOURING_TEST_DATA).parent_path().parent_path() / "src"; }

TEST(Layers, TheTableNamesEveryFolderOfTheSourceTree) {
  const fs::path src = sourceRoot();
  ASSERT_TRUE(fs::is_directory(src)) << src;
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    ++files;
    std::string rel = fs::relative(e.path(), src).generic_string();
    EXPECT_TRUE(layerOf(rel)) << rel << " lies in no layer: add its folder to the table";
  }
  EXPECT_GT(files, 100u);
}

// Every include that climbs or crosses to a sibling, as "file:line (layer) includes header
// (layer)"; `checked` counts the includes of game and runtime headers that were looked at.
std::vector<std::string> violations(const fs::path& src, size_t& checked) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".in")) continue;
    std::string rel = fs::relative(e.path(), src).generic_string();
    std::optional<std::string> from = layerOf(rel);
    if (!from) continue;  // reported by the test above
    const std::set<std::string>& allowed = allowedIncludes().at(*from);
    for (const Include& inc : includesOf(e.path())) {
      std::optional<std::string> to = layerOf(inc.target);
      if (!to) continue;  // a library's header
      ++checked;
      if (!allowed.count(*to))
        out.push_back(rel + ":" + std::to_string(inc.line) + " (" + *from + ") includes " +
                      inc.target + " (" + *to + ")");
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Layers, NoFileIncludesALayerAboveItsOwnOrASibling) {
  const fs::path src = sourceRoot();
  ASSERT_TRUE(fs::is_directory(src)) << src;
  size_t checked = 0;
  for (const std::string& v : violations(src, checked)) ADD_FAILURE() << v;
  EXPECT_GT(checked, 500u);
}

// The scan on a small tree with the faults it exists for: the canvas reaching up into the
// shell, a sibling including a sibling, the runtime including the game's settings, and a game
// header taken in angle brackets.
TEST(Layers, TheScanFindsEachKindOfWrongArrow) {
  pf::testing::TempDir tmp;
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((tmp / rel).parent_path());
    std::ofstream(tmp / rel) << text;
  };
  write("canvas/DrawUI.cpp",
        "#include \"canvas/DrawUI.h\"\n#include <vector>\n#include \"app/Main.h\"\n");
  write("privacy/Policy.cpp", "#include \"localization/Loc.h\"\n#include \"canvas/hooks.h\"\n");
  write("platform/ident.cpp", "#include \"platform/log.h\"\n  #include \"config/values.h\"\n");
  write("ads/Ads.h", "#include <com/lumiroute/LumiRoute.h>\n");
  write("app/Main.cpp", "#include \"privacy/Policy.h\"\n#include \"canvas/DrawUI.h\"\n");
  write("main.cpp", "#include \"app/Main.h\"\n");
  size_t checked = 0;
  EXPECT_EQ(violations(tmp.path(), checked),
            (std::vector<std::string>{
                "ads/Ads.h:1 (ads) includes com/lumiroute/LumiRoute.h (com/lumiroute)",
                "canvas/DrawUI.cpp:3 (canvas) includes app/Main.h (app)",
                "platform/ident.cpp:2 (platform) includes config/values.h (config)",
                "privacy/Policy.cpp:2 (privacy) includes canvas/hooks.h (canvas)"}));
  EXPECT_EQ(checked, 10u);
}

// The libraries that only the runtime speaks to: their headers are included under platform/
// alone, so that a phone's platform can replace them without touching the game.
bool platformLibrary(const std::string& header) {
  static const char* const prefixes[] = {"SDL",  "SDL2/",    "cairo", "pango/",  "glib",
                                         "gio/", "gobject/", "curl/", "librsvg/"};
  for (const char* p : prefixes)
    if (header.rfind(p, 0) == 0) return true;
  return false;
}

// Every include of such a library outside platform/, as "file:line includes header".
std::vector<std::string> libraryLeaks(const fs::path& src) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".in")) continue;
    std::string rel = fs::relative(e.path(), src).generic_string();
    if (layerOf(rel).value_or("") == "platform") continue;
    for (const Include& inc : includesOf(e.path()))
      if (platformLibrary(inc.target))
        out.push_back(rel + ":" + std::to_string(inc.line) + " includes " + inc.target);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Layers, SdlCairoPangoAndGlibOnlyUnderThePlatform) {
  for (const std::string& v : libraryLeaks(sourceRoot())) ADD_FAILURE() << v;
}

TEST(Layers, ALibraryIncludedByTheGameIsFound) {
  pf::testing::TempDir tmp;
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((tmp / rel).parent_path());
    std::ofstream(tmp / rel) << text;
  };
  write("localization/Case.cpp", "#include <glib.h>\n#include <zlib.h>\n");
  write("canvas/Draw.h", "#include <vector>\n  #include \"cairo.h\"\n");
  write("app/Window.cpp", "#include <SDL2/SDL.h>\n#include <pango/pangocairo.h>\n");
  write("main.cpp", "#include <SDL.h>\n");
  write("platform/text/case.cpp", "#include <glib.h>\n#include <SDL.h>\n");
  EXPECT_EQ(libraryLeaks(tmp.path()), (std::vector<std::string>{
                                          "app/Window.cpp:1 includes SDL2/SDL.h",
                                          "app/Window.cpp:2 includes pango/pangocairo.h",
                                          "canvas/Draw.h:2 includes cairo.h",
                                          "localization/Case.cpp:1 includes glib.h",
                                          "main.cpp:1 includes SDL.h",
                                      }));
}

// The circles among the files of `folder`, each as "a -> b -> a": a file stands with its
// header for one module (app/Main for Main.h and Main.cpp), and an include of b's header by
// either of a's files is an arrow from a to b.
std::vector<std::string> circlesIn(const fs::path& src, const std::string& folder) {
  auto moduleOf = [](std::string rel) { return rel.substr(0, rel.rfind('.')); };
  std::map<std::string, std::set<std::string>> arrows;
  for (const auto& e : fs::recursive_directory_iterator(src / folder)) {
    std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::string from = moduleOf(fs::relative(e.path(), src).generic_string());
    arrows[from];
    for (const Include& inc : includesOf(e.path()))
      if (inc.target.rfind(folder + "/", 0) == 0 && moduleOf(inc.target) != from)
        arrows[from].insert(moduleOf(inc.target));
  }
  std::vector<std::string> out;
  std::map<std::string, int> state;  // 1 on the path being walked, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> walk = [&](const std::string& m) {
    state[m] = 1;
    path.push_back(m);
    for (const std::string& next : arrows[m]) {
      if (state[next] == 1) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it)
          circle += *it + " -> ";
        out.push_back(circle + next);
      } else if (state[next] == 0) {
        walk(next);
      }
    }
    path.pop_back();
    state[m] = 2;
  };
  for (const auto& [m, to] : arrows)
    if (state[m] == 0) walk(m);
  return out;
}

// The shell's screens and services hand their wishes up through callbacks and small interfaces
// (SaveUI's showGame, LeaveUiShell), never by including the root clip that includes them.
TEST(Layers, TheShellsFilesFormNoCircle) {
  for (const std::string& c : circlesIn(sourceRoot(), "app")) ADD_FAILURE() << c;
}

TEST(Layers, ACircleOfIncludesIsFound) {
  pf::testing::TempDir tmp;
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((tmp / rel).parent_path());
    std::ofstream(tmp / rel) << text;
  };
  write("app/Main.h", "#include \"app/Screen.h\"\n");
  write("app/Main.cpp", "#include \"app/Main.h\"\n#include \"app/Save.h\"\n");
  write("app/Save.cpp", "#include \"app/Save.h\"\n#include \"app/Main.h\"\n");
  write("app/Screen.h", "#include \"platform/display/clip.h\"\n");
  EXPECT_EQ(circlesIn(tmp.path(), "app"),
            std::vector<std::string>{"app/Main -> app/Save -> app/Main"});
  write("app/Save.cpp", "#include \"app/Save.h\"\n#include \"app/Screen.h\"\n");
  EXPECT_TRUE(circlesIn(tmp.path(), "app").empty());
}

// Library headers that look like game folders belong to no layer.
TEST(Layers, OnlyTheGameFoldersAreLayers) {
  for (const char* outside : {"gtest/gtest.h", "nlohmann/json.hpp", "cairo.h", "com/other.h",
                              "application/x.h", "main.h"})
    EXPECT_FALSE(layerOf(outside)) << outside;
  EXPECT_EQ(layerOf("com/lumiroute/utils/Path.h").value_or("none"), "com/lumiroute");
}

}  // namespace
