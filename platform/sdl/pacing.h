// Frame pacing where the display does not pace: one present per refresh at a
// steady cadence, waited out by sleeping on the monotonic clock.
#pragma once
#include <cstdint>

// Nanoseconds on the monotonic clock.
int64_t MonotonicNow();
// Sleeps until the monotonic clock reads `deadline` (an absolute time, so a
// late wake-up does not push the next frame later). Returns at once when the
// deadline has passed.
void SleepUntil(int64_t deadline);

// When a present that is ready at `now` is let through: `previous` is when the
// last one was let through (0 before the first), `period` one refresh.
// Without vsync a present comes one period after the previous one; with vsync
// the present has already waited for the refresh, unless it came back in less
// than nine tenths of a period (a display whose vsync does not block), and is
// then held like one without. A present that is late is let through at once
// and the cadence starts again from it: no short frames to catch up.
int64_t PresentDue(int64_t previous, int64_t now, int64_t period, bool vsync);

// What the cadence counts a held present from, once the sleep until `due` has
// ended at `woke`: the due time itself when the wake-up came within the
// timer's usual jitter, so the cadence does not drift; the wake-up when it
// came later than that (a busy machine), so the next frame is not cut short
// to make up for it.
int64_t CadenceMark(int64_t due, int64_t woke);
