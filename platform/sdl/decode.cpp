// Sound decoders: WAV effects through SDL, MP3 effects through libmpg123, and
// Ogg Vorbis music streamed through libvorbisfile; the effects built as they
// are decoded, and the bytes of sound files. Channels come to stereo in
// stereo_mix.cpp, rates are converted in rate_converter.cpp.
#include "platform/sdl/decode.h"

#include <SDL.h>
#include <mpg123.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/sdl/backend.h"
#include "platform/sdl/stereo_mix.h"

namespace {

// ---- bytes in memory, read like a file -----------------------------------------

struct MemReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;

  size_t Read(void* dst, size_t bytes) {
    size_t n = std::min(bytes, size - pos);
    if (n) std::memcpy(dst, data + pos, n);
    pos += n;
    return n;
  }
  // Answers the new position, or -1 (position unchanged) when it would leave
  // the data.
  int64_t Seek(int64_t offset, int whence) {
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(pos)
                                                               : static_cast<int64_t>(size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(size)) return -1;
    pos = static_cast<size_t>(target);
    return target;
  }
};

bool EndsWithIgnoringCase(const char* text, const char* suffix) {
  if (!text) return false;
  size_t n = std::strlen(text), m = std::strlen(suffix);
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    char a = text[n - m + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool PlayableFormat(int channels, int rate) {
  return channels >= 1 && channels <= MostSoundChannels && rate >= LowestSoundRate && rate <= HighestSoundRate;
}

// ---- effects, converted as they are decoded ---------------------------------------------

// The largest effect kept, after conversion: 6 min 20 s of the mixer's
// stereo.
constexpr size_t MaxEffectBytes = size_t{64} << 20;
constexpr int64_t MaxEffectFrames = static_cast<int64_t>(MaxEffectBytes / (MixerChannels * sizeof(int16_t)));

// `frames` frames at `rate` last this many frames at the mixer's rate.
int64_t ConvertedFrames(int64_t frames, int rate) {
  return (frames * MixerRate + rate / 2) / rate;
}

// Builds an effect as its samples are decoded, a block at a time: each block
// is brought to stereo at its own rate and through a RateConverter straight
// into the effect, so loading holds the effect and a block or two of work,
// never the whole sound at its own rate or channel count. The effect never
// passes MaxEffectBytes: a block that would take it past is refused.
class EffectBuilder {
 public:
  explicit EffectBuilder(std::vector<int16_t>& out) : out_(out) {}

  // Starts a stretch of sound in this format (an MP3 may change format on
  // the way). false when the format is not one the mixer takes.
  bool Start(const StereoMix& mix, int rate) {
    if (!End() || !PlayableFormat(mix.channels(), rate)) return false;
    mix_ = mix;
    rate_ = rate;
    if (rate != MixerRate) {
      converter_ = RateConverter::Create(rate);
      if (!converter_) return false;
      converted_.resize(static_cast<size_t>(ConvertedBlock) * MixerChannels);
    }
    return true;
  }
  // Makes room for `frames` more frames of the stretch at its own rate.
  // false, making none, when they would take the effect past MaxEffectBytes.
  bool Expect(int64_t frames) {
    const int64_t more = ConvertedFrames(frames, rate_);
    if (frames < 0 || static_cast<int64_t>(out_.size() / MixerChannels) + more > MaxEffectFrames) return false;
    // And the few frames more a converter may round to.
    out_.reserve(out_.size() + static_cast<size_t>(more + 16) * MixerChannels);
    return true;
  }
  // The next frames of the stretch (interleaved, its channel count).
  bool Add(const int16_t* samples, int64_t frames) {
    const int channels = mix_.channels();
    while (frames > 0) {
      const int n = static_cast<int>(std::min<int64_t>(frames, BlockFrames));
      const int16_t* stereo = samples;
      if (channels != MixerChannels) {
        stereo_.resize(static_cast<size_t>(n) * MixerChannels);
        mix_.Mix(samples, n, stereo_.data());
        stereo = stereo_.data();
      }
      if (!converter_) {
        if (!Append(stereo, n)) return false;
      } else {
        int got = converter_->Convert(stereo, n, converted_.data(), ConvertedBlock);
        do {
          if (!Append(converted_.data(), got)) return false;
        } while ((got = converter_->Convert(nullptr, 0, converted_.data(), ConvertedBlock)) > 0);
      }
      samples += static_cast<size_t>(n) * channels;
      frames -= n;
    }
    return true;
  }
  // Ends the stretch: the frames the converter still holds come out.
  bool End() {
    if (!converter_) return true;
    for (int got; (got = converter_->Finish(converted_.data(), ConvertedBlock)) > 0;)
      if (!Append(converted_.data(), got)) return false;
    converter_.reset();
    return true;
  }
  // Ends the effect. Room made by Expect for frames that never came (a
  // header that promised more than the file holds) is given back, so an
  // effect keeps no more than a block's frames beyond its own.
  bool Finish() {
    if (!End()) return false;
    if (out_.capacity() - out_.size() > static_cast<size_t>(BlockFrames) * MixerChannels) out_.shrink_to_fit();
    return true;
  }

 private:
  static constexpr int BlockFrames = 16384;
  static constexpr int ConvertedBlock = 16384;

  bool Append(const int16_t* stereo, int frames) {
    if (static_cast<int64_t>(out_.size() / MixerChannels) + frames > MaxEffectFrames) return false;
    out_.insert(out_.end(), stereo, stereo + static_cast<size_t>(frames) * MixerChannels);
    return true;
  }

  std::vector<int16_t>& out_;
  StereoMix mix_;
  int rate_ = 0;
  std::unique_ptr<RateConverter> converter_;
  std::vector<int16_t> stereo_, converted_;
};

// ---- MP3 through libmpg123 -------------------------------------------------------

mpg123_ssize_t Mp3Read(void* handle, void* dst, size_t bytes) {
  return static_cast<mpg123_ssize_t>(static_cast<MemReader*>(handle)->Read(dst, bytes));
}

off_t Mp3Seek(void* handle, off_t offset, int whence) {
  return static_cast<off_t>(static_cast<MemReader*>(handle)->Seek(offset, whence));
}

// ---- Ogg Vorbis through libvorbisfile --------------------------------------------

size_t OggRead(void* dst, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  return static_cast<MemReader*>(source)->Read(dst, size * count) / size;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<MemReader*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}

long OggTell(void* source) { return static_cast<long>(static_cast<MemReader*>(source)->pos); }

constexpr int BigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
// Source frames decoded at a time when the piece is not stereo at the
// mixer's rate.
constexpr int ScratchFrames = 2048;
// Reads that may give nothing (holes in the data, wraps to the loop start)
// before a play is given up, so a broken piece can never hang the mixer.
constexpr int MaxEmptyReads = 64;

}  // namespace

int64_t MaxSoundFileBytes(SoundFileKind kind) {
  return kind == SoundFileKind::OggVorbis || kind == SoundFileKind::Mp3 ? MaxCompressedSoundFileBytes
                                                                         : MaxWavFileBytes;
}

SoundFileKind SniffSoundFile(const uint8_t* data, size_t size, const char* path) {
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
    return SoundFileKind::Wav;
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return SoundFileKind::OggVorbis;
  if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) return SoundFileKind::Mp3;
  if (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0) return SoundFileKind::Mp3;
  if (size > 0 && EndsWithIgnoringCase(path, ".mp3")) return SoundFileKind::Mp3;
  return SoundFileKind::Unknown;
}

