// Scripts run in-process against the headless backend: what each input command feeds the stage,
// how tap PATH finds a point that a hit test really reaches, time, keys and the state dump.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/headless.h"
#include "platform/backend/script_driver.h"
#include "platform/backend/temp_dir.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

namespace pf {
namespace {

// Runs short scripts through a ScriptDriver on a headless backend and checks what the stage, the
// runtime, the application and the output directory show afterwards. The fixture builds a root
// clip holding a panel with one button; a test changes that tree or adds listeners, then calls
// run(). Each run() makes a new driver on the same backend, so time and frame counts carry over
// between runs within a test. Listeners write into locals captured by reference, which the test
// reads once run() has returned. box() puts its coordinates into the drawing, so the sprite's own
// position is left alone.
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
  auto s = std::make_shared<Sprite>();
  s->setName(name);
  s->graphics().beginFill(0x3366CC);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

// A window of 800 x 600, so that stage units and window pixels differ.
class DriverTest : public ::testing::Test {
 public:
  // The local shared pointers end with this constructor, so the display tree is what keeps panel
  // and btn alive. The raw members only borrow them and hold while the objects stay in the tree.
  DriverTest() : backend(800, 600) {
    auto main = std::make_shared<MovieClip>();
    main->setName("Main");
    root = backend.installRoot(main);
    auto p = std::make_shared<Sprite>();
    p->setName("panel");
    root->addChild(p);
    panel = p.get();
    auto b = box("btn", 100, 100, 100, 100);
    panel->addChild(b);
    btn = b.get();
  }

  // An empty result means the script went through without an error, hence the
  // ASSERT_FALSE(run(...)) in the tests. The name script.txt is what error messages begin with.
  std::optional<ScriptError> run(const std::string& script) {
    ScriptDriver driver(backend, out.path(), "script.txt");
    auto err = driver.runText(script);
    // Read before the driver goes out of scope. Each run overwrites the value, so it tells about
    // the latest script.
    ended = driver.programEnded();
    return err;
  }

  // A sprite over the button's left three quarters (its centre included).
  Sprite* addCover(double w = 75) {
    // The cover is added to root after panel and so lies above the button. The default width
    // covers x 100 to 175, which includes the centre at 150; a width of 100 hides the whole
    // button.
    auto c = box("cover", 100, 100, w, 100);
    root->addChild(c);
    return c.get();
  }

