// Sound decoders. Effects (WAV, MP3) are decoded whole into the mixer's format;
// music (Ogg Vorbis) keeps only the file and is decoded as it plays. Both
// follow one rule for sound stored at another rate or channel count: the
// channels are brought to stereo at the sound's own rate (a StereoMix,
// stereo_mix.h), then a RateConverter (rate_converter.h) changes the rate.
// More than two channels are heard by the speaker each is for, by the file's
// channel order (below), under the rule of SpeakerGains in stereo_mix.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl/rate_converter.h"

// The mixer's output format: interleaved signed 16-bit stereo at this rate.
constexpr int MixerRate = 44100;
constexpr int MixerChannels = 2;

// The sounds the mixer takes, of every kind: 1 to 8 channels (the channel
// orders WAV and Ogg Vorbis name) stored at 1,000 to 768,000 Hz. Below 1,000
// Hz a file holds no sound anyone recorded (the lowest rates in use are
// 4,000-8,000 Hz) and each of its frames would become 44 or more of the
// mixer's; 768 kHz is twice the highest rate studio files are made at.
constexpr int LowestSoundRate = 1000;
constexpr int HighestSoundRate = 768000;
constexpr int MostSoundChannels = 8;

enum class SoundFileKind { Unknown, Wav, Mp3, OggVorbis };

// The largest sound file of each kind that is loaded; a larger one is refused
// from its size alone, before any of it is read. A WAV effect of a few
// seconds takes well under a megabyte, one of three minutes at 96 kHz in
// 24-bit stereo 104 MB. Music and MP3
// effects are compressed: a piece of ten minutes at 320 kbit/s takes 24 MB,
// a looped piece of a few minutes 2 to 8 MB. (libvorbisfile looks for the
// last page of an Ogg file from its end: after the stream, 32 MB of
// anything else costs it about 2 s.)
constexpr int64_t MaxWavFileBytes = int64_t{256} << 20;
constexpr int64_t MaxCompressedSoundFileBytes = int64_t{32} << 20;  // Ogg Vorbis, MP3
// The limit for the kind; the largest of them for a kind not told yet.
int64_t MaxSoundFileBytes(SoundFileKind kind);

// Tells the kind by the file's first bytes; an MP3 without a tag is taken as
// one only when its first bytes are a frame header or its name ends in ".mp3".
SoundFileKind SniffSoundFile(const uint8_t* data, size_t size, const char* path);

// Decode a whole file into stereo frames at MixerRate. false (and `out`
// empty) when the file cannot be decoded or holds no sound, or when its
// result would pass 64 MB (6 min 20 s of the mixer's stereo).
// The samples are decoded, brought to stereo and converted a block of about
// 64 KB at a time straight into `out`, so decoding holds the file's bytes
// (read from them, never copied whole), the result and a few such blocks:
// never the whole sound at its stored rate or channel count. A WAV is refused
// from its first block when its result would pass the limit; an MP3 when its
// result passes it.
// A WAV's channels are in WAV's order: those its channel mask names
// (WAVE_FORMAT_EXTENSIBLE) when it names one speaker per channel, in the
// order of its bits (FL FR FC LFE BL BR FLC FRC BC SL SR ...); otherwise the
// usual layout for the count, 3: FL FR FC; 4: FL FR BL BR; 5: FL FR FC BL BR;
// 6: FL FR FC LFE BL BR; 7: FL FR FC LFE BC SL SR; 8: FL FR FC LFE BL BR SL
// SR. An MP3 holds one or two channels.
bool DecodeWav(const uint8_t* data, size_t size, std::vector<int16_t>& out);
bool DecodeMp3(const uint8_t* data, size_t size, std::vector<int16_t>& out);

// The order of a sound's channels: WAV's usual layout for the count (as for
// a WAV without a channel mask), or Ogg Vorbis's.
enum class ChannelOrder { Wav, Vorbis };

// Converts interleaved s16 frames of a rate and channel count the mixer
// takes to its format, appending to `out`, as DecodeWav converts the samples
// it decodes: N frames at `rate` become N * MixerRate / rate frames, rounded
// to the nearest. false when the conversion is not possible (or its result
// would pass 64 MB).
bool ConvertToMixerFormat(const int16_t* in, int64_t frames, int channels, int rate,
                          std::vector<int16_t>& out, ChannelOrder order = ChannelOrder::Wav);

// The bytes of a sound file. Normally the file mapped read-only: only the
// pages decoded so far are in memory, and they are clean pages the system
// may drop again. Where the file cannot be mapped, a copy read whole.
class SoundFileBytes {
 public:
  // The file, found as the data files are found (case-insensitively when need
  // be). nullptr when it cannot be read, is empty, is not a plain file (a
  // FIFO is opened without waiting for a writer, and refused), or is larger
  // than the largest sound file of any kind (MaxWavFileBytes), told from its
  // size before any of it is read.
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
  // nullptr when the bytes are not a playable Ogg Vorbis file (or one of a
  // rate or channel count the mixer does not take). Its channels are in Ogg
  // Vorbis's order: 3: L C R; 4: FL FR RL RR; 5: FL C FR RL RR; 5.1: FL C FR
  // RL RR LFE; 6.1: FL C FR SL SR RC LFE; 7.1: FL C FR SL SR RL RR LFE.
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
