// The play frame: its logic at full tables and in a typical demo area (the
// platform's pixel work switched off), and its drawing through the platform
// against the same SDL calls issued raw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/draw_raw.h"
#include "game/camera.h"
#include "game/combat.h"
#include "game/effects.h"
#include "game/input.h"
#include "game/objects.h"
#include "game/placements.h"
#include "game/player.h"
#include "game/projectiles.h"
#include "game/scenes.h"
#include "game/sequences.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

// The 60 Hz frame budget the logic figures are measured against. A frame of 2 ms reports
// share_of_frame_pct 2e-3 / (1/60) * 100 = 12.
constexpr double FrameSeconds = 1.0 / 60.0;

// Snapshot slots of the two frames, taken once in main.
constexpr int FullSlot = 0, TypicalSlot = 1;
// Draw calls of one full-tables frame, logged once in main. Both replays in BM_Draw_PlatformVsRaw
// and the pixel check before the benchmarks use this same list.
std::vector<DrawCall> FullCalls;
// The counts BuildFullTables returns, printed once on the summary line.
std::string FullDescription;


using Clock = std::chrono::steady_clock;

// One play frame (RunFrame in the play scene, drawing off) from the same state
// every iteration; the restore is outside the timed part.
void RunLogicFrames(benchmark::State& state, int slot) {
  // With drawing off, only the frame's logic is timed.
  SetDrawingEnabled(false);
  double total = 0;
  for (auto _ : state) {
    // Each timed frame has to start from the same state. Without the restore, enemies and bullets
    // would move on and later iterations would time a different frame.
    RestoreSnapshot(slot);
    auto t0 = Clock::now();
    RunFrame();
    auto t1 = Clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  // Mean per frame over all iterations, reported in microseconds and as a percentage of
  // FrameSeconds.
  double perFrame = total / static_cast<double>(state.iterations());
  state.counters["frame_us"] = perFrame * 1e6;
  state.counters["share_of_frame_pct"] = perFrame / FrameSeconds * 100.0;
}

void BM_PlayFrameLogic_FullTables(benchmark::State& state) { RunLogicFrames(state, FullSlot); }
void BM_PlayFrameLogic_TypicalArea(benchmark::State& state) { RunLogicFrames(state, TypicalSlot); }

// The steps of the play scene one by one (the order RunPlayScene takes), for
// finding where a full-tables frame goes. Not the figure itself.
void BM_PlayFrameSteps_FullTables(benchmark::State& state) {
  SetDrawingEnabled(false);
  // The names label the intervals t[i] to t[i+1] in order, so they must match the calls below one
  // for one and number StepCount.
  const char* names[] = {"keys",    "background", "age_boxes",  "objects", "checkpoints",
                         "enemies", "player",     "front_bg",   "map",     "projectiles",
                         "effects", "combat",     "miss_clear", "camera"};
  constexpr int StepCount = 14;
  double sums[StepCount] = {};
  double total = 0;
  for (auto _ : state) {
    RestoreSnapshot(FullSlot);
    GameWorld& w = World;
    Clock::time_point t[StepCount + 1];
    t[0] = Clock::now();
    // Both key polls fall between t[0] and t[1], so "keys" covers both.
    PollKeyPresses(Keys);
    PollHeldKeys(w);
    t[1] = Clock::now();
    DrawBackground(w.map);
    t[2] = Clock::now();
    AgeAttackBoxes(w);
    t[3] = Clock::now();
    UpdateStageObjects(w);
    t[4] = Clock::now();
    DrawCheckpointsAndDoors(w);
    t[5] = Clock::now();
    UpdateEnemies(w);
    t[6] = Clock::now();
    UpdateAndDrawPlayer(w, Keys);
    t[7] = Clock::now();
    DrawFrontBackground(w.map);
    t[8] = Clock::now();
    DrawMap(w.map);
    t[9] = Clock::now();
    UpdateProjectiles();
    t[10] = Clock::now();
    UpdateEffects(w);
    t[11] = Clock::now();
    ResolveCombat(w);
    t[12] = Clock::now();
    StepMissAndClear(w);
    t[13] = Clock::now();
    UpdateCamera(w.map, w.player.x, w.player.y);
    t[14] = Clock::now();
    // Each step's time runs from one stamp to the next, so the steps add up to this whole-frame
    // span apart from the clock reads.
    double frame = std::chrono::duration<double>(t[14] - t[0]).count();
    for (int i = 0; i < StepCount; ++i) sums[i] += std::chrono::duration<double>(t[i + 1] - t[i]).count();
    total += frame;
    state.SetIterationTime(frame);
  }
  // Each percentage is of the summed frame time over all iterations, so together they come to
  // about 100. A step that took 0.3 of that total reports 30.
  for (int i = 0; i < StepCount; ++i) state.counters[std::string("pct_") + names[i]] = sums[i] / total * 100.0;
}

// Replays logged draw calls through the platform's operations.
void PlatformReplay(const std::vector<DrawCall>& calls) {
  ClearDrawTarget();
  // Blend mode and tint are set only when a call's values differ from the previous call's. The -1
  // starts make the first call set them, unless its own values are -1.
  int mode = -1, param = -1, r = -1, g = -1, b = -1;
  for (const DrawCall& c : calls) {
    if (c.blendMode != mode || c.blendParam != param) {
      SelectBlendMode(c.blendMode, c.blendParam);
      mode = c.blendMode;
      param = c.blendParam;
    }
    if (c.tintR != r || c.tintG != g || c.tintB != b) {
      SetDrawTint(c.tintR, c.tintG, c.tintB);
      r = c.tintR;
      g = c.tintG;
      b = c.tintB;
    }
    // The meaning of args depends on op. Integer positions and sizes are stored as floats and cast
    // back here.
    const float* a = c.args;
    const std::string& op = c.op;
    // An op not named in this chain draws nothing, but its blend mode and tint are still applied
    // above.
    if (op == "DrawImageInt") {
      DrawImageInt(static_cast<int>(a[0]), static_cast<int>(a[1]), c.image, c.transparent);
    } else if (op == "DrawImageFloat") {
      DrawImageFloat(a[0], a[1], c.image, c.transparent);
    } else if (op == "DrawImageMirrored") {
      DrawImageMirrored(a[0], a[1], c.image, c.transparent);
    } else if (op == "DrawImageStretchedInt") {
      DrawImageStretchedInt(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                            static_cast<int>(a[3]), c.image, c.transparent);
    } else if (op == "DrawImageRotated") {
      DrawImageRotated(a[0], a[1], a[2], a[3], c.image, c.transparent, c.mirror);
    } else if (op == "DrawImagePart") {
      DrawImagePart(a[0], a[1], static_cast<int>(a[2]), static_cast<int>(a[3]), static_cast<int>(a[4]),
                    static_cast<int>(a[5]), c.image, c.transparent, c.mirror);
    } else if (op == "DrawImageQuad") {
      DrawImageQuad(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], c.image, c.transparent);
    }
  }
  // Resetting to blend mode 0 and a white tint keeps the last call's state from carrying into the
  // next replay or frame.
  SelectBlendMode(0, 0);
  SetDrawTint(255, 255, 255);
}