  testing::TempDir out;
  HeadlessBackend backend;
  MovieClip* root = nullptr;
  Sprite* panel = nullptr;
  Sprite* btn = nullptr;
  bool ended = false;
};

// A tap at the button's centre would land on the cover, so the driver has to find another point.
// What is left free is the strip from x = 175 to 200.
TEST_F(DriverTest, TapPathReachesThePartOfAnObjectThatIsNotCovered) {
  Sprite* cover = addCover();
  std::vector<double> clicksAt;
  int coverClicks = 0;
  btn->addEventListener(ev::CLICK,
                        [&](Event& e) { clicksAt.push_back(static_cast<MouseEvent&>(e).stageX); });
  cover->addEventListener(ev::CLICK, [&](Event&) { ++coverClicks; });

  ASSERT_FALSE(run("tap panel.btn"));
  ASSERT_EQ(clicksAt.size(), 1u);
  EXPECT_GE(clicksAt[0], 175);
  EXPECT_LT(clicksAt[0], 200);
  EXPECT_EQ(coverClicks, 0);
  EXPECT_EQ(backend.runtime().frameCount(), 1u);  // press, release, then one frame
}

TEST_F(DriverTest, TapPathOnAShapeTapsTheObjectThatTakesItsInput) {
  auto icon = std::make_shared<Shape>();
  icon->setName("icon");
  icon->graphics().beginFill(0xFF0000);
  icon->graphics().drawRect(150, 150, 20, 20);
  btn->addChild(icon);
  addCover(40);  // covers 100..140, not the icon
  std::vector<MouseEvent> clicks;
  // The event is copied because its coordinates are checked after the dispatch is over.
  btn->addEventListener(ev::CLICK,
                        [&](Event& e) { clicks.push_back(static_cast<MouseEvent&>(e)); });

  ASSERT_FALSE(run("tap panel.btn.icon"));
  ASSERT_EQ(clicks.size(), 1u);
  // The point must lie in the icon's own square, not just anywhere on the button: (145, 145) is
  // free and would also click btn, but it would fail here.
  EXPECT_GE(clicks[0].stageX, 150);
  EXPECT_LT(clicks[0].stageX, 170);
  EXPECT_GE(clicks[0].stageY, 150);
  EXPECT_LT(clicks[0].stageY, 170);
}

struct Unreachable {
  const char* what;
  // The parameters are built before any fixture exists, so a case cannot hold the objects it
  // changes. It gets the running test's fixture here and changes it before the script starts.
  std::function<void(DriverTest&)> arrange;
  const char* path;
  const char* fragment;
};

// Lets gtest print the case's name in place of the bytes of the struct.
void PrintTo(const Unreachable& u, std::ostream* os) { *os << u.what; }

// gtest accepts only letters, digits and underscores in these names, so "hidden parent" becomes
// hidden_parent. The results must also differ from each other.
std::string caseName(const ::testing::TestParamInfo<Unreachable>& p) {
  std::string n = p.param.what;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
}

class DriverUnreachable : public DriverTest, public ::testing::WithParamInterface<Unreachable> {};

TEST_P(DriverUnreachable, TapPathFailsWithTheLine) {
  GetParam().arrange(*this);
  int clicks = 0;
  btn->addEventListener(ev::CLICK, [&](Event&) { ++clicks; });
  auto err = run(std::string("tick 1\ntap ") + GetParam().path + "\ntick 5");
  ASSERT_TRUE(err) << GetParam().what;
  EXPECT_EQ(err->line, 2);
  EXPECT_NE(err->toString().find(GetParam().fragment), std::string::npos) << err->toString();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(backend.runtime().frameCount(), 1u);  // the run stopped at the error
}

// Each case takes away the reachable points in its own way. With the hidden parent, btn itself
// stays visible; with x = 5000, its drawing starts at 5100. An unknown path has a message of its
// own, apart from a known object that has no point to tap.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverUnreachable,
    ::testing::Values(
        Unreachable{"unknown", [](DriverTest&) {}, "panel.nothing", "unknown path 'panel.nothing'"},
        Unreachable{"hidden parent", [](DriverTest& fx) { fx.panel->setVisible(false); },
                    "panel.btn", "no point of 'panel.btn'"},
        Unreachable{"fully covered", [](DriverTest& fx) { fx.addCover(100); }, "panel.btn",
                    "no point of 'panel.btn'"},
        Unreachable{"off the stage", [](DriverTest& fx) { fx.btn->setX(5000); }, "panel.btn",
                    "no point"},
        Unreachable{"mouse disabled", [](DriverTest& fx) { fx.btn->setMouseEnabled(false); },
                    "panel.btn", "no point"}),
    caseName);

TEST_F(DriverTest, DragPressesMovesWithAFrameAfterEachAndReleases) {
  struct Seen {
    std::string type;
    uint64_t frame;
    double x;
  };
  std::vector<Seen> seen;
  Stage& st = backend.stage();
  // The type is captured by value, since the loop variable changes while the listeners live on.
  // The frame count is taken at the moment of dispatch, which shows where frames fall between the
  // events.
  for (const char* type : {ev::MOUSE_DOWN, ev::MOUSE_MOVE, ev::MOUSE_UP})
    st.addEventListener(type, [&, type](Event& e) {
      seen.push_back({type, backend.runtime().frameCount(), static_cast<MouseEvent&>(e).stageX});
    });

  ASSERT_FALSE(run("drag 0 300 100 300 4"));
  std::vector<std::string> types;
  for (auto& s : seen) types.push_back(s.type);
  ASSERT_EQ(types, (std::vector<std::string>{"mouseDown", "mouseMove", "mouseMove", "mouseMove",
                                             "mouseMove", "mouseUp"}));
  std::vector<uint64_t> frames;
  std::vector<double> xs;
  for (auto& s : seen) frames.push_back(s.frame), xs.push_back(s.x);
  // The press and the first move both see frame 0, as no frame runs between them. Each of the four
  // moves is followed by one frame, so the release sees 4, and the frame after it makes 5.
  EXPECT_EQ(frames, (std::vector<uint64_t>{0, 0, 1, 2, 3, 4}));
  // From 0 to 100 in 4 steps each move adds 25, and the release repeats the end point. These
  // values are exact in a double, so plain equality works.
  EXPECT_EQ(xs, (std::vector<double>{0, 25, 50, 75, 100, 100}));
  EXPECT_EQ(backend.runtime().frameCount(), 5u);
}

TEST_F(DriverTest, PinchZoomsByTheFactorAroundItsCentre) {
  struct Param {
    const char* script;
    double factor;
  };
  for (Param p : {Param{"pinch 400 300 2 8", 2.0}, Param{"pinch 400 300 0.5 5", 0.5}}) {
    double product = 1;
    int events = 0;
    Point at;
    ListenerId id = backend.stage().addEventListener(ev::GESTURE_ZOOM, [&](Event& e) {
      auto& g = static_cast<GestureEvent&>(e);
      // Each event carries the change since the one before, so the whole zoom is the product of
      // the factors and not the last value.
      product *= g.scaleX;
      at = {g.stageX, g.stageY};
      ++events;
    });
    // The second pinch starts with the frames of the first already counted, so only the difference
    // is compared.
    uint64_t before = backend.runtime().frameCount();
    ASSERT_FALSE(run(p.script));
    // The listener refers to locals of this loop pass, so it must go before the pass ends and the
    // next pinch sends events.
    backend.stage().removeEventListener(id);
    EXPECT_NEAR(product, p.factor, 1e-9) << p.script;
    EXPECT_GE(events, 5) << p.script;
    EXPECT_NEAR(at.x, 400, 1e-6);
    EXPECT_NEAR(at.y, 300, 1e-6);
    int steps = p.factor == 2.0 ? 8 : 5;
    // One frame per step and one more at the end: 9 for the 8 steps, 6 for the 5.
    EXPECT_EQ(backend.runtime().frameCount() - before, uint64_t(steps + 1)) << p.script;
  }
}

TEST_F(DriverTest, WaitRunsTimersOnTheWayAndTickRunsFrames) {
  double firedAt = -1;
  setTimeout([&] { firedAt = backend.runtime().now(); }, 100);
  ASSERT_FALSE(run("wait 250\n"));
  // The timer sees the clock at its own due time, not at the 250 ms where the wait ends.
  EXPECT_EQ(firedAt, 100);
  EXPECT_EQ(backend.runtime().now(), 250);
  // 250 / 33.3 is 7.5, so seven whole frames fit. The clock still stops at 250, past the last
  // frame, and the three ticks then add to the seven.
  EXPECT_EQ(backend.runtime().frameCount(), 7u);  // frames at 33.3, 66.7, ... 233.3 ms
  ASSERT_FALSE(run("tick 3"));
  EXPECT_EQ(backend.runtime().frameCount(), 10u);
}

TEST_F(DriverTest, AParseErrorAnywhereRunsNothing) {
  auto err = run("tick 5\nwait 100\nbogus\n");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->toString(), "script.txt:3: unknown command 'bogus'");
  EXPECT_EQ(backend.runtime().frameCount(), 0u);
}

