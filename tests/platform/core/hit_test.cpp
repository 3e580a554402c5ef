#include <gtest/gtest.h>

#include <tuple>

#include "platform/display/clip.h"
#include "platform/display/graphics.h"
#include "platform/runtime.h"

using namespace pf;

namespace {

// A picture-like tree: a container with two region clips (white squares) and line work (a
// black stroke over the border between them) drawn on top, not a clip.
struct Picture {
  Runtime rt;
  std::shared_ptr<MovieClip> mc = std::make_shared<MovieClip>();
  std::shared_ptr<MovieClip> left = std::make_shared<MovieClip>();
  std::shared_ptr<MovieClip> right = std::make_shared<MovieClip>();
  std::shared_ptr<Shape> lines = std::make_shared<Shape>();
  Picture() {
    mc->setName("mc");
    left->setName("left");
    right->setName("right");
    for (auto* r : {left.get(), right.get()}) {
      r->graphics().beginFill(0xFFFFFF);
      r->graphics().drawRect(0, 0, 100, 100);
    }
    right->setX(100);
    lines->graphics().lineStyle(6, 0x000000);
    lines->graphics().moveTo(100, 0);
    lines->graphics().lineTo(100, 100);
    mc->addChild(left);
    mc->addChild(right);
    mc->addChild(lines);
    mc->setPosition(50, 40);
    rt.stage().addChild(mc);
  }
  DisplayObject* at(double x, double y) { return rt.stage().hitTarget({x, y}); }
};

TEST(HitTest, ShapeOverClipTargetsTheNearestInteractiveAncestor) {
  Picture p;
  EXPECT_EQ(p.at(50 + 20, 40 + 50), p.left.get());
  EXPECT_EQ(p.at(50 + 180, 40 + 50), p.right.get());
  // On the line: the shape is not interactive, so its parent takes the press, not a region.
  EXPECT_EQ(p.at(50 + 101, 40 + 50), p.mc.get());
  EXPECT_EQ(p.at(10, 10), nullptr);
}

TEST(HitTest, InputEnablingPerObjectAndPerSubtree) {
  Picture p;
  p.left->setMouseEnabled(false);  // presses on it fall through to what lies below
  EXPECT_EQ(p.at(50 + 20, 40 + 50), nullptr);
  p.left->setMouseEnabled(true);
  p.mc->setMouseChildren(false);  // the container takes presses for all of its children
  EXPECT_EQ(p.at(50 + 20, 40 + 50), p.mc.get());
  p.mc->setMouseChildren(true);
  p.right->setVisible(false);
  EXPECT_EQ(p.at(50 + 180, 40 + 50), nullptr);
}

TEST(HitTest, ByBoundsAndByShape) {
  Runtime rt;
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawCircle(50, 50, 50);
  s->setPosition(100, 100);
  rt.stage().addChild(s);
  // The corner of the circle's box is inside the bounds but outside the shape.
  EXPECT_TRUE(s->hitTestPoint(105, 105, false));
  EXPECT_FALSE(s->hitTestPoint(105, 105, true));
  EXPECT_TRUE(s->hitTestPoint(150, 150, true));
  EXPECT_EQ(rt.stage().hitTarget({105, 105}), nullptr);
  EXPECT_EQ(rt.stage().hitTarget({150, 150}), s.get());
}

TEST(HitTest, TransformsAndCoordinates) {
  Runtime rt;
  auto outer = std::make_shared<Sprite>();
  auto inner = std::make_shared<Sprite>();
  outer->setPosition(100, 50);
  outer->setScale(2);
  inner->setPosition(10, 10);
  inner->graphics().beginFill(0);
  inner->graphics().drawRect(0, 0, 10, 10);
  outer->addChild(inner);
  rt.stage().addChild(outer);
  EXPECT_EQ(inner->localToGlobal({5, 5}), (Point{130, 80}));
  EXPECT_EQ(inner->globalToLocal({130, 80}), (Point{5, 5}));
  Rect b = inner->getBounds(nullptr);
  EXPECT_DOUBLE_EQ(b.x, 120);
  EXPECT_DOUBLE_EQ(b.w, 20);
  EXPECT_EQ(rt.stage().hitTarget({135, 85}), inner.get());
  EXPECT_DOUBLE_EQ(outer->width(), 20);
  outer->setWidth(40);
  EXPECT_DOUBLE_EQ(outer->scaleX(), 4);
}

TEST(Pointer, TapRollAndHandCursor) {
  Runtime rt;
  auto btn = std::make_shared<Sprite>();
  btn->graphics().beginFill(0x00FF00);
  btn->graphics().drawRect(0, 0, 100, 50);
  btn->setButtonMode(true);
  rt.stage().addChild(btn);
  std::vector<std::string> got;
  for (const char* t : {ev::ROLL_OVER, ev::ROLL_OUT, ev::MOUSE_DOWN, ev::MOUSE_UP, ev::CLICK})
    btn->addEventListener(t, [&got, t](Event&) { got.push_back(t); });
  Stage& st = rt.stage();
  st.pointerMoveStage(10, 10);
  EXPECT_EQ(st.cursor(), CursorShape::Hand);
  st.pointerDownStage(10, 10);
  st.pointerUpStage(20, 20);
  st.pointerMoveStage(300, 300);
  EXPECT_EQ(st.cursor(), CursorShape::Arrow);
  // Pressed on the button but released outside it: no tap.
  st.pointerDownStage(10, 10);
  st.pointerUpStage(300, 300);
  EXPECT_EQ(got, (std::vector<std::string>{"rollOver", "mouseDown", "mouseUp", "click", "rollOut",
                                           "rollOver", "mouseDown", "rollOut"}));
}

TEST(Pointer, WindowStretchMapsToStageUnits) {
  RuntimeOptions o;
  o.windowWidth = 2048;
  o.windowHeight = 384;  // exact fit: x doubled, y halved
  Runtime rt(o);
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(0);
  s->graphics().drawRect(500, 500, 20, 20);
  rt.stage().addChild(s);
  bool tapped = false;
  s->addEventListener(ev::CLICK, [&](Event& e) {
    auto& m = static_cast<MouseEvent&>(e);
    tapped = m.stageX == 510 && m.stageY == 510;
  });
  rt.stage().pointerDown(1020, 255);
  rt.stage().pointerUp(1020, 255);
  EXPECT_TRUE(tapped);
}

TEST(Gestures, TwoFingersGiveZoomWithPerAxisFactorsAndPan) {
  Runtime rt;
  std::vector<std::pair<double, double>> zooms;
  std::vector<std::pair<double, double>> pans;
  rt.stage().addEventListener(ev::GESTURE_ZOOM, [&](Event& e) {
    auto& g = static_cast<GestureEvent&>(e);
    zooms.push_back({g.scaleX, g.scaleY});
  });
  rt.stage().addEventListener(ev::GESTURE_PAN, [&](Event& e) {
    auto& g = static_cast<GestureEvent&>(e);
    pans.push_back({g.offsetX, g.offsetY});
  });
  Stage& st = rt.stage();
  st.touchBegin(1, 400, 300);
  st.touchBegin(2, 600, 400);
  // One finger that moves while the other stays is judged at its second move.
  st.touchMove(2, 650, 400);
  EXPECT_TRUE(zooms.empty());
  st.touchMove(2, 700, 400);  // horizontal span 200 -> 300, vertical 100 -> 100
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_DOUBLE_EQ(zooms[0].first, 1.5);
  EXPECT_DOUBLE_EQ(zooms[0].second, 1.0);
  ASSERT_EQ(pans.size(), 1u);
  EXPECT_DOUBLE_EQ(pans[0].first, 50);  // the midpoint moved 50 to the right
  st.touchEnd(2, 700, 400);
  st.touchMove(1, 420, 300);  // one finger: no gesture
  EXPECT_EQ(zooms.size(), 1u);
  st.touchEnd(1, 420, 300);
}

// Fingers are reported one at a time; a drag with both, whatever the size of its steps, and a
// spacing that wavers a little are no zoom. A slow pinch adds up until it is one.
TEST(Gestures, TwoFingersDraggedTogetherAreAPanAndNeverAZoom) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int, double, double>> moves;  // finger, window x, y
    size_t zooms;
    double factor;  // product of the zoom factors
  } cases[] = {
      {"upward in steps of 20", {{1, 300, 380}, {2, 500, 380}, {1, 300, 360}, {2, 500, 360}}, 0, 1},
      {"upward in steps of 100",
       {{1, 300, 300}, {2, 500, 300}, {1, 300, 200}, {2, 500, 200}},
       0,
       1},
      {"sideways, the spacing wavering by 4 %",
       {{2, 538, 400}, {1, 330, 400}, {2, 560, 400}, {1, 362, 400}},
       0,
       1},
      {"a slow pinch, 5 % a step",
       {{2, 505, 400}, {1, 295, 400}, {2, 510, 400}, {1, 290, 400}},
       1,
       1.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    std::vector<double> zooms;
    int pans = 0;
    rt.stage().addEventListener(
        ev::GESTURE_ZOOM, [&](Event& e) { zooms.push_back(static_cast<GestureEvent&>(e).scaleX); });
    rt.stage().addEventListener(ev::GESTURE_PAN, [&](Event&) { ++pans; });
    Stage& st = rt.stage();
    st.touchBegin(1, 300, 400);
    st.touchBegin(2, 500, 400);
    for (auto [finger, x, y] : c.moves) st.touchMove(finger, x, y);
    EXPECT_EQ(zooms.size(), c.zooms);
    double product = 1;
    for (double z : zooms) product *= z;
    EXPECT_NEAR(product, c.factor, 1e-9);
    if (c.zooms == 0) {
      EXPECT_GT(pans, 0);  // the drags move the midpoint; the pinch does not
    }
    st.touchEnd(2, 0, 0);
    st.touchEnd(1, 0, 0);
  }
}

