// The sound half of the platform: decoders, the mixer and the six sound
// operations. Samples are pulled from the mixer directly (no audio device), so
// every check looks at exactly what a listener would hear.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <malloc.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/decode.h"
#include "platform/sdl/mixer.h"

namespace fs = std::filesystem;

// ---- counting what is held on the heap ------------------------------------------
// While counting, every block from operator new or SDL_malloc adds its size
// to the bytes held, and freeing it takes them off again; the peak is the
// most held at once since counting began.

namespace heap {
std::atomic<bool> counting{false};
std::atomic<int64_t> held{0}, peak{0};

void Took(void* p) {
  if (!p || !counting.load(std::memory_order_relaxed)) return;
  const int64_t now = held += static_cast<int64_t>(malloc_usable_size(p));
  for (int64_t was = peak.load(); now > was && !peak.compare_exchange_weak(was, now);) {
  }
}
void Gave(void* p) {
  if (p && counting.load(std::memory_order_relaxed)) held -= static_cast<int64_t>(malloc_usable_size(p));
}
// Out of line, so the compiler does not pair the malloc and free inside them
// with the operator new and delete that call them.
[[gnu::noinline]] void* Malloc(size_t n) {
  void* p = std::malloc(n);
  Took(p);
  return p;
}
void* Calloc(size_t n, size_t size) {
  void* p = std::calloc(n, size);
  Took(p);
  return p;
}
void* Realloc(void* p, size_t n) {
  Gave(p);
  void* q = std::realloc(p, n);
  Took(q ? q : p);
  return q;
}
[[gnu::noinline]] void Free(void* p) {
  Gave(p);
  std::free(p);
}

// The most bytes held at once while `work` runs, SDL's own blocks included,
// and (in `after`) those still held when it is done.
template <typename Work>
int64_t Peak(Work work, int64_t* after = nullptr) {
  SDL_malloc_func oldMalloc;
  SDL_calloc_func oldCalloc;
  SDL_realloc_func oldRealloc;
  SDL_free_func oldFree;
  SDL_GetMemoryFunctions(&oldMalloc, &oldCalloc, &oldRealloc, &oldFree);
  SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
  held = 0;
  peak = 0;
  counting = true;
  work();
  counting = false;
  if (after) *after = held;
  SDL_SetMemoryFunctions(oldMalloc, oldCalloc, oldRealloc, oldFree);
  return peak;
}
}  // namespace heap

namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// ---- making sound files --------------------------------------------------------

void Put16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
void WriteLe32At(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// A PCM WAV file. bits 8 or 16; `data` holds the raw sample bytes.
Bytes MakeWav(const Bytes& data, int channels, int rate, int bits, int formatCode = 1,
              uint32_t declaredDataSize = 0) {
  Bytes b;
  uint32_t dataSize = declaredDataSize ? declaredDataSize : static_cast<uint32_t>(data.size());
  PutTag(b, "RIFF");
  Put32(b, 36 + dataSize);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, formatCode);
  Put16(b, channels);
  Put32(b, static_cast<uint32_t>(rate));
  Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(b, channels * bits / 8);
  Put16(b, bits);
  PutTag(b, "data");
  Put32(b, dataSize);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A WAVE_FORMAT_EXTENSIBLE PCM file whose channel mask names the speaker of
// each channel.
Bytes MakeWavWithMask(const Samples& interleaved, int channels, int rate, uint32_t mask) {
  Bytes data;
  for (int16_t s : interleaved) Put16(data, s);
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, static_cast<uint32_t>(4 + 8 + 40 + 8 + data.size()));
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 40);
  Put16(b, 0xFFFE);
  Put16(b, channels);
  Put32(b, static_cast<uint32_t>(rate));
  Put32(b, static_cast<uint32_t>(rate * channels * 2));
  Put16(b, channels * 2);
  Put16(b, 16);
  Put16(b, 22);  // the extension's size
  Put16(b, 16);  // valid bits
  Put32(b, mask);
  const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  b.insert(b.end(), pcm, pcm + 16);
  PutTag(b, "data");
  Put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Wav16(const Samples& interleaved, int channels, int rate) {
  Bytes data;
  for (int16_t s : interleaved) Put16(data, s);
  return MakeWav(data, channels, rate, 16);
}

// A tone whose pitch and level differ per channel, so a shifted or swapped
// read shows.
Samples Tone(int frames, int channels, int rate, double amplitude = 0.5) {
  Samples s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      double f = 330.0 + 220.0 * c + 200.0 * t;  // a slow sweep
      double v = amplitude * std::sin(2 * M_PI * f * t) * (c == 0 ? 1.0 : 0.7);
      s[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(v * 32767));
    }
  }
  return s;
}

// An Ogg Vorbis file of the samples. With declaredRate, the file's header
// names that rate instead (the encoder takes only rates it has settings for):
// the same samples, played at that rate.
Bytes EncodeOgg(const Samples& interleaved, int channels, int rate, int declaredRate = 0) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, 0.4f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  ogg_page og;
  ogg_packet op;
  auto writePage = [&]() {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet header, comment, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &codebooks);
  // The identification header: type, "vorbis", version, channels, then the rate.
  Bytes identification(header.packet, header.packet + header.bytes);
  if (declaredRate > 0) {
    for (int i = 0; i < 4; ++i) identification[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(declaredRate) >> (8 * i));
    header.packet = identification.data();
  }
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &og)) writePage();
  auto drain = [&]() {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) writePage();
      }
    }
  };
  const int frames = static_cast<int>(interleaved.size() / channels);
  for (int at = 0; at < frames; at += 1024) {
    int n = std::min(1024, frames - at);
    float** buffer = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buffer[c][i] = interleaved[static_cast<size_t>(at + i) * channels + c] / 32768.0f;
    vorbis_analysis_wrote(&vd, n);
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) writePage();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// A file of `size` bytes that starts with `head` and holds nothing after it:
// sparse, so a file of hundreds of megabytes costs no disk.
std::string WriteSparse(const fs::path& path, const Bytes& head, int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  if (fd < 0) return path.string();
  EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
  return path.string();
}

// An MP3 with a LAME tag in its first frame, so a decoder can trim the
// encoder's delay and padding and give back exactly the frames put in.
Bytes EncodeMp3(const Samples& interleaved, int channels, int rate) {
  lame_t gf = lame_init();
  lame_set_num_channels(gf, channels);
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(gf, 128);
  lame_set_bWriteVbrTag(gf, 1);
  lame_set_write_id3tag_automatic(gf, 0);
  EXPECT_EQ(lame_init_params(gf), 0);
  const int frames = static_cast<int>(interleaved.size() / channels);
  std::vector<unsigned char> buffer(frames * 5 / 4 + 7200 + 16384);
  int n;
  Samples copy = interleaved;
  if (channels == 2)
    n = lame_encode_buffer_interleaved(gf, copy.data(), frames, buffer.data(), static_cast<int>(buffer.size()));
  else
    n = lame_encode_buffer(gf, copy.data(), copy.data(), frames, buffer.data(), static_cast<int>(buffer.size()));
  EXPECT_GE(n, 0);
  int tail = lame_encode_flush(gf, buffer.data() + n, static_cast<int>(buffer.size()) - n);
  EXPECT_GE(tail, 0);
  Bytes out(buffer.begin(), buffer.begin() + n + tail);
  unsigned char tag[4096];
  size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
  EXPECT_GT(tagSize, 0u);
  EXPECT_LE(tagSize, out.size());
  std::copy(tag, tag + tagSize, out.begin());  // replaces the placeholder first frame
  lame_close(gf);
  return out;
}

// The whole piece decoded straight through by libvorbisfile, as the
// reference for what the mixer must play.
Samples DecodeOggStraight(const std::string& path) {
  OggVorbis_File vf;
  Samples out;
  if (ov_fopen(path.c_str(), &vf) != 0) return out;
  char buffer[8192];
  int bitstream = 0;
  for (;;) {
    long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream);
    if (got <= 0) break;
    const int16_t* s = reinterpret_cast<const int16_t*>(buffer);
    out.insert(out.end(), s, s + got / 2);
  }
  ov_clear(&vf);
  return out;
}

Samples Pull(int frames) {
  Samples out(static_cast<size_t>(frames) * 2, 0x5555);
  MixAudio(out.data(), frames);
  return out;
}

bool AllZero(const Samples& s) {
  for (int16_t v : s)
    if (v != 0) return false;
  return true;
}

// Index of the first differing frame of a[aFrom..] and b[bFrom..] over
// `frames` frames, or -1 when they are equal.
long FirstDifference(const Samples& a, size_t aFrom, const Samples& b, size_t bFrom, size_t frames) {
  for (size_t i = 0; i < frames * 2; ++i)
    if (a[aFrom * 2 + i] != b[bFrom * 2 + i]) return static_cast<long>(i / 2);
  return -1;
}

