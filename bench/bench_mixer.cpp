// The mixer: one second of output with every effect voice busy (each of the
// game's effects loaded as the game loads it, with three overlapping looped
// plays) and one music stream, at the game's default volume: the demo's own
// piece (22,050 Hz) or one stored at 48 kHz, the rate much music is exported
// at, which the mixer converts as it plays. The figure is the share of one
// core that mixing in real time takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tools/datagen/audio.h"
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
int Music48k = -1;

void StartEverything(bool effects, int music) {
  for (int h : Effects) HaltSound(h);
  for (int h : {Music, Music48k})
    if (h > 0) HaltSound(h);
  if (effects) {
    for (int h : Effects) {
      for (int i = 0; i < PlaysPerEffect; ++i) StartSound(h, PlayLooped, 1);
    }
  }
  if (music > 0) StartSound(music, PlayLooped, 1);
}

// Twenty seconds of a chord whose notes swell in turn over a soft noise, at
// 48 kHz, written as an Ogg Vorbis file by the demo music's own writer.
bool Write48kPiece(const std::string& path) {
  datagen::Pcm piece;
  piece.rate = 48000;
  piece.samples.resize(48000 * 20);
  const double notes[] = {220.0, 277.18, 329.63, 440.0, 554.37};
  uint32_t noise = 1;
  for (size_t i = 0; i < piece.samples.size(); ++i) {
    const double t = static_cast<double>(i) / piece.rate;
    double v = 0;
    for (int n = 0; n < 5; ++n) v += 0.12 * (0.6 + 0.4 * std::sin(t * 1.3 + n)) * std::sin(2 * M_PI * notes[n] * t);
    noise = noise * 1664525u + 1013904223u;
    piece.samples[i] = static_cast<float>(v + 0.02 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5));
  }
  return datagen::WriteOgg(path, piece, 0x54494E44);
}

void MixSeconds(benchmark::State& state, bool effects, int music) {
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
  state.counters["music_streams"] = (music > 0 && IsSoundPlaying(music) == 1) ? 1 : 0;
}

void BM_Mixer_AllEffectsAndMusic(benchmark::State& state) { MixSeconds(state, true, Music); }
void BM_Mixer_AllEffectsAndMusic48k(benchmark::State& state) { MixSeconds(state, true, Music48k); }
void BM_Mixer_MusicOnly(benchmark::State& state) { MixSeconds(state, false, Music); }
void BM_Mixer_Music48kOnly(benchmark::State& state) { MixSeconds(state, false, Music48k); }
void BM_Mixer_EffectsOnly(benchmark::State& state) { MixSeconds(state, true, -1); }

}  // namespace

BENCHMARK(BM_Mixer_AllEffectsAndMusic)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer_AllEffectsAndMusic48k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer_MusicOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer_Music48kOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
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
  // The 48 kHz piece is written to a temporary file of its own, not into
  // the demo data.
  const std::string piece48k =
      (std::filesystem::temp_directory_path() / ("tindrelle-bench-48k-" + std::to_string(getpid()) + ".ogg")).string();
  Music48k = Write48kPiece(piece48k) ? LoadSoundFile(piece48k.c_str(), 3, -1) : -1;
  if (Music48k < 0) {
    std::fprintf(stderr, "cannot write or load %s\n", piece48k.c_str());
    std::filesystem::remove(piece48k);
    return 1;
  }
  SetSoundLevel(DefaultLevel, Music48k);
  SetSoundLoopStart(35, Music48k);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(piece48k);
  return 0;
}