bool ConvertToMixerFormat(const int16_t* in, int64_t frames, int channels, int rate,
                          std::vector<int16_t>& out, ChannelOrder order) {
  if (!in || frames < 0 || !PlayableFormat(channels, rate)) return false;
  EffectBuilder effect(out);
  const StereoMix mix(order == ChannelOrder::Vorbis ? VorbisOrder[channels] : WavOrder[channels]);
  return effect.Start(mix, rate) && effect.Expect(frames) && effect.Add(in, frames) && effect.Finish();
}

namespace {

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Where a RIFF WAVE file keeps its format and its samples. A chunk that
// claims more than the file holds is taken as what is there.
struct WavChunks {
  const uint8_t* format = nullptr;
  size_t formatBytes = 0;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
};

bool FindWavChunks(const uint8_t* data, size_t size, WavChunks& chunks) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  for (size_t at = 12; at + 8 <= size;) {
    const size_t length = std::min<uint64_t>(ReadLe32(data + at + 4), size - (at + 8));
    if (!chunks.format && std::memcmp(data + at, "fmt ", 4) == 0) {
      chunks.format = data + at + 8;
      chunks.formatBytes = length;
    } else if (!chunks.samples && std::memcmp(data + at, "data", 4) == 0) {
      chunks.samples = data + at + 8;
      chunks.sampleBytes = length;
    }
    if (chunks.format && chunks.samples) return chunks.formatBytes >= 16;
    at += 8 + length + (length & 1);
  }
  return false;
}

