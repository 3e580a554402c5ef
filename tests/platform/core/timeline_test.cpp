/*
 * Checks how a MovieClip moves through its frames: which timeline children exist on a frame, which
 * frame scripts run, and how labels and play state move the play head. Each test makes a Runtime
 * first, fills a clip with children, scripts or labels, and then calls startTimeline(). After that
 * the play head moves either by a direct goto or by rt.runFrames(), which advances a playing clip
 * only while it is on the stage.
 */
#include <gtest/gtest.h>

#include "platform/display/clip.h"
#include "platform/runtime.h"

using namespace pf;

namespace {

// Each entry gives a name, the first and last frame of its span, both inclusive, and a factory for
// the child. No length is set, so the total of 5 frames comes from the spans themselves.
std::shared_ptr<MovieClip> clipWithSpans() {
  auto c = std::make_shared<MovieClip>();
  auto mk = [] { return std::make_shared<Sprite>(); };
  c->addTimelineChild({"always", 1, 5, mk});
  c->addTimelineChild({"a", 1, 3, mk});
  c->addTimelineChild({"b", 2, 2, mk});
  c->addTimelineChild({"late", 4, 5, mk});
  c->startTimeline();
  return c;
}

TEST(Timeline, ChildrenLiveOnTheirSpans) {
  Runtime rt;
  auto c = clipWithSpans();
  EXPECT_EQ(c->totalFrames(), 5);
  ASSERT_NE(c->getChildByName("a"), nullptr);
  EXPECT_EQ(c->getChildByName("b"), nullptr);

  DisplayObject* a1 = c->getChildByName("a");
  c->gotoAndStop(2);
  DisplayObject* b1 = c->getChildByName("b");
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(c->getChildByName("a"), a1) << "kept while the play head stays in its span";
  // Stacking follows the timeline order, not the order of creation.
  EXPECT_LT(c->getChildIndex(a1), c->getChildIndex(b1));

  c->gotoAndStop(3);
  EXPECT_EQ(c->getChildByName("b"), nullptr);
  EXPECT_EQ(c->getChildByName("a"), a1);

  c->gotoAndStop(5);
  EXPECT_EQ(c->getChildByName("a"), nullptr);
  ASSERT_NE(c->getChildByName("late"), nullptr);

  // Entering a span from outside creates the child anew.
  auto aGone = c->getChildByName("always");
  c->gotoAndStop(2);
  EXPECT_NE(c->getChildByName("a"), nullptr);
  EXPECT_NE(c->getChildByName("b"), b1);
  EXPECT_EQ(c->getChildByName("always"), aGone);
}

TEST(Timeline, CodeChildrenStayAndTimelineChildrenStackBelowThem) {
  Runtime rt;
  auto c = clipWithSpans();
  auto mine = std::make_shared<Sprite>();
  mine->setName("mine");
  c->addChild(mine);
  // Frame 2 creates "b" after "mine" was added, yet "mine" must keep the last index.
  c->gotoAndStop(2);
  EXPECT_EQ(c->getChildAt(c->numChildren() - 1), mine.get());
  c->gotoAndStop(5);
  EXPECT_EQ(c->getChildByName("mine"), mine.get());
}

TEST(Timeline, ScriptsRunOnEnteringTheirFrame) {
  Runtime rt;
  auto c = std::make_shared<MovieClip>();
  c->setTotalFrames(4);
  std::vector<int> ran;
  c->addFrameScript(1, [&] { ran.push_back(1); });
  // The clip stores this closure, so it captures c by reference; a copied shared_ptr would make
  // the clip own itself.
  c->addFrameScript(3, [&] {
    ran.push_back(3);
    c->stop();
  });
  rt.stage().addChild(c);
  c->startTimeline();
  rt.runFrames(2);
  EXPECT_EQ(c->currentFrame(), 1) << "clips start stopped";
  c->play();
  rt.runFrames(5);  // plays 2, 3 and stops there
  EXPECT_EQ(c->currentFrame(), 3);
  EXPECT_FALSE(c->isPlaying());
  c->gotoAndStop(3);  // the frame it is on: not entered again
  // Frame 4 has no script and is the last frame, so one more frame wraps to 1 and runs that script
  // a second time.
  c->gotoAndPlay(4);
  rt.runFrames(1);  // loops to 1
  EXPECT_EQ(c->currentFrame(), 1);
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 1}));
}

TEST(Timeline, LabelsAndNestedClipsStartWhenPlaced) {
  Runtime rt;
  auto outer = std::make_shared<MovieClip>();
  outer->addFrameLabel(2, "show");
  bool innerSawParent = false;
  outer->addTimelineChild({"inner", 2, 2, [&] {
                             auto in = std::make_shared<MovieClip>();
                             MovieClip* raw = in.get();
                             // The script must find a parent, so the inner clip has to be attached
                             // before its first frame runs.
                             in->addFrameScript(1, [raw, &innerSawParent] {
                               innerSawParent = raw->parent() != nullptr;
                             });
                             return in;
                           }});
  outer->startTimeline();
  outer->gotoAndStop("show");
  EXPECT_EQ(outer->currentFrame(), 2);
  EXPECT_EQ(outer->currentLabel(), "show");
  EXPECT_TRUE(innerSawParent);
  outer->gotoAndStop("nowhere");  // unknown label: logged, nothing moves
  EXPECT_EQ(outer->currentFrame(), 2);
}

TEST(Timeline, AClipOffTheStageDoesNotPlay) {
  Runtime rt;
  auto c = std::make_shared<MovieClip>();
  c->setTotalFrames(10);
  c->startTimeline();
  c->play();
  rt.runFrames(3);
  EXPECT_EQ(c->currentFrame(), 1);
  rt.stage().addChild(c);
  rt.runFrames(3);
  // The play() made off the stage still holds: three frames from frame 1 give 4.
  EXPECT_EQ(c->currentFrame(), 4);
}

}  // namespace
