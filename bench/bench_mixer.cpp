// The mixer: one second of output with every effect voice busy (each of the
// game's effects loaded as the game loads it, with three overlapping looped
// plays) and one music stream, at the game's default volume. The figure is
// the share of one core that mixing in real time takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_support.h"
#include "platform/platform.h"
#include "platform/sdl/decode.h"
#include "platform/sdl/mixer.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const EffectFiles[] = {
    "Sound/se/hair.wav",    "Sound/se/kettei.mp3", "Sound/se/select.mp3",     "Sound/se/jump.mp3",
    "Sound/se/tekisibou.mp3", "Sound/se/hari.mp3",  "Sound/se/pdamage.mp3",    "Sound/se/bomb.mp3",
    "Sound/se/bombnage.mp3", "Sound/se/middlegate.mp3",
};
constexpr int PlaysPerEffect = 3;  // as the game loads them
constexpr int DefaultLevel = 50;   // option volume 5: 5 * 5 * 200 / 100

std::vector<int> Effects;
int Music = -1;

void StartEverything(bool effects, bool music) {
  for (int h : Effects) HaltSound(h);
  if (Music > 0) HaltSound(Music);
  if (effects) {
    for (int h : Effects) {
      for (int i = 0; i < PlaysPerEffect; ++i) StartSound(h, PlayLooped, 1);
    }
  }
  if (music && Music > 0) StartSound(Music, PlayLooped, 1);
}

void MixSeconds(benchmark::State& state, bool effects, bool music) {
  StartEverything(effects, music);
  std::vector<int16_t> out(static_cast<size_t>(MixerRate) * MixerChannels);
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    MixAudio(out.data(), MixerRate);
    auto t1 = Clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    benchmark::DoNotOptimize(out.data());
    state.SetIterationTime(s);
    total += s;
  }
  // One iteration is one second of sound.
  state.counters["core_share_pct"] = total / static_cast<double>(state.iterations()) * 100.0;
  int voices = 0;
  for (int h : Effects) voices += IsSoundPlaying(h) == 1 ? PlaysPerEffect : 0;
  state.counters["effect_voices"] = voices;
  state.counters["music_streams"] = (Music > 0 && IsSoundPlaying(Music) == 1) ? 1 : 0;
}

void BM_Mixer_AllEffectsAndMusic(benchmark::State& state) { MixSeconds(state, true, true); }
void BM_Mixer_MusicOnly(benchmark::State& state) { MixSeconds(state, false, true); }
void BM_Mixer_EffectsOnly(benchmark::State& state) { MixSeconds(state, true, false); }

}  // namespace

BENCHMARK(BM_Mixer_AllEffectsAndMusic)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer_MusicOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer_EffectsOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // No platform start: the mixer runs on this thread without an audio device.
  std::filesystem::current_path(DemoDataDir());
  for (const char* path : EffectFiles) {
    int h = LoadSoundFile(path, PlaysPerEffect, -1);
    if (h < 0) {
      std::fprintf(stderr, "cannot load %s\n", path);
      return 1;
    }
    SetSoundLevel(DefaultLevel, h);
    Effects.push_back(h);
  }
  Music = LoadSoundFile("Sound/stage01.ogg", 3, -1);
  if (Music < 0) {
    std::fprintf(stderr, "cannot load Sound/stage01.ogg\n");
    return 1;
  }
  SetSoundLevel(DefaultLevel, Music);
  SetSoundLoopStart(35, Music);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