TEST(Gestures, LiftingThePinchFingersIsNoTap) {
  Runtime rt;
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(0);
  s->graphics().drawRect(0, 0, 1024, 768);
  rt.stage().addChild(s);
  int taps = 0;
  s->addEventListener(ev::CLICK, [&](Event&) { ++taps; });
  Stage& st = rt.stage();
  st.touchBegin(1, 400, 300);
  st.touchBegin(2, 600, 300);
  st.touchMove(2, 700, 300);
  st.touchEnd(2, 700, 300);
  st.touchEnd(1, 400, 300);
  EXPECT_EQ(taps, 0);
  st.touchBegin(1, 400, 300);  // a plain one-finger tap still counts
  st.touchEnd(1, 400, 300);
  EXPECT_EQ(taps, 1);
}

TEST(Keys, PrioritiesAndCancellableDefault) {
  Runtime rt;
  std::vector<std::string> order;
  rt.stage().addEventListener(
      ev::KEY_DOWN, [&](Event&) { order.push_back("dialog"); }, false, 0);
  rt.stage().addEventListener(
      ev::KEY_DOWN,
      [&](Event& e) {
        order.push_back("promo");
        if (static_cast<KeyboardEvent&>(e).key == AppKey::Menu) {
          e.preventDefault();
          e.stopImmediatePropagation();
        }
      },
      false, 100);
  EXPECT_TRUE(rt.stage().appKey(AppKey::Back));
  EXPECT_FALSE(rt.stage().appKey(AppKey::Menu));
  EXPECT_EQ(order, (std::vector<std::string>{"promo", "dialog", "promo"}));
}

}  // namespace
