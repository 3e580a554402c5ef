// The game with a hostile picture: nested symbols that multiply (each placing the one below it
// eight times, on two frames that play) put in as picture 1. The picture is refused within its
// node budget with a log line, and the strip and the other pictures keep working.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "platform/art/symbol_library.h"
#include "platform/log.h"
#include "platform/storage/paths.h"

namespace {

std::string nestedSymbols() {
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"655\" height=\"655\">"
      "<g data-symbol=\"Picture1\" data-origin=\"327.5 327.5\"><g data-instance=\"B0\"/></g>";
  for (int level = 0; level < 7; ++level) {
    std::string next = "<g data-instance=\"B" + std::to_string(level + 1) + "\"/>";
    s += "<g data-symbol=\"B" + std::to_string(level) + "\" data-play=\"\">";
    for (int frame : {1, 2}) {
      s += "<g data-frame=\"" + std::to_string(frame) + "\">";
      for (int i = 0; i < 8; ++i) s += next;
      s += "</g>";
    }
    s += "</g>";
  }
  return s + "<g data-symbol=\"B7\"><rect width=\"4\" height=\"4\" fill=\"#f00\"/></g></svg>";
}

class HostileArt : public GameTest {
 protected:
  std::string picture1 = (pf::assetsDirectory() / "pictures" / "pic01.svg").string();
  void TearDown() override {
    pf::SymbolLibrary::instance().loadFile(picture1);
    GameTest::TearDown();
  }
};

int refusals() {
  int n = 0;
  for (const auto& l : pf::logLines()) n += l.find("nodes; it is refused") != std::string::npos;
  return n;
}

TEST_F(HostileArt, NestedSymbolsAsPictureOneAreRefusedAndTheOtherPicturesPlay) {
  pf::setLogEcho(false);
  pf::SymbolLibrary::instance().loadText(nestedSymbols(), picture1);
  pf::clearLog();
  // Every thumbnail of the strip makes picture 1 as it starts: refused once, then at once.
  toColouring();
  EXPECT_EQ(refusals(), 1);
  run("tap selectUI.selectMC.baseMC.btn0\nwait 500\n");
  nlohmann::json first = dump();
  EXPECT_EQ(first["currentLabel"], "colour");
  EXPECT_TRUE(first["regions"].empty()) << first["regions"].dump();
  run("tap menuBtn\nwait 500\ntap selectUI.selectMC.baseMC.btn1\nwait 500\n");
  nlohmann::json second = dump();
  EXPECT_EQ(second["currentLabel"], "colour");
  ASSERT_FALSE(second["regions"].empty());
  auto hit = second["regions"][0]["hit"];
  run("tap " + std::to_string(hit["x"].get<double>()) + " " +
      std::to_string(hit["y"].get<double>()) + "\nwait 300\n");
  EXPECT_EQ(dump()["records"], 1);
  EXPECT_EQ(refusals(), 1);
  pf::setLogEcho(true);
}

}  // namespace
