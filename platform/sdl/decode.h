// Sound decoders. Effects (WAV, MP3) are decoded whole into the mixer's format;
// music (Ogg Vorbis) keeps only the file and is decoded as it plays.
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
// format. false when the conversion is not possible.
bool ConvertToMixerFormat(const int16_t* in, int64_t frames, int channels, int rate,
                          std::vector<int16_t>& out);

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
  int Read(int16_t* out, int frames, bool looped, int loopStartMs);

  // Length of the piece in its own sample frames, and its rate.
  int64_t SourceFrames() const;
  int SourceRate() const;

 private:
  struct Impl;
  explicit MusicStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