class PlatformSound : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tindrelle_sound_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    AudioShutdown();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  // A stereo music piece at the mixer's rate, and its straight decode.
  int LoadMusic(int frames, Samples* straight) {
    std::string path = Write("music.ogg", EncodeOgg(Tone(frames, 2, MixerRate), 2, MixerRate));
    *straight = DecodeOggStraight(path);
    return LoadSoundFile(path.c_str(), 3, -1);
  }
  // A short effect whose samples never repeat a pattern a shifted play could match.
  int LoadEffect(const Samples& stereo, int buffers) {
    return LoadSoundFile(Write("effect.wav", Wav16(stereo, 2, MixerRate)).c_str(), buffers, -1);
  }
  fs::path dir_;
};

Samples Ramp(int frames) {
  Samples s(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    s[i * 2] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    s[i * 2 + 1] = static_cast<int16_t>((i * i) % 1999 - 999);
  }
  return s;
}

// ---- music looping -------------------------------------------------------------

struct LoopCase {
  int loopStartMs;
  long expectedLoopFrame;  // where the piece goes on after its end
};

TEST_F(PlatformSound, MusicResumesAtTheLoopStartSampleExactly) {
  const int Frames = MixerRate;  // exactly 1000 ms
  const LoopCase cases[] = {
      {250, 11025},  // inside the piece
      {35, 1543},    // a start that is not a whole number of frames in ms: truncated
      {0, 0},        // from the start
      {1000, 0},     // exactly at the end: from the start
      {60000, 0},    // past the end: from the start
      {-30, 0},      // negative: from the start
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE("loop start " + std::to_string(c.loopStartMs) + " ms");
    Samples straight;
    int music = LoadMusic(Frames, &straight);
    ASSERT_GT(music, 0);
    ASSERT_EQ(straight.size(), static_cast<size_t>(Frames) * 2);
    ASSERT_EQ(SetSoundLoopStart(c.loopStartMs, music), 0);
    EXPECT_EQ(SoundLoopStart(music), c.loopStartMs < 0 ? 0 : c.loopStartMs) << "as read back";
    ASSERT_EQ(StartSound(music, PlayLooped, 1), 0);

    // The piece, then twice the looped part: two seams.
    const long loopLength = Frames - c.expectedLoopFrame;
    Samples out = Pull(static_cast<int>(Frames + 2 * loopLength + 500));
    EXPECT_EQ(FirstDifference(out, 0, straight, 0, Frames), -1);
    EXPECT_EQ(FirstDifference(out, Frames, straight, c.expectedLoopFrame, loopLength), -1);
    EXPECT_EQ(FirstDifference(out, Frames + loopLength, straight, c.expectedLoopFrame, loopLength), -1);
    EXPECT_EQ(FirstDifference(out, Frames + 2 * loopLength, straight, c.expectedLoopFrame, 500), -1);
    EXPECT_EQ(IsSoundPlaying(music), 1);
    AudioShutdown();
  }
}

TEST_F(PlatformSound, LoopStartPastTheEndOfAShortPieceKeepsLoopingWithoutHanging) {
  // 20 ms of music with the ending piece's loop start of over two minutes.
  const int Frames = 882;
  Samples straight;
  int music = LoadMusic(Frames, &straight);
  ASSERT_GT(music, 0);
  ASSERT_EQ(straight.size(), static_cast<size_t>(Frames) * 2);
  SetSoundLoopStart(128622, music);
  StartSound(music, PlayLooped, 1);
  Samples out = Pull(Frames * 50);
  for (int lap = 0; lap < 50; ++lap) {
    SCOPED_TRACE("lap " + std::to_string(lap));
    ASSERT_EQ(FirstDifference(out, static_cast<size_t>(lap) * Frames, straight, 0, Frames), -1);
  }
  EXPECT_EQ(IsSoundPlaying(music), 1);
}

TEST_F(PlatformSound, MusicPlayedOnceEndsAfterItsLastSample) {
  Samples straight;
  int music = LoadMusic(4410, &straight);
  ASSERT_GT(music, 0);
  SetSoundLoopStart(20, music);  // a loop start does not make a single play loop
  StartSound(music, PlayOnce, 1);
  Samples out = Pull(4410);
  EXPECT_EQ(FirstDifference(out, 0, straight, 0, 4410), -1);
  Samples after = Pull(2000);
  EXPECT_TRUE(AllZero(after));
  EXPECT_EQ(IsSoundPlaying(music), 0);
}

TEST_F(PlatformSound, MusicAtAnotherRateAndMonoIsConvertedAndLoops) {
  // 0.5 s of mono music at 22050 Hz plays for about 0.5 s at the mixer's rate.
  Samples mono = Tone(11025, 1, 22050);
  std::string path = Write("mono.ogg", EncodeOgg(mono, 1, 22050));
  int music = LoadSoundFile(path.c_str(), 1, -1);
  ASSERT_GT(music, 0);
  StartSound(music, PlayOnce, 1);
  // Exactly twice the frames, the tail included.
  Samples out = Pull(22050);
  for (size_t i = 0; i < out.size(); i += 2)
    ASSERT_EQ(out[i], out[i + 1]) << "mono plays the same on both sides";
  int loudestTail = 0;
  for (size_t i = out.size() - 400; i < out.size(); ++i)
    loudestTail = std::max(loudestTail, std::abs(static_cast<int>(out[i])));
  EXPECT_GT(loudestTail, 8000);
  EXPECT_TRUE(AllZero(Pull(1000)));
  EXPECT_EQ(IsSoundPlaying(music), 0);

  StartSound(music, PlayLooped, 1);
  Pull(MixerRate * 3);
  EXPECT_EQ(IsSoundPlaying(music), 1);
  EXPECT_FALSE(AllZero(Pull(2000)));
}

// The loop start is a moment of the piece, whatever its rate: a piece that is
// silent for its first half loops back to the same silence at 22050 Hz as at
// the mixer's rate, so the tone comes back after the same time.
TEST_F(PlatformSound, LoopStartIsTheSameMomentOfThePieceAtAnyRate) {
  struct Case {
    int rate, loopStartMs;
  };
  const Case cases[] = {{44100, 250}, {22050, 250}, {22050, 400}, {32000, 250}};
  const int Loud = 4000;  // the tone peaks at 16383
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, loop start " + std::to_string(c.loopStartMs) + " ms");
    // One second: silence, then the tone from 500 ms on.
    Samples piece = Tone(c.rate, 2, c.rate);
    std::fill(piece.begin(), piece.begin() + c.rate, 0);
    const std::string path = Write("half-silent-" + std::to_string(c.rate) + ".ogg", EncodeOgg(piece, 2, c.rate));
    int music = LoadSoundFile(path.c_str(), 1, -1);
    ASSERT_GT(music, 0);
    ASSERT_EQ(SetSoundLoopStart(c.loopStartMs, music), 0);
    ASSERT_EQ(StartSound(music, PlayLooped, 1), 0);
    const Samples out = Pull(MixerRate * 2);
    auto loud = [&](size_t frame) { return std::abs(out[frame * 2]) > Loud; };
    // The tone's first start; the end of the piece (the first 50 ms without
    // it); the tone's start after the loop.
    const size_t frames = out.size() / 2, quiet = MixerRate / 20;
    size_t first = 0;
    while (first < frames && !loud(first)) ++first;
    size_t end = first, lastLoud = first;
    while (end < frames && end - lastLoud < quiet) {
      if (loud(end)) lastLoud = end;
      ++end;
    }
    size_t again = end;
    while (again < frames && !loud(again)) ++again;
    // 500 ms of the piece in, then (1000 - loop start) ms later; within 2 ms.
    const double firstMs = first * 1000.0 / MixerRate, gapMs = (again - first) * 1000.0 / MixerRate;
    EXPECT_NEAR(firstMs, 500.0, 2.0);
    EXPECT_LT(again, frames) << "no silence after the end, or no tone after it";
    if (again < frames) {
      EXPECT_NEAR(gapMs, 1000.0 - c.loopStartMs, 2.0);
    }
    AudioShutdown();
  }
}

// ---- every rate ------------------------------------------------------------------

// The rates sound files are recorded and exported at.
const int Rates[] = {8000, 11025, 22050, 32000, 44100, 48000, 96000};

// `frames` source frames last this many frames at the mixer's rate.
long ConvertedLength(long frames, int rate) {
  return static_cast<long>(std::lround(static_cast<double>(frames) * MixerRate / rate));
}

// What a listener should hear: interleaved `channels`-channel samples at
// `rate` resampled whole by libsoxr at its very high quality (not the quality
// the mixer uses), as stereo at the mixer's rate, unrounded.
std::vector<double> ReferenceResample(const Samples& source, int channels, int rate) {
  const size_t frames = source.size() / channels;
  std::vector<double> converted;
  if (rate == MixerRate) {
    converted.assign(source.begin(), source.end());
  } else {
    converted.resize((static_cast<size_t>(ConvertedLength(static_cast<long>(frames), rate)) + 16) * channels);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    size_t done = 0;
    soxr_error_t error = soxr_oneshot(rate, MixerRate, static_cast<unsigned>(channels), source.data(), frames,
                                      nullptr, converted.data(), converted.size() / channels, &done, &io,
                                      &quality, nullptr);
    EXPECT_EQ(error, nullptr) << error;
    converted.resize(done * channels);
    for (double& v : converted) v *= 32768.0;  // soxr reads 16-bit samples as fractions of 32768
  }
  std::vector<double> stereo(converted.size() / channels * 2);
  for (size_t i = 0; i < stereo.size() / 2; ++i) {
    stereo[i * 2] = converted[i * channels];
    stereo[i * 2 + 1] = converted[i * channels + (channels > 1 ? 1 : 0)];
  }
  return stereo;
}