// No listener prevents the key's default, so the application asks to exit and the tick after it is
// not run. Ending this way is not a script error.
TEST_F(DriverTest, BackKeyLeftToItsDefaultEndsTheProgram) {
  ASSERT_FALSE(run("key back\ntick 5"));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(backend.runtime().application().exitRequested());
  EXPECT_EQ(backend.runtime().frameCount(), 0u);
}

TEST_F(DriverTest, PadBackLeftToItsDefaultEndsTheProgram) {
  ASSERT_FALSE(run("pad b\ntick 5"));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(backend.runtime().application().exitRequested());
}

// Navigation keys and pad buttons reach the stage as presses and releases; the pad's B, Back
// and Start are the application's back and menu keys.
TEST_F(DriverTest, NavigationKeysAndPadButtonsReachTheStage) {
  std::vector<std::string> seen;
  for (const char* type : {ev::NAV_DOWN, ev::NAV_UP})
    backend.stage().addEventListener(type, [&seen](Event& e) {
      auto& n = static_cast<NavEvent&>(e);
      // Builds entries such as "+enter@pad": the sign tells press from release, and the suffix
      // marks an event that came from the pad.
      seen.push_back(std::string(e.type() == ev::NAV_DOWN ? "+" : "-") + navKeyName(n.key) +
                     (n.fromPad ? "@pad" : ""));
    });
  std::vector<AppKey> keys;
  backend.stage().addEventListener(ev::KEY_DOWN, [&](Event& e) {
    keys.push_back(static_cast<KeyboardEvent&>(e).key);
    // Without this the default of "pad back" would end the program, and the commands after it
    // would not run.
    e.preventDefault();
  });
  ASSERT_FALSE(
      run("key tab\nkey-down space\nkey-up space\npad a\npad rb\npad left\npad x\n"
          "pad back\npad start\nkey shift-ctrl-y"));
  // "key" and "pad" give a press and a release, while key-down and key-up give one each. Pad a
  // arrives as enter, rb as plus and x as ctrl-z. Pad back and start are absent here because they
  // come as KEY_DOWN, collected in keys.
  EXPECT_EQ(seen, (std::vector<std::string>{"+tab", "-tab", "+space", "-space", "+enter@pad",
                                            "-enter@pad", "+plus@pad", "-plus@pad", "+left@pad",
                                            "-left@pad", "+ctrl-z@pad", "-ctrl-z@pad",
                                            "+shift-ctrl-y", "-shift-ctrl-y"}));
  EXPECT_EQ(keys, (std::vector<AppKey>{AppKey::Back, AppKey::Menu}));
  EXPECT_FALSE(ended);
}

