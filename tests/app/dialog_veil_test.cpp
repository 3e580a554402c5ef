// The quiet state under an open desktop dialog: nothing under it hears a tap or a key, and
// everything does again once it is gone.
#include <gtest/gtest.h>

#include "app/DialogVeil.h"
#include "platform/display/graphics.h"
#include "platform/runtime.h"

namespace {

TEST(DialogVeil, TakesEveryTapAndKeyWhileShownAndGivesThemBackAfter) {
  pf::Runtime rt;
  pf::Stage& stage = rt.stage();
  auto button = std::make_shared<pf::Sprite>();
  button->graphics().beginFill(0xff0000, 1);
  button->graphics().drawRect(100, 100, 200, 100);
  button->graphics().endFill();
  int clicks = 0, keys = 0;
  button->addEventListener(pf::ev::CLICK, [&](pf::Event&) { ++clicks; });
  stage.addChild(button);
  stage.addEventListener(pf::ev::KEY_DOWN, [&](pf::Event&) { ++keys; });
  auto tap = [&] {
    stage.pointerDownStage(150, 150);
    stage.pointerUpStage(150, 150);
  };
  tap();
  stage.appKey(pf::AppKey::Back);
  ASSERT_EQ(clicks, 1);
  ASSERT_EQ(keys, 1);

  DialogVeil::show(stage);
  DialogVeil::show(stage);  // once is enough
  EXPECT_TRUE(DialogVeil::shown(stage));
  EXPECT_EQ(stage.getChildIndex(stage.getChildByName(DialogVeil::NAME)), stage.numChildren() - 1);
  tap();
  stage.appKey(pf::AppKey::Back);
  EXPECT_EQ(clicks, 1) << "a tap reached the game under the dialog";
  EXPECT_EQ(keys, 1) << "a key reached the game under the dialog";

  DialogVeil::hide(stage);
  EXPECT_FALSE(DialogVeil::shown(stage));
  tap();
  stage.appKey(pf::AppKey::Back);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(keys, 2);
}

}  // namespace
