// The replay harness as a whole, run as its own program: the peak memory of a
// headless run through the demo data (and with a ten times longer ending
// piece), and the replay speed in frames per second, with the default drawing
// (only the frames it writes) and with every frame drawn.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RunResult {
  double seconds = 0;
  double peakMb = 0;
  int status = -1;
};

RunResult RunHarness(const std::vector<std::string>& args) {
  std::vector<std::string> all{TINDRELLE_REPLAY_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  RunResult r;
  auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return r;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The full playthrough when it exists, else the bench's own walk through stage 1.
std::string Keys;
long Frames = 0;
bool Playthrough = false;
std::vector<std::pair<int, int>> Areas;  // every area file of the demo data

void FindScriptAndAreas() {
  std::string playthrough = std::string(TINDRELLE_SOURCE_DIR) + "/tests/scenario/playthrough.keys";
  if (fs::exists(playthrough)) {
    Keys = playthrough;
    Playthrough = true;
  } else {
    Keys = std::string(TINDRELLE_SOURCE_DIR) + "/bench/walk_stage1.keys";
  }
  // The run's length: the last frame of the script plus ten seconds, cut
  // short by the harness when the game ends. A traced run tells how many
  // frames really ran.
  std::ifstream in(Keys);
  std::string line;
  long last = 0;
  while (std::getline(in, line)) {
    long frame = 0;
    if (std::sscanf(line.c_str(), "%ld", &frame) == 1) last = std::max(last, frame);
  }
  long frames = last + 600;
  fs::path trace = fs::temp_directory_path() / "tindrelle-bench-replay.trace";
  RunHarness({"--data", DemoDataDir(), "--keys", Keys, "--frames", std::to_string(frames), "--trace",
              trace.string()});
  std::ifstream t(trace);
  long lines = 0;
  while (std::getline(t, line)) ++lines;
  Frames = lines > 1 ? lines - 1 : frames;
  fs::remove(trace);

  std::regex areaFile("stage([0-9])([0-9])\\.txt");
  for (const auto& entry : fs::directory_iterator(DemoDataDir() + "/Stage")) {
    std::smatch m;
    std::string name = entry.path().filename().string();
    if (std::regex_match(name, m, areaFile)) Areas.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
  }
  std::sort(Areas.begin(), Areas.end());
}

// Peak RSS over the playthrough and a --start run of every area.
double PeakOver(const std::string& data) {
  double peak = RunHarness({"--data", data, "--keys", Keys, "--frames", std::to_string(Frames)}).peakMb;
  std::string areaKeys = std::string(TINDRELLE_SOURCE_DIR) + "/bench/walk_area.keys";
  for (auto [stage, area] : Areas) {
    RunResult r = RunHarness({"--data", data, "--keys", areaKeys, "--frames", "1500", "--start",
                              std::to_string(stage) + ":" + std::to_string(area)});
    peak = std::max(peak, r.peakMb);
  }
  return peak;
}

void BM_Memory_PeakRss(benchmark::State& state) {
  double normal = 0, longer = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    normal = PeakOver(DemoDataDir());
    longer = PeakOver(LongEndingDataDir());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["peak_MB"] = normal;
  state.counters["long_ending_peak_MB"] = longer;
  state.counters["delta_MB"] = longer - normal;
  state.counters["runs_per_set"] = static_cast<double>(1 + Areas.size());
}

// Frames per second of the replay for the default drawing and --draw-all,
// over the whole run with its start-up (a lower bound: on a loaded machine the
// start-up alone, measured by a run of 0 frames, varies too much to be
// subtracted reliably; it is reported beside).
void BM_Replay_FramesPerSecond(benchmark::State& state) {
  double startup = 0, plain = 0, drawAll = 0;
  const std::string frames = std::to_string(Frames);
  for (auto _ : state) {
    RunResult s = RunHarness({"--data", DemoDataDir(), "--frames", "0"});
    RunResult a = RunHarness({"--data", DemoDataDir(), "--keys", Keys, "--frames", frames});
    RunResult b = RunHarness({"--data", DemoDataDir(), "--keys", Keys, "--frames", frames, "--draw-all"});
    if (s.status != 0 || a.status != 0 || b.status != 0) {
      state.SkipWithError("the replay harness failed");
      return;
    }
    startup += s.seconds;
    plain += a.seconds;
    drawAll += b.seconds;
    state.SetIterationTime(s.seconds + a.seconds + b.seconds);
  }
  const double n = static_cast<double>(state.iterations());
  const double f = static_cast<double>(Frames);
  state.counters["frames"] = f;
  state.counters["startup_ms"] = startup / n * 1e3;
  state.counters["fps"] = f / (plain / n);
  state.counters["fps_draw_all"] = f / (drawAll / n);
  state.counters["draw_all_slowdown"] = drawAll / plain;
}

}  // namespace

BENCHMARK(BM_Memory_PeakRss)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Replay_FramesPerSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FindScriptAndAreas();
  std::printf("key script: %s (%s), %ld frames; %zu areas for the --start runs\n", Keys.c_str(),
              Playthrough ? "full playthrough" : "bench walk through stage 1, no playthrough yet",
              Frames, Areas.size());
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
