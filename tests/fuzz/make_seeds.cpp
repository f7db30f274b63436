// Writes the binary seeds of the picture and sound fuzz targets: tiny valid
// files of every kind the readers meet (PNG colour types and bit depths,
// interlaced; WAV in PCM, float, mu-law and both ADPCMs; MP3 with and without
// tags; Ogg Vorbis at several rates and channel counts). Each stays well
// under 10 KB. Usage: fuzz_make_seeds SEEDS_DIR
#include <lame/lame.h>
#include <png.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set once in main from the command line. Each seed goes into a subfolder of it named after its
// target.
std::string seedsDir;
// Counts the saved files for the final report.
int written = 0;

// Any open or write failure exits with status 1, so no partial seed set passes as done. A seed of
// 10240 bytes or more only draws a warning and is still saved and counted.
void Save(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(seedsDir + "/" + target);
  const std::string path = seedsDir + "/" + target + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  if (bytes.size() >= 10240) std::fprintf(stderr, "warning: %s is %zu bytes\n", path.c_str(), bytes.size());
  ++written;
}

// A short tone with a little movement, in [-1, 1].
float Tone(int i, int rate, int channel) {
  // The tone starts at 0 with amplitude 0.5 and fades as 1 - 0.5t. Channel 1 sounds at 440 + 110 =
  // 550 Hz.
  const double t = static_cast<double>(i) / rate;
  return static_cast<float>(0.5 * std::sin(2 * M_PI * (440.0 + 110.0 * channel) * t) *
                            (1.0 - 0.5 * t));
}

// ---- PNG ----------------------------------------------------------------------

void PngSimple(const std::string& name, int w, int h, png_uint_32 format, const png_color* palette,
               int paletteEntries) {
  png_image image;
  // libpng's simplified writer expects a zeroed structure with its version set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  // This is the buffer size for the default row stride. For the LINEAR formats each component
  // takes two bytes.
  const size_t size = PNG_IMAGE_SIZE(image);
  std::vector<uint8_t> pixels(size);
  // A filler pattern. In 16-bit formats each pair of these bytes forms one component.
  for (size_t i = 0; i < size; ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  std::vector<uint8_t> colormap;
  if (format & PNG_FORMAT_FLAG_COLORMAP) {
    // Each colormap entry is RGBA. Entry 0 is fully transparent, so the file has to carry
    // transparency for the palette.
    image.colormap_entries = paletteEntries;
    for (int i = 0; i < paletteEntries; ++i) {
      colormap.insert(colormap.end(), {palette[i].red, palette[i].green, palette[i].blue,
                                       static_cast<uint8_t>(i == 0 ? 0 : 255)});
    }
    // Pixels cycle through the palette indexes: with 4 entries, pixel 5 uses index 1.
    for (size_t i = 0; i < size; ++i) pixels[i] = static_cast<uint8_t>(i % paletteEntries);
  }
  png_alloc_size_t bytes = 0;
  // Two steps: ask for the encoded size, allocate that much, then write and trim to the bytes
  // actually used.
  if (!png_image_write_get_memory_size(image, bytes, 0, pixels.data(), 0,
                                       colormap.empty() ? nullptr : colormap.data())) {
    std::fprintf(stderr, "png %s: %s\n", name.c_str(), image.message);
    std::exit(1);
  }
  std::vector<uint8_t> out(bytes);
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data())) {
    std::fprintf(stderr, "png %s: %s\n", name.c_str(), image.message);
    std::exit(1);
  }
  out.resize(bytes);
  Save("fuzz_png", name, out);
}

// libpng's write callback appends each piece of output to the vector registered through
// png_set_write_fn.
void PngWriteData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// An interlaced RGBA picture with a gAMA chunk and a text chunk, through the
// full libpng writer.
void PngInterlaced(const std::string& name, int w, int h) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error, and the program exits without cleanup.
  if (setjmp(png_jmpbuf(png))) std::exit(1);
  png_set_write_fn(png, &out, PngWriteData, nullptr);
  // Adam7 interlacing. png_write_image still takes full rows and writes every pass itself.
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, 0.5);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Comment");
  text.text = const_cast<char*>("seed");
  png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 13);
  // One pointer per row into the single pixel buffer.
  std::vector<png_bytep> pointers(h);
  for (int y = 0; y < h; ++y) pointers[y] = rows.data() + static_cast<size_t>(y) * w * 4;
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  Save("fuzz_png", name, out);
}

