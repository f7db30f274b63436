// The game in a real window on the still title screen: how much of one core
// its main thread uses, and how evenly the frames are presented. Needs a
// display (scripts/bench runs it under Xvfb through bench/pacing.sh).
//
//   tindrelle-bench-pacing [--seconds N] [--data DIR]
//
// Runs the game's own start-up and frame loop; after one second of warm-up it
// measures for N seconds (default 10): the main thread's CPU time
// (getrusage RUSAGE_THREAD) and the whole process's, as shares of one core,
// and the interval between the ends of successive presents (PresentFrame is
// wrapped at link time to stamp each one). Prints one line of key=value pairs.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/scenes.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

bool Stamping = false;
std::vector<double> PresentEnds;

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

}  // namespace

// ---- presents, wrapped at link time ------------------------------------------------

extern "C" int __real__Z12PresentFramev();
extern "C" int __wrap__Z12PresentFramev() {
  int result = __real__Z12PresentFramev();
  if (Stamping) PresentEnds.push_back(Seconds(CLOCK_MONOTONIC));
  return result;
}

int main(int argc, char** argv) {
  double seconds = 10.0;
  std::string data = TINDRELLE_DEMO_DATA;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--data") == 0) data = argv[++i];
  }
  if (chdir(data.c_str()) != 0) {
    std::fprintf(stderr, "tindrelle-bench-pacing: cannot use data folder %s\n", data.c_str());
    return 2;
  }
  if (InitGame() != 0) {
    std::fprintf(stderr, "tindrelle-bench-pacing: the game could not start: %s\n",
                 PlatformStartError().c_str());
    return 1;
  }
  PresentFrame();
  auto runFor = [](double span) {
    double end = Seconds(CLOCK_MONOTONIC) + span;
    while (Seconds(CLOCK_MONOTONIC) < end) {
      if (PumpWindowMessages() == -1 || RunFrame() != 0) return false;
    }
    return true;
  };
  bool ok = runFor(1.0);  // warm-up: the title's first frames
  Stamping = true;
  double wall0 = Seconds(CLOCK_MONOTONIC);
  double thread0 = CpuSeconds(RUSAGE_THREAD), process0 = CpuSeconds(RUSAGE_SELF);
  ok = ok && runFor(seconds);
  double wall = Seconds(CLOCK_MONOTONIC) - wall0;
  double thread = CpuSeconds(RUSAGE_THREAD) - thread0, process = CpuSeconds(RUSAGE_SELF) - process0;
  Stamping = false;
  ShutdownPlatform();
  if (!ok) {
    std::fprintf(stderr, "tindrelle-bench-pacing: the game ended during the run\n");
    return 1;
  }

  std::vector<double> intervals;
  for (size_t i = 1; i < PresentEnds.size(); ++i)
    intervals.push_back((PresentEnds[i] - PresentEnds[i - 1]) * 1e3);
  // Short frames right after a long one: a pacing that catches up.
  int shortAfterLong = 0;
  for (size_t i = 1; i < intervals.size(); ++i)
    if (intervals[i - 1] > 20.0 && intervals[i] < 15.0) ++shortAfterLong;
  std::printf(
      "seconds=%.2f frames=%zu fps=%.2f main_thread_cpu_pct=%.2f process_cpu_pct=%.2f "
      "interval_median_ms=%.3f interval_p99_ms=%.3f interval_min_ms=%.3f interval_max_ms=%.3f "
      "short_after_long=%d\n",
      wall, intervals.size(), static_cast<double>(intervals.size()) / wall, 100.0 * thread / wall,
      100.0 * process / wall, Percentile(intervals, 0.5), Percentile(intervals, 0.99),
      Percentile(intervals, 0.0), Percentile(intervals, 1.0), shortAfterLong);
  return 0;
}
