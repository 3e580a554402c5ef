// A symbol from an art file, on the headless stage, through a real screenshot file.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/art/symbol_library.h"
#include "platform/backend/headless.h"

namespace {

// Loads a symbol from an SVG file written on the spot, shows it on a headless stage and reads the
// pixels back from the PNG file. Window and stage differ in proportion, so every checked pixel
// also tests the stretch: stage point x, y lands on pixel 2x, y / 2. The process id in the folder
// name keeps parallel runs apart.
TEST(HeadlessScreenshot, ShowsASampleSymbolStretchedToTheWindow) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("colouring-sample-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // loadFile reads it.
  std::ofstream(dir / "sample.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
  <g data-symbol="Sample">
    <rect x="0" y="0" width="100" height="100" fill="#ff0000"/>
    <circle cx="150" cy="50" r="40" fill="#0000ff" stroke="#000000" stroke-width="4"/>
  </g>
</svg>)";
  pf::SymbolLibrary lib;
  ASSERT_TRUE(lib.loadFile((dir / "sample.svg").string()));

  pf::HeadlessBackend backend(2048, 384);  // the stage's x doubled, y halved
  auto sample = lib.create("Sample");
  sample->setPosition(100, 100);
  backend.stage().addChild(sample);
  ASSERT_TRUE(backend.writeScreenshot(dir / "shot.png"));

  cairo_surface_t* png = cairo_image_surface_create_from_png((dir / "shot.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 2048);
  EXPECT_EQ(cairo_image_surface_get_height(png), 384);
  auto at = [&](int x, int y) {
    // Rows are stride bytes apart, so the offset is added before the cast.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(png) +
                                            y * cairo_image_surface_get_stride(png));
    return row[x] & 0xFFFFFF;
  };
  EXPECT_EQ(at((100 + 50) * 2, (100 + 50) / 2), 0xFF0000u);   // in the square
  EXPECT_EQ(at((100 + 150) * 2, (100 + 50) / 2), 0x0000FFu);  // in the circle
  // The radius of 40 puts the top edge at y 10, and the stroke of 4 covers 8 to 12.
  EXPECT_EQ(at((100 + 150) * 2, (100 + 8) / 2), 0x000000u);   // on its outline
  EXPECT_EQ(at(20, 20), 0xFFFFFFu);                           // the stage behind
  cairo_surface_destroy(png);
  fs::remove_all(dir);
}

}  // namespace
