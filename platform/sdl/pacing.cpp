// Frame pacing: when to let a present through, and sleeping until then.
#include "platform/sdl/pacing.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr int64_t NanosPerSecond = 1000000000;
// A wake-up up to this late is timer jitter (the kernel's slack is 50 us);
// beyond it the frame counts as late.
constexpr int64_t WakeJitter = 1000000;

}  // namespace

int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * NanosPerSecond + now.tv_nsec;
}

// The kernel wakes us at the deadline (give or take its timer slack, tens of
// microseconds); nothing spins.
void SleepUntil(int64_t deadline) {
  if (deadline <= 0) return;
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadline / NanosPerSecond);
  until.tv_nsec = static_cast<long>(deadline % NanosPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// A present is held back only when it came too soon after the previous one.
int64_t PresentDue(int64_t previous, int64_t now, int64_t period, bool vsync) {
  if (previous == 0) return now;
  int64_t due = previous + period;
  bool tooSoon = vsync ? now - previous < period * 9 / 10 : now < due;
  return tooSoon ? due : now;
}

// Jitter is absorbed; a late wake-up starts the cadence again.
int64_t CadenceMark(int64_t due, int64_t woke) { return woke - due > WakeJitter ? woke : due; }
