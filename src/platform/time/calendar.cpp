/*
 * Counts whole UTC days from the system clock and adds a process-wide offset, so a moved calendar
 * leaves the real clock alone.
 */
#include "platform/time/calendar.h"

#include <chrono>

namespace pf {

namespace {
long offsetDays = 0;
}

long calendarDay() {
  using namespace std::chrono;
  auto today = floor<days>(system_clock::now());
  return long(today.time_since_epoch().count()) + offsetDays;
}

void moveCalendar(long days) { offsetDays += days; }
void resetCalendar() { offsetDays = 0; }
long calendarOffset() { return offsetDays; }

}  // namespace pf
