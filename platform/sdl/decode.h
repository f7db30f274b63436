// Sound decoders. Effects (WAV, MP3) are decoded whole into the mixer's format;
// music (Ogg Vorbis) keeps only the file and is decoded as it plays. Both
// follow one rule for sound stored at another rate or channel count: the
// channels are brought to stereo at the sound's own rate, then a RateConverter
// changes the rate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The mixer's output format: interleaved signed 16-bit stereo at this rate.
constexpr int MixerRate = 44100;
constexpr int MixerChannels = 2;

enum class SoundFileKind { Unknown, Wav, Mp3, OggVorbis };

// Tells the kind by the file's first bytes; an MP3 without a tag is taken as
// one only when its first bytes are a frame header or its name ends in ".mp3".
SoundFileKind SniffSoundFile(const uint8_t* data, size_t size, const char* path);

// Decode a whole file into stereo frames at MixerRate. false (and `out`
// empty) when the file cannot be decoded or holds no sound.
bool DecodeWav(const uint8_t* data, size_t size, std::vector<int16_t>& out);
bool DecodeMp3(const uint8_t* data, size_t size, std::vector<int16_t>& out);

// Converts interleaved s16 frames of any rate and channel count to the mixer's
// format, appending to `out`: N frames at `rate` become N * MixerRate / rate
// frames, rounded to the nearest. false when the conversion is not possible
// (or its result would pass 64 MB).
bool ConvertToMixerFormat(const int16_t* in, int64_t frames, int channels, int rate,
                          std::vector<int16_t>& out);

// Changes the rate of interleaved stereo s16 frames to MixerRate with libsoxr
// at its high quality (20-bit precision, linear phase: no delay, the first
// frame in lines up with the first frame out). It keeps its filter's state
// from one call to the next, so a sound given in blocks of any sizes comes out
// exactly as the same sound given at once, and N frames in give N * MixerRate
// / rate frames out, rounded to the nearest, once Finish has given the last.
class RateConverter {
 public:
  // nullptr for a rate below 1,000 Hz, or one libsoxr cannot convert from.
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

// The bytes of a sound file. Normally the file mapped read-only: only the
// pages decoded so far are in memory, and they are clean pages the system
// may drop again. Where the file cannot be mapped, a copy read whole.
class SoundFileBytes {
 public:
  // The file, found as the data files are found (case-insensitively when need
  // be). nullptr when it cannot be read or is empty.
  static std::shared_ptr<const SoundFileBytes> Open(const char* path);
  // Bytes already in memory (kept, not copied). nullptr when empty.
  static std::shared_ptr<const SoundFileBytes> FromMemory(std::shared_ptr<const std::vector<uint8_t>> bytes);
  ~SoundFileBytes();
  SoundFileBytes(const SoundFileBytes&) = delete;
  SoundFileBytes& operator=(const SoundFileBytes&) = delete;

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // Whether the bytes are a mapping of the file (not a copy).
  bool mapped() const { return mapping_ != nullptr; }

 private:
  SoundFileBytes() = default;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  void* mapping_ = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> copy_;
};

// For tests: whether Open may map files (on by default); off, it reads them
// whole as it does where mapping fails.
void SetSoundFileMapping(bool enabled);

// One play of an Ogg Vorbis piece, decoded from the file's bytes.
// After Open it belongs to one thread at a time (the audio callback while it
// plays).
class MusicStream {
 public:
  // nullptr when the bytes are not a playable Ogg Vorbis file.
  static std::unique_ptr<MusicStream> Open(std::shared_ptr<const SoundFileBytes> bytes);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Writes up to `frames` stereo frames at MixerRate and answers how many.
  // Fewer than asked only when the piece has ended (not looped) or cannot be
  // decoded any further. Looped, each time the piece reaches its end it goes
  // on at loopStartMs (from the start when that is at or past the end).
  // A piece at the mixer's rate is played sample for sample (mono on both
  // sides). At another rate it goes through one RateConverter for the whole
  // play: played once it lasts SourceFrames() * MixerRate / SourceRate()
  // frames (rounded to the nearest); looped, the converter is given the tail
  // and then the loop start as one continuous sound, so each lap lasts its
  // converted length with no frame lost or doubled at the seam, and the loop
  // start comes at the same moment of the piece as at the mixer's rate.
  // The converter is made by Open, outside the audio callback; its own
  // buffers grow to their size in the first seconds of a play (and once more
  // for the last frames of a piece played once), after that it allocates
  // nothing.
  int Read(int16_t* out, int frames, bool looped, int loopStartMs);

  // Length of the piece in its own sample frames, and its rate.
  int64_t SourceFrames() const;
  int SourceRate() const;

 private:
  struct Impl;
  explicit MusicStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
