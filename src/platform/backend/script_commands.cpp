// The built-in commands of the script language: input, frames and waits, screenshots, dumps,
// files and the network, each with its argument forms and what it does to the running program.

// Index of this file:
// [SECTION] Input helpers
// [SECTION] The built-in table

#include "platform/backend/script_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/display/clip.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace pf {

//-----------------------------------------------------------------------------
// [SECTION] Input helpers
//-----------------------------------------------------------------------------

namespace {

// Distance between the two synthetic fingers of a pinch when it starts, in stage units.
constexpr double kPinchStartSpread = 200;

void tapAt(ScriptDriver& d, Point p) {
  d.stage().pointerDownStage(p.x, p.y);
  d.stage().pointerUpStage(p.x, p.y);
  d.host().frames(1);
}

Point toWindow(ScriptDriver& d, Point stagePoint) {
  return d.stage().windowMatrix().apply(stagePoint);
}

// One finger (touch id 1) as a touch screen reports it: no mouse events at all, the way a
// tablet plays. `steps` moves along the line, each followed by a frame; then the finger lifts
// and one more frame runs.
void oneFinger(ScriptDriver& d, Point from, Point to, int steps) {
  Stage& st = d.stage();
  Point w = toWindow(d, from);
  st.touchBegin(1, w.x, w.y);
  for (int i = 1; i <= steps; ++i) {
    double t = double(i) / steps;
    w = toWindow(d, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    st.touchMove(1, w.x, w.y);
    d.host().frames(1);
  }
  w = toWindow(d, to);
  st.touchEnd(1, w.x, w.y);
  d.host().frames(1);
}

// Two fingers (1 and 2) on the stage: down where `at(0)` puts them, then `steps` moves to
// `at(i)`, each followed by a frame, then both lift and one more frame runs. Positions are
// stage units. `frameAfterDown` runs a frame between touching down and the first move;
// `secondLiftsFirst` lifts finger 2 before finger 1.
void twoFingers(ScriptDriver& d, int steps, const std::function<std::pair<Point, Point>(int)>& at,
                bool frameAfterDown, bool secondLiftsFirst) {
  Stage& st = d.stage();
  auto [a, b] = at(0);
  Point l = toWindow(d, a), r = toWindow(d, b);
  st.touchBegin(1, l.x, l.y);
  st.touchBegin(2, r.x, r.y);
  if (frameAfterDown) d.host().frames(1);
  for (int i = 1; i <= steps; ++i) {
    auto [p, q] = at(i);
    l = toWindow(d, p);
    r = toWindow(d, q);
    st.touchMove(1, l.x, l.y);
    st.touchMove(2, r.x, r.y);
    d.host().frames(1);
  }
  if (secondLiftsFirst) {
    st.touchEnd(2, r.x, r.y);
    st.touchEnd(1, l.x, l.y);
  } else {
    st.touchEnd(1, l.x, l.y);
    st.touchEnd(2, r.x, r.y);
  }
  d.host().frames(1);
}

void writeFileAtomically(const std::filesystem::path& file, const std::string& content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << content;
    f.flush();
    if (!f) throw ScriptFailure("could not write " + file.string());
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw ScriptFailure("could not write " + file.string());
  }
}

std::optional<NavKey> navKeyNamed(const std::string& name) {
  for (int k = 0; k <= int(NavKey::PenRedo); ++k)
    if (name == navKeyName(NavKey(k))) return NavKey(k);
  return std::nullopt;
}

const ArgSpec X{ArgKind::Number, "X", {}};
const ArgSpec Y{ArgKind::Number, "Y", {}};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The built-in table
//-----------------------------------------------------------------------------

ScriptLanguage ScriptLanguage::builtin() {
  ScriptLanguage lang;
  lang.add({"tick", {{{ArgKind::Count, "N", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.host().frames(c.count(0));
            }});
  lang.add({"wait", {{{ArgKind::Duration, "MS", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.host().wait(c.num(0));
            }});
  lang.add(
      {"tap", {{X, Y}, {{ArgKind::Path, "PATH", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
         if (c.form == 0) return tapAt(d, c.point(0));
         DisplayObject* o = d.resolve(c.text(0));
         if (!o) throw ScriptFailure("tap: unknown path '" + c.text(0) + "'");
         auto p = d.findTapPoint(*o);
         if (!p)
           throw ScriptFailure("tap: no point of '" + c.text(0) +
                               "' can be hit (hidden, covered, not interactive or off the "
                               "stage)");
         tapAt(d, *p);
       }});
  // A press held on an object: press where a tap would reach it, let MS pass, release there,
  // then one frame.
  lang.add({"hold",
            {{{ArgKind::Path, "PATH", {}}, {ArgKind::Duration, "MS", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              DisplayObject* o = d.resolve(c.text(0));
              if (!o) throw ScriptFailure("hold: unknown path '" + c.text(0) + "'");
              auto p = d.findTapPoint(*o);
              if (!p) throw ScriptFailure("hold: no point of '" + c.text(0) + "' can be hit");
              d.stage().pointerDownStage(p->x, p->y);
              d.host().wait(c.num(1));
              d.stage().pointerUpStage(p->x, p->y);
              d.host().frames(1);
            }});
  lang.add({"press", {{X, Y}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.stage().pointerDownStage(c.num(0), c.num(1));
            }});
  lang.add({"move", {{X, Y}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.stage().pointerMoveStage(c.num(0), c.num(1));
            }});
  lang.add({"release", {{X, Y}}, [](ScriptDriver& d, const ScriptCommand& c) {
              d.stage().pointerUpStage(c.num(0), c.num(1));
            }});
  lang.add({"drag",
            {{{ArgKind::Number, "X1", {}},
              {ArgKind::Number, "Y1", {}},
              {ArgKind::Number, "X2", {}},
              {ArgKind::Number, "Y2", {}},
              {ArgKind::Steps, "STEPS", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              Point a = c.point(0), b = c.point(2);
              int steps = c.count(4);
              d.stage().pointerDownStage(a.x, a.y);
              for (int i = 1; i <= steps; ++i) {
                double t = double(i) / steps;
                d.stage().pointerMoveStage(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
                d.host().frames(1);
              }
              d.stage().pointerUpStage(b.x, b.y);
              d.host().frames(1);
            }});
  lang.add({"pinch",
            {{X, Y, {ArgKind::Factor, "FACTOR", {}}, {ArgKind::Steps, "STEPS", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              // Two fingers on a horizontal line through the centre, moving apart (or together)
              // so that their distance grows by the same ratio on every step.
              Point centre = c.point(0);
              double factor = c.num(2);
              int steps = c.count(3);
              twoFingers(
                  d, steps,
                  [&](int i) {
                    double spread = kPinchStartSpread * std::pow(factor, double(i) / steps);
                    return std::pair{Point{centre.x - spread / 2, centre.y},
                                     Point{centre.x + spread / 2, centre.y}};
                  },
                  false, false);
            }});
  lang.add(
      {"drag2",
       {{X, Y, X, Y, {ArgKind::Steps, "STEPS", {}}}},
       [](ScriptDriver& d, const ScriptCommand& c) {
         // Two fingers side by side (kPinchStartSpread apart) move together from the first
         // point to the second: a two-finger drag.
         Point from = c.point(0), to = c.point(2);
         int steps = c.count(4);
         twoFingers(
             d, steps,
             [&](int i) {
               Point at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
               return std::pair{Point{at.x - kPinchStartSpread / 2, at.y},
                                Point{at.x + kPinchStartSpread / 2, at.y}};
             },
             true, true);
       }});
  lang.add({"finger",
            {{X, Y}, {{ArgKind::Path, "PATH", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              Point p;
              if (c.form == 0) {
                p = c.point(0);
              } else {
                DisplayObject* o = d.resolve(c.text(0));
                if (!o) throw ScriptFailure("finger: unknown path '" + c.text(0) + "'");
                auto hit = d.findTapPoint(*o);
                if (!hit)
                  throw ScriptFailure("finger: no point of '" + c.text(0) +
                                      "' can be hit (hidden, covered, not interactive or off "
                                      "the stage)");
                p = *hit;
              }
              oneFinger(d, p, p, 0);
            }});
  lang.add({"swipe",
            {{X, Y, X, Y, {ArgKind::Steps, "STEPS", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              oneFinger(d, c.point(0), c.point(2), c.count(4));
            }});
  // The application keys, and the keys that move and press the focus (a press and its
  // release; key-down and key-up hold a key, for the pencil).
  std::vector<std::string> keyNames = {"back", "menu", "search", "other"};
  std::vector<std::string> navNames;
  for (int k = 0; k <= int(NavKey::PenRedo); ++k) navNames.push_back(navKeyName(NavKey(k)));
  keyNames.insert(keyNames.end(), navNames.begin(), navNames.end());
  lang.add(
      {"key", {{{ArgKind::Choice, "KEY", keyNames}}}, [](ScriptDriver& d, const ScriptCommand& c) {
         const std::string& k = c.text(0);
         if (auto nav = navKeyNamed(k)) {
           d.stage().navKey(*nav, true);
           d.stage().navKey(*nav, false);
           return;
         }
         AppKey key = k == "back"     ? AppKey::Back
                      : k == "menu"   ? AppKey::Menu
                      : k == "search" ? AppKey::Search
                                      : AppKey::Other;
         bool notPrevented = d.stage().appKey(key);
         // The back key's default action is leaving the game, as in the window.
         if (key == AppKey::Back && notPrevented)
           d.endProgram("the game left the back key to its default: the game exits");
       }});
  for (bool down : {true, false})
    lang.add({down ? "key-down" : "key-up",
              {{{ArgKind::Choice, "KEY", navNames}}},
              [down](ScriptDriver& d, const ScriptCommand& c) {
                d.stage().navKey(*navKeyNamed(c.text(0)), down);
              }});
  std::vector<std::string> padNames;
  for (int b = 0; b <= int(PadButton::Right); ++b) padNames.push_back(padButtonName(PadButton(b)));
  lang.add({"pad",
            {{{ArgKind::Choice, "BUTTON", padNames}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              PadButton b = PadButton::A;
              for (int i = 0; i <= int(PadButton::Right); ++i)
                if (c.text(0) == padButtonName(PadButton(i))) b = PadButton(i);
              bool leave = d.stage().padButton(b, true);
              d.stage().padButton(b, false);
              if (leave) d.endProgram("the game left the back key to its default: the game exits");
            }});
  lang.add({"deactivate", {{}}, [](ScriptDriver& d, const ScriptCommand&) {
              d.host().runtime().application().signalDeactivate();
            }});
  lang.add({"activate", {{}}, [](ScriptDriver& d, const ScriptCommand&) {
              d.host().runtime().application().signalActivate();
            }});
  lang.add(
      {"screenshot", {{{ArgKind::Name, "NAME", {}}}}, [](ScriptDriver& d, const ScriptCommand& c) {
         std::filesystem::path file = d.outDir() / (c.text(0) + ".png");
         std::error_code ec;
         std::filesystem::create_directories(d.outDir(), ec);
         if (!d.host().writeScreenshot(file))
           throw ScriptFailure("screenshot: could not write " + file.string());
       }});
  lang.add({"dump",
            {{{ArgKind::Name, "NAME", {}}, {ArgKind::PathList, "PATH", {}}}},
            [](ScriptDriver& d, const ScriptCommand& c) {
              std::vector<std::string> paths;
              for (size_t i = 1; i < c.size(); ++i) paths.push_back(c.text(i));
              writeFileAtomically(d.outDir() / (c.text(0) + ".json"), d.dump(paths).dump(2) + "\n");
            }});
  lang.add({"network",
            {{{ArgKind::Choice, "off|on", {"off", "on"}}}},
            [](ScriptDriver&, const ScriptCommand& c) { net::setOnline(c.text(0) == "on"); }});
  lang.add({"settle", {{}}, [](ScriptDriver&, const ScriptCommand&) {
              // Real time, never the virtual clock: a real server answers in its own time.
              if (!net::settle(10000))
                devLog("[Driver] settle: requests still out after 10 s; the script goes on");
            }});
  lang.add({"quit", {{}}, [](ScriptDriver& d, const ScriptCommand&) {
              d.endProgram("the script quits");
            }});
  return lang;
}

}  // namespace pf
