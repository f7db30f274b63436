// Start-up: the game's InitGame on the demo data against a loop that only
// reads and decodes the same PNG files with libpng; and InitGame on the copy
// whose ending music is ten times longer, which must cost the same, since
// music is streamed and not decoded at start-up.
#include <benchmark/benchmark.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "game/scenes.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Pngs;  // every PNG InitGame loads, in its order

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double TimedInitGame(const std::string& dir) {
  std::filesystem::current_path(dir);
  SetHeadless(true);
  auto t0 = Clock::now();
  int result = InitGame();
  auto t1 = Clock::now();
  ShutdownPlatform();
  if (result != 0) std::fprintf(stderr, "InitGame failed in %s\n", dir.c_str());
  return Seconds(t0, t1);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
  bool ok = size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  return ok;
}

// Reads and decodes every PNG to 8-bit RGBA, nothing else.
double TimedDecodeLoop(const std::string& dir) {
  std::filesystem::current_path(dir);
  std::vector<uint8_t> bytes, rgba;
  auto t0 = Clock::now();
  for (const std::string& path : Pngs) {
    if (!ReadFile(path, bytes)) continue;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) continue;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) png_image_free(&image);
    benchmark::DoNotOptimize(rgba.data());
  }
  return Seconds(t0, Clock::now());
}

void BM_Startup_InitGameVsPngDecode(benchmark::State& state) {
  double init = 0, decode = 0;
  for (auto _ : state) {
    double a = TimedInitGame(DemoDataDir());
    double b = TimedDecodeLoop(DemoDataDir());
    init += a;
    decode += b;
    state.SetIterationTime(a + b);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["init_ms"] = init / n * 1e3;
  state.counters["png_decode_ms"] = decode / n * 1e3;
  state.counters["ratio"] = init / decode;
  state.counters["png_files"] = static_cast<double>(Pngs.size());
}

// The same start-up with the ten times longer ending piece, alternated with
// the normal data in one iteration: a ratio near 1 shows that the music is not
// decoded at start-up.
void BM_Startup_LongEndingVsNormal(benchmark::State& state) {
  double normal = 0, longer = 0;
  for (auto _ : state) {
    double a = TimedInitGame(DemoDataDir());
    double b = TimedInitGame(LongEndingDataDir());
    normal += a;
    longer += b;
    state.SetIterationTime(a + b);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["normal_ms"] = normal / n * 1e3;
  state.counters["long_ending_ms"] = longer / n * 1e3;
  state.counters["ratio"] = longer / normal;
}

// What decoding the long ending piece whole would cost: the start-up above
// must be far below it.
void BM_Startup_DecodeLongEndingWhole(benchmark::State& state) {
  std::string path = LongEndingDataDir() + "/Sound/ending.ogg";
  std::vector<char> buffer(1 << 16);
  long samples = 0;
  for (auto _ : state) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
      state.SkipWithError("cannot open the long ending piece");
      return;
    }
    int section = 0;
    long got;
    long total = 0;
    while ((got = ov_read(&vf, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0) total += got;
    samples = total / 2;
    ov_clear(&vf);
  }
  state.counters["samples"] = static_cast<double>(samples);
}

}  // namespace

BENCHMARK(BM_Startup_InitGameVsPngDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Startup_LongEndingVsNormal)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Startup_DecodeLongEndingWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  uint8_t none[256] = {};
  SetScriptedKeys(none);
  // One start-up to learn which PNG files it loads.
  ClearImageLoadLog();
  TimedInitGame(DemoDataDir());
  Pngs = ImageLoadOrder();
  ClearImageLoadLog();
  std::printf("start-up loads %zu PNG files\n", Pngs.size());
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
