// Picture files as players and data makers leave them, and as made to hurt
// the loader: a file too large or not a file at all is refused before it is
// read, compressed chunks that draw nothing are never inflated, a damaged
// colour chunk is ignored alike at 8 and 16 bits, and every kind of PNG
// draws its own pixels. Checked through LoadImageFile on the headless back
// screen. (The largest picture that loads is platform_draw_test's.)
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/hostile_files.h"
#include "tests/support/png_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 640, H = 480;

// `v` as PNG stores a number: four bytes, the most significant first.
std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v & 0xFF)};
}

// A PNG chunk: its length, `name`, `data` and its CRC, or a CRC one off when
// `rightCrc` is false.
std::string PngChunk(const char* name, const std::string& data, bool rightCrc = true) {
  const std::string typeAndData = std::string(name, 4) + data;
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size()));
  if (!rightCrc) crc ^= 1;
  return BigEndian(static_cast<uint32_t>(data.size())) + typeAndData + BigEndian(static_cast<uint32_t>(crc));
}

// `png` with `chunks` put in right after its first chunk named `after`
// (unchanged when it has none).
std::string WithChunksAfter(const std::string& png, const char* after, const std::string& chunks) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = static_cast<size_t>(static_cast<uint8_t>(png[at])) << 24 |
                          static_cast<size_t>(static_cast<uint8_t>(png[at + 1])) << 16 |
                          static_cast<size_t>(static_cast<uint8_t>(png[at + 2])) << 8 |
                          static_cast<uint8_t>(png[at + 3]);
    const size_t next = at + 12 + length;
    if (png.compare(at + 4, 4, after) == 0) return png.substr(0, next) + chunks + png.substr(next);
    at = next;
  }
  return png;
}

// `data` as a zlib stream, as zTXt, iTXt and iCCP hold it.
std::string Deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

// The colour of one screen pixel.
using Rgba = std::array<int, 4>;

class PictureFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::path(::testing::TempDir()) / ("platform_picture_files_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    SetHeadless(true);
    ASSERT_EQ(InitPlatform(), 0);
    ASSERT_EQ(SelectDrawTarget(-2), 0);
    ClearDrawTarget();
  }
  void TearDown() override { ShutdownPlatform(); }

  static std::string Path(const std::string& name) { return (dir_ / name).string(); }

  // Reads the whole screen back.
  static std::vector<uint8_t> Screen() {
    std::vector<uint8_t> px(W * H * 4);
    EXPECT_TRUE(ReadDrawTarget(px.data(), W, H));
    return px;
  }

  static Rgba PixelOf(const std::vector<uint8_t>& screen, int x, int y) {
    const uint8_t* p = &screen[(static_cast<size_t>(y) * W + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  // The screen after the picture at `path` is drawn on black at (0, 0) with
  // its alpha and at (0, 10) with its colours as they are (transparency
  // flag off); empty when it does not load.
  static std::vector<uint8_t> Drawn(const std::string& path) {
    const int picture = LoadImageFile(path.c_str(), 0);
    if (picture <= 0) return {};
    ClearDrawTarget();
    EXPECT_EQ(DrawImageInt(0, 0, picture, 1), 0);
    EXPECT_EQ(DrawImageInt(0, 10, picture, 0), 0);
    ReleaseImage(picture);
    return Screen();
  }

  static fs::path dir_;
};

fs::path PictureFileTest::dir_;

// How many pixels of two screens differ in colour, and where the first lies.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& firstX, int& firstY) {
  int differing = 0;
  for (int i = 0; i < W * H; ++i) {
    if (std::memcmp(&a[i * 4], &b[i * 4], 3) == 0) continue;
    if (differing++ == 0) firstX = i % W, firstY = i / W;
  }
  return differing;
}

// ---- files refused before they are read ------------------------------------------

// A picture file is judged by its size before it is read: a real picture
// followed by zeros (a sparse file) past MaxPictureFileBytes is refused at
// once, however large, where the picture alone loads. (At the limit it would
// be read whole: 320 MB, seconds on a slow disk; the data files' test holds
// the limit itself, which the same reading applies.)
TEST_F(PictureFileTest, FilesLargerThanTheLimitAreRefusedUnread) {
  ASSERT_TRUE(WritePng(Path("red.png"), 2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
  const std::string picture = FileBytes(Path("red.png"));
  struct Case {
    const char* name;
    long long size;
    bool loads;
  };
  const Case cases[] = {
      {"the picture alone", static_cast<long long>(picture.size()), true},
      {"a byte over the limit", MaxPictureFileBytes + 1, false},
      {"3 GB", 3LL << 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("huge.png");
    ASSERT_TRUE(WriteSparseFile(path, picture, c.size));
    const int handle = LoadImageFile(path.c_str(), 0);
    if (!c.loads) {
      EXPECT_EQ(handle, -1);
      continue;
    }
    ASSERT_GT(handle, 0);
    ClearDrawTarget();
    ASSERT_EQ(DrawImageInt(0, 0, handle, 1), 0);
    EXPECT_EQ(PixelOf(Screen(), 1, 1), (Rgba{255, 0, 0, 255}));
    ReleaseImage(handle);
  }
  fs::remove(Path("huge.png"));
}

// A FIFO in place of a picture is not a file: it is refused without waiting
// for a writer.
TEST_F(PictureFileTest, AFifoIsRefusedWithoutWaiting) {
  const std::string path = Path("fifo.png");
  int handle = 0;
  EXPECT_TRUE(AnswersWithoutWaitingOnFifo(path, [&] { return LoadImageFile(path.c_str(), 0); }, handle))
      << "waited on the FIFO, or could not make it";
  EXPECT_EQ(handle, -1);
  fs::remove(path);
}

// ---- chunks that draw nothing --------------------------------------------------------

// A 7.9 MB text (just under libpng's 8 MB for one chunk) deflated.
const std::string& DeflatedText() {
  static const std::string text = Deflated(std::string(7'900'000, 'a'));
  return text;
}

// An ICC profile of 7.9 MB that libpng reads to its end before finding it
// useless: a header it takes (a monitor profile of RGB over XYZ, D50), no
// tags, zeros.
std::string DeflatedProfile() {
  std::string profile(7'900'000, '\0');
  profile.replace(0, 4, BigEndian(static_cast<uint32_t>(profile.size())));
  profile.replace(8, 4, BigEndian(0x02100000));
  profile.replace(12, 12, "mntrRGB XYZ ");
  profile.replace(36, 4, "acsp");
  profile.replace(68, 12, BigEndian(0xF6D6) + BigEndian(0x10000) + BigEndian(0xD32D));
  return Deflated(profile);
}

// Text chunks cost nothing: a 4 x 1 picture behind 20 zTXt chunks that each
// inflate to 7.9 MB (a 154 KB file) loads with the pixels of the plain
// picture, and loading it raises the peak memory by far less than the text
// (by 160 MB while libpng inflated and kept every chunk); so do compressed
// iTXt chunks after the pixels, and profiles after the first (a PNG has one,
// libpng inflated each).
TEST_F(PictureFileTest, CompressedChunksThatDrawNothingAreNotInflated) {
  const std::string plainPath = Path("plain.png");
  ASSERT_TRUE(WritePng(plainPath, 4, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}));
  const std::string plain = FileBytes(plainPath);
  const std::vector<uint8_t> plainDrawn = Drawn(plainPath);
  ASSERT_FALSE(plainDrawn.empty());
  ASSERT_FALSE(DeflatedText().empty());

  auto times = [](int count, const std::string& chunk) {
    std::string all;
    for (int i = 0; i < count; ++i) all += chunk;
    return all;
  };
  const std::string zTxt = PngChunk("zTXt", std::string("Comment\0\0", 9) + DeflatedText());
  const std::string iTxt = PngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + DeflatedText());
  const std::string iCcp = PngChunk("iCCP", std::string("profile\0\0", 9) + DeflatedProfile());
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"20 zTXt before the pixels", WithChunksAfter(plain, "IHDR", times(20, zTxt))},
      {"20 compressed iTXt after the pixels", WithChunksAfter(plain, "IDAT", times(20, iTxt))},
      {"100 iCCP profiles", WithChunksAfter(plain, "IHDR", times(100, iCcp))},
  };
  constexpr long long MostGrowth = 32LL << 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("chunks.png");
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    int handle = -1;
    const long long growth = PeakMemoryGrowth([&] { handle = LoadImageFile(path.c_str(), 0); });
    ASSERT_GE(growth, 0) << "the peak memory cannot be told here";
    EXPECT_LT(growth, MostGrowth) << "the chunks were inflated";
    ASSERT_GT(handle, 0);
    ReleaseImage(handle);
    const std::vector<uint8_t> drawn = Drawn(path);
    ASSERT_FALSE(drawn.empty());
    int x = 0, y = 0;
    EXPECT_EQ(DifferingPixels(drawn, plainDrawn, x, y), 0) << "the first at (" << x << "," << y << ")";
  }
}

