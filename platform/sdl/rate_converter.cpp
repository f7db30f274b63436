// Rate conversion through libsoxr: RateConverter, and the clearing of
// libsoxr's own settings from the environment as the program starts.
#include "platform/sdl/rate_converter.h"

#include <soxr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/decode.h"

namespace {

// libsoxr takes settings of its own from the environment whenever a converter
// is made (SOXR_NUM_THREADS, SOXR_USE_SIMD, SOXR_USE_SIMD32, SOXR_MIN_DFT_SIZE,
// SOXR_COEF_INTERP and more), over what its caller asks: SOXR_NUM_THREADS=0
// starts a pool of threads for work done inside the audio callback, and the
// others change the frames it gives. They are cleared once, as the program
// starts (before main, so before any thread), and every converter is made as
// Create says.
bool ClearSoxrEnvironment() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "SOXR_", 5) == 0) {
      const char* equals = std::strchr(*entry, '=');
      names.emplace_back(*entry, equals ? static_cast<size_t>(equals - *entry) : std::strlen(*entry));
    }
  for (const std::string& name : names) unsetenv(name.c_str());
  return true;
}
[[maybe_unused]] const bool SoxrEnvironmentCleared = ClearSoxrEnvironment();

}  // namespace

struct RateConverter::Impl {
  soxr_t soxr = nullptr;
  bool finishing = false;
  ~Impl() {
    if (soxr) soxr_delete(soxr);
  }
};

RateConverter::RateConverter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RateConverter::~RateConverter() = default;

std::unique_ptr<RateConverter> RateConverter::Create(int sourceRate) {
  if (sourceRate < LowestSoundRate || sourceRate > HighestSoundRate) return nullptr;
  // 16-bit in and out, rounded without dither (soxr's dither is random), so
  // the same sound always gives the same frames; high quality (20-bit, the
  // passband flat to 91 % of the lower Nyquist frequency), on this thread.
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags = SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  auto impl = std::make_unique<Impl>();
  impl->soxr = soxr_create(sourceRate, MixerRate, MixerChannels, &error, &io, &quality, &runtime);
  if (!impl->soxr || error) return nullptr;
  return std::unique_ptr<RateConverter>(new RateConverter(std::move(impl)));
}

int RateConverter::Convert(const int16_t* in, int frames, int16_t* out, int room) {
  // No input is given as an empty block, never as nullptr: to libsoxr a
  // null input is the end of the sound.
  static const int16_t Nothing[MixerChannels] = {};
  if (impl_->finishing || !out || room < 0) return 0;
  if (!in || frames <= 0) in = Nothing, frames = 0;
  size_t done = 0;
  // With no count asked back, libsoxr takes the whole block.
  soxr_process(impl_->soxr, in, static_cast<size_t>(frames), nullptr, out, static_cast<size_t>(room), &done);
  return static_cast<int>(done);
}

int RateConverter::Finish(int16_t* out, int room) {
  if (!out || room <= 0) return 0;
  impl_->finishing = true;
  size_t done = 0;
  soxr_process(impl_->soxr, nullptr, 0, nullptr, out, static_cast<size_t>(room), &done);
  return static_cast<int>(done);
}