// How close the mixer's stereo output comes to a reference, after fitting it
// for level and a lag of up to a few frames over the whole length of the
// reference (the output is taken as silent past its end): the signal to
// error ratio over that length and in its worst 1,024-frame window.
struct Fidelity {
  double pieceDb = 0, worstWindowDb = 0;
  long worstWindow = -1;  // its first frame
  int lag = 0;            // output frame i matches reference frame i - lag
};

Fidelity Measure(const Samples& out, const std::vector<double>& reference) {
  const long frames = static_cast<long>(reference.size() / 2), outFrames = static_cast<long>(out.size() / 2);
  auto outAt = [&](long frame, int c) { return frame >= 0 && frame < outFrames ? out[frame * 2 + c] : 0.0; };
  const int MaxLag = 4;
  double bestError = -1, bestGain = 1;
  int bestLag = 0;
  for (int lag = -MaxLag; lag <= MaxLag; ++lag) {
    double cross = 0, energy = 0;
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c) {
        cross += outAt(i + lag, c) * reference[i * 2 + c];
        energy += reference[i * 2 + c] * reference[i * 2 + c];
      }
    const double gain = energy > 0 ? cross / energy : 1;
    double error = 0;
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c) error += std::pow(outAt(i + lag, c) - gain * reference[i * 2 + c], 2);
    if (bestError < 0 || error < bestError) bestError = error, bestGain = gain, bestLag = lag;
  }
  auto db = [](double signal, double error) {
    return error > 0 ? 10 * std::log10(signal / error) : 200.0;  // 200: exact
  };
  Fidelity f;
  f.lag = bestLag;
  f.worstWindowDb = 1e9;
  double signal = 0, error = 0;
  for (long start = 0; start < frames; start += 1024) {
    double s = 0, e = 0;
    for (long i = start; i < std::min(frames, start + 1024); ++i)
      for (int c = 0; c < 2; ++c) {
        const double want = bestGain * reference[i * 2 + c];
        s += want * want;
        e += std::pow(outAt(i + bestLag, c) - want, 2);
      }
    if (db(s, e) < f.worstWindowDb) f.worstWindowDb = db(s, e), f.worstWindow = start;
    signal += s;
    error += e;
  }
  f.pieceDb = db(signal, error);
  return f;
}

// Everything a converter from `rate` gives for `stereo` fed in blocks of
// `block` frames (0: sizes that change from block to block), taken `room`
// frames at a time, then finished.
Samples ConvertInBlocks(int rate, const Samples& stereo, int block, int room) {
  std::unique_ptr<RateConverter> converter = RateConverter::Create(rate);
  EXPECT_TRUE(converter);
  Samples out, part(static_cast<size_t>(room) * 2);
  if (!converter) return out;
  auto take = [&](int got) { out.insert(out.end(), part.begin(), part.begin() + got * 2); };
  const long frames = static_cast<long>(stereo.size() / 2);
  uint32_t x = 99;
  for (long at = 0; at < frames;) {
    x = x * 1664525u + 1013904223u;
    const int n = static_cast<int>(std::min<long>(block > 0 ? block : 1 + (x >> 20) % 3000, frames - at));
    take(converter->Convert(stereo.data() + at * 2, n, part.data(), room));
    for (int got; (got = converter->Convert(nullptr, 0, part.data(), room)) > 0;) take(got);
    at += n;
  }
  for (int got; (got = converter->Finish(part.data(), room)) > 0;) take(got);
  EXPECT_EQ(converter->Finish(part.data(), room), 0) << "finished twice";
  EXPECT_EQ(converter->Convert(stereo.data(), 1, part.data(), room), 0) << "given more after the end";
  return out;
}

// The converter carries its state from block to block: three seconds of a
// sweep fed in blocks of any sizes and taken in pieces of any sizes come out
// as the same frames fed at once, and last their converted length.
TEST_F(PlatformSound, RateConverterGivesTheSameFramesWhateverTheBlocks) {
  struct Blocks {
    int block, room;
  };
  const Blocks blocks[] = {{1, 1}, {7, 3}, {441, 17}, {1024, 1024}, {2048, 4096}, {4099, 2}, {0, 1000}, {0, 1}};
  for (int rate : {8000, 22050, 32000, 48000, 96000}) {
    const Samples sweep = Tone(rate * 3, 2, rate);
    const Samples whole = ConvertInBlocks(rate, sweep, rate * 3, rate * 20);
    ASSERT_EQ(static_cast<long>(whole.size() / 2), ConvertedLength(rate * 3, rate)) << rate << " Hz";
    for (const Blocks& b : blocks) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, blocks of " + (b.block ? std::to_string(b.block) : "1 to 3000") +
                   " frames taken " + std::to_string(b.room) + " at a time");
      const Samples out = ConvertInBlocks(rate, sweep, b.block, b.room);
      ASSERT_EQ(out.size(), whole.size());
      EXPECT_EQ(FirstDifference(out, 0, whole, 0, whole.size() / 2), -1);
    }
  }
  EXPECT_FALSE(RateConverter::Create(0));
  EXPECT_FALSE(RateConverter::Create(-44100));
}

// A piece played once: what the mixer gives up to its converted length less
// two frames, then on to two frames past it, where it must have ended; every
// frame after is silent.
Samples PlayOnceToItsEnd(int sound, long expectedFrames, bool* lengthRight) {
  StartSound(sound, PlayOnce, 1);
  Samples out = Pull(static_cast<int>(expectedFrames - 2));
  const bool runsToTheEnd = IsSoundPlaying(sound) == 1;
  Samples last = Pull(4);
  const bool endsByThen = IsSoundPlaying(sound) == 0;
  out.insert(out.end(), last.begin(), last.end());
  const Samples after = Pull(2000);
  *lengthRight = runsToTheEnd && endsByThen && AllZero(after);
  return out;
}

// A 4 s sweep at every rate, mono and stereo, stored as WAV (an effect,
// converted whole at load) and as Ogg Vorbis (music, converted as it plays),
// played once: it lasts its converted length and sounds as the reference
// resample of what was stored.
TEST_F(PlatformSound, EffectsAndMusicAtEveryRatePlayAsAnOfflineResampleForTheirWholeLength) {
  for (int rate : Rates) {
    for (int channels : {1, 2}) {
      const Samples tone = Tone(rate * 4, channels, rate);
      for (bool music : {false, true}) {
        const std::string what = std::string(music ? "Ogg" : "WAV") + " at " + std::to_string(rate) + " Hz, " +
                                 (channels == 1 ? "mono" : "stereo");
        SCOPED_TRACE(what);
        const std::string path = Write(music ? "piece.ogg" : "piece.wav",
                                       music ? EncodeOgg(tone, channels, rate) : Wav16(tone, channels, rate));
        const Samples stored = music ? DecodeOggStraight(path) : tone;
        ASSERT_FALSE(stored.empty());
        const long expected = ConvertedLength(static_cast<long>(stored.size() / channels), rate);
        const int sound = LoadSoundFile(path.c_str(), 1, -1);
        ASSERT_GT(sound, 0);
        if (!music) {
          EXPECT_NEAR(MixerEffectFrames(sound), expected, 2);
        }
        bool lengthRight = false;
        const Samples out = PlayOnceToItsEnd(sound, expected, &lengthRight);
        EXPECT_TRUE(lengthRight) << "not " << expected << " frames long (within 2)";
        const Fidelity f = Measure(out, ReferenceResample(stored, channels, rate));
        EXPECT_GE(f.pieceDb, 60.0);
        EXPECT_GE(f.worstWindowDb, 55.0) << "in the window from frame " << f.worstWindow;
        std::printf("%-24s %6.1f dB over the piece, %6.1f dB in its worst window (frame %ld), lag %d\n",
                    what.c_str(), f.pieceDb, f.worstWindowDb, f.worstWindow, f.lag);
        AudioShutdown();
      }
    }
  }
}

