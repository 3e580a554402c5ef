/*
 * Checks how events travel through a tree of display objects and what listeners may do on the way.
 * A table of cases dispatches one event from the leaf of a three-level tree and compares the full
 * list of calls, covering phases, priorities and the two ways to stop. Separate tests change
 * listeners or the tree in the middle of a dispatch, and cover cancelling, keyed listeners and the
 * target seen by an ancestor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/clip.h"
#include "platform/events/event.h"
#include "platform/runtime.h"

using namespace pf;

namespace {

// A chain root > mid > leaf, plus the log that the listeners write to. Each case builds its own,
// so no listener or call carries over to the next.
struct Tree {
  std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> mid = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> leaf = std::make_shared<Sprite>();
  std::vector<std::string> calls;
  Tree() {
    root->setName("root");
    mid->setName("mid");
    leaf->setName("leaf");
    root->addChild(mid);
    mid->addChild(leaf);
  }
  // A name other than "root" or "mid" gives the leaf, so a misspelt name in the table would not
  // fail by itself.
  Sprite* byName(const std::string& n) {
    return n == "root" ? root.get() : n == "mid" ? mid.get() : leaf.get();
  }
};

// One listener of a case: where, which phase, priority, and what it does.
struct L {
  std::string on;
  bool capture;
  int priority;
  std::string action;  // "", "stop", "stopNow", "prevent"
};

struct PhaseCase {
  const char* name;
  bool bubbles;
  std::vector<L> listeners;
  std::vector<std::string> expected;  // "<object>:<c|t|b>:<priority>"
};

class EventPhases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(EventPhases, CallOrder) {
  const PhaseCase& c = GetParam();
  Tree t;
  for (const L& l : c.listeners) {
    Sprite* s = t.byName(l.on);
    // The listener keeps its own copy of the table row but refers to the shared tree, so that all
    // the listeners append to one log in the order they run.
    s->addEventListener(
        "ping",
        [&t, l](Event& e) {
          char ph = e.eventPhase() == EventPhase::Capturing  ? 'c'
                    : e.eventPhase() == EventPhase::AtTarget ? 't'
                                                             : 'b';
          // For example, a capture listener on root with priority 0 writes "root:c:0".
          t.calls.push_back(l.on + ":" + ph + ":" + std::to_string(l.priority));
          if (l.action == "stop") e.stopPropagation();
          if (l.action == "stopNow") e.stopImmediatePropagation();
        },
        l.capture, l.priority);
  }
  // The leaf is the target in every case, so mid and root can hear the event only on the way down
  // or on the way back up.
  Event e("ping", c.bubbles);
  t.leaf->dispatchEvent(e);
  EXPECT_EQ(t.calls, c.expected) << c.name;
}

// A non-bubbling event still makes the way down through the capture listeners; only the way back
// up is dropped. The two stop cases differ in one call: after "stop" the second listener on mid
// still runs, after "stopNow" it does not, and root hears neither.
INSTANTIATE_TEST_SUITE_P(
    Table, EventPhases,
    ::testing::Values(
        PhaseCase{"bubbling goes capture, target, bubble",
                  true,
                  {{"root", true, 0, ""},
                   {"mid", true, 0, ""},
                   {"leaf", false, 0, ""},
                   {"mid", false, 0, ""},
                   {"root", false, 0, ""}},
                  {"root:c:0", "mid:c:0", "leaf:t:0", "mid:b:0", "root:b:0"}},
        PhaseCase{"a non-bubbling event stops at the target",
                  false,
                  {{"root", true, 0, ""}, {"leaf", false, 0, ""}, {"root", false, 0, ""}},
                  {"root:c:0", "leaf:t:0"}},
        PhaseCase{"capture listeners do not hear their own target",
                  true,
                  {{"leaf", true, 0, ""}, {"leaf", false, 0, ""}},
                  {"leaf:t:0"}},
        PhaseCase{"higher priority first, ties in order added",
                  true,
                  {{"leaf", false, 1, ""},
                   {"leaf", false, 5, ""},
                   {"leaf", false, 1, "x"},
                   {"leaf", false, -3, ""}},
                  {"leaf:t:5", "leaf:t:1", "leaf:t:1", "leaf:t:-3"}},
        PhaseCase{"stopPropagation finishes the current object",
                  true,
                  {{"mid", false, 2, "stop"}, {"mid", false, 1, ""}, {"root", false, 0, ""}},
                  {"mid:b:2", "mid:b:1"}},
        PhaseCase{"stopImmediatePropagation ends at once",
                  true,
                  {{"mid", false, 2, "stopNow"}, {"mid", false, 1, ""}, {"root", false, 0, ""}},
                  {"mid:b:2"}},
        PhaseCase{"stop during capture keeps the target from hearing",
                  true,
                  {{"root", true, 0, "stop"}, {"leaf", false, 0, ""}},
                  {"root:c:0"}}));

TEST(Events, ListenerChangesDuringDispatchAreSafe) {
  Sprite s;
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference, and filled in once the
  // second listener is added. The id is therefore valid by the time the dispatch reads it.
  ListenerId second = 0;
  s.addEventListener("e", [&](Event&) {
    calls.push_back("first");
    s.removeEventListener(second);  // removed before its turn: not called
    s.addEventListener("e", [&](Event&) { calls.push_back("added"); });
  });
  second = s.addEventListener("e", [&](Event&) { calls.push_back("second"); });
  s.dispatchEvent(Event("e"));
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  // The first listener runs again and adds one more "added" listener, but a dispatch does not call
  // those added while it runs, so the word appears once and not twice.
  s.dispatchEvent(Event("e"));  // the listener added last time hears this one
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Events, PathIsFixedWhenTheDispatchStartsEvenIfTheTargetLeaves) {
  auto parent = std::make_shared<Sprite>();
  auto child = std::make_shared<Sprite>();
  parent->addChild(child);
  int heard = 0;
  // The dispatch goes through this raw pointer because the listener empties child while it is
  // running.
  Sprite* raw = child.get();
  child->addEventListener("bye", [&](Event&) {
    ++heard;
    parent->removeChild(raw);
    child.reset();  // the dispatch keeps the object alive until it is done
  });
  parent->addEventListener("bye", [&](Event&) { ++heard; });
  raw->dispatchEvent(Event("bye", true));
  // The target left its parent (and its last owner) during the dispatch: the object stays alive
  // until the dispatch ends, and the parent, on the path when it began, still hears it.
  EXPECT_EQ(heard, 2);
}

TEST(Events, PreventDefaultOnlyWhenCancelable) {
  Sprite s;
  s.addEventListener("k", [](Event& e) { e.preventDefault(); });
  // The third argument of Event makes it cancelable. dispatchEvent returns false only if the
  // default was prevented, and preventDefault has no effect on an event that is not cancelable.
  EXPECT_TRUE(s.dispatchEvent(Event("k", false, false)));
  EXPECT_FALSE(s.dispatchEvent(Event("k", false, true)));
}

TEST(Events, KeyedListenerIsAddedOnce) {
  Sprite s;
  int n = 0;
  // "wire" is the key: the same type and key three times must leave a single listener, so one tap
  // counts once. The type and key together are also what removes it.
  for (int i = 0; i < 3; ++i) s.on("tap", "wire", [&](Event&) { ++n; });
  s.dispatchEvent(Event("tap"));
  EXPECT_EQ(n, 1);
  s.removeEventListener("tap", "wire");
  s.dispatchEvent(Event("tap"));
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(s.hasEventListener("tap"));
}

TEST(Events, CustomBubblingEventReachesTheRootClip) {
  auto main = std::make_shared<MovieClip>();
  auto intro = std::make_shared<MovieClip>();
  main->addChild(intro);
  EventDispatcher* target = nullptr;
  // The listener sits on main, but target must stay the clip that dispatched the event.
  main->addEventListener("start_end", [&](Event& e) { target = e.target(); });
  intro->dispatchEvent(Event("start_end", true));
  EXPECT_EQ(target, intro.get());
}

}  // namespace
