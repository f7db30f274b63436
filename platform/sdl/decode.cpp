#include "platform/sdl/decode.h"

#include <SDL.h>
#include <fcntl.h>
#include <mpg123.h>
#include <soxr.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sdl/backend.h"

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

constexpr size_t MaxConvertBytes = size_t{64} << 20;

// Converts raw samples of any SDL format and channel count to stereo s16 at
// the same rate, appending to `out`. SDL changes only the sample format and
// the channels here, in place, in a buffer of the input's size times
// len_mult (a few times the input, since the rate stays); rates are changed
// by a RateConverter. An effect whose buffer would pass MaxConvertBytes is
// refused.
bool ToStereo(const uint8_t* data, size_t bytes, SDL_AudioFormat format, int channels, int rate,
              std::vector<int16_t>& out) {
  if (channels < 1 || channels > 8 || rate <= 0) return false;
  const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  if (frameBytes == 0) return false;
  bytes -= bytes % frameBytes;
  if (bytes == 0) return true;
  SDL_AudioCVT cvt;
  int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                                MixerChannels, rate);
  if (built < 0) return false;
  if (built == 0) {  // already 16-bit stereo
    size_t old = out.size();
    out.resize(old + bytes / sizeof(int16_t));
    std::memcpy(out.data() + old, data, bytes);
    return true;
  }
  if (bytes > MaxConvertBytes / static_cast<size_t>(cvt.len_mult)) return false;
  std::vector<uint8_t> work(bytes * static_cast<size_t>(cvt.len_mult));
  std::memcpy(work.data(), data, bytes);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) != 0) return false;
  const size_t got = static_cast<size_t>(cvt.len_cvt) / (MixerChannels * sizeof(int16_t));
  size_t old = out.size();
  out.resize(old + got * MixerChannels);
  std::memcpy(out.data() + old, work.data(), got * MixerChannels * sizeof(int16_t));
  return true;
}

// `frames` frames at `rate` last this many frames at the mixer's rate.
int64_t ConvertedFrames(int64_t frames, int rate) {
  return (frames * MixerRate + rate / 2) / rate;
}

// Converts raw samples of any SDL format, channel count and rate to the
// mixer's format, appending to `out`: a whole effect at once, stereo at its
// own rate first, then through a RateConverter, which gives exactly its
// converted length. An effect whose result would pass MaxConvertBytes (over
// three minutes of the mixer's stereo; 3,000 frames at 1 Hz would be 530 MB)
// is refused before anything is converted.
bool ConvertRaw(const uint8_t* data, size_t bytes, SDL_AudioFormat format, int channels, int rate,
                std::vector<int16_t>& out) {
  if (rate == MixerRate) return ToStereo(data, bytes, format, channels, rate, out);
  if (channels < 1 || rate <= 0) return false;
  const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  if (frameBytes == 0) return false;
  const int64_t frames = static_cast<int64_t>(bytes / frameBytes);
  const int64_t converted = ConvertedFrames(frames, rate);
  if (converted > static_cast<int64_t>(MaxConvertBytes / (MixerChannels * sizeof(int16_t)))) return false;
  std::vector<int16_t> stereo;
  if (!ToStereo(data, bytes, format, channels, rate, stereo)) return false;
  if (stereo.empty()) return true;
  std::unique_ptr<RateConverter> converter = RateConverter::Create(rate);
  if (!converter) return false;
  const size_t old = out.size();
  // Room for the converted length and a few frames more than it may round to.
  const int room = static_cast<int>(converted) + 16;
  out.resize(old + static_cast<size_t>(room) * MixerChannels);
  int16_t* at = out.data() + old;
  // Given in blocks, so the converter buffers a block, not the whole effect.
  constexpr int64_t Block = 65536;
  const int16_t* next = stereo.data();
  int written = 0;
  for (int64_t left = static_cast<int64_t>(stereo.size() / MixerChannels); left > 0; left -= Block) {
    const int n = static_cast<int>(std::min(left, Block));
    written += converter->Convert(next, n, at + written * MixerChannels, room - written);
    next += n * MixerChannels;
  }
  for (int got; written < room && (got = converter->Finish(at + written * MixerChannels, room - written)) > 0;)
    written += got;
  out.resize(old + static_cast<size_t>(written) * MixerChannels);
  return true;
}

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

// ---- rate conversion through libsoxr ---------------------------------------------

namespace {

// Below 1,000 Hz a file holds no sound anyone recorded (the lowest rates in
// use are 4,000-8,000 Hz), and each of its frames would become 44 or more of
// the mixer's: a WAV of 300 frames at 1 Hz asked for 13 million frames and
// seconds of work to load.
constexpr int LowestSourceRate = 1000;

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
  if (sourceRate < LowestSourceRate) return nullptr;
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
                          std::vector<int16_t>& out) {
  if (frames < 0 || channels < 1) return false;
  return ConvertRaw(reinterpret_cast<const uint8_t*>(in),
                    static_cast<size_t>(frames) * channels * sizeof(int16_t), AUDIO_S16SYS, channels,
                    rate, out);
}