// ---- damaged colour chunks ------------------------------------------------------------

// A 16-bit picture ignores the colour chunks its 8-bit twin ignores: a gAMA
// of 0.8 with a wrong CRC, or after PLTE, is set aside by libpng, so a grey
// or RGB ramp of the 256 levels draws each level as stored at both depths.
// The same gAMA whole and in place is applied alike at both depths.
TEST_F(PictureFileTest, SixteenBitPicturesIgnoreTheChunksTheirEightBitTwinsIgnore) {
  const std::string gamma = BigEndian(80000);  // 0.8
  struct Damage {
    const char* name;
    std::string chunks;  // put in after IHDR
    bool applied;        // whether the 8-bit picture draws its levels converted
  };
  const Damage damages[] = {
      {"a gAMA with a wrong CRC", PngChunk("gAMA", gamma, false), false},
      {"a gAMA after PLTE", PngChunk("PLTE", std::string(6, '\0')) + PngChunk("gAMA", gamma), false},
      {"a gAMA whole and in place", PngChunk("gAMA", gamma), true},
  };
  struct Type {
    const char* name;
    int colourType;
    int channels;
  };
  const Type types[] = {{"grey", PNG_COLOR_TYPE_GRAY, 1}, {"RGB", PNG_COLOR_TYPE_RGB, 3}};
  for (const Type& t : types) {
    std::vector<uint16_t> ramp;
    for (int v = 0; v < 256; ++v) ramp.insert(ramp.end(), t.channels, static_cast<uint16_t>(v * 257));
    for (const Damage& d : damages) {
      SCOPED_TRACE(std::string(t.name) + ", " + d.name);
      std::vector<uint8_t> screens[2];
      for (int depth : {16, 8}) {
        const std::string path = Path("ramp" + std::to_string(depth) + ".png");
        ASSERT_TRUE(WriteDeepPng(path, depth, t.colourType, {ramp}, {}, false));
        ASSERT_TRUE(WriteFileBytes(path, WithChunksAfter(FileBytes(path), "IHDR", d.chunks)));
        screens[depth == 8] = Drawn(path);
        ASSERT_FALSE(screens[depth == 8].empty()) << depth << " bits";
      }
      const Rgba grey128 = PixelOf(screens[1], 128, 10);
      EXPECT_EQ(grey128[0] != 128, d.applied) << "level 128 of the 8-bit ramp drawn as " << grey128[0];
      int x = 0, y = 0;
      EXPECT_EQ(DifferingPixels(screens[0], screens[1], x, y), 0) << "the first at (" << x << "," << y << ")";
    }
  }
}

// ---- kinds of PNG --------------------------------------------------------------------------

// A kind of PNG people make, as written: its colour type, depth and
// interlacing, a palette with its alpha, a transparent grey or colour, and
// whether it carries every chunk that draws nothing (tEXt, zTXt, iTXt, eXIf,
// pHYs, tIME, bKGD, sPLT).
struct Kind {
  const char* name;
  int colourType;
  int depth;
  bool interlaced = false;
  std::vector<Rgba> palette = {};  // with its tRNS alpha
  int transparent = -1;            // a grey level, or the red of a colour whose green and blue are 0 (tRNS)
  bool otherChunks = false;
};