TEST_F(DriverTest, BackKeyPreventedByTheGameGoesOn) {
  std::vector<AppKey> keys;
  backend.stage().addEventListener(ev::KEY_DOWN, [&](Event& e) {
    keys.push_back(static_cast<KeyboardEvent&>(e).key);
    e.preventDefault();
  });
  ASSERT_FALSE(run("key back\nkey menu\nkey search\nkey other\ntick 2"));
  EXPECT_FALSE(ended);
  EXPECT_EQ(keys, (std::vector<AppKey>{AppKey::Back, AppKey::Menu, AppKey::Search, AppKey::Other}));
  // Key commands run no frames of their own, so only the two ticks count.
  EXPECT_EQ(backend.runtime().frameCount(), 2u);
}

TEST_F(DriverTest, LifecycleCommandsSignalTheApplication) {
  std::vector<std::string> signals;
  Application& app = backend.runtime().application();
  app.addEventListener(ev::DEACTIVATE, [&](Event&) { signals.push_back("deactivate"); });
  app.addEventListener(ev::ACTIVATE, [&](Event&) { signals.push_back("activate"); });
  ASSERT_FALSE(run("deactivate\ntick 1\nactivate"));
  EXPECT_EQ(signals, (std::vector<std::string>{"deactivate", "activate"}));
  EXPECT_TRUE(app.active());
}

TEST_F(DriverTest, QuitEndsTheScript) {
  ASSERT_FALSE(run("tick 1\nquit\ntick 5"));
  EXPECT_TRUE(ended);
  EXPECT_EQ(backend.runtime().frameCount(), 1u);
}

TEST_F(DriverTest, DumpDescribesTheAskedObjectsInStageUnits) {
  root->setTotalFrames(3);
  root->stop();
  // The root is stopped on frame 2, so the tick in the script leaves it there and currentFrame is
  // 2.
  root->gotoAndStop(2);
  auto clip = std::make_shared<MovieClip>();
  clip->setName("anim");
  clip->setTotalFrames(4);
  clip->setPosition(10, 20);
  btn->addChild(clip);
  clip->startTimeline();
  clip->play();
  auto field = std::make_shared<TextField>();
  field->setName("title");
  field->setText("Hello");
  root->addChild(field);
  // Hides the button through its parent alone, to tell its own flag from the effective one. The
  // title hangs on root and stays visible.
  panel->setVisible(false);
  backend.setDumpHook([](nlohmann::json& j) { j["game"] = {{"screen", "start"}}; });

  ASSERT_FALSE(run("tick 1\ndump state panel.btn panel.btn.anim title missing.one"));
  std::ifstream f(out / "state.json");
  ASSERT_TRUE(f.good());
  nlohmann::json j = nlohmann::json::parse(f);
  EXPECT_EQ(j["currentFrame"], 2);
  EXPECT_EQ(j["frames"], 1);
  EXPECT_EQ(j["game"]["screen"], "start");
  // Reading through const references cannot insert a missing key, so each key read from here on
  // has to be in the dump, even where its value is null.
  const auto& o = j["objects"];
  const auto& b = o["panel.btn"];
  EXPECT_EQ(b["visible"]["own"], true);
  EXPECT_EQ(b["visible"]["effective"], false);  // its parent is hidden
  EXPECT_TRUE(b["frame"].is_null());
  EXPECT_FALSE(b.contains("text"));
  // These are the numbers of the drawing, not scaled to the window. The clip at (10, 20) has
  // nothing drawn and does not widen them.
  EXPECT_EQ(b["bounds"], (nlohmann::json{{"x", 100}, {"y", 100}, {"w", 100}, {"h", 100}}));
  EXPECT_EQ(o["panel.btn.anim"]["frame"], 2);  // a playing clip advanced one frame
  EXPECT_EQ(o["title"]["text"], "Hello");
  EXPECT_EQ(o["title"]["visible"]["effective"], true);
  // An unknown path gives null and the script goes on, whereas the same path in a tap is an error.
  EXPECT_TRUE(o["missing.one"].is_null());
}

TEST_F(DriverTest, ScreenshotWritesTheWindowPicture) {
  ASSERT_FALSE(run("screenshot shot"));
  std::ifstream f(out / "shot.png", std::ios::binary);
  ASSERT_TRUE(f.good());
  // A PNG starts with 8 signature bytes, then the length and type of its header chunk, then width
  // at byte 16 and height at byte 20, so 24 bytes are enough.
  unsigned char head[24] = {};
  f.read(reinterpret_cast<char*>(head), sizeof head);
  // PNG stores numbers with the high byte first: 800 is 00 00 03 20, that is 3 * 256 + 32.
  auto be32 = [&](int at) {
    return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
           (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]);
  };
  EXPECT_EQ(be32(16), 800u);
  EXPECT_EQ(be32(20), 600u);
}

}  // namespace
}  // namespace pf