// ---- WAV ------------------------------------------------------------------------

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  // Little-endian, as RIFF stores numbers. Put32 writes the low half first, so 0x12345678 becomes
  // 78 56 34 12.
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A RIFF WAVE file from its fmt chunk body and data bytes (with a fact chunk
// when `factFrames` is not negative).
std::vector<uint8_t> Wav(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data, int factFrames) {
  // The RIFF size counts everything after its own field, including the pad byte.
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(body, static_cast<uint32_t>(fmt.size()));
  body.insert(body.end(), fmt.begin(), fmt.end());
  // Only a non-negative `factFrames` adds the fact chunk that the non-PCM formats carry.
  if (factFrames >= 0) {
    body.insert(body.end(), {'f', 'a', 'c', 't'});
    Put32(body, 4);
    Put32(body, static_cast<uint32_t>(factFrames));
  }
  body.insert(body.end(), {'d', 'a', 't', 'a'});
  Put32(body, static_cast<uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  // An odd data chunk is padded with a zero byte, which its own size does not count.
  if (data.size() % 2) body.push_back(0);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Fmt(int tag, int channels, int rate, int blockAlign, int bits) {
  std::vector<uint8_t> f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  // Byte rate is rate times block size: 44100 Hz stereo 16-bit gives 44100 * 4 = 176400.
  Put32(f, static_cast<uint32_t>(rate) * blockAlign);
  Put16(f, blockAlign);
  Put16(f, bits);
  return f;
}

void PcmWav(const std::string& name, int channels, int rate, int bits, int frames, bool isFloat) {
  std::vector<uint8_t> data;
  // Samples are interleaved by channel within each frame.
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const float s = Tone(i, rate, c);
      if (isFloat) {
        uint32_t u;
        std::memcpy(&u, &s, 4);
        Put32(data, u);
      } else if (bits == 8) {
        // 8-bit samples are unsigned around 128: s = 0.5 gives 128 + 63 = 191.
        data.push_back(static_cast<uint8_t>(128 + static_cast<int>(s * 127)));
      } else if (bits == 16) {
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32767)));
      } else {  // 24
        // The low three bytes of the 32-bit value, least significant first. The arithmetic shift
        // keeps the sign in the top byte.
        const int32_t v = static_cast<int32_t>(s * 8388607);
        data.insert(data.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                 static_cast<uint8_t>(v >> 16)});
      }
    }
  }
  // For example, 24-bit stereo gives 2 * 24 / 8 = 6 bytes per frame.
  const int blockAlign = channels * bits / 8;
  // Tag 3 (float) gets a fact chunk with the frame count, and tag 1 (PCM) gets none.
  Save("fuzz_wav", name, Wav(Fmt(isFloat ? 3 : 1, channels, rate, blockAlign, bits), data, isFloat ? frames : -1));
}

void MuLawWav() {
  std::vector<uint8_t> data;
  for (int i = 0; i < 200; ++i) data.push_back(static_cast<uint8_t>(i * 7));
  // Tag 7 with one byte per sample. The appended 0 is the size of the extra format bytes, and the
  // fact chunk gives 200 frames for the 200 bytes.
  std::vector<uint8_t> fmt = Fmt(7, 1, 8000, 1, 8);
  Put16(fmt, 0);
  Save("fuzz_wav", "mulaw_mono_8000.wav", Wav(fmt, data, 200));
}

// IMA ADPCM, mono, one block of 256 bytes (4 header bytes and 505 samples).
void ImaAdpcmWav() {
  std::vector<uint8_t> fmt = Fmt(0x11, 1, 8000, 256, 4);
  Put16(fmt, 2);    // extra bytes
  Put16(fmt, 505);  // samples per block
  std::vector<uint8_t> data;
  // The block header is 4 bytes, and 252 coded bytes fill the 256-byte block. Those 252 bytes hold
  // 504 four-bit samples, which with the header sample make 505.
  Put16(data, 0);   // first sample
  data.push_back(20);  // step index
  data.push_back(0);
  for (int i = 0; i < 252; ++i) data.push_back(static_cast<uint8_t>((i * 0x35) ^ 0x5A));
  Save("fuzz_wav", "ima_adpcm_mono_8000.wav", Wav(fmt, data, 505));
}