// The samples SDL decoded (8-bit unsigned, 16-bit, or 24- and 32-bit as
// 32-bit, or floats) as 16-bit, as SDL itself converts them.
bool ToSigned16(const uint8_t* in, size_t bytes, SDL_AudioFormat format, std::vector<int16_t>& out) {
  switch (format) {
    case AUDIO_U8:
      out.resize(bytes);
      for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<int16_t>((in[i] - 128) * 256);
      return true;
    case AUDIO_S16LSB:
      out.resize(bytes / 2);
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(ReadLe16(in + i * 2));
      return true;
    case AUDIO_S32LSB:
      out.resize(bytes / 4);
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(static_cast<int32_t>(ReadLe32(in + i * 4)) >> 16);
      return true;
    case AUDIO_F32LSB:
      out.resize(bytes / 4);
      for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t word = ReadLe32(in + i * 4);
        float v;
        std::memcpy(&v, &word, sizeof v);
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
      }
      return true;
    default:
      return false;
  }
}

// The file's bytes of samples given to SDL at a time: about 64 KB, a whole
// number of the format's blocks (each of which decodes on its own).
size_t WavBlockBytes(size_t blockAlign) { return blockAlign * std::max<size_t>(1, 65536 / blockAlign); }

bool DecodeWavInto(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
  WavChunks chunks;
  if (!data || !FindWavChunks(data, size, chunks) || chunks.sampleBytes == 0) return false;
  const int channels = ReadLe16(chunks.format + 2);
  const int rate = static_cast<int>(std::min<uint32_t>(ReadLe32(chunks.format + 4), INT32_MAX));
  const size_t blockAlign = ReadLe16(chunks.format + 12);
  if (!PlayableFormat(channels, rate) || blockAlign == 0) return false;
  // WAVE_FORMAT_EXTENSIBLE names the speakers of its channels.
  const bool extensible = ReadLe16(chunks.format) == 0xFFFE && chunks.formatBytes >= 24;
  const StereoMix mix = WavStereoMix(channels, extensible ? ReadLe32(chunks.format + 20) : 0);

  // SDL decodes the samples of every WAV format (PCM, floats, ADPCM, A-law,
  // mu-law) but wants the whole file, and copies what it decodes. It is
  // given one block of the samples at a time instead, as a small WAV of the
  // file's own format chunk and that block; its decoded block goes into the
  // effect, and the next block reuses the room.
  const size_t blockBytes = WavBlockBytes(blockAlign);
  const size_t formatBytes = chunks.formatBytes + (chunks.formatBytes & 1);
  std::vector<uint8_t> piece;
  std::vector<int16_t> samples;
  EffectBuilder effect(out);
  if (!effect.Start(mix, rate)) return false;
  for (size_t at = 0; at < chunks.sampleBytes; at += blockBytes) {
    const size_t bytes = std::min(blockBytes, chunks.sampleBytes - at);
    piece.clear();
    piece.insert(piece.end(), {'R', 'I', 'F', 'F'});
    PutLe32(piece, static_cast<uint32_t>(4 + 8 + formatBytes + 8 + bytes));
    piece.insert(piece.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe32(piece, static_cast<uint32_t>(chunks.formatBytes));
    piece.insert(piece.end(), chunks.format, chunks.format + chunks.formatBytes);
    piece.resize(piece.size() + (formatBytes - chunks.formatBytes));
    piece.insert(piece.end(), {'d', 'a', 't', 'a'});
    PutLe32(piece, static_cast<uint32_t>(bytes));
    piece.insert(piece.end(), chunks.samples + at, chunks.samples + at + bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(piece.data(), static_cast<int>(piece.size()));
    SDL_AudioSpec spec;
    Uint8* decoded = nullptr;
    Uint32 length = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &decoded, &length)) {
      if (at == 0) return false;
      break;  // a damaged block: the sound ends before it
    }
    const bool converted = spec.channels == channels && ToSigned16(decoded, length, spec.format, samples);
    SDL_FreeWAV(decoded);
    if (!converted) return false;
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    // The first block tells how many frames the file's samples hold (each
    // block holds as many): the effect is refused here, before anything of
    // it is kept, if they would take it past its limit.
    if (at == 0 && (frames == 0 || !effect.Expect(static_cast<int64_t>(
                                        (static_cast<uint64_t>(chunks.sampleBytes) * frames + bytes - 1) / bytes))))
      return false;
    if (!effect.Add(samples.data(), frames)) return false;
  }
  return effect.Finish();
}

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
  out.clear();
  if (DecodeWavInto(data, size, out) && !out.empty()) return true;
  std::vector<int16_t>().swap(out);
  return false;
}

