// A matrix that flattens everything (a zero scale, a determinant of 0) must hide only what it
// holds: the graphics context stays sound and everything after it is drawn.
#include <gtest/gtest.h>

#include "platform/display/bitmap.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"

namespace {

std::shared_ptr<pf::Shape> square(uint32_t rgb, double x, double y) {
  auto s = std::make_shared<pf::Shape>();
  s->graphics().beginFill(rgb);
  s->graphics().drawRect(x, y, 10, 10);
  s->graphics().endFill();
  return s;
}

TEST(FlatMatrix, HidesItsOwnSubtreeAndNothingAfterIt) {
  auto flatBitmapFill = std::make_shared<pf::Shape>();
  auto tile = std::make_shared<pf::BitmapData>(4, 4, false, 0xFF00FF00);
  flatBitmapFill->graphics().beginBitmapFill(tile, pf::Matrix::scale(0, 1));
  flatBitmapFill->graphics().drawRect(0, 0, 40, 40);
  flatBitmapFill->graphics().endFill();

  auto zeroScale = std::make_shared<pf::Sprite>();  // the loading bar starts at scale 0
  zeroScale->addChild(square(0x00FF00, 0, 0));
  zeroScale->setScaleX(0);
  auto singular = std::make_shared<pf::Sprite>();
  singular->addChild(square(0x00FF00, 0, 0));
  singular->setMatrix({1, 2, 2, 4, 0, 0});

  for (pf::DisplayObjectPtr flat :
       std::initializer_list<pf::DisplayObjectPtr>{flatBitmapFill, zeroScale, singular}) {
    pf::Sprite root;
    root.addChild(flat);
    root.addChild(square(0xFF0000, 20, 20));
    pf::BitmapData out(40, 40, false, 0xFFFFFFFF);
    out.draw(root);
    EXPECT_EQ(out.getPixel32(25, 25), 0xFFFF0000u) << "what comes after is drawn";
    EXPECT_EQ(out.getPixel32(5, 5), 0xFFFFFFFFu) << "the flat object shows nothing";
    if (flat != flatBitmapFill) {  // a flat fill still has its shape to hit
      EXPECT_FALSE(root.hitTestPoint(5, 5, true));
    }
  }
}

}  // namespace
