// Frame pacing of a window whose display does not pace: when each present is
// let through, and the sleep that waits for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/pacing.h"

namespace {

constexpr int64_t Ms = 1000000;
constexpr int64_t Period = 16666666;  // 1/60 s

struct DueCase {
  const char* name;
  int64_t previous, now;
  bool vsync;
  int64_t due;
};

const DueCase DueCases[] = {
    {"first present goes at once", 0, 500 * Ms, false, 500 * Ms},
    {"early present waits one period from the previous", 1000 * Ms, 1005 * Ms, false,
     1000 * Ms + Period},
    {"present exactly on time goes", 1000 * Ms, 1000 * Ms + Period, false, 1000 * Ms + Period},
    {"late present goes at once", 1000 * Ms, 1040 * Ms, false, 1040 * Ms},
    {"vsync that waited: no more waiting", 1000 * Ms, 1000 * Ms + 16 * Ms, true, 1016 * Ms},
    {"vsync that did not block is held", 1000 * Ms, 1001 * Ms, true, 1000 * Ms + Period},
};

TEST(PresentDue, Cases) {
  for (const DueCase& c : DueCases) {
    EXPECT_EQ(PresentDue(c.previous, c.now, Period, c.vsync), c.due) << c.name;
  }
}

// Runs frames whose own work takes the given times, as the window's pacing
// does, and answers the intervals between the presents let through.
std::vector<int64_t> Intervals(const std::vector<int64_t>& work, bool vsync) {
  std::vector<int64_t> out;
  int64_t clock = 1000 * Ms, previous = 0;
  for (int64_t w : work) {
    clock += w;
    int64_t due = PresentDue(previous, clock, Period, vsync);
    if (due > clock) clock = due;  // slept until then
    if (previous != 0) out.push_back(due - previous);
    previous = due;
  }
  return out;
}

TEST(PresentDue, QuickFramesKeepTheCadenceWithoutDrift) {
  std::vector<int64_t> work(120, 3 * Ms);
  for (bool vsync : {false, true}) {
    for (int64_t interval : Intervals(work, vsync)) EXPECT_EQ(interval, Period) << vsync;
  }
}

TEST(PresentDue, NoBurstOfShortFramesAfterALongOne) {
  std::vector<int64_t> work(30, 2 * Ms);
  work[10] = 70 * Ms;  // a hitch of four refreshes
  std::vector<int64_t> intervals = Intervals(work, false);
  for (size_t i = 0; i < intervals.size(); ++i) {
    if (i == 9) EXPECT_EQ(intervals[i], 70 * Ms);
    else EXPECT_EQ(intervals[i], Period) << "interval " << i;
  }
}

TEST(CadenceMark, JitterIsAbsorbedALateWakeUpStartsAgain) {
  const int64_t due = 1000 * Ms;
  EXPECT_EQ(CadenceMark(due, due), due);
  EXPECT_EQ(CadenceMark(due, due + Ms / 10), due);       // 0.1 ms: jitter
  EXPECT_EQ(CadenceMark(due, due + Ms), due);            // 1 ms: still jitter
  EXPECT_EQ(CadenceMark(due, due + 5 * Ms), due + 5 * Ms);  // late: counted from the wake-up
}

TEST(SleepUntil, ReturnsOnlyOnceTheDeadlineHasPassed) {
  int64_t deadline = MonotonicNow() + 3 * Ms;
  SleepUntil(deadline);
  EXPECT_GE(MonotonicNow(), deadline);
  // A deadline in the past returns at once without sleeping.
  SleepUntil(deadline - 1000 * Ms);
  EXPECT_GE(MonotonicNow(), deadline);
}

}  // namespace