bool DecodeMp3(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
  out.clear();
  if (!data || size == 0) return false;
  static const bool initialised = (mpg123_init() == MPG123_OK);
  if (!initialised) return false;

  int error = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &error);
  if (!mh) return false;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Signed 16-bit at any rate the file has; otherwise it may answer floats.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

  MemReader reader{data, size, 0};
  bool ok = mpg123_replace_reader_handle(mh, Mp3Read, Mp3Seek, nullptr) == MPG123_OK &&
            mpg123_open_handle(mh, &reader) == MPG123_OK;
  // Its frames counted from the frame headers (nothing is decoded), so the
  // length below is what the file holds even where its tag says otherwise.
  if (ok) mpg123_scan(mh);

  // Each block read goes into the effect as it comes, in the format of the
  // stretch it belongs to; a new format ends the stretch and starts another.
  EffectBuilder effect(out);
  int channels = 0;
  int64_t decoded = 0;
  std::vector<unsigned char> buffer(32768);
  while (ok) {
    size_t done = 0;
    int result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
    if (done > 0 && channels > 0) {
      const int64_t frames = static_cast<int64_t>(done / sizeof(int16_t)) / channels;
      ok = effect.Add(reinterpret_cast<const int16_t*>(buffer.data()), frames);
      decoded += frames;
    }
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int encoding = 0;
      if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16 ||
          channels < 1 || channels > MixerChannels || rate <= 0 || rate > HighestSoundRate ||
          !effect.Start(StereoMix(WavOrder[channels]), static_cast<int>(rate))) {
        ok = false;
        continue;
      }
      // Room for the rest of the file as its frames were counted (should
      // that not be its length after all, the effect is refused only when
      // its frames pass the limit).
      const off_t length = mpg123_length(mh);
      if (length > decoded) effect.Expect(length - decoded);
      continue;
    }
    if (result == MPG123_OK) continue;
    // MPG123_DONE, or the data ends in a way it cannot go on from: keep what
    // was decoded so far (the bytes that came with this answer included).
    break;
  }
  if (ok) ok = effect.Finish();
  mpg123_close(mh);
  mpg123_delete(mh);
  if (!ok || out.empty()) {
    std::vector<int16_t>().swap(out);
    return false;
  }
  return true;
}

// ---- sound file bytes ----------------------------------------------------------------

namespace {
bool MappingEnabled = true;
}  // namespace

void SetSoundFileMapping(bool enabled) { MappingEnabled = enabled; }