// Pointed in main at the RawDrawReplay on main's stack. That object lives until the benchmarks
// finish.
RawDrawReplay* Raw = nullptr;

// Platform and raw alternate inside one iteration, so both see the same
// machine load; the ratio is of their sums over the repetition.
void BM_Draw_PlatformVsRaw(benchmark::State& state) {
  SetDrawingEnabled(true);
  double platform = 0, raw = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    PlatformReplay(FullCalls);
    auto t1 = Clock::now();
    Raw->Run();
    auto t2 = Clock::now();
    double p = std::chrono::duration<double>(t1 - t0).count();
    double q = std::chrono::duration<double>(t2 - t1).count();
    platform += p;
    raw += q;
    // The manual time covers both replays. The two parts are kept apart for the counters.
    state.SetIterationTime(p + q);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["platform_us"] = platform / n * 1e6;
  state.counters["raw_us"] = raw / n * 1e6;
  // A ratio of sums: platform 3 ms and raw 2 ms give 1.5.
  state.counters["ratio"] = platform / raw;
  state.counters["draw_calls"] = static_cast<double>(FullCalls.size());
  SetDrawingEnabled(false);
}

}  // namespace

// With UseManualTime only the SetIterationTime values count, so snapshot restores and replay
// set-up stay out of the figures.
BENCHMARK(BM_PlayFrameLogic_FullTables)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameLogic_TypicalArea)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameSteps_FullTables)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw_PlatformVsRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Changes the working directory to the data folder, so the game's relative paths resolve there.
  if (!StartGameHeadless(DemoDataDir())) {
    std::fprintf(stderr, "the platform could not start\n");
    return 1;
  }

  // The typical snapshot comes first because BuildFullTables enters the area again and overwrites
  // the world's tables.
  EnterTypicalArea(240);
  TakeSnapshot(TypicalSlot);
  int typicalEnemies = 0;
  for (const Enemy& e : World.enemies) typicalEnemies += e.active ? 1 : 0;

  FullDescription = BuildFullTables();
  TakeSnapshot(FullSlot);

  // The draw calls of the full-tables frame.
  SetDrawingEnabled(true);
  // Drawing must be on during this one frame, or no calls would be made to log.
  SetDrawLog(&FullCalls);
  RestoreSnapshot(FullSlot);
  RunFrame();
  SetDrawLog(nullptr);
  SetDrawingEnabled(false);

  RawDrawReplay raw;
  std::string error;
  // Prepare receives the paths of the images loaded so far, indexed by handle.
  if (!raw.Prepare(FullCalls, LoadedImagePaths(), error)) {
    std::fprintf(stderr, "raw replay: %s\n", error.c_str());
    return 1;
  }
  Raw = &raw;

  // Both replays must draw the same picture, or the comparison means nothing.
  SetDrawingEnabled(true);
  PlatformReplay(FullCalls);
  // Both buffers are 640 by 480 RGBA, four bytes per pixel.
  std::vector<uint8_t> viaPlatform(640 * 480 * 4), viaRaw;
  ReadDrawTarget(viaPlatform.data(), 640, 480);
  raw.Run();
  raw.ReadPixels(viaRaw);
  long differing = 0;
  for (size_t i = 0; i < viaPlatform.size(); i += 4) {
    for (int k = 0; k < 3; ++k) {
      // Only the three colour channels are compared, and a pixel counts once. (100,50,20) against
      // (103,50,20) differs by 3 > 2 and is counted.
      if (std::abs(int(viaPlatform[i + k]) - int(viaRaw[i + k])) > 2) {
        ++differing;
        break;
      }
    }
  }
  SetDrawingEnabled(false);

  std::printf("full tables: %s; %zu draw calls logged, %d issued raw; pixels differing "
              "platform vs raw: %ld of %d\n",
              FullDescription.c_str(), FullCalls.size(), raw.CallCount(), differing, 640 * 480);
  std::printf("typical area: stage 1 area 1 after 240 frames walking right, %d live enemies\n",
              typicalEnemies);
  std::fflush(stdout);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The platform stays up until every benchmark has run, since all of them drive it.
  ShutdownPlatform();
  return 0;
}