constexpr int KindW = 8, KindH = 3;

int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // a palette index
  }
}

// The stored value of channel `c` of pixel (x, y): spread over the depth's
// range (a palette index within the palette), and for RGB the pixel of the
// transparent colour at (1, 1).
int Sample(const Kind& k, int x, int y, int c) {
  if (k.colourType == PNG_COLOR_TYPE_PALETTE) return (x + y * KindW) % static_cast<int>(k.palette.size());
  if (k.colourType == PNG_COLOR_TYPE_RGB && k.transparent >= 0 && x == 1 && y == 1) return c == 0 ? k.transparent : 0;
  const int top = (1 << k.depth) - 1;
  return ((x * 5 + y * 11 + c * 7) * 2654435761u >> 8) % (top + 1);
}

// The colour pixel (x, y) of the kind draws: its value at 8 bits (the high
// byte of 16), its palette entry, and the tRNS transparency.
Rgba Expected(const Kind& k, int x, int y) {
  const int top = (1 << k.depth) - 1;
  auto eight = [&](int v) { return k.depth == 16 ? v >> 8 : v * 255 / top; };
  const int channels = Channels(k.colourType);
  int s[4] = {};
  for (int c = 0; c < channels; ++c) s[c] = Sample(k, x, y, c);
  switch (k.colourType) {
    case PNG_COLOR_TYPE_PALETTE: return k.palette[s[0]];
    case PNG_COLOR_TYPE_GRAY: return {eight(s[0]), eight(s[0]), eight(s[0]), s[0] == k.transparent ? 0 : 255};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {eight(s[0]), eight(s[0]), eight(s[0]), eight(s[1])};
    case PNG_COLOR_TYPE_RGB: {
      const bool clear = s[0] == k.transparent && s[1] == 0 && s[2] == 0;
      return {eight(s[0]), eight(s[1]), eight(s[2]), clear ? 0 : 255};
    }
    default: return {eight(s[0]), eight(s[1]), eight(s[2]), eight(s[3])};
  }
}

// Writes the kind's picture with libpng's full writer. false when it cannot.
bool WriteKind(const std::string& path, const Kind& k) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const int channels = Channels(k.colourType);
  std::vector<std::vector<png_byte>> rows(KindH);
  for (int y = 0; y < KindH; ++y) {
    for (int x = 0; x < KindW; ++x) {
      for (int c = 0; c < channels; ++c) {
        const int v = Sample(k, x, y, c);
        if (k.depth == 16) rows[y].push_back(static_cast<png_byte>(v >> 8));
        rows[y].push_back(static_cast<png_byte>(v & 0xFF));
      }
    }
  }
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  for (const Rgba& c : k.palette) {
    colours.push_back({static_cast<png_byte>(c[0]), static_cast<png_byte>(c[1]), static_cast<png_byte>(c[2])});
    alphas.push_back(static_cast<png_byte>(c[3]));
  }
  std::string exif = "MM\0*\0\0\0\x08\0\0";
  std::string longText(5000, 'x');
  char key[] = "Comment", language[] = "en", translated[] = "Kommentar", shortText[] = "made by hand";
  png_text texts[4] = {};
  const int compressions[4] = {PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt, PNG_ITXT_COMPRESSION_NONE,
                               PNG_ITXT_COMPRESSION_zTXt};
  for (int i = 0; i < 4; ++i) {
    texts[i].compression = compressions[i];
    texts[i].key = key;
    texts[i].text = i % 2 == 0 ? shortText : &longText[0];
    if (i >= 2) texts[i].lang = language, texts[i].lang_key = translated;
  }
  png_sPLT_entry entries[2] = {{10, 20, 30, 255, 1}, {200, 100, 50, 128, 2}};
  char paletteName[] = "suggested";
  png_sPLT_t suggested = {paletteName, 8, entries, 2};
  png_time time = {2026, 12, 15, 9, 30, 0};
  png_color_16 background = {0, 40, 40, 40, 40};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, KindW, KindH, k.depth, k.colourType,
               k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!colours.empty()) {
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  if (k.transparent >= 0) {
    png_color_16 clear = {0, static_cast<png_uint_16>(k.transparent), 0, 0, static_cast<png_uint_16>(k.transparent)};
    png_set_tRNS(png, info, nullptr, 0, &clear);
  }
  if (k.otherChunks) {
    png_set_text(png, info, texts, 4);
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), reinterpret_cast<png_bytep>(&exif[0]));
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_set_tIME(png, info, &time);
    png_set_bKGD(png, info, &background);
    png_set_sPLT(png, info, &suggested, 1);
  }
  png_write_info(png, info);
  if (k.depth < 8) png_set_packing(png);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// Every kind of PNG people make draws its own pixels: palettes of every