// Music of more than two channels, mixed down and converted a block at a
// time as it plays, plays exactly the frames of its samples converted whole
// (in Ogg Vorbis's channel order), for their whole length. Where each channel
// is heard is EachChannelOfASurroundPieceIsHeardOnItsOwnSide's.
TEST_F(PlatformSound, MusicOfMoreChannelsPlaysAsItsSamplesConvertedWhole) {
  struct Case {
    int channels, rate;
  };
  const Case cases[] = {{3, 48000}, {4, 22050}, {5, 44100}, {6, 32000}, {8, 96000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz");
    const std::string path = Write("surround.ogg", EncodeOgg(Tone(c.rate, c.channels, c.rate), c.channels, c.rate));
    const Samples stored = DecodeOggStraight(path);
    ASSERT_FALSE(stored.empty());
    Samples whole;
    ASSERT_TRUE(ConvertToMixerFormat(stored.data(), static_cast<int64_t>(stored.size() / c.channels), c.channels,
                                     c.rate, whole, ChannelOrder::Vorbis));
    const int music = LoadSoundFile(path.c_str(), 1, -1);
    ASSERT_GT(music, 0);
    bool lengthRight = false;
    const Samples out = PlayOnceToItsEnd(music, static_cast<long>(whole.size() / 2), &lengthRight);
    EXPECT_TRUE(lengthRight);
    EXPECT_EQ(FirstDifference(out, 0, whole, 0, whole.size() / 2), -1);
    EXPECT_FALSE(AllZero(out));
    AudioShutdown();
  }
}

// A looped piece goes on from its loop start as if the tail were followed by
// the loop start in the file: through three laps it sounds as the reference
// resample of the piece and its laps in a row, so no frame was lost or
// doubled at a seam (one would put every window after it out of step).
TEST_F(PlatformSound, LoopedMusicAtAnotherRateWrapsWithoutLosingOrDoublingAFrame) {
  struct Case {
    int rate, loopStartMs;
  };
  const Case cases[] = {{48000, 250}, {22050, 400}, {8000, 100}, {96000, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, loop start " + std::to_string(c.loopStartMs) + " ms");
    const int Frames = c.rate;  // one second
    const std::string path = Write("loop.ogg", EncodeOgg(Tone(Frames, 2, c.rate), 2, c.rate));
    const Samples stored = DecodeOggStraight(path);
    ASSERT_EQ(stored.size(), static_cast<size_t>(Frames) * 2);
    const long loopFrame = static_cast<long>(c.loopStartMs) * c.rate / 1000;
    // The piece and four laps resampled; compared up to the end of the third,
    // so the fourth stands for what follows it in play.
    Samples laps = stored;
    for (int lap = 0; lap < 4; ++lap) laps.insert(laps.end(), stored.begin() + loopFrame * 2, stored.end());
    std::vector<double> reference = ReferenceResample(laps, 2, c.rate);
    reference.resize(static_cast<size_t>(ConvertedLength(Frames + 3 * (Frames - loopFrame), c.rate)) * 2);
    const int music = LoadSoundFile(path.c_str(), 1, -1);
    ASSERT_GT(music, 0);
    SetSoundLoopStart(c.loopStartMs, music);
    StartSound(music, PlayLooped, 1);
    const Fidelity f = Measure(Pull(static_cast<int>(reference.size() / 2)), reference);
    EXPECT_GE(f.pieceDb, 60.0);
    EXPECT_GE(f.worstWindowDb, 55.0) << "in the window from frame " << f.worstWindow;
    EXPECT_EQ(IsSoundPlaying(music), 1);
    AudioShutdown();
  }
}

// A steady 1 kHz tone at 48 kHz played for a minute: wherever it is looked
// at, up to its last moments, it is in phase with the tone as it was stored
// (within a quarter of a frame) and at its full level.
TEST_F(PlatformSound, ToneAt48kHzStaysInPhaseToTheEndOfALongPiece) {
  const int Rate = 48000, Seconds = 60;
  const double Hz = 1000.0, Amplitude = 16000.0;
  Samples tone(static_cast<size_t>(Rate) * Seconds);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(std::lround(Amplitude * std::sin(2 * M_PI * Hz * i / Rate)));
  const int music = LoadSoundFile(Write("tone.ogg", EncodeOgg(tone, 1, Rate)).c_str(), 1, -1);
  ASSERT_GT(music, 0);
  StartSound(music, PlayOnce, 1);
  const long length = ConvertedLength(static_cast<long>(tone.size()), Rate);
  const Samples out = Pull(static_cast<int>(length));
  // Fits a sin + b cos of the tone over 4,410 frames from `start`: the lag
  // of the output behind the stored tone in frames, and its level.
  const double step = 2 * M_PI * Hz / MixerRate;
  auto look = [&](long start, double* lagFrames, double* level) {
    double a = 0, b = 0;
    for (long i = start; i < start + 4410; ++i) {
      a += out[i * 2] * std::sin(step * i);
      b += out[i * 2] * std::cos(step * i);
    }
    *lagFrames = -std::atan2(b, a) / step;
    *level = 2 * std::hypot(a, b) / 4410;
  };
  for (long start : {MixerRate * 1L, length / 2, length - 4410 - 100}) {
    SCOPED_TRACE("from frame " + std::to_string(start) + " of " + std::to_string(length));
    double lag = 0, level = 0;
    look(start, &lag, &level);
    EXPECT_NEAR(lag, 0.0, 0.25);
    EXPECT_NEAR(level, Amplitude, Amplitude * 0.02);
  }
}

TEST_F(PlatformSound, SilentMusicMovesOnWithTime) {
  // A level of 0 mutes the piece but does not pause it.
  Samples straight;
  int music = LoadMusic(MixerRate, &straight);
  ASSERT_GT(music, 0);
  SetSoundLevel(0, music);
  StartSound(music, PlayLooped, 1);
  EXPECT_TRUE(AllZero(Pull(10000)));
  EXPECT_EQ(IsSoundPlaying(music), 1);
  SetSoundLevel(255, music);
  Samples out = Pull(5000);
  EXPECT_EQ(FirstDifference(out, 0, straight, 10000, 5000), -1);
}

// ---- effects -------------------------------------------------------------------

// What the mixer must give for plays of `clip` started at the given frames.
Samples ExpectedMix(const Samples& clip, const std::vector<std::pair<long, long>>& plays, int frames) {
  const long clipFrames = static_cast<long>(clip.size() / 2);
  Samples out(static_cast<size_t>(frames) * 2, 0);
  for (int t = 0; t < frames; ++t) {
    int sum[2] = {0, 0};
    for (auto [start, stop] : plays) {
      if (t < start || t >= stop || t - start >= clipFrames) continue;
      sum[0] += clip[(t - start) * 2];
      sum[1] += clip[(t - start) * 2 + 1];
    }
    out[t * 2] = static_cast<int16_t>(sum[0]);
    out[t * 2 + 1] = static_cast<int16_t>(sum[1]);
  }
  return out;
}

TEST_F(PlatformSound, ThreePlaysOfOneEffectOverlapAndAFourthTakesTheOldest) {
  Samples clip = Ramp(1000);
  int se = LoadEffect(clip, 3);
  ASSERT_GT(se, 0);
  Samples out;
  for (int i = 0; i < 4; ++i) {  // starts at frames 0, 100, 200 and 300
    ASSERT_EQ(StartSound(se, PlayOnce, 1), 0);
    Samples part = Pull(100);
    out.insert(out.end(), part.begin(), part.end());
  }
  Samples rest = Pull(1400);
  out.insert(out.end(), rest.begin(), rest.end());
  // The fourth start cut the play from frame 0 short; the others run out.
  Samples expected = ExpectedMix(clip, {{0, 300}, {100, 1100}, {200, 1200}, {300, 1300}}, 1500);
  EXPECT_EQ(FirstDifference(out, 0, expected, 0, 1500), -1);
  EXPECT_EQ(IsSoundPlaying(se), 0);
}

TEST_F(PlatformSound, RestartStartsTheEffectFromItsBeginning) {
  Samples clip = Ramp(1000);
  int se = LoadEffect(clip, 1);
  ASSERT_GT(se, 0);
  StartSound(se, PlayOnce, 1);
  Samples first = Pull(400);
  StartSound(se, PlayOnce, 1);  // the one buffer is busy: it starts over
  Samples second = Pull(1000);
  EXPECT_EQ(FirstDifference(first, 0, clip, 0, 400), -1);
  EXPECT_EQ(FirstDifference(second, 0, clip, 0, 1000), -1);
  EXPECT_EQ(IsSoundPlaying(se), 0);

  // Without restart a running play goes on undisturbed.
  StartSound(se, PlayOnce, 1);
  Pull(300);
  EXPECT_EQ(StartSound(se, PlayOnce, 0), 0);
  Samples rest = Pull(700);
  EXPECT_EQ(FirstDifference(rest, 0, clip, 300, 700), -1);
}

TEST_F(PlatformSound, LoopedEffectResumesAtItsLoopStart) {
  Samples clip = Ramp(1000);
  int se = LoadEffect(clip, 1);
  ASSERT_GT(se, 0);
  SetSoundLoopStart(10, se);  // 441 frames
  StartSound(se, PlayLooped, 1);
  Samples out = Pull(1000 + 559 + 100);
  EXPECT_EQ(FirstDifference(out, 0, clip, 0, 1000), -1);
  EXPECT_EQ(FirstDifference(out, 1000, clip, 441, 559), -1);
  EXPECT_EQ(FirstDifference(out, 1559, clip, 441, 100), -1);
}

struct LevelCase {
  int level;
  double gain;
};

TEST_F(PlatformSound, LevelsScaleTheOutput) {
  Samples clip = Ramp(1000);
  const LevelCase cases[] = {
      {255, 1.0}, {300, 1.0}, {256, 1.0}, {128, 128.0 / 255}, {50, 50.0 / 255}, {1, 1.0 / 255},
      {0, 0.0},   {-5, 0.0},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    int se = LoadEffect(clip, 1);
    ASSERT_GT(se, 0);
    // Set while nothing plays: the level holds for the handle.
    ASSERT_EQ(SetSoundLevel(c.level, se), 0);
    for (int round = 0; round < 2; ++round) {
      StartSound(se, PlayOnce, 1);
      Samples out = Pull(1000);
      for (size_t i = 0; i < out.size(); ++i) {
        double want = clip[i] * c.gain;
        ASSERT_LE(std::fabs(out[i] - want), c.gain == 1.0 || c.gain == 0.0 ? 0.0 : 1.0) << "sample " << i;
      }
      HaltSound(se);  // and still holds after a halt
    }
    AudioShutdown();
  }
}

TEST_F(PlatformSound, LevelCurveRisesWithEveryStep) {
  EXPECT_EQ(LevelToGain(0), 0);
  EXPECT_EQ(LevelToGain(255), 65536);
  for (int level = 1; level <= 255; ++level) EXPECT_GT(LevelToGain(level), LevelToGain(level - 1));
}

TEST_F(PlatformSound, LevelChangeTakesEffectOnARunningPlay) {
  Samples clip = Ramp(1000);
  int se = LoadEffect(clip, 1);
  ASSERT_GT(se, 0);
  StartSound(se, PlayOnce, 1);
  Samples loud = Pull(500);
  SetSoundLevel(0, se);
  Samples quiet = Pull(500);
  EXPECT_EQ(FirstDifference(loud, 0, clip, 0, 500), -1);
  EXPECT_TRUE(AllZero(quiet));
  EXPECT_EQ(IsSoundPlaying(se), 0);
}

TEST_F(PlatformSound, LoudPlaysAreClippedNotWrapped) {
  Samples clip(200 * 2, 20000);
  int se = LoadEffect(clip, 3);
  ASSERT_GT(se, 0);
  StartSound(se, PlayOnce, 1);
  StartSound(se, PlayOnce, 1);
  Samples out = Pull(200);
  for (int16_t v : out) ASSERT_EQ(v, 32767);
}

// The harness's record of levels holds each call as the caller made it: the
// level before it is bounded, and calls on handles that are not sounds.
TEST_F(PlatformSound, LevelLogRecordsEveryCallAsPassed) {
  int se = LoadEffect(Ramp(100), 1);
  ASSERT_GT(se, 0);
  std::vector<SoundLevelCall> log;
  SetSoundLevelLog(&log);
  EXPECT_EQ(SetSoundLevel(300, se), 0);
  EXPECT_EQ(SetSoundLevel(-5, se), 0);
  EXPECT_EQ(SetSoundLevel(100, se + 1), -1);
  SetSoundLevelLog(nullptr);
  SetSoundLevel(50, se);
  const SoundLevelCall expected[] = {{se, 300}, {se, -5}, {se + 1, 100}};
  ASSERT_EQ(log.size(), 3u);
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].sound, expected[i].sound) << i;
    EXPECT_EQ(log[i].level, expected[i].level) << i;
  }
}