std::shared_ptr<const SoundFileBytes> SoundFileBytes::Open(const char* path) {
  if (path == nullptr) return nullptr;
  size_t size = 0;
  const int fd = backend::OpenPlainFile(path, static_cast<size_t>(MaxSoundFileBytes(SoundFileKind::Unknown)), size);
  if (fd < 0) return nullptr;
  if (size == 0) {
    ::close(fd);
    return nullptr;
  }
  void* mapping = MappingEnabled ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  if (mapping != MAP_FAILED) {
    ::close(fd);
    // Read front to back (and again from the loop start): read ahead, and
    // let pages already played go.
    madvise(mapping, size, MADV_SEQUENTIAL);
    std::shared_ptr<SoundFileBytes> bytes(new SoundFileBytes());
    bytes->mapping_ = mapping;
    bytes->data_ = static_cast<const uint8_t*>(mapping);
    bytes->size_ = size;
    return bytes;
  }
  // Where the file cannot be mapped: a copy of it.
  auto copy = std::make_shared<std::vector<uint8_t>>();
  const bool read = backend::ReadOpenedFile(fd, size, *copy);
  ::close(fd);
  return read ? FromMemory(std::move(copy)) : nullptr;
}

std::shared_ptr<const SoundFileBytes> SoundFileBytes::FromMemory(
    std::shared_ptr<const std::vector<uint8_t>> bytes) {
  if (!bytes || bytes->empty()) return nullptr;
  std::shared_ptr<SoundFileBytes> held(new SoundFileBytes());
  held->data_ = bytes->data();
  held->size_ = bytes->size();
  held->copy_ = std::move(bytes);
  return held;
}

SoundFileBytes::~SoundFileBytes() {
  if (mapping_ != nullptr) munmap(mapping_, size_);
}

// ---- music streams ----------------------------------------------------------------

struct MusicStream::Impl {
  std::shared_ptr<const SoundFileBytes> bytes;
  MemReader reader;
  OggVorbis_File file{};
  bool open = false;
  int channels = 0;
  int rate = 0;
  int64_t total = 0;
  // For a piece of one or more than two channels: its decoded frames, and
  // how they come to stereo (by Ogg Vorbis's channel order).
  std::vector<int16_t> raw;
  StereoMix mix;
  std::unique_ptr<RateConverter> convert;   // only when the piece is not at the mixer's rate
  std::vector<int16_t> stereo;              // a decoded block on its way to the converter
  bool sourceOver = false;  // the piece will give no more frames: the converter is finishing
  bool atEnd = false;     // the decoder has reached the end of the piece
  bool broken = false;    // the data cannot be decoded any further
  int wrapsWithoutSound = 0;

  ~Impl() {
    if (open) ov_clear(&file);
  }

  int64_t LoopStartFrame(int loopStartMs) const {
    if (loopStartMs <= 0) return 0;
    int64_t frame = static_cast<int64_t>(loopStartMs) * rate / 1000;
    return frame < total ? frame : 0;  // at or past the end: loop from the start
  }

  // Decodes up to maxFrames frames of the piece's own format into dst.
  // 0 only when the play is over.
  int ReadSource(int16_t* dst, int maxFrames, bool looped, int loopStartMs) {
    if (broken) return 0;
    for (int attempt = 0; attempt < MaxEmptyReads; ++attempt) {
      if (atEnd) {
        if (!looped) return 0;
        if (++wrapsWithoutSound > 2 || ov_pcm_seek(&file, LoopStartFrame(loopStartMs)) != 0) break;
        atEnd = false;
      }
      int bitstream = 0;
      long got = ov_read(&file, reinterpret_cast<char*>(dst), maxFrames * channels * 2, BigEndian, 2,
                         1, &bitstream);
      if (got == OV_HOLE) continue;
      if (got < 0) break;
      if (got == 0) {
        atEnd = true;
        continue;
      }
      vorbis_info* info = ov_info(&file, bitstream);
      if (!info || info->channels != channels || info->rate != rate) break;
      int64_t frames = got / (2 * channels);
      int64_t position = ov_pcm_tell(&file);
      if (position >= total) {
        frames -= position - total;  // what passed the end is not played
        atEnd = true;
      }
      if (frames <= 0) continue;
      wrapsWithoutSound = 0;
      return static_cast<int>(frames);
    }
    broken = true;
    return 0;
  }