namespace {

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A copy of a RIFF WAVE file whose RIFF size and chunk lengths claim no more
// than the bytes that are there: SDL allocates what the header claims, so a
// file that lies about its length must not make it ask for gigabytes.
bool WavWithTrueLengths(const uint8_t* data, size_t size, std::vector<uint8_t>& copy) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return false;
  copy.assign(data, data + size);
  WriteLe32(copy.data() + 4, static_cast<uint32_t>(size - 8));
  size_t at = 12;
  while (at + 8 <= size) {
    uint64_t length = ReadLe32(copy.data() + at + 4);
    uint64_t room = size - (at + 8);
    if (length > room) {
      length = room;
      WriteLe32(copy.data() + at + 4, static_cast<uint32_t>(length));
    }
    at += 8 + static_cast<size_t>(length) + (length & 1);
  }
  return true;
}

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
  out.clear();
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
  std::vector<uint8_t> checked;
  if (!WavWithTrueLengths(data, size, checked)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(checked.data(), static_cast<int>(checked.size()));
  if (!rw) return false;
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return false;
  bool ok = ConvertRaw(buffer, length, spec.format, spec.channels, spec.freq, out);
  SDL_FreeWAV(buffer);
  if (!ok || out.empty()) {
    out.clear();
    return false;
  }
  return true;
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

  // Decoded samples of the current format, converted whenever it changes.
  std::vector<int16_t> part;
  long rate = 0;
  int channels = 0;
  auto flush = [&]() {
    if (!part.empty() && channels > 0) {
      if (!ConvertToMixerFormat(part.data(), static_cast<int64_t>(part.size() / channels), channels,
                                static_cast<int>(rate), out))
        ok = false;
    }
    part.clear();
  };
  std::vector<unsigned char> buffer(32768);
  while (ok) {
    size_t done = 0;
    int result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
    if (done > 0 && channels > 0) {
      const int16_t* samples = reinterpret_cast<const int16_t*>(buffer.data());
      part.insert(part.end(), samples, samples + done / sizeof(int16_t));
    }
    if (result == MPG123_NEW_FORMAT) {
      flush();
      int encoding = 0;
      if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK ||
          encoding != MPG123_ENC_SIGNED_16 || channels < 1 || rate <= 0) {
        ok = false;
      }
      continue;
    }
    if (result == MPG123_OK) continue;
    // MPG123_DONE, or the data ends in a way it cannot go on from: keep what
    // was decoded so far (the bytes that came with this answer included).
    break;
  }
  flush();
  mpg123_close(mh);
  mpg123_delete(mh);
  if (!ok || out.empty()) {
    out.clear();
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
  const std::string real = backend::ResolveDataPath(path);
  if (real.empty()) return nullptr;
  if (MappingEnabled) {
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      void* mapping = MAP_FAILED;
      const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
      if (regular && st.st_size > 0) {
        mapping = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      }
      ::close(fd);
      if (!regular || (st.st_size == 0)) return nullptr;
      if (mapping != MAP_FAILED) {
        // Read front to back (and again from the loop start): read ahead, and
        // let pages already played go.
        madvise(mapping, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
        std::shared_ptr<SoundFileBytes> bytes(new SoundFileBytes());
        bytes->mapping_ = mapping;
        bytes->data_ = static_cast<const uint8_t*>(mapping);
        bytes->size_ = static_cast<size_t>(st.st_size);
        return bytes;
      }
    }
  }
  // Where the file cannot be mapped: a copy of it.
  auto copy = std::make_shared<std::vector<uint8_t>>();
  if (!backend::ReadWholeFile(real.c_str(), *copy)) return nullptr;
  return FromMemory(std::move(copy));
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
  // Only for more than two channels: SDL's mix down to stereo at the piece's
  // own rate (as effects are mixed down), converted in place in `raw`.
  SDL_AudioCVT downmix{};
  std::vector<uint8_t> raw;
  std::vector<int16_t> scratch;             // decoded frames of a mono piece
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
    if (channels == 1) {
      int got = ReadSource(scratch.data(), maxFrames, looped, loopStartMs);
      for (int i = 0; i < got; ++i) dst[i * 2] = dst[i * 2 + 1] = scratch[i];
      return got;
    }
    int got = ReadSource(reinterpret_cast<int16_t*>(raw.data()), maxFrames, looped, loopStartMs);
    if (got <= 0) return got;
    downmix.buf = raw.data();
    downmix.len = got * channels * static_cast<int>(sizeof(int16_t));
    if (SDL_ConvertAudio(&downmix) != 0) {
      broken = true;
      return 0;
    }
    std::memcpy(dst, raw.data(), static_cast<size_t>(got) * MixerChannels * sizeof(int16_t));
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
  if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0 || info->rate > 768000)
    return nullptr;
  impl->channels = info->channels;
  impl->rate = static_cast<int>(info->rate);
  impl->total = ov_pcm_total(&impl->file, -1);
  if (impl->total <= 0) return nullptr;
  // Every buffer a play needs is made here, before it plays.
  if (impl->channels == 1) impl->scratch.resize(ScratchFrames);
  if (impl->channels > MixerChannels) {
    if (SDL_BuildAudioCVT(&impl->downmix, AUDIO_S16SYS, static_cast<Uint8>(impl->channels), impl->rate,
                          AUDIO_S16SYS, MixerChannels, impl->rate) < 0)
      return nullptr;
    impl->raw.resize(static_cast<size_t>(ScratchFrames) * impl->channels * sizeof(int16_t) *
                     static_cast<size_t>(std::max(impl->downmix.len_mult, 1)));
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