// ---- halting and asking -------------------------------------------------------------

TEST_F(PlatformSound, HaltStopsEveryPlayAndMusicStartsOverAfterIt) {
  int se = LoadEffect(Ramp(1000), 3);
  ASSERT_GT(se, 0);
  StartSound(se, PlayOnce, 1);
  Pull(50);
  StartSound(se, PlayOnce, 1);
  Pull(50);
  EXPECT_EQ(HaltSound(se), 0);
  EXPECT_EQ(IsSoundPlaying(se), 0);
  EXPECT_TRUE(AllZero(Pull(1000)));

  Samples straight;
  int music = LoadMusic(MixerRate / 2, &straight);
  ASSERT_GT(music, 0);
  StartSound(music, PlayLooped, 1);
  Pull(3000);
  EXPECT_EQ(HaltSound(music), 0);
  EXPECT_EQ(IsSoundPlaying(music), 0);
  EXPECT_TRUE(AllZero(Pull(1000)));
  StartSound(music, PlayLooped, 1);
  Samples out = Pull(3000);
  EXPECT_EQ(FirstDifference(out, 0, straight, 0, 3000), -1);
  EXPECT_EQ(HaltSound(music), 0);  // halting twice is harmless
}

TEST_F(PlatformSound, IsSoundPlayingFollowsThePlays) {
  int se = LoadEffect(Ramp(300), 3);
  ASSERT_GT(se, 0);
  EXPECT_EQ(IsSoundPlaying(se), 0);
  StartSound(se, PlayOnce, 1);
  EXPECT_EQ(IsSoundPlaying(se), 1);
  Pull(299);
  EXPECT_EQ(IsSoundPlaying(se), 1);
  Pull(1);
  EXPECT_EQ(IsSoundPlaying(se), 0);
  StartSound(se, PlayLooped, 1);
  Pull(3000);
  EXPECT_EQ(IsSoundPlaying(se), 1);
}

TEST_F(PlatformSound, InvalidHandlesAnswerMinusOneAndChangeNothing) {
  int se = LoadEffect(Ramp(300), 3);
  ASSERT_GT(se, 0);
  for (int bad : {0, -1, se + 1, MaxSounds, MaxSounds + 1, 1 << 30}) {
    SCOPED_TRACE("handle " + std::to_string(bad));
    EXPECT_EQ(IsSoundPlaying(bad), -1);
    EXPECT_EQ(StartSound(bad, PlayOnce, 1), -1);
    EXPECT_EQ(HaltSound(bad), -1);
    EXPECT_EQ(SetSoundLevel(100, bad), -1);
    EXPECT_EQ(SetSoundLoopStart(100, bad), -1);
    EXPECT_EQ(SoundLoopStart(bad), -1);
  }
  EXPECT_EQ(StartSound(se, 2, 1), -1) << "an unknown play type";
  EXPECT_EQ(IsSoundPlaying(se), 0);
  AudioShutdown();
  EXPECT_EQ(IsSoundPlaying(se), -1) << "handles end with the platform";
}

// ---- loading ---------------------------------------------------------------------

TEST_F(PlatformSound, WavDecodesToItsLengthAndSamples) {
  Samples clip = Ramp(1234);
  int se = LoadEffect(clip, 3);
  ASSERT_GT(se, 0);
  EXPECT_EQ(MixerEffectFrames(se), 1234);
  StartSound(se, PlayOnce, 1);
  Samples out = Pull(1234);
  EXPECT_EQ(FirstDifference(out, 0, clip, 0, 1234), -1);
  EXPECT_EQ(IsSoundPlaying(se), 0);

  // 8-bit mono at 22050 Hz: twice as many frames at the mixer's rate, the
  // same value on both sides.
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(128 + 100 * std::sin(i * 0.05));
  int low = LoadSoundFile(Write("low.wav", MakeWav(data, 1, 22050, 8)).c_str(), 1, -1);
  ASSERT_GT(low, 0);
  EXPECT_NEAR(MixerEffectFrames(low), 2000, 8);
  StartSound(low, PlayOnce, 1);
  Samples lowOut = Pull(static_cast<int>(MixerEffectFrames(low)));
  EXPECT_EQ(IsSoundPlaying(low), 0);
  int loudest = 0;
  for (size_t i = 0; i < lowOut.size(); i += 2) {
    ASSERT_EQ(lowOut[i], lowOut[i + 1]);
    loudest = std::max(loudest, std::abs(static_cast<int>(lowOut[i])));
  }
  EXPECT_NEAR(loudest, 100 * 256, 1024);
}

TEST_F(PlatformSound, Mp3DecodesToItsOriginalLength) {
  struct Mp3Case {
    int channels, rate, frames;
    long expected;
  } cases[] = {
      {2, 44100, 22050, 22050},  // gapless: exactly what was encoded
      {1, 44100, 10000, 10000},
      {1, 22050, 11025, 22050},  // converted to the mixer's rate
  };
  for (const Mp3Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
    Samples tone = Tone(c.frames, c.channels, c.rate);
    int se = LoadSoundFile(Write("tone.mp3", EncodeMp3(tone, c.channels, c.rate)).c_str(), 3, -1);
    ASSERT_GT(se, 0);
    if (c.rate == MixerRate)
      EXPECT_EQ(MixerEffectFrames(se), c.expected);
    else
      EXPECT_NEAR(MixerEffectFrames(se), c.expected, 8);
    StartSound(se, PlayOnce, 1);
    Samples out = Pull(static_cast<int>(MixerEffectFrames(se)) - 1);
    EXPECT_EQ(IsSoundPlaying(se), 1);
    Pull(1);
    EXPECT_EQ(IsSoundPlaying(se), 0);
    // It is the tone: loud, not noise or silence.
    double energy = 0;
    for (int16_t v : out) energy += static_cast<double>(v) * v;
    double rms = std::sqrt(energy / out.size());
    EXPECT_GT(rms, 0.25 * 32767 * 0.5);
    AudioShutdown();
  }
}

TEST_F(PlatformSound, NamesAreFoundIgnoringCase) {
  std::string written = Write("Sound/SE/Jump.MP3", EncodeMp3(Tone(4410, 1, 44100), 1, 44100));
  std::string asked = (dir_ / "sound/se/jump.mp3").string();
  EXPECT_GT(LoadSoundFile(asked.c_str(), 3, -1), 0);
}

