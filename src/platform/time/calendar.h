// The calendar: whole days, as the device's date gives them. Runs of the driver move it
// (`days N`) to play a prompt that waits for days without waiting for them.
#pragma once

namespace pf {

// Days since 1970-01-01 (UTC) by the device's date, plus what moveCalendar added.
long calendarDay();
// Moves the calendar by `days` (negative moves it back) for the rest of the process run.
void moveCalendar(long days);
// Forgets every move.
void resetCalendar();
long calendarOffset();

}  // namespace pf