// depth with their alpha, grey of every depth, a transparent grey or colour,
// interlaced, 16 bits, and pictures carrying text, Exif, resolution, time,
// background and suggested-palette chunks. Drawn over black with its alpha
// (within 2: blending truncates), and with its colours as they are where a
// pixel is not wholly clear.
TEST_F(PictureFileTest, EveryKindOfPngDrawsItsOwnPixels) {
  const std::vector<Rgba> palette = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {250, 200, 10, 255},
                                     {9, 99, 199, 200}};
  const std::vector<Rgba> twoColours = {{10, 20, 30, 255}, {230, 220, 210, 64}};
  // The grey of pixel (2, 1) of an 8-bit grey picture, made transparent.
  const int clearGrey = Sample({"grey", PNG_COLOR_TYPE_GRAY, 8}, 2, 1, 0);
  const Kind kinds[] = {
      {"palette, 8 bits, tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, palette},
      {"palette, 4 bits, tRNS", PNG_COLOR_TYPE_PALETTE, 4, false, palette},
      {"palette, 2 bits, tRNS, interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, {palette.begin(), palette.begin() + 4}},
      {"palette, 1 bit, tRNS", PNG_COLOR_TYPE_PALETTE, 1, false, twoColours},
      {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey, 2 bits", PNG_COLOR_TYPE_GRAY, 2},
      {"grey, 4 bits, interlaced", PNG_COLOR_TYPE_GRAY, 4, true},
      {"grey, 8 bits, a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, {}, clearGrey},
      {"grey and alpha, 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"RGB, 8 bits, interlaced", PNG_COLOR_TYPE_RGB, 8, true},
      {"RGB, 8 bits, a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, {}, 77},
      {"RGBA, 8 bits, every other chunk", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, -1, true},
      {"RGBA, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"RGBA, 16 bits, interlaced, every other chunk", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, {}, -1, true},
      {"palette, 8 bits, every other chunk", PNG_COLOR_TYPE_PALETTE, 8, false, palette, -1, true},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string path = Path("kind.png");
    ASSERT_TRUE(WriteKind(path, k));
    const std::vector<uint8_t> screen = Drawn(path);
    ASSERT_FALSE(screen.empty());
    int wrong = 0;
    std::string first;
    for (int y = 0; y < KindH; ++y) {
      for (int x = 0; x < KindW; ++x) {
        const Rgba want = Expected(k, x, y);
        const Rgba blended = PixelOf(screen, x, y), opaque = PixelOf(screen, x, y + 10);
        bool right = true;
        for (int c = 0; c < 3; ++c) {
          right = right && std::abs(blended[c] - want[c] * want[3] / 255) <= 2;
          right = right && (want[3] == 0 || opaque[c] == want[c]);
        }
        if (!right && wrong++ == 0) {
          first = "(" + std::to_string(x) + "," + std::to_string(y) + ") want " + std::to_string(want[0]) + "," +
                  std::to_string(want[1]) + "," + std::to_string(want[2]) + " alpha " + std::to_string(want[3]) +
                  ", drawn " + std::to_string(blended[0]) + "," + std::to_string(blended[1]) + "," +
                  std::to_string(blended[2]) + " blended, " + std::to_string(opaque[0]) + "," +
                  std::to_string(opaque[1]) + "," + std::to_string(opaque[2]) + " as they are";
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "the first at " << first;
  }
}

}  // namespace