TEST_F(PlatformSound, FilesThatCannotBePlayedGiveMinusOne) {
  Bytes ogg = EncodeOgg(Tone(4410, 2, 44100), 2, 44100);
  Bytes wav = Wav16(Ramp(500), 2, 44100);
  std::string text = "this is not a sound file\r\n";
  Bytes random(4000);
  uint32_t x = 12345;
  for (auto& b : random) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  Bytes oggBody = ogg;  // an Ogg stream whose pages hold no Vorbis headers
  for (size_t i = 28; i < oggBody.size(); ++i) oggBody[i] = static_cast<uint8_t>(i * 7);
  Bytes floatWav = MakeWav(Bytes(400, 0), 2, 44100, 16, 0x55);  // an unknown format code
  Bytes zeroRateWav = MakeWav(Bytes(400, 0), 2, 0, 16);
  Bytes noChannelsWav = MakeWav(Bytes(400, 0), 0, 44100, 16);
  Bytes emptyWav = MakeWav(Bytes(), 2, 44100, 16);
  // 3000 samples at 1 Hz: 50 minutes of sound, a gigabyte to convert.
  Bytes oneHertzWav = MakeWav(Bytes(3000, 128), 1, 1, 8);
  // 300 samples at 1 Hz fit the limit on the converted size (13 million
  // frames), but no sound is stored below 1,000 Hz.
  Bytes shortOneHertzWav = MakeWav(Bytes(300, 128), 1, 1, 8);
  Bytes belowLowestRateWav = MakeWav(Bytes(300, 128), 1, 999, 8);
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

  struct BadFile {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty.wav", {}},
      {"text.wav", Bytes(text.begin(), text.end())},
      {"text.mp3", Bytes(text.begin(), text.end())},
      {"text.ogg", Bytes(text.begin(), text.end())},
      {"random.mp3", random},
      {"random.ogg", random},
      {"random.wav", random},
      {"image.wav", png},
      {"cut-header.ogg", Bytes(ogg.begin(), ogg.begin() + 200)},
      {"cut-header.wav", Bytes(wav.begin(), wav.begin() + 20)},
      {"not-vorbis.ogg", oggBody},
      {"format.wav", floatWav},
      {"zero-rate.wav", zeroRateWav},
      {"no-channels.wav", noChannelsWav},
      {"no-samples.wav", emptyWav},
      {"one-hertz.wav", oneHertzWav},
      {"short-one-hertz.wav", shortOneHertzWav},
      {"999-hertz.wav", belowLowestRateWav},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSoundFile(Write(c.name, c.bytes).c_str(), 3, -1), -1);
  }
  EXPECT_EQ(LoadSoundFile((dir_ / "missing.ogg").string().c_str(), 3, -1), -1);
  EXPECT_EQ(LoadSoundFile(dir_.string().c_str(), 3, -1), -1) << "a folder";
  EXPECT_EQ(LoadSoundFile(nullptr, 3, -1), -1);
  EXPECT_EQ(LoadSoundFile("", 3, -1), -1);

  // The lowest rate kept: 300 frames at 1,000 Hz last 13,230 of the mixer's.
  int lowest = LoadSoundFile(Write("1000-hertz.wav", MakeWav(Bytes(300, 128), 1, 1000, 8)).c_str(), 3, -1);
  ASSERT_GT(lowest, 0);
  EXPECT_EQ(MixerEffectFrames(lowest), 13230);
}

TEST_F(PlatformSound, FilesCutInsideTheirSoundPlayThePartThatIsThere) {
  // A WAV whose data chunk claims 1000 frames but holds 600.
  Samples clip = Ramp(600);
  Bytes data;
  for (int16_t s : clip) Put16(data, s);
  int wav = LoadSoundFile(Write("cut.wav", MakeWav(data, 2, 44100, 16, 1, 4000)).c_str(), 1, -1);
  ASSERT_GT(wav, 0);
  EXPECT_EQ(MixerEffectFrames(wav), 600);

  // The same claiming nearly 4 GB: only what is there is read (SDL would
  // otherwise allocate the claimed length), in 16-bit and in 8-bit samples.
  int huge = LoadSoundFile(Write("huge.wav", MakeWav(data, 2, 44100, 16, 1, 0xFFFFFF00u)).c_str(), 1, -1);
  ASSERT_GT(huge, 0);
  EXPECT_EQ(MixerEffectFrames(huge), 600);
  int huge8 = LoadSoundFile(Write("huge8.wav", MakeWav(Bytes(300, 128), 1, 44100, 8, 1, 0x5D5D5D5Du)).c_str(), 1, -1);
  ASSERT_GT(huge8, 0);
  EXPECT_EQ(MixerEffectFrames(huge8), 300);

  // An Ogg cut in the middle of its pages: plays, ends, and loops without
  // hanging.
  // (The loop start lies in the part that was cut away.)
  Bytes ogg = EncodeOgg(Tone(MixerRate * 4, 2, MixerRate), 2, MixerRate);
  ogg.resize(ogg.size() * 6 / 10);
  int music = LoadSoundFile(Write("cut.ogg", ogg).c_str(), 1, -1);
  ASSERT_GT(music, 0);
  SetSoundLoopStart(3900, music);
  StartSound(music, PlayLooped, 1);
  Samples out = Pull(MixerRate * 10);
  EXPECT_FALSE(AllZero(Samples(out.end() - 2000, out.end())));
  EXPECT_EQ(IsSoundPlaying(music), 1);
  StartSound(music, PlayOnce, 1);
  Pull(MixerRate * 4);
  EXPECT_EQ(IsSoundPlaying(music), 0);
}

TEST_F(PlatformSound, MusicIsKeptAsFileBytesNotDecoded) {
  // Ten seconds of music: the handle holds no decoded frames.
  std::string path = Write("long.ogg", EncodeOgg(Tone(MixerRate * 10, 2, MixerRate), 2, MixerRate));
  int music = LoadSoundFile(path.c_str(), 3, -1);
  ASSERT_GT(music, 0);
  EXPECT_EQ(MixerEffectFrames(music), 0);
}

// ---- music files are mapped, not copied --------------------------------------------------

// Whether the process has the file mapped now.
bool IsMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const std::string name = fs::canonical(path).string();
  while (std::getline(maps, line))
    if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
      return true;
  return false;
}

TEST_F(PlatformSound, MusicFilesAreMappedFoundIgnoringCaseAndUnmappedWhenFreed) {
  std::string path = Write("Sound/Ending.OGG", EncodeOgg(Tone(MixerRate, 2, MixerRate), 2, MixerRate));
  std::string asked = (dir_ / "sound/ending.ogg").string();
  auto bytes = SoundFileBytes::Open(asked.c_str());
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->mapped());
  EXPECT_EQ(bytes->size(), fs::file_size(path));
  EXPECT_EQ(std::memcmp(bytes->data(), "OggS", 4), 0);
  bytes.reset();
  EXPECT_FALSE(IsMapped(path));

  int music = LoadSoundFile(asked.c_str(), 3, -1);
  ASSERT_GT(music, 0);
  EXPECT_TRUE(IsMapped(path)) << "the music handle keeps the mapping";
  ASSERT_EQ(StartSound(music, PlayLooped, 1), 0);
  Pull(MixerRate / 2);
  AudioShutdown();  // frees every sound
  EXPECT_FALSE(IsMapped(path));

  // Effects are decoded from the mapping and do not keep it.
  std::string wav = Write("effect.wav", Wav16(Ramp(500), 2, MixerRate));
  ASSERT_GT(LoadSoundFile(wav.c_str(), 3, -1), 0);
  EXPECT_FALSE(IsMapped(wav));
}

TEST_F(PlatformSound, MusicReadWholeWhereMappingFailsPlaysTheSameSamples) {
  // The seam of a looped piece, from the mapping and from a copy read whole.
  const int Frames = MixerRate / 2;
  Samples straight;
  std::string path = Write("music.ogg", EncodeOgg(Tone(Frames, 2, MixerRate), 2, MixerRate));
  straight = DecodeOggStraight(path);
  ASSERT_EQ(straight.size(), static_cast<size_t>(Frames) * 2);
  const long loopFrame = 4410;  // 100 ms
  Samples outs[2];
  for (int mapped = 1; mapped >= 0; --mapped) {
    SCOPED_TRACE(mapped ? "mapped" : "read whole");
    SetSoundFileMapping(mapped != 0);
    auto bytes = SoundFileBytes::Open(path.c_str());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->mapped(), mapped != 0);
    int music = LoadSoundFile(path.c_str(), 1, -1);
    SetSoundFileMapping(true);
    ASSERT_GT(music, 0);
    EXPECT_EQ(IsMapped(path), mapped != 0);
    SetSoundLoopStart(100, music);
    ASSERT_EQ(StartSound(music, PlayLooped, 1), 0);
    outs[mapped] = Pull(Frames * 2);
    EXPECT_EQ(FirstDifference(outs[mapped], 0, straight, 0, Frames), -1);
    EXPECT_EQ(FirstDifference(outs[mapped], Frames, straight, loopFrame, Frames - loopFrame), -1);
    AudioShutdown();
  }
  EXPECT_EQ(outs[0], outs[1]);
  // Files that cannot be had give nothing either way.
  for (bool mapping : {true, false}) {
    SetSoundFileMapping(mapping);
    EXPECT_FALSE(SoundFileBytes::Open((dir_ / "missing.ogg").string().c_str()));
    EXPECT_FALSE(SoundFileBytes::Open(dir_.string().c_str()));
    EXPECT_FALSE(SoundFileBytes::Open(Write("empty.ogg", {}).c_str()));
    EXPECT_FALSE(SoundFileBytes::Open(nullptr));
  }
  SetSoundFileMapping(true);
}

