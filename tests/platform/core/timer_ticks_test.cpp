// A timer's listener may give it more ticks, also on what would have been its last one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime.h"
#include "platform/time/time.h"

namespace {

TEST(TimerTicks, AListenerMayAddTicksEvenOnTheLastOne) {
  pf::Runtime rt;
  // Two ticks at an interval of 1000 would end the timer at 2000.
  pf::Timer t(1000, 2);
  std::vector<double> ticks, completes;
  bool extended = false;
  t.addEventListener(pf::ev::TIMER, [&](pf::Event&) {
    ticks.push_back(rt.now());
    // On tick 2 the repeat count goes from 2 to 3 inside the listener. The timer must read the new
    // count after its listeners return, so completion comes once, at 3000.
    if (t.currentCount() == 2 && !extended) {
      extended = true;
      t.setRepeatCount(t.repeatCount() + 1);
    }
  });
  t.addEventListener(pf::ev::TIMER_COMPLETE, [&](pf::Event&) { completes.push_back(rt.now()); });
  t.start();
  rt.advanceTo(5000);
  EXPECT_EQ(ticks, (std::vector<double>{1000, 2000, 3000}));
  EXPECT_EQ(completes, (std::vector<double>{3000}));
}

TEST(TimerTicks, AStopOnTheLastTickWinsOverAddedTicks) {
  pf::Runtime rt;
  pf::Timer t(1000, 1);
  int ticks = 0;
  t.addEventListener(pf::ev::TIMER, [&](pf::Event&) {
    ++ticks;
    // Four more ticks are allowed here, but the stop() that follows keeps the count at 1.
    t.setRepeatCount(5);
    t.stop();
  });
  t.start();
  rt.advanceTo(5000);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(t.running());
}

}  // namespace
