// RateConverter: changing the rate of the mixer's stereo frames with libsoxr.
#pragma once
#include <cstdint>
#include <memory>

// Changes the rate of interleaved stereo s16 frames to MixerRate with libsoxr
// at its high quality (20-bit precision, linear phase: no delay, the first
// frame in lines up with the first frame out). It keeps its filter's state
// from one call to the next, so a sound given in blocks of any sizes comes out
// exactly as the same sound given at once, and N frames in give N * MixerRate
// / rate frames out, rounded to the nearest, once Finish has given the last.
class RateConverter {
 public:
  // nullptr for a rate outside LowestSoundRate..HighestSoundRate, or one
  // libsoxr cannot convert from. libsoxr's own settings from the environment
  // (SOXR_NUM_THREADS and the rest) are cleared as the program starts: each
  // converter works on the calling thread, and the same sound always gives
  // the same frames.
  static std::unique_ptr<RateConverter> Create(int sourceRate);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Takes the next `frames` frames of the sound (all of them) and writes up
  // to `room` converted frames to `out`; answers how many. What does not fit
  // waits for the next call: with no frames (`in` may then be nullptr) a
  // call only writes what is waiting.
  int Convert(const int16_t* in, int frames, int16_t* out, int room);
  // After the sound's last frame: writes up to `room` of the frames still
  // held back; answers how many, 0 once all are out. Nothing may be given
  // after it.
  int Finish(int16_t* out, int room);

 private:
  struct Impl;
  explicit RateConverter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