// Microsoft ADPCM, stereo, one block of 512 bytes with the standard coefficients.
void MsAdpcmWav() {
  const int channels = 2, blockAlign = 512;
  // (512 - 7 * 2) * 2 / 2 + 2 = 500 samples per block, because each channel's 7-byte header
  // carries two samples outright.
  const int samplesPerBlock = (blockAlign - 7 * channels) * 2 / channels + 2;
  std::vector<uint8_t> fmt = Fmt(2, channels, 22050, blockAlign, 4);
  // Extra format bytes: 2 for samples per block, 2 for the coefficient count and 7 * 4 for the
  // pairs, 32 in all.
  Put16(fmt, 32);
  Put16(fmt, samplesPerBlock);
  Put16(fmt, 7);
  const int16_t coef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  for (const auto& c : coef) {
    Put16(fmt, static_cast<uint16_t>(c[0]));
    Put16(fmt, static_cast<uint16_t>(c[1]));
  }
  std::vector<uint8_t> data;
  // The 7-byte channel headers, 14 bytes in all, are laid out field by field with one value per
  // channel. The rest of the block is filler up to 512 bytes.
  data.insert(data.end(), {1, 1});  // predictor per channel
  Put16(data, 16);
  Put16(data, 16);  // delta
  Put16(data, 100);
  Put16(data, static_cast<uint16_t>(-100));  // sample 1
  Put16(data, 50);
  Put16(data, static_cast<uint16_t>(-50));  // sample 2
  while (data.size() < static_cast<size_t>(blockAlign)) data.push_back(static_cast<uint8_t>(data.size() * 0x29));
  Save("fuzz_wav", "ms_adpcm_stereo_22050.wav", Wav(fmt, data, samplesPerBlock));
}

// ---- MP3 -----------------------------------------------------------------------

std::vector<uint8_t> Id3Tag() {
  // ID3v2.3 with one TIT2 frame.
  const std::string title = "\x03seed";
  // A frame header has four letters, a four-byte size (small enough here to need only its last
  // byte) and two flag bytes. The 5-byte title makes the frame 15 bytes.
  std::vector<uint8_t> frame = {'T', 'I', 'T', '2', 0, 0, 0, static_cast<uint8_t>(title.size()), 0, 0};
  frame.insert(frame.end(), title.begin(), title.end());
  // The tag header is "ID3", version 3.0, no flags and a four-byte size. Sizes under 128 fit in
  // its last byte.
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, static_cast<uint8_t>(frame.size())};
  tag.insert(tag.end(), frame.begin(), frame.end());
  return tag;
}

// A constant bitrate at the lowest quality setting used here keeps the files small. `lameTag`
// decides whether the encoder reserves its info frame.
void Mp3(const std::string& name, int channels, int rate, int kbps, int frames, bool lameTag, bool id3) {
  lame_global_flags* lame = lame_init();
  lame_set_num_channels(lame, channels);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_brate(lame, kbps);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_bWriteVbrTag(lame, lameTag ? 1 : 0);
  lame_set_quality(lame, 7);
  if (lame_init_params(lame) < 0) std::exit(1);
  std::vector<short> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = static_cast<short>(Tone(i, rate, 0) * 30000);
    right[i] = static_cast<short>(Tone(i, rate, 1) * 30000);
  }
  // The output buffer is generous for 2205 frames. Flushed bytes are appended after the `n` bytes
  // already encoded.
  std::vector<uint8_t> out(frames * 2 + 16384);
  int n = lame_encode_buffer(lame, left.data(), right.data(), frames, out.data(), static_cast<int>(out.size()));
  if (n < 0) std::exit(1);
  int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  if (m < 0) std::exit(1);
  out.resize(n + m);
  if (lameTag) {
    // The encoder left room for its info frame at the start: fill it in.
    std::vector<uint8_t> tag(2880);
    // The info frame is copied over the reserved start only when it fits in what was encoded.
    size_t size = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (size > 0 && size <= out.size()) std::memcpy(out.data(), tag.data(), size);
  }
  lame_close(lame);
  // The ID3 tag goes before the first audio frame.
  if (id3) {
    std::vector<uint8_t> tagged = Id3Tag();
    tagged.insert(tagged.end(), out.begin(), out.end());
    out = tagged;
  }
  Save("fuzz_mp3", name, out);
}