// ---- effects are loaded in bounded memory ---------------------------------------------

Bytes CutInHalf(Bytes bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// Loading an effect holds its result and a few blocks of work on the heap,
// never a whole copy of the file or of its samples at their own rate or
// channel count (the file itself is mapped, not copied): several megabytes
// of sound at a high rate, of six channels, of 8-bit samples that the result
// holds eleven times over, or of an MP3, at most 1 MB more than the result.
// Once loaded, the effect keeps little more than its frames, also when its
// header promised more than the file holds (an MP3 cut in half).
TEST_F(PlatformSound, LoadingAnEffectHoldsItsResultAndNoCopyOfTheFile) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes eightBit(80000);  // ten seconds of 8-bit mono at 8 kHz: 1.8 MB converted
  for (size_t i = 0; i < eightBit.size(); ++i) eightBit[i] = static_cast<uint8_t>(128 + 100 * std::sin(i * 0.05));
  const Case cases[] = {
      {"384k.wav", Wav16(Tone(384000 * 5, 2, 384000), 2, 384000)},    // 7.7 MB
      {"six.wav", Wav16(Tone(48000 * 4, 6, 48000), 6, 48000)},         // 2.3 MB
      {"eight-bit.wav", MakeWav(eightBit, 1, 8000, 8)},
      {"long.mp3", EncodeMp3(Tone(MixerRate * 20, 2, MixerRate), 2, MixerRate)},  // 20 s: 3.5 MB decoded
      {"cut.mp3", CutInHalf(EncodeMp3(Tone(MixerRate * 20, 2, MixerRate), 2, MixerRate))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    int sound = -1;
    int64_t kept = 0;
    const int64_t peak = heap::Peak([&] { sound = LoadSoundFile(path.c_str(), 1, -1); }, &kept);
    ASSERT_GT(sound, 0);
    const int64_t result = MixerEffectFrames(sound) * MixerChannels * static_cast<int64_t>(sizeof(int16_t));
    EXPECT_GT(peak, result);
    EXPECT_LE(peak, result + (int64_t{1} << 20)) << "the result is " << result << " bytes, the file " << c.bytes.size();
    EXPECT_LE(kept, result + (int64_t{1} << 17)) << "kept after loading; the result is " << result << " bytes";
    AudioShutdown();
  }
}

// An effect whose result would pass the cap is refused before anything of it
// is converted: 128 MB of 16-bit stereo at 8 kHz would become 1.4 GB at the
// mixer's rate.
TEST_F(PlatformSound, AnEffectPastTheCapIsRefusedBeforeItIsConverted) {
  Bytes head = MakeWav({}, 2, 8000, 16, 1, 128u << 20);
  const std::string path = WriteSparse(dir_ / "long.wav", head, static_cast<int64_t>(head.size()) + (128 << 20));
  int sound = 0;
  const int64_t peak = heap::Peak([&] { sound = LoadSoundFile(path.c_str(), 1, -1); });
  EXPECT_EQ(sound, -1);
  EXPECT_LE(peak, int64_t{1} << 20);
}

// ---- what is refused before it is read ----------------------------------------------

// A WAV of `size` bytes: a short effect, then a chunk of nothing that fills
// the file up (chunks the reader does not know are skipped).
Bytes WavHeadOfSize(const Samples& clip, int64_t size) {
  Bytes b = Wav16(clip, 2, MixerRate);
  const int64_t rest = size - static_cast<int64_t>(b.size()) - 8;
  WriteLe32At(b, 4, static_cast<uint32_t>(size - 8));
  PutTag(b, "junk");
  Put32(b, static_cast<uint32_t>(rest));
  return b;
}

// Every kind of sound file up to its size limit is loaded, and one byte more
// is refused from its size alone: the part of the file past its sound is
// never looked at, so the refusal costs nothing however large the file.
TEST_F(PlatformSound, SoundFilesPastTheirKindsSizeLimitAreRefusedUnread) {
  const Samples clip = Ramp(500);
  const Bytes ogg = EncodeOgg(Tone(MixerRate / 2, 2, MixerRate), 2, MixerRate);
  const Bytes mp3 = EncodeMp3(Tone(MixerRate / 2, 2, MixerRate), 2, MixerRate);
  struct Case {
    const char* name;
    Bytes head;
    int64_t size;
    bool loads;
  };
  const Case cases[] = {
      {"largest.wav", WavHeadOfSize(clip, MaxWavFileBytes), MaxWavFileBytes, true},
      {"too-large.wav", WavHeadOfSize(clip, MaxWavFileBytes + 1), MaxWavFileBytes + 1, false},
      {"three-gigabytes.wav", WavHeadOfSize(clip, int64_t{3} << 30), int64_t{3} << 30, false},
      {"too-large.ogg", ogg, MaxCompressedSoundFileBytes + 1, false},
      {"too-large.mp3", mp3, MaxCompressedSoundFileBytes + 1, false},
  };
  EXPECT_EQ(MaxSoundFileBytes(SoundFileKind::Wav), MaxWavFileBytes);
  EXPECT_EQ(MaxSoundFileBytes(SoundFileKind::OggVorbis), MaxCompressedSoundFileBytes);
  EXPECT_EQ(MaxSoundFileBytes(SoundFileKind::Mp3), MaxCompressedSoundFileBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.size) + " bytes");
    const std::string path = WriteSparse(dir_ / c.name, c.head, c.size);
    const int sound = LoadSoundFile(path.c_str(), 1, -1);
    if (c.loads) {
      ASSERT_GT(sound, 0);
      EXPECT_EQ(MixerEffectFrames(sound), 500);
    } else {
      EXPECT_EQ(sound, -1);
    }
    fs::remove(path);
  }
  // The compressed kinds at their limit, with their sound at the start: loaded.
  const std::string largestOgg = WriteSparse(dir_ / "largest.ogg", ogg, MaxCompressedSoundFileBytes);
  EXPECT_GT(LoadSoundFile(largestOgg.c_str(), 1, -1), 0);
}

// A FIFO (or a link to one) where a sound should be is refused at once: it is
// opened without waiting for a writer and is not a plain file. Should the
// load wait all the same, the test opens the FIFO for writing after a while,
// so the load ends and the test fails instead of hanging.
TEST_F(PlatformSound, ASoundThatIsAFifoIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = (dir_ / "music.ogg").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string link = (dir_ / "link.wav").string();
  fs::create_symlink(fifo, link);
  for (const std::string& path : {fifo, link}) {
    SCOPED_TRACE(path);
    std::atomic<bool> released{false};
    auto load = std::async(std::launch::async, [&path] { return LoadSoundFile(path.c_str(), 1, -1); });
    if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      released = true;
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(load.get(), -1);
    EXPECT_FALSE(released) << "the load waited on the FIFO until a writer came";
  }
}

// ---- the rates and channel counts every kind takes ----------------------------------

// Each kind loads a sound of 1 to 8 channels stored at 1,000 to 768,000 Hz,
// and refuses one just outside.
TEST_F(PlatformSound, EveryKindTakesTheSameRatesAndChannelCounts) {
  struct Case {
    bool music;
    int channels, rate;
    bool loads;
  };
  const Case cases[] = {
      {false, 1, LowestSoundRate - 1, false}, {false, 1, LowestSoundRate, true},
      {false, 2, HighestSoundRate, true},     {false, 2, HighestSoundRate + 1, false},
      {false, 8, 48000, true},                {false, 9, 48000, false},
      {true, 1, LowestSoundRate - 1, false},  {true, 1, LowestSoundRate, true},
      {true, 2, HighestSoundRate, true},      {true, 2, HighestSoundRate + 1, false},
      {true, 8, 48000, true},                 {true, 9, 48000, false},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.music ? "Ogg" : "WAV") + ", " + std::to_string(c.channels) +
                             " channels at " + std::to_string(c.rate) + " Hz";
    SCOPED_TRACE(what);
    // A tenth of a second of sound at 48 kHz, stored as it is (WAV) or with
    // the rate named in the header (Ogg).
    const Samples tone = Tone(4800, c.channels, 48000);
    const Bytes bytes = c.music ? EncodeOgg(tone, c.channels, 48000, c.rate) : Wav16(tone, c.channels, c.rate);
    const int sound = LoadSoundFile(Write(c.music ? "bounds.ogg" : "bounds.wav", bytes).c_str(), 1, -1);
    EXPECT_EQ(sound > 0, c.loads);
    if (sound > 0) {
      bool lengthRight = false;
      const Samples out = PlayOnceToItsEnd(sound, ConvertedLength(4800, c.rate), &lengthRight);
      EXPECT_TRUE(lengthRight);
      EXPECT_FALSE(AllZero(out));
    }
    AudioShutdown();
  }
}

// ---- the environment changes nothing ---------------------------------------------------