  // Decodes up to maxFrames frames (at most ScratchFrames unless the piece
  // is stereo) into dst as stereo at the piece's own rate. 0 only when the
  // play is over.
  int ReadStereo(int16_t* dst, int maxFrames, bool looped, int loopStartMs) {
    if (channels == MixerChannels) return ReadSource(dst, maxFrames, looped, loopStartMs);
    maxFrames = std::min(maxFrames, ScratchFrames);
    const int got = ReadSource(raw.data(), maxFrames, looped, loopStartMs);
    mix.Mix(raw.data(), got, dst);
    return got;
  }
};

MusicStream::MusicStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MusicStream::~MusicStream() = default;

std::unique_ptr<MusicStream> MusicStream::Open(std::shared_ptr<const SoundFileBytes> bytes) {
  if (!bytes || bytes->size() == 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  impl->reader = MemReader{impl->bytes->data(), impl->bytes->size(), 0};
  ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
  if (ov_open_callbacks(&impl->reader, &impl->file, nullptr, 0, callbacks) != 0) return nullptr;
  impl->open = true;
  if (!ov_seekable(&impl->file)) return nullptr;
  vorbis_info* info = ov_info(&impl->file, -1);
  if (!info || info->rate > HighestSoundRate || !PlayableFormat(info->channels, static_cast<int>(info->rate)))
    return nullptr;
  impl->channels = info->channels;
  impl->rate = static_cast<int>(info->rate);
  impl->total = ov_pcm_total(&impl->file, -1);
  if (impl->total <= 0) return nullptr;
  // Every buffer a play needs is made here, before it plays.
  if (impl->channels != MixerChannels) {
    impl->raw.resize(static_cast<size_t>(ScratchFrames) * impl->channels);
    impl->mix = StereoMix(VorbisOrder[impl->channels]);
  }
  if (impl->rate != MixerRate) {
    impl->convert = RateConverter::Create(impl->rate);
    if (!impl->convert) return nullptr;
    impl->stereo.resize(static_cast<size_t>(ScratchFrames) * MixerChannels);
  }
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(impl)));
}

int64_t MusicStream::SourceFrames() const { return impl_->total; }
int MusicStream::SourceRate() const { return impl_->rate; }

int MusicStream::Read(int16_t* out, int frames, bool looped, int loopStartMs) {
  Impl& s = *impl_;
  int written = 0;
  if (!s.convert) {
    while (written < frames) {
      int got = s.ReadStereo(out + written * MixerChannels, frames - written, looped, loopStartMs);
      if (got <= 0) break;
      written += got;
    }
    return written;
  }
  // The converter is given the piece block by block as one continuous sound:
  // looped, the block after the tail starts at the loop start (ReadSource
  // seeks there), so the seam is converted as any other pair of neighbouring
  // frames and the converter's fractional position carries over it. Ending it
  // there and starting afresh at the loop start would lose or double part of
  // a frame at every lap and silence the tail's last frames, still inside the
  // filter. Played once, the converter is finished after the last block, so
  // the frames it still holds come out and the piece lasts its converted
  // length.
  while (written < frames) {
    int16_t* at = out + written * MixerChannels;
    const int room = frames - written;
    if (s.sourceOver) {
      int got = s.convert->Finish(at, room);
      if (got <= 0) break;
      written += got;
      continue;
    }
    int waiting = s.convert->Convert(nullptr, 0, at, room);
    if (waiting > 0) {
      written += waiting;
      continue;
    }
    int decoded = s.ReadStereo(s.stereo.data(), ScratchFrames, looped, loopStartMs);
    if (decoded <= 0) {
      s.sourceOver = true;
      continue;
    }
    written += s.convert->Convert(s.stereo.data(), decoded, at, room);
  }
  return written;
}
