// Containers with very many children: adding them costs O(1) each (each child remembers its
// place), and the remembered places never give a wrong index after inserts, moves and removals.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/clip.h"
#include "platform/display/display_object.h"
#include "platform/display/graphics.h"

namespace {

TEST(ManyChildren, TwoHundredThousandSiblingsKeepTheirIndices) {
  constexpr int kN = 200000;
  pf::Sprite parent;
  std::vector<pf::DisplayObject*> kids;
  for (int i = 0; i < kN; ++i) kids.push_back(parent.addChild(std::make_shared<pf::Shape>()));
  ASSERT_EQ(parent.numChildren(), kN);
  for (int i = 0; i < kN; i += 997) EXPECT_EQ(parent.getChildIndex(kids[size_t(i)]), i);

  // Places shift under an insert at the front, a move and a removal; the answers stay right.
  auto front = parent.addChildAt(std::make_shared<pf::Shape>(), 0);
  EXPECT_EQ(parent.getChildIndex(front), 0);
  EXPECT_EQ(parent.getChildIndex(kids[5]), 6);
  parent.setChildIndex(kids[10], 2);
  EXPECT_EQ(parent.getChildIndex(kids[10]), 2);
  EXPECT_EQ(parent.getChildIndex(kids[5]), 7);
  parent.removeChild(kids[0]);
  EXPECT_EQ(parent.getChildIndex(kids[5]), 6);
  EXPECT_EQ(parent.getChildIndex(kids[kN - 1]), kN - 1);
  pf::Sprite other;
  EXPECT_EQ(other.getChildIndex(kids[5]), -1) << "a child of another container";
  for (int i = 0; i < parent.numChildren(); i += 1009)
    EXPECT_EQ(parent.getChildIndex(parent.getChildAt(i)), i);
}

TEST(ManyChildren, ATimelineOfTwoHundredThousandChildrenIsBuiltInOrder) {
  auto clip = std::make_shared<pf::MovieClip>();
  constexpr int kN = 200000;
  for (int i = 0; i < kN; ++i) {
    pf::TimelineChild tc;
    tc.name = "c" + std::to_string(i);
    tc.firstFrame = 1;
    tc.lastFrame = 1;
    tc.make = [] { return std::make_shared<pf::Shape>(); };
    clip->addTimelineChild(std::move(tc));
  }
  clip->startTimeline();
  ASSERT_EQ(clip->numChildren(), kN);
  EXPECT_EQ(clip->getChildAt(0)->name(), "c0");
  EXPECT_EQ(clip->getChildAt(kN - 1)->name(), "c" + std::to_string(kN - 1));
}

}  // namespace
