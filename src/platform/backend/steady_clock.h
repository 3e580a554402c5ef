// The real clock of a windowed run: milliseconds of std::chrono::steady_clock since the clock
// was made. It never jumps when the wall clock is set.
#pragma once

#include <chrono>

#include "platform/time/time.h"

namespace pf {

class SteadyClock : public Clock {
 public:
  SteadyClock() : start_(std::chrono::steady_clock::now()) {}
  double nowMs() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace pf
