// Pencil history steps: what they keep, and that the memory they hold is what they report.
#include <gtest/gtest.h>
#include <malloc.h>

#include <vector>

#include "canvas/PenStep.h"
#include "platform/display/bitmap.h"

namespace {

// A layer with a few strokes of colour in it, as after some drawing.
pf::BitmapDataPtr drawnLayer() {
  auto layer = std::make_shared<pf::BitmapData>(850, 850, true, 0x00000000);
  for (int k = 0; k < 6; ++k)
    layer->fillRect({100.0 + 90 * k, 200.0 + 40 * k, 120, 14}, 0xFF2244FFu - 0x200000u * k);
  return layer;
}

TEST(PenStep, CaptureApplyAndOppositeRestoreTheBox) {
  auto layer = drawnLayer();
  auto before = layer->clone();
  auto step = PenStep::capture(*layer, 90, 190, 300, 120);
  layer->fillRect({80, 180, 400, 200}, 0xFFFF0000u);  // a stroke over the box and beyond
  auto after = layer->clone();
  auto redo = step->opposite(*layer);
  // Undo puts back the box only; what lies outside it stays as the stroke left it.
  step->applyTo(*layer);
  for (int y = 180; y < 380; y += 7)
    for (int x = 80; x < 480; x += 7) {
      bool inBox = x >= 90 && x < 390 && y >= 190 && y < 310;
      EXPECT_EQ(layer->getPixel32(x, y), (inBox ? *before : *after).getPixel32(x, y))
          << x << "," << y;
    }
  redo->applyTo(*layer);
  EXPECT_TRUE(layer->equals(*after));
  EXPECT_TRUE(step->compact());
}

// The allocator's own count: the steps hold what bytes() says, not the worst case of their
// compression buffers (which is about the size of the raw box).
TEST(PenStep, StepsHoldWhatTheyReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#else
  auto layer = drawnLayer();
  std::vector<PenStepPtr> steps;
  steps.reserve(200);
  malloc_trim(0);
  size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 100; ++i) {
    auto s = PenStep::capture(*layer, 50 + i, 150, 500, 300);
    steps.push_back(s->opposite(*layer));  // what undo makes for redo
    steps.push_back(std::move(s));
  }
  size_t held = mallinfo2().uordblks - before;
  size_t reported = 0;
  for (auto& s : steps) reported += s->bytes();
  // Each step is one allocation with its control block and one for its pixels; the
  // allocator adds a few bytes of its own to each.
  EXPECT_LE(held, reported + steps.size() * 64);
  EXPECT_GE(held + steps.size() * 64, reported);
  EXPECT_LT(reported, steps.size() * size_t(500 * 300 * 4) / 20) << "the box is compressed";
#endif
}

}  // namespace