// ---- Ogg Vorbis -----------------------------------------------------------------

void Ogg(const std::string& name, int channels, int rate, int frames, float quality) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // VBR at the given quality. A rate or channel count the encoder refuses ends the run with status
  // 1.
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    std::fprintf(stderr, "vorbis %s: cannot set up the encoder\n", name.c_str());
    std::exit(1);
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);  // a fixed serial number, so the seeds are the same every time
  std::vector<uint8_t> out;
  ogg_page page;
  auto putPage = [&]() {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &page) != 0) putPage();

  // Per-channel float arrays, not interleaved.
  float** buffer = vorbis_analysis_buffer(&vd, frames);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) buffer[c][i] = Tone(i, rate, c);
  }
  vorbis_analysis_wrote(&vd, frames);
  // Writing 0 frames marks the end of input, so the last page is flagged end-of-stream.
  vorbis_analysis_wrote(&vd, 0);
  ogg_packet packet;
  bool ended = false;
  // Blocks become packets and packets become pages. Writing stops at the end-of-stream page, and
  // the final flush adds whatever remains.
  while (!ended && vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    while (vorbis_bitrate_flushpacket(&vd, &packet)) {
      ogg_stream_packetin(&os, &packet);
      while (!ended && ogg_stream_pageout(&os, &page) != 0) {
        putPage();
        ended = ogg_page_eos(&page) != 0;
      }
    }
  }
  while (ogg_stream_flush(&os, &page) != 0) putPage();
  // Cleared in the reverse order of setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  Save("fuzz_ogg", name, out);
}

}  // namespace

// Writes 22 seeds: 8 PNG, 8 WAV, 3 MP3 and 3 Ogg, under fuzz_png, fuzz_wav, fuzz_mp3 and fuzz_ogg.
// A wrong argument count exits with status 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEEDS_DIR\n", argv[0]);
    return 2;
  }
  seedsDir = argv[1];

  // Four colours. PngSimple makes entry 0 transparent.
  const png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  PngSimple("rgba_3x2.png", 3, 2, PNG_FORMAT_RGBA, nullptr, 0);
  PngSimple("rgb_5x1.png", 5, 1, PNG_FORMAT_RGB, nullptr, 0);
  PngSimple("gray_4x4.png", 4, 4, PNG_FORMAT_GRAY, nullptr, 0);
  PngSimple("gray_alpha_2x3.png", 2, 3, PNG_FORMAT_GA, nullptr, 0);
  // The LINEAR formats give 16-bit samples, which broadens the bit depths covered.
  PngSimple("gray16_2x2.png", 2, 2, PNG_FORMAT_LINEAR_Y, nullptr, 0);
  PngSimple("rgba16_2x2.png", 2, 2, PNG_FORMAT_LINEAR_RGB_ALPHA, nullptr, 0);
  PngSimple("palette_trns_4x4.png", 4, 4, PNG_FORMAT_RGBA_COLORMAP, palette, 4);
  PngInterlaced("interlaced_gamma_9x9.png", 9, 9);

  PcmWav("u8_mono_11025.wav", 1, 11025, 8, 300, false);
  PcmWav("s16_stereo_44100.wav", 2, 44100, 16, 400, false);
  PcmWav("s16_mono_22050.wav", 1, 22050, 16, 300, false);
  PcmWav("s24_stereo_48000.wav", 2, 48000, 24, 200, false);
  PcmWav("f32_mono_8000.wav", 1, 8000, 32, 200, true);
  MuLawWav();
  ImaAdpcmWav();
  MsAdpcmWav();

  // 2205 frames at 22050 Hz is a tenth of a second.
  Mp3("mono_22050_lametag.mp3", 1, 22050, 32, 2205, true, false);
  Mp3("stereo_44100_plain.mp3", 2, 44100, 64, 2205, false, false);
  Mp3("mono_16000_id3.mp3", 1, 16000, 24, 1600, false, true);

  // The qualities 0.0 and -0.1 sit at the small-file end of Vorbis's range.
  Ogg("stereo_44100.ogg", 2, 44100, 4410, 0.0f);
  Ogg("mono_22050.ogg", 1, 22050, 4410, -0.1f);
  Ogg("mono_8000.ogg", 1, 8000, 1600, 0.0f);

  std::printf("%d seeds written under %s\n", written, seedsDir.c_str());
  return 0;
}