// What sound_probe (TINDRELLE_SOUND_PROBE) gives for a piece in an
// environment: the frames the mixer plays, and the threads it ran at its end.
struct ProbeRun {
  Bytes frames;
  int threads = -1;
};

ProbeRun RunSoundProbe(const std::string& environment, const std::string& piece, const fs::path& dir) {
  fs::create_directories(dir);
  const std::string frames = (dir / "probe.raw").string(), said = (dir / "probe.txt").string();
  const std::string command = "env " + environment + " '" + TINDRELLE_SOUND_PROBE + "' '" + piece + "' '" +
                              frames + "' > '" + said + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  ProbeRun run;
  std::ifstream in(frames, std::ios::binary);
  run.frames.assign(std::istreambuf_iterator<char>(in), {});
  std::ifstream(said) >> run.threads;
  return run;
}

// libsoxr reads settings of its own from the environment (SOXR_*), and would
// take them over the platform's: SOXR_NUM_THREADS=0 starts a pool of threads
// for work done in the audio callback, and the others change the frames it
// gives. A 48 kHz piece plays the same frames on the same one thread with
// every one of them set.
TEST_F(PlatformSound, SoxrSettingsInTheEnvironmentChangeNothing) {
  const std::string piece = Write("48k.ogg", EncodeOgg(Tone(48000, 2, 48000), 2, 48000));
  const std::string clean =
      "-u SOXR_NUM_THREADS -u SOXR_USE_SIMD -u SOXR_USE_SIMD32 -u SOXR_USE_SIMD64 -u SOXR_MIN_DFT_SIZE "
      "-u SOXR_LARGE_DFT_SIZE -u SOXR_COEF_INTERP -u SOXR_COEFS_SIZE -u SOXR_STRICT_BUF -u SOXR_NOSMALLINTOPT "
      "-u SOXR_TRACE";
  const std::string set =
      "SOXR_NUM_THREADS=0 OMP_NUM_THREADS=4 SOXR_USE_SIMD=0 SOXR_USE_SIMD32=0 SOXR_MIN_DFT_SIZE=12 "
      "SOXR_COEF_INTERP=2 SOXR_LARGE_DFT_SIZE=20 SOXR_COEFS_SIZE=1 SOXR_STRICT_BUF=1 SOXR_NOSMALLINTOPT=1";
  const ProbeRun plain = RunSoundProbe(clean, piece, dir_ / "plain");
  const ProbeRun withSettings = RunSoundProbe(set, piece, dir_ / "set");
  ASSERT_GE(plain.frames.size(), static_cast<size_t>(MixerRate) * 4) << "a second of the mixer's stereo";
  EXPECT_EQ(plain.threads, 1);
  EXPECT_EQ(withSettings.threads, plain.threads);
  EXPECT_TRUE(withSettings.frames == plain.frames) << "the frames differ";
}

// ---- more than two channels -----------------------------------------------------------

// How loud a channel is heard on each side, by its speaker, as a share of
// how loud the front left is on the left: front left on the left only, front
// right on the right only; a centre on both sides alike, 3 dB down; a side or
// rear left on the left only, 3 dB down, mirrored for the right; the rear
// centre on both sides, 6 dB down; the LFE not at all.
struct Heard {
  double left, right;
};
constexpr Heard L{1, 0}, R{0, 1}, C{0.7071, 0.7071}, SL{0.7071, 0}, SR{0, 0.7071}, RC{0.5, 0.5}, LFE{0, 0};

struct Layout {
  const char* name;
  bool music;     // Ogg Vorbis, else WAV
  uint32_t mask;  // a WAV's channel mask, 0 for none
  std::vector<Heard> channels;
};

// The left and right level (RMS) of the middle half of the output.
std::pair<double, double> SideLevels(const Samples& out) {
  const size_t frames = out.size() / 2;
  double l = 0, r = 0;
  for (size_t i = frames / 4; i < frames * 3 / 4; ++i) {
    l += static_cast<double>(out[i * 2]) * out[i * 2];
    r += static_cast<double>(out[i * 2 + 1]) * out[i * 2 + 1];
  }
  const double n = static_cast<double>(frames / 2);
  return {std::sqrt(l / n), std::sqrt(r / n)};
}

// A 48 kHz piece with one channel sounding at a time, for every layout of
// three to eight channels Ogg Vorbis names, and WAV's with and without a
// channel mask: each channel is heard where its speaker is, within 2 % of
// the front left's level.
TEST_F(PlatformSound, EachChannelOfASurroundPieceIsHeardOnItsOwnSide) {
  const Layout layouts[] = {
      {"Vorbis 3.0", true, 0, {L, C, R}},
      {"Vorbis quad", true, 0, {L, R, SL, SR}},
      {"Vorbis 5.0", true, 0, {L, C, R, SL, SR}},
      {"Vorbis 5.1", true, 0, {L, C, R, SL, SR, LFE}},
      {"Vorbis 6.1", true, 0, {L, C, R, SL, SR, RC, LFE}},
      {"Vorbis 7.1", true, 0, {L, C, R, SL, SR, SL, SR, LFE}},
      {"WAV 3.0", false, 0, {L, R, C}},
      {"WAV quad", false, 0, {L, R, SL, SR}},
      {"WAV 5.0", false, 0, {L, R, C, SL, SR}},
      {"WAV 5.1", false, 0, {L, R, C, LFE, SL, SR}},
      {"WAV 6.1", false, 0, {L, R, C, LFE, RC, SL, SR}},
      {"WAV 7.1", false, 0, {L, R, C, LFE, SL, SR, SL, SR}},
      {"WAV 2.1 by its mask", false, 0x1 | 0x2 | 0x8, {L, R, LFE}},
      {"WAV 3.1 by its mask", false, 0x1 | 0x2 | 0x4 | 0x8, {L, R, C, LFE}},
      {"WAV 5.1 (side) by its mask", false, 0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x400, {L, R, C, LFE, SL, SR}},
      {"WAV 3 channels, a mask of 2", false, 0x1 | 0x2, {L, R, C}},
  };
  const int Rate = 48000, Frames = Rate / 2;
  for (const Layout& layout : layouts) {
    const int channels = static_cast<int>(layout.channels.size());
    double front = 0;  // the front left's level on the left
    for (int lit = 0; lit < channels; ++lit) {
      SCOPED_TRACE(std::string(layout.name) + ", channel " + std::to_string(lit + 1));
      Samples piece(static_cast<size_t>(Frames) * channels, 0);
      for (int i = 0; i < Frames; ++i)
        piece[static_cast<size_t>(i) * channels + lit] =
            static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 1000.0 * i / Rate)));
      const Bytes bytes = layout.music ? EncodeOgg(piece, channels, Rate)
                          : layout.mask ? MakeWavWithMask(piece, channels, Rate, layout.mask)
                                        : Wav16(piece, channels, Rate);
      const int sound = LoadSoundFile(Write(layout.music ? "lit.ogg" : "lit.wav", bytes).c_str(), 1, -1);
      ASSERT_GT(sound, 0);
      StartSound(sound, PlayOnce, 1);
      const auto [left, right] = SideLevels(Pull(static_cast<int>(ConvertedLength(Frames, Rate))));
      if (lit == 0) {
        front = left;
        ASSERT_GT(front, 1000.0) << "the front left is heard";  // the tone's RMS is 11,585
      }
      const Heard& want = layout.channels[lit];
      EXPECT_NEAR(left / front, want.left, 0.02) << "left " << left << ", right " << right;
      EXPECT_NEAR(right / front, want.right, 0.02) << "left " << left << ", right " << right;
      AudioShutdown();
    }
  }
}

// ---- with a device -----------------------------------------------------------------

TEST_F(PlatformSound, RunsWithTheDummyDeviceWhileTheGameThreadCallsIn) {
  ASSERT_EQ(AudioInit(true), 0);
  Samples straight;
  int music = LoadMusic(MixerRate / 4, &straight);
  int se = LoadEffect(Ramp(500), 3);
  ASSERT_GT(music, 0);
  ASSERT_GT(se, 0);
  SetSoundLoopStart(100, music);
  // The callback mixes on its own thread meanwhile; nothing may break.
  for (int i = 0; i < 500; ++i) {
    StartSound(music, PlayLooped, 1);
    StartSound(se, PlayOnce, 1);
    SetSoundLevel(i % 300, music);
    SetSoundLevel(255 - i % 256, se);
    if (i % 7 == 0) HaltSound(music);
    if (i % 11 == 0) HaltSound(se);
    ASSERT_NE(IsSoundPlaying(music), -1);
  }
  StartSound(music, PlayLooped, 1);
  EXPECT_EQ(IsSoundPlaying(music), 1);
  AudioShutdown();
  EXPECT_EQ(IsSoundPlaying(music), -1);
  // Without the device the mixer still answers.
  int again = LoadEffect(Ramp(100), 1);
  ASSERT_GT(again, 0);
  StartSound(again, PlayOnce, 1);
  EXPECT_FALSE(AllZero(Pull(100)));
}

}  // namespace

// Every block of the test program's operator new is counted (see heap).
void* operator new(size_t n) {
  void* p = heap::Malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return heap::Malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { heap::Free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
