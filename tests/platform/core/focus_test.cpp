// Moving a focus without a pointer: reading order, the nearest box in a direction, and which
// buttons a press can reach now.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/graphics.h"
#include "platform/stage/focus.h"

namespace pf {
namespace {

// A screen like the colouring one: a top row of two buttons, a tall picture on the left and a
// column of small buttons beside it, two to a row.
const std::vector<Rect> kScreen = {
    {200, 10, 80, 30},   // 0 top, right
    {20, 10, 80, 30},    // 1 top, left
    {20, 60, 600, 600},  // 2 the picture
    {700, 80, 40, 40},   // 3 beside the picture, first row, left
    {760, 80, 40, 40},   // 4 first row, right
    {700, 140, 40, 40},  // 5 second row, left
    {760, 142, 40, 40},  // 6 second row, right (a little lower: the same row)
    {700, 340, 40, 40},  // 7 level with the picture's middle, still a row of its own
};

TEST(ReadingOrder, RowsTopToBottomAndLeftToRightOrMirrored) {
  EXPECT_EQ(readingOrder(kScreen, false), (std::vector<size_t>{1, 0, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(readingOrder(kScreen, true), (std::vector<size_t>{0, 1, 2, 4, 3, 6, 5, 7}));
  EXPECT_TRUE(readingOrder({}, false).empty());
}

struct DirectionCase {
  size_t from;
  Direction d;
  std::optional<size_t> want;
};

class Nearest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(Nearest, FindsTheBoxAhead) {
  const auto& c = GetParam();
  EXPECT_EQ(nearestInDirection(kScreen, c.from, c.d), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, Nearest,
    ::testing::Values(
        // Along a row and a column of the small buttons.
        DirectionCase{3, Direction::Right, 4}, DirectionCase{4, Direction::Left, 3},
        DirectionCase{3, Direction::Down, 5}, DirectionCase{6, Direction::Up, 4},
        // Off the small buttons to the left lies the picture; above the picture, the top
        // button nearer its middle.
        DirectionCase{3, Direction::Left, 2}, DirectionCase{2, Direction::Up, 0},
        // Nothing beyond the edges.
        DirectionCase{4, Direction::Right, std::nullopt},
        DirectionCase{1, Direction::Up, std::nullopt},
        // The top-left button is above the picture, not left of it.
        DirectionCase{2, Direction::Left, std::nullopt},
        // From the top row down: the picture below, not the small buttons far to the right.
        DirectionCase{1, Direction::Down, 2}));

TEST(Nearest, ABoxThatOnlyTouchesACornerIsNoRowNeighbour) {
  // A list row, the head of the list overlapping its top edge a little, and the next row's
  // neighbour: right goes to the neighbour, not up into the head.
  std::vector<Rect> boxes = {{16, 54, 110, 35}, {16, 19, 150, 38}, {126, 54, 110, 35}};
  EXPECT_EQ(nearestInDirection(boxes, size_t(0), Direction::Right), 2u);
}

// A stage with buttons: a press reaches what is shown and not covered.
class Buttons : public ::testing::Test {
 protected:
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 300);
  std::shared_ptr<Sprite> button(const std::string& name, double x, double y,
                                 bool tappable = true) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    s->graphics().beginFill(0xFF0000);
    s->graphics().drawRect(0, 0, 50, 30);
    s->graphics().endFill();
    s->setPosition(x, y);
    s->setButtonMode(true);
    if (tappable) s->addEventListener(ev::CLICK, [](Event&) {});
    stage->addChild(s);
    return s;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& t : reachableButtons(*stage)) out.push_back(t.object->name());
    return out;
  }
};

TEST_F(Buttons, OnlyShownUncoveredButtonsWithATapListenerCount) {
  auto a = button("a", 10, 10);
  auto hidden = button("hidden", 100, 10);
  hidden->setVisible(false);
  button("mute", 200, 10, false);  // the hand pointer, but nothing listens
  auto covered = button("covered", 10, 100);
  auto offStage = button("off", 500, 10);
  // A dialog over the covered button takes its presses.
  auto dialog = std::make_shared<Sprite>();
  dialog->graphics().beginFill(0xFFFFFF);
  dialog->graphics().drawRect(0, 90, 120, 60);
  dialog->graphics().endFill();
  stage->addChild(dialog);
  EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
  // The press point reaches the button.
  auto targets = reachableButtons(*stage);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(stage->hitTarget(targets[0].press), a.get());
  // Once the dialog goes, what it covered counts again.
  stage->removeChild(dialog.get());
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "covered"}));
}

TEST_F(Buttons, AButtonKeepingItsChildrenFromInputCountsOnce) {
  auto outer = button("outer", 10, 10);
  auto inner = std::make_shared<Sprite>();
  inner->setName("inner");
  inner->setButtonMode(true);
  inner->addEventListener(ev::CLICK, [](Event&) {});
  inner->graphics().beginFill(0);
  inner->graphics().drawRect(5, 5, 10, 10);
  inner->graphics().endFill();
  outer->addChild(inner);
  outer->setMouseChildren(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"outer"}));
}

}  // namespace
}  // namespace pf
