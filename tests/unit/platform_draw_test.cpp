// Drawing on the headless back screen, checked by reading the pixels back.
// Software blending truncates, so blended values are compared within 2.
#include <gtest/gtest.h>
#include <unistd.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/huge_stretches.h"
#include "tests/support/png_files.h"
#include "tests/support/saved_variable.h"
#include "tests/support/veil_seams.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 640, H = 480;
using Rgba = std::array<int, 4>;

const Rgba Black{0, 0, 0, 255};
const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};
const Rgba Blue{0, 0, 255, 255};
const Rgba White{255, 255, 255, 255};

// An image of `size` x `size` pixels in four quadrants: red top-left, green
// top-right, blue bottom-left, white bottom-right.
std::vector<uint8_t> Quadrants(int size) {
  std::vector<uint8_t> px(size * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      bool right = x >= size / 2, bottom = y >= size / 2;
      const Rgba& c = bottom ? (right ? White : Blue) : (right ? Green : Red);
      for (int k = 0; k < 4; ++k) px[(y * size + x) * 4 + k] = static_cast<uint8_t>(c[k]);
    }
  }
  return px;
}

// The colour of pixel (x, y) of a picture `w` pixels wide.
Rgba PixelOf(const std::vector<uint8_t>& rgba, int w, int x, int y) {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> Solid(int w, int h, Rgba c) {
  std::vector<uint8_t> px(w * h * 4);
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 4; ++k) px[i * 4 + k] = static_cast<uint8_t>(c[k]);
  return px;
}

class DrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::path(::testing::TempDir()) / ("platform_draw_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ASSERT_TRUE(WritePng((dir_ / "quad4.png").string(), 4, 4, Quadrants(4)));
    ASSERT_TRUE(WritePng((dir_ / "quad8.png").string(), 8, 8, Quadrants(8)));
    ASSERT_TRUE(WritePng((dir_ / "white.png").string(), 2, 2, Solid(2, 2, White)));
    ASSERT_TRUE(WritePng((dir_ / "backdrop.png").string(), 64, 64, Solid(64, 64, {0, 0, 200, 255})));
    // Left pixel: orange at half alpha; right pixel: white, fully transparent.
    ASSERT_TRUE(WritePng((dir_ / "seethrough.png").string(), 2, 1,
                         {200, 100, 50, 128, 255, 255, 255, 0}));
    ASSERT_TRUE(WritePng((dir_ / "halfwhite.png").string(), 2, 2, Solid(2, 2, {255, 255, 255, 128})));
  }

  void SetUp() override {
    SetHeadless(true);
    ASSERT_EQ(InitPlatform(), 0);
    ASSERT_EQ(SelectDrawTarget(-2), 0);
    quad4_ = Load("quad4.png");
    quad8_ = Load("quad8.png");
    white_ = Load("white.png");
    backdrop_ = Load("backdrop.png");
    seeThrough_ = Load("seethrough.png");
    halfWhite_ = Load("halfwhite.png");
    ClearDrawTarget();
  }

  void TearDown() override {
    SetDrawingEnabled(true);
    ShutdownPlatform();
  }

  static int Load(const char* name) {
    int h = LoadImageFile((dir_ / name).string().c_str(), 0);
    EXPECT_GT(h, 0) << name;
    return h;
  }

  // Reads the whole screen back.
  std::vector<uint8_t> Screen() {
    std::vector<uint8_t> px(W * H * 4);
    EXPECT_TRUE(ReadDrawTarget(px.data(), W, H));
    return px;
  }

  Rgba Pixel(int x, int y) {
    auto px = Screen();
    const uint8_t* p = &px[(y * W + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  // Compares the colour channels within `tolerance`.
  static ::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 0) {
    for (int k = 0; k < 3; ++k) {
      if (std::abs(got[k] - want[k]) > tolerance) {
        return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2]
                                             << ") want (" << want[0] << "," << want[1] << ","
                                             << want[2] << ") within " << tolerance;
      }
    }
    return ::testing::AssertionSuccess();
  }

  void ExpectPixel(int x, int y, Rgba want, int tolerance = 0) {
    EXPECT_TRUE(Near(Pixel(x, y), want, tolerance)) << "at (" << x << "," << y << ")";
  }

  // Whether every pixel of the box (x0, y0)-(x1, y1), exclusive, has the
  // colour `want` gives for it.
  ::testing::AssertionResult BoxIs(int x0, int y0, int x1, int y1, const std::function<Rgba(int, int)>& want) {
    const auto px = Screen();
    int wrong = 0;
    std::string first;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &px[(y * W + x) * 4];
        const ::testing::AssertionResult same = Near({p[0], p[1], p[2], p[3]}, want(x, y));
        if (!same && wrong++ == 0) first = "(" + std::to_string(x) + "," + std::to_string(y) + "): " + same.message();
      }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong, the first at " << first;
  }

  // Whether the screen shows `colour` exactly on the box (left, top)-(right,
  // bottom), exclusive, and black everywhere else.
  ::testing::AssertionResult OnlyBoxIs(int left, int top, int right, int bottom, Rgba colour) {
    const auto px = Screen();
    int wrong = 0, firstX = 0, firstY = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const Rgba& want = x >= left && x < right && y >= top && y < bottom ? colour : Black;
        const uint8_t* p = &px[(y * W + x) * 4];
        if (p[0] == want[0] && p[1] == want[1] && p[2] == want[2]) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong, the first at (" << firstX << "," << firstY << ")";
  }

  bool ScreenIsBlack() {
    auto px = Screen();
    for (int i = 0; i < W * H; ++i)
      if (px[i * 4] != 0 || px[i * 4 + 1] != 0 || px[i * 4 + 2] != 0) return false;
    return true;
  }

  static fs::path dir_;
  int quad4_ = -1, quad8_ = -1, white_ = -1, backdrop_ = -1, seeThrough_ = -1, halfWhite_ = -1;
};

fs::path DrawTest::dir_;

// ---- images -------------------------------------------------------------------

TEST_F(DrawTest, LoadedImagesHaveDistinctPositiveHandlesAndTheirSizes) {
  std::vector<int> handles{quad4_, quad8_, white_, backdrop_, seeThrough_, halfWhite_};
  for (size_t i = 0; i < handles.size(); ++i) {
    EXPECT_GT(handles[i], 0);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(handles[i], handles[j]);
  }
  int w = 0, h = 0;
  ASSERT_EQ(QueryImageSize(quad8_, &w, &h), 0);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  ASSERT_EQ(QueryImageSize(seeThrough_, &w, &h), 0);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
}

// A 16-bit picture draws the colours it stores: the high byte of each value,
// exactly as the 8-bit picture of those bytes draws. A gamma chunk acts the
// same at both depths: marked 1/2.2 (the screen's) the stored colours are
// drawn, marked linear (1.0) they are converted, 128 to 186.
TEST_F(DrawTest, SixteenBitPicturesDrawTheirStoredColours) {
  const uint16_t Full = 0xFFFF;
  struct Case {
    const char* name;
    int colourType;
    std::vector<uint16_t> samples;
    double gamma;
    bool interlaced;
    Rgba drawn;  // on black, with the transparency flag on
  };
  const Case cases[] = {
      {"RGBA, no gamma chunk", PNG_COLOR_TYPE_RGBA, {128 * 257, 64 * 257, 200 * 257, Full}, 0, false, {128, 64, 200, 255}},
      {"RGBA, high bytes only", PNG_COLOR_TYPE_RGBA, {0x8000, 0x4000, 0xC800, 0xFF00}, 0, false, {128, 64, 200, 255}},
      {"RGB", PNG_COLOR_TYPE_RGB, {128 * 257, 64 * 257, 200 * 257}, 0, false, {128, 64, 200, 255}},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {0x8012, Full}, 0, false, {128, 128, 128, 255}},
      {"RGBA, interlaced", PNG_COLOR_TYPE_RGBA, {128 * 257, 64 * 257, 200 * 257, Full}, 0, true, {128, 64, 200, 255}},
      {"RGBA at half alpha", PNG_COLOR_TYPE_RGBA, {128 * 257, 64 * 257, 200 * 257, 0x8080}, 0, false, {64, 32, 100, 255}},
      {"gamma 1/2.2", PNG_COLOR_TYPE_RGBA, {128 * 257, 64 * 257, 200 * 257, Full}, 1 / 2.2, false, {128, 64, 200, 255}},
      {"gamma 1.0", PNG_COLOR_TYPE_RGBA, {128 * 257, 64 * 257, 200 * 257, Full}, 1.0, false, {186, 136, 228, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rgba drawn[2];
    for (int depth : {16, 8}) {
      const std::string path = (dir_ / ("deep" + std::to_string(depth) + ".png")).string();
      std::vector<uint16_t> row;
      for (int x = 0; x < 3; ++x) row.insert(row.end(), c.samples.begin(), c.samples.end());
      ASSERT_TRUE(WriteDeepPng(path, depth, c.colourType, {row, row}, {c.gamma}, c.interlaced));
      const int picture = LoadImageFile(path.c_str(), 0);
      ASSERT_GT(picture, 0);
      ClearDrawTarget();
      ASSERT_EQ(DrawImageInt(10, 10, picture, 1), 0);
      drawn[depth == 8] = Pixel(12, 11);
      ReleaseImage(picture);
    }
    EXPECT_TRUE(Near(drawn[0], c.drawn)) << "16-bit";
    EXPECT_TRUE(Near(drawn[0], drawn[1])) << "16-bit against 8-bit";
  }
}

// A 16-bit picture draws exactly as the 8-bit picture of its high bytes,
// gamma chunk or not: ramps of v * 257 and of values whose low byte is not
// the high byte, against the 8-bit ramp of v, under each colour chunk.
TEST_F(DrawTest, SixteenBitRampsDrawAsTheEightBitRampOfTheirHighBytes) {
  const ColourChunk chunks[] = {{0, false}, {1 / 2.2, false}, {1.0, false}, {0.8, false}, {0, true}};
  const char* const chunkNames[] = {"no colour chunk", "gamma 1/2.2", "gamma 1.0", "gamma 0.8", "sRGB"};
  struct Type {
    const char* name;
    int colourType;
    int channels;
  };
  const Type types[] = {{"RGB", PNG_COLOR_TYPE_RGB, 3},
                        {"RGBA", PNG_COLOR_TYPE_RGBA, 4},
                        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2}};
  // Three ramps of the 256 high bytes v: v * 257, v with the low byte
  // 255 - v, and v with the low byte 0x80. Colour channels run the ramp (the
  // second and third backwards and halved); alpha runs down from full.
  auto ramps = [](int channels) {
    std::vector<std::vector<uint16_t>> rows(3);
    for (int r = 0; r < 3; ++r) {
      for (int v = 0; v < 256; ++v) {
        const int low = r == 0 ? v : r == 1 ? 255 - v : 0x80;
        const int high[4] = {v, 255 - v, v / 2, 255 - v / 4};
        for (int k = 0; k < channels; ++k) {
          const bool alpha = k == channels - 1 && channels % 2 == 0;
          rows[r].push_back(static_cast<uint16_t>((alpha ? high[3] : high[k]) << 8 | low));
        }
      }
    }
    return rows;
  };
  for (const Type& t : types) {
    for (size_t c = 0; c < std::size(chunks); ++c) {
      SCOPED_TRACE(std::string(t.name) + ", " + chunkNames[c]);
      std::vector<uint8_t> screens[2];
      for (int depth : {16, 8}) {
        const std::string path = (dir_ / ("ramp" + std::to_string(depth) + ".png")).string();
        ASSERT_TRUE(WriteDeepPng(path, depth, t.colourType, ramps(t.channels), chunks[c], false));
        const int picture = LoadImageFile(path.c_str(), 0);
        ASSERT_GT(picture, 0);
        ClearDrawTarget();
        ASSERT_EQ(DrawImageInt(0, 0, picture, 1), 0);   // over black, its alpha respected
        ASSERT_EQ(DrawImageInt(0, 10, picture, 0), 0);  // its colours as they are
        screens[depth == 8] = Screen();
        ReleaseImage(picture);
      }
      int differing = 0, first = -1;
      for (int i = 0; i < W * H; ++i) {
        if (std::memcmp(&screens[0][i * 4], &screens[1][i * 4], 3) == 0) continue;
        if (first < 0) first = i;
        ++differing;
      }
      EXPECT_EQ(differing, 0) << "the first at (" << first % W << "," << first / W << ")";
    }
  }
}

// Writes a `w` x `h` PNG, fully transparent but for its last pixel: at 8
// bits a 1-bit palette picture (index 1 opaque red), at 16 bits grey and
// alpha (the last pixel opaque white). Small on disk, however large.
bool WriteClearButTheLastPixel(const std::string& path, int w, int h, int depth) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool palette = depth == 8;
  std::vector<png_byte> row(palette ? (w + 7) / 8 : static_cast<size_t>(w) * 4, 0);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);  // zlib's fastest: the rows are all but empty
  png_set_IHDR(png, info, w, h, palette ? 1 : 16, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    const png_color colours[2] = {{0, 0, 0}, {255, 0, 0}};
    const png_byte alpha[2] = {0, 255};
    png_set_PLTE(png, info, colours, 2);
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    if (y == h - 1) {
      if (palette) row[(w - 1) / 8] = static_cast<png_byte>(0x80 >> ((w - 1) % 8));
      else std::fill(row.end() - 4, row.end(), 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// A picture may be 16384 pixels on a side and 32 Mi pixels in all
// (MaxPictureSide, MaxPicturePixels), at either depth, and no more: a line
// of 16384 loads whole (its last pixel is where it belongs), one of 16385
// does not; 8192 x 4096 loads whole, 8283 x 4051 (a single pixel more) does
// not, either way round or at 16 bits. The large pictures are clear but for
// their last pixel, so they are small on disk; one at the limit takes about
// two seconds to decode here, so only one is loaded.
TEST_F(DrawTest, PicturesUpTo16384OnASideAnd32MiPixelsLoad) {
  const uint16_t Green[3] = {0, 0xFFFF, 0}, Red[3] = {0xFFFF, 0, 0};
  struct Case {
    int w, h, depth;
    bool loads;
  };
  static_assert(8283LL * 4051 == MaxPicturePixels + 1, "one pixel over");
  const Case cases[] = {{16384, 1, 8, true},    {1, 16384, 8, true},     {16385, 1, 8, false},
                        {1, 16385, 8, false},   {16384, 1, 16, true},    {1, 16384, 16, true},
                        {16385, 1, 16, false},  {1, 16385, 16, false},   {8192, 4096, 8, true},
                        {8283, 4051, 8, false}, {4051, 8283, 8, false},  {8283, 4051, 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.depth) + " bits");
    const std::string path = (dir_ / "line.png").string();
    const bool large = static_cast<long long>(c.w) * c.h > MaxPictureSide;
    if (large) {
      ASSERT_TRUE(WriteClearButTheLastPixel(path, c.w, c.h, c.depth));
    } else {
      // Green, its last pixel red.
      std::vector<std::vector<uint16_t>> rows(c.h);
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const uint16_t* colour = x == c.w - 1 && y == c.h - 1 ? Red : Green;
          rows[y].insert(rows[y].end(), colour, colour + 3);
        }
      }
      ASSERT_TRUE(WriteDeepPng(path, c.depth, PNG_COLOR_TYPE_RGB, rows, {}, false));
    }
    const int picture = LoadImageFile(path.c_str(), 0);
    if (!c.loads) {
      EXPECT_EQ(picture, -1);
      continue;
    }
    ASSERT_GT(picture, 0);
    int w = 0, h = 0;
    ASSERT_EQ(QueryImageSize(picture, &w, &h), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    ClearDrawTarget();
    ASSERT_EQ(DrawImageInt(1 - c.w, 1 - c.h, picture, 1), 0);
    ExpectPixel(0, 0, large && c.depth == 16 ? White : Rgba{255, 0, 0, 255});
    ExpectPixel(1, 0, Black);  // past the picture
    ReleaseImage(picture);
  }
}

TEST_F(DrawTest, BadImageFilesGiveMinusOne) {
  // Not a PNG at all.
  std::string text = (dir_ / "notapng.png").string();
  std::ofstream(text, std::ios::binary) << "this is not a picture\r\n";
  EXPECT_EQ(LoadImageFile(text.c_str(), 0), -1);

  // A real PNG cut short in the middle of its pixel data.
  std::vector<uint8_t> big(64 * 64 * 4);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7919 % 251);
  std::string full = (dir_ / "full.png").string();
  ASSERT_TRUE(WritePng(full, 64, 64, big));
  EXPECT_GT(LoadImageFile(full.c_str(), 0), 0);
  std::ifstream in(full, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string cut = (dir_ / "truncated.png").string();
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  EXPECT_EQ(LoadImageFile(cut.c_str(), 0), -1);

  // Only the signature.
  std::string sig = (dir_ / "signature.png").string();
  std::ofstream(sig, std::ios::binary) << bytes.substr(0, 8);
  EXPECT_EQ(LoadImageFile(sig.c_str(), 0), -1);

  EXPECT_EQ(LoadImageFile((dir_ / "missing.png").string().c_str(), 0), -1);
  EXPECT_EQ(LoadImageFile(dir_.string().c_str(), 0), -1);  // a folder

  // A chunk whose length runs past the end of the file (libpng would
  // allocate the claimed length first): here a text chunk claiming 1.7 GB
  // put in front of the picture's own chunks.
  std::string withChunk = bytes.substr(0, 33) + std::string("\x65\x00\x00\x00tEXt", 8) + "comment" +
                          bytes.substr(33);
  std::string lying = (dir_ / "lying-chunk.png").string();
  std::ofstream(lying, std::ios::binary) << withChunk;
  EXPECT_EQ(LoadImageFile(lying.c_str(), 0), -1);

  // A header claiming a picture of 6000 x 6000 (36 million pixels, more than
  // the game takes), followed by the 64 x 64 picture's data.
  std::string claimed = bytes;
  const unsigned char side[4] = {0, 0, 0x17, 0x70};  // 6000
  claimed.replace(16, 4, reinterpret_cast<const char*>(side), 4);
  claimed.replace(20, 4, reinterpret_cast<const char*>(side), 4);
  std::string tooBig = (dir_ / "too-big.png").string();
  std::ofstream(tooBig, std::ios::binary) << claimed;
  EXPECT_EQ(LoadImageFile(tooBig.c_str(), 0), -1);
}

TEST_F(DrawTest, StretchManyScreensLargeDrawsTheScreenPart) {
  // A background stretched to 100000 x 100000 pixels around the screen: the
  // screen shows the part that falls on it, as a smaller stretch does.
  ClearDrawTarget();
  EXPECT_EQ(DrawImageStretchedInt(-50000, -50000, 50000, 50000, backdrop_, 1), 0);
  ExpectPixel(0, 0, {0, 0, 200, 255});
  ExpectPixel(639, 479, {0, 0, 200, 255});
  // Wholly off the screen: nothing.
  ClearDrawTarget();
  EXPECT_EQ(DrawImageStretchedInt(700, 0, 90000, 90000, backdrop_, 1), 0);
  EXPECT_TRUE(ScreenIsBlack());
  // The quadrant picture over 8192 x 8192 from the top-left: the screen lies
  // in its top-left quadrant's colour.
  ClearDrawTarget();
  EXPECT_EQ(DrawImageStretchedInt(0, 0, 8192, 8192, quad8_, 1), 0);
  const Rgba topLeft = Pixel(639, 479);
  ClearDrawTarget();
  EXPECT_EQ(DrawImageInt(0, 0, quad8_, 1), 0);
  ExpectPixel(0, 0, topLeft);
}

TEST_F(DrawTest, ImagePathsAreLookedUpIgnoringCase) {
  // The fixture tree is spelled "MixedCase/Image/Tiny.PNG" on disk.
  const std::string root = std::string(TINDRELLE_FIXTURES) + "/platform/";
  int exact = LoadImageFile((root + "MixedCase/Image/Tiny.PNG").c_str(), 0);
  int folded = LoadImageFile((root + "mixedcase/IMAGE/tiny.png").c_str(), 0);
  ASSERT_GT(exact, 0);
  ASSERT_GT(folded, 0);
  int w = 0, h = 0;
  ASSERT_EQ(QueryImageSize(folded, &w, &h), 0);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(LoadImageFile((root + "mixedcase/IMAGE/tiny2.png").c_str(), 0), -1);
}

TEST_F(DrawTest, ReleasedAndInvalidHandlesDrawNothingAndAnswerMinusOne) {
  int w = 77, h = 88;
  EXPECT_EQ(ReleaseImage(white_), 0);
  EXPECT_EQ(ReleaseImage(white_), -1);
  EXPECT_EQ(QueryImageSize(white_, &w, &h), -1);
  EXPECT_EQ(w, 77);
  EXPECT_EQ(h, 88);

  for (int handle : {0, -1, white_, 9999, -2}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(QueryImageSize(handle, &w, &h), -1);
    EXPECT_EQ(ReleaseImage(handle), -1);
    EXPECT_EQ(DrawImageInt(10, 10, handle, 1), -1);
    EXPECT_EQ(DrawImageFloat(10, 10, handle, 0), -1);
    EXPECT_EQ(DrawImageMirrored(10, 10, handle, 1), -1);
    EXPECT_EQ(DrawImageStretchedInt(0, 0, 640, 480, handle, 0), -1);
    EXPECT_EQ(DrawImageRotated(100, 100, 2.0, 1.0, handle, 1, 1), -1);
    EXPECT_EQ(DrawImageQuad(0, 0, 640, 0, 640, 480, 0, 480, handle, 0), -1);
    EXPECT_EQ(DrawImagePart(0, 0, 0, 0, 2, 2, handle, 1, 0), -1);
  }
  EXPECT_TRUE(ScreenIsBlack());

  // The freed slot is handed out again and works.
  int again = LoadImageFile((dir_ / "white.png").string().c_str(), 0);
  EXPECT_GT(again, 0);
  EXPECT_EQ(DrawImageInt(5, 5, again, 0), 0);
  ExpectPixel(5, 5, White);
}

TEST_F(DrawTest, PositionsFarOffOrNotANumberDrawNothing) {
  const float nan = std::nanf(""), inf = INFINITY;
  EXPECT_EQ(DrawImageFloat(nan, 10.0f, quad4_, 1), 0);
  EXPECT_EQ(DrawImageMirrored(10.0f, inf, quad4_, 1), 0);
  EXPECT_EQ(DrawImageFloat(-3.0e9f, 10.0f, quad4_, 1), 0);
  EXPECT_EQ(DrawImageRotated(10.0f, 10.0f, 1.0e12, 0.5, quad4_, 1, 0), 0);
  EXPECT_EQ(DrawImageRotated(10.0f, 10.0f, 1.0, nan, quad4_, 1, 0), 0);
  EXPECT_EQ(DrawImagePart(nan, nan, 0, 0, 4, 4, quad4_, 1, 1), 0);
  EXPECT_EQ(DrawImageQuad(0, 0, inf, 0, 10, 10, 0, 10, quad4_, 1), 0);
  EXPECT_EQ(DrawImageQuad(0, 0, 5.0e9f, 0, 10, 10, 0, 10, quad4_, 1), 0);
  // Only the rotation by NaN draws (unturned, as angle 0), at (8,8)-(11,11).
  ExpectPixel(8, 8, Red);
  auto px = Screen();
  int lit = 0;
  for (int i = 0; i < W * H; ++i) lit += px[i * 4] | px[i * 4 + 1] | px[i * 4 + 2] ? 1 : 0;
  EXPECT_EQ(lit, 16);
}

// ---- placement ------------------------------------------------------------------

TEST_F(DrawTest, WholeImageDrawsPlaceTheTopLeftCorner) {
  struct Case {
    const char* name;
    int (*draw)(int image);
  };
  const Case cases[] = {
      {"int", [](int im) { return DrawImageInt(10, 20, im, 1); }},
      {"float", [](int im) { return DrawImageFloat(10.0f, 20.0f, im, 1); }},
      {"stretched to its own size", [](int im) { return DrawImageStretchedInt(10, 20, 14, 24, im, 1); }},
      {"part covering all", [](int im) { return DrawImagePart(10.0f, 20.0f, 0, 0, 4, 4, im, 1, 0); }},
      {"rotated by 0 about its centre", [](int im) { return DrawImageRotated(12.0f, 22.0f, 1.0, 0.0, im, 1, 0); }},
      {"quad on its own rectangle", [](int im) { return DrawImageQuad(10, 20, 14, 20, 14, 24, 10, 24, im, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    ASSERT_EQ(c.draw(quad4_), 0);
    ExpectPixel(10, 20, Red);
    ExpectPixel(11, 21, Red);
    ExpectPixel(12, 20, Green);
    ExpectPixel(13, 21, Green);
    ExpectPixel(10, 22, Blue);
    ExpectPixel(13, 23, White);
    ExpectPixel(9, 20, Black);
    ExpectPixel(14, 20, Black);
    ExpectPixel(10, 19, Black);
    ExpectPixel(10, 24, Black);
  }
}

TEST_F(DrawTest, MirroredDrawStaysInTheSameRectangle) {
  ASSERT_EQ(DrawImageMirrored(10.0f, 20.0f, quad4_, 1), 0);
  ExpectPixel(10, 20, Green);
  ExpectPixel(13, 20, Red);
  ExpectPixel(10, 23, White);
  ExpectPixel(13, 23, Blue);
  ExpectPixel(9, 20, Black);
  ExpectPixel(14, 20, Black);
}

// A picture with a colour of its own in every pixel.
std::vector<uint8_t> EveryPixelItsOwn(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(30 + 28 * x);
      p[1] = static_cast<uint8_t>(20 + 40 * y);
      p[2] = 150;
      p[3] = 255;
    }
  }
  return px;
}

// A position is rounded down to the whole pixel, the same way on both sides
// of 0: a picture moving left across the screen's edge goes on moving a
// pixel each whole pixel of its position, it never stays on column 0.
TEST_F(DrawTest, FractionalPositionsRoundDownToWholePixels) {
  const auto picturePixels = EveryPixelItsOwn(4, 2);
  const std::string path = (dir_ / "four-by-two.png").string();
  ASSERT_TRUE(WritePng(path, 4, 2, picturePixels));
  const int picture = LoadImageFile(path.c_str(), 0);
  ASSERT_GT(picture, 0);
  struct Op {
    const char* name;
    bool mirrored;
    int (*draw)(float x, float y, int image);
  };
  const Op ops[] = {
      {"float", false, [](float x, float y, int im) { return DrawImageFloat(x, y, im, 1); }},
      {"mirrored", true, [](float x, float y, int im) { return DrawImageMirrored(x, y, im, 1); }},
      {"part", false, [](float x, float y, int im) { return DrawImagePart(x, y, 0, 0, 4, 2, im, 1, 0); }},
      {"part, mirrored", true, [](float x, float y, int im) { return DrawImagePart(x, y, 0, 0, 4, 2, im, 1, 1); }},
      {"turned by 0 about its centre",
       false, [](float x, float y, int im) { return DrawImageRotated(x + 2.0f, y + 1.0f, 1.0, 0.0, im, 1, 0); }},
      {"quad", false, [](float x, float y, int im) { return DrawImageQuad(x, y, x + 4, y, x + 4, y + 2, x, y + 2, im, 1); }},
  };
  struct Position {
    float x, y;
    int left, top;  // the screen pixel of the picture's top-left pixel
  };
  const Position positions[] = {
      {10.5f, 20.5f, 10, 20},  {10.75f, 20.25f, 10, 20}, {0.5f, 20.0f, 0, 20},
      {0.0f, 20.0f, 0, 20},    {-0.25f, 20.0f, -1, 20},  {-0.5f, 20.5f, -1, 20},
      {-1.0f, 20.0f, -1, 20},  {-1.5f, 20.0f, -2, 20},   {-2.0f, 20.0f, -2, 20},
      {5.5f, -0.5f, 5, -1},    {5.0f, -1.75f, 5, -2},    {-3.5f, -0.5f, -4, -1},
  };
  for (const Op& op : ops) {
    for (const Position& at : positions) {
      SCOPED_TRACE(std::string(op.name) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
      ClearDrawTarget();
      ASSERT_EQ(op.draw(at.x, at.y, picture), 0);
      EXPECT_TRUE(BoxIs(0, 0, 16, 24, [&](int x, int y) {
        const int px = x - at.left, py = y - at.top;
        if (px < 0 || px >= 4 || py < 0 || py >= 2) return Black;
        return PixelOf(picturePixels, 4, op.mirrored ? 3 - px : px, py);
      }));
    }
  }
}

TEST_F(DrawTest, StretchedDrawFillsTheRectangleExclusiveOfItsEnd) {
  ASSERT_EQ(DrawImageStretchedInt(50, 60, 58, 68, quad4_, 1), 0);
  ExpectPixel(50, 60, Red);
  ExpectPixel(53, 63, Red);
  ExpectPixel(54, 60, Green);
  ExpectPixel(57, 63, Green);
  ExpectPixel(50, 64, Blue);
  ExpectPixel(57, 67, White);
  ExpectPixel(58, 67, Black);
  ExpectPixel(57, 68, Black);
  // An empty or turned-round rectangle draws nothing.
  ClearDrawTarget();
  EXPECT_EQ(DrawImageStretchedInt(50, 60, 50, 68, quad4_, 1), 0);
  EXPECT_EQ(DrawImageStretchedInt(58, 60, 50, 68, quad4_, 1), 0);
  EXPECT_TRUE(ScreenIsBlack());
}

// A stretch larger than 4096 pixels on a side is cut to the screen before it
// is scaled; what is drawn still ends where the whole stretch would: on the
// screen's edge for one that covers the screen, on its own edge (exclusive)
// for one that ends on the screen. Pictures wider and taller than the cut,
// and a small one, stretched at many sizes and offsets in both directions.
TEST_F(DrawTest, HugeStretchesEndOnTheirOwnEdges) {
  const Rgba Wide{200, 0, 0, 255}, Tall{0, 180, 0, 255};
  ASSERT_TRUE(WritePng((dir_ / "wide.png").string(), 5000, 512, Solid(5000, 512, Wide)));
  ASSERT_TRUE(WritePng((dir_ / "tall.png").string(), 512, 5000, Solid(512, 5000, Tall)));
  struct Picture {
    const char* name;
    int handle;
    Rgba colour;
  };
  const Picture pictures[] = {{"5000 x 512", Load("wide.png"), Wide},
                              {"512 x 5000", Load("tall.png"), Tall},
                              {"64 x 64", backdrop_, {0, 0, 200, 255}}};
  // Sizes from just past the cut to many screens, one side or both huge,
  // placed over the whole screen or ending inside it.
  std::vector<Stretch> stretches = {{-6573, -4000, 640, 3007},  // 7,213 wide, its right edge on the screen's
                                    {-1000, -5527, 6007, 480},  // 6,007 tall, its bottom edge on the screen's
                                    {-5000, -5000, 300, 200},   // ending inside the screen
                                    {100, 50, 9000, 7000}};     // starting inside it
  const std::vector<Stretch> more = HugeStretches(60, 97);
  stretches.insert(stretches.end(), more.begin(), more.end());
  for (const Picture& p : pictures) {
    ASSERT_GT(p.handle, 0);
    for (const Stretch& s : stretches) {
      SCOPED_TRACE(std::string(p.name) + " stretched from (" + std::to_string(s.x1) + ", " + std::to_string(s.y1) +
                   ") to (" + std::to_string(s.x2) + ", " + std::to_string(s.y2) + ")");
      ClearDrawTarget();
      ASSERT_EQ(DrawImageStretchedInt(s.x1, s.y1, s.x2, s.y2, p.handle, 0), 0);
      EXPECT_TRUE(OnlyBoxIs(s.x1, s.y1, s.x2, s.y2, p.colour));
    }
  }
}

// Every draw covers the box between its edges, each rounded down on its own:
// a picture ends where its right and bottom edges round to, not a rounded
// width from its left, so a scaled or turned picture keeps its centre.
TEST_F(DrawTest, DrawsCoverTheBoxBetweenTheirRoundedEdges) {
  ASSERT_TRUE(WritePng((dir_ / "five-by-three.png").string(), 5, 3, Solid(5, 3, White)));
  const int picture = Load("five-by-three.png");
  const double pi = 3.14159265358979323846;
  struct Case {
    const char* name;
    std::function<int()> draw;
    double left, top, right, bottom;  // the edges asked for, before rounding
  };
  // A 5 x 3 picture about (cx, cy) at `scale`: its edges half the scaled size away.
  auto around = [](const char* name, float cx, float cy, double scale, double angle, int image) {
    return Case{name, [=] { return DrawImageRotated(cx, cy, scale, angle, image, 1, 0); },
                cx - 2.5 * scale, cy - 1.5 * scale, cx + 2.5 * scale, cy + 1.5 * scale};
  };
  const Case cases[] = {
      around("scaled 1.5 about a whole pixel", 100.0f, 50.0f, 1.5, 0.0, picture),
      around("scaled 1.5 about a half pixel", 100.5f, 50.5f, 1.5, 0.0, picture),
      around("scaled 2.3 about a quarter pixel", 40.25f, 60.75f, 2.3, 0.0, picture),
      around("scaled 0.7", 30.5f, 20.0f, 0.7, 0.0, picture),
      around("scaled 3.1, a half turn", 200.5f, 100.25f, 3.1, pi, picture),
      around("scaled 1.5 about a half pixel, a half turn", 100.5f, 50.5f, 1.5, pi, picture),
      around("scaled 2.2 across the top-left corner", 1.5f, 0.25f, 2.2, 0.0, picture),
      {"a quad scaled at fractions",
       [&] { return DrawImageQuad(10.5f, 20.75f, 17.7f, 20.75f, 17.7f, 25.2f, 10.5f, 25.2f, picture, 1); },
       10.5, 20.75, 17.7, 25.2},
      {"a float draw at fractions", [&] { return DrawImageFloat(-2.75f, 7.5f, picture, 1); }, -2.75, 7.5, 2.25, 10.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    ASSERT_EQ(c.draw(), 0);
    const int left = static_cast<int>(std::floor(c.left)), top = static_cast<int>(std::floor(c.top));
    const int right = static_cast<int>(std::floor(c.right)), bottom = static_cast<int>(std::floor(c.bottom));
    EXPECT_TRUE(OnlyBoxIs(left, top, right, bottom, White));
  }
}

TEST_F(DrawTest, PartDrawsTheSourceRectangleMirroredOrNot) {
  struct Case {
    const char* name;
    int srcX, width, mirror;
    std::vector<Rgba> row;  // pixels (30..35, 30)
  };
  const Case cases[] = {
      {"right half", 4, 4, 0, {Green, Green, Green, Green, Black, Black}},
      {"straddling the middle", 2, 4, 0, {Red, Red, Green, Green, Black, Black}},
      {"straddling, mirrored", 2, 4, 1, {Green, Green, Red, Red, Black, Black}},
      {"running off the image", 6, 4, 0, {Green, Green, Black, Black, Black, Black}},
      {"running off, mirrored", 6, 4, 1, {Black, Black, Green, Green, Black, Black}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    ASSERT_EQ(DrawImagePart(30.0f, 30.0f, c.srcX, 0, c.width, 4, quad8_, 1, c.mirror), 0);
    for (int i = 0; i < 6; ++i) ExpectPixel(30 + i, 30, c.row[i]);
    ExpectPixel(30, 34, Black);  // only 4 rows
  }
  // The bottom half only.
  ClearDrawTarget();
  ASSERT_EQ(DrawImagePart(30.0f, 30.0f, 0, 4, 8, 4, quad8_, 1, 0), 0);
  ExpectPixel(30, 30, Blue);
  ExpectPixel(37, 33, White);
  ExpectPixel(30, 34, Black);
}

// The part drawn is the rectangle asked for, wherever it lies in the picture
// and whatever its shape (the ready banner slides in as its two halves).
TEST_F(DrawTest, PartShowsExactlyTheRectangleAskedFor) {
  constexpr int PicW = 8, PicH = 6;
  const auto picturePixels = EveryPixelItsOwn(PicW, PicH);
  const std::string path = (dir_ / "every-pixel.png").string();
  ASSERT_TRUE(WritePng(path, PicW, PicH, picturePixels));
  const int picture = LoadImageFile(path.c_str(), 0);
  ASSERT_GT(picture, 0);
  struct Case {
    const char* name;
    int srcX, srcY, width, height, mirror;
  };
  const Case cases[] = {
      {"the top half", 0, 0, 8, 3, 0},
      {"the bottom half", 0, 3, 8, 3, 0},
      {"the top-left corner", 0, 0, 3, 2, 0},
      {"a wide strip inside", 1, 1, 5, 2, 0},
      {"a wide strip inside, mirrored", 1, 2, 6, 1, 1},
      {"a tall strip inside", 2, 1, 2, 4, 0},
      {"a tall strip inside, mirrored", 2, 1, 2, 4, 1},
      {"running off the right and the bottom", 6, 4, 4, 4, 0},
      {"starting left of and above the picture", -2, -1, 4, 3, 0},
  };
  constexpr int X = 30, Y = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    ASSERT_EQ(DrawImagePart(X, Y, c.srcX, c.srcY, c.width, c.height, picture, 1, c.mirror), 0);
    EXPECT_TRUE(BoxIs(X - 4, Y - 4, X + 14, Y + 12, [&](int x, int y) {
      const int i = x - X, j = y - Y;
      const int px = c.srcX + (c.mirror ? c.width - 1 - i : i), py = c.srcY + j;
      const bool asked = i >= 0 && i < c.width && j >= 0 && j < c.height;
      const bool inPicture = px >= 0 && px < PicW && py >= 0 && py < PicH;
      return asked && inPicture ? PixelOf(picturePixels, PicW, px, py) : Black;
    }));
  }
}

// ---- rotation ---------------------------------------------------------------------

TEST_F(DrawTest, PositiveAngleTurnsClockwiseAboutTheCentre) {
  const double pi = 3.14159265358979323846;
  struct Case {
    const char* name;
    double scale, angle;
    int mirror;
    Rgba topLeft, topRight, bottomRight, bottomLeft;  // the quadrants on screen
  };
  const Case cases[] = {
      {"unturned", 1.0, 0.0, 0, Red, Green, White, Blue},
      {"quarter turn clockwise", 1.0, pi / 2, 0, Blue, Red, Green, White},
      {"quarter turn anticlockwise", 1.0, -pi / 2, 0, Green, White, Blue, Red},
      {"half turn", 1.0, pi, 0, White, Blue, Red, Green},
      {"mirrored", 1.0, 0.0, 1, Green, Red, Blue, White},
      {"mirrored, then a quarter turn clockwise", 1.0, pi / 2, 1, White, Green, Red, Blue},
      {"doubled", 2.0, 0.0, 0, Red, Green, White, Blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    ASSERT_EQ(DrawImageRotated(100.0f, 100.0f, c.scale, c.angle, quad8_, 1, c.mirror), 0);
    const int d = static_cast<int>(2 * c.scale);  // the middle of a quadrant
    ExpectPixel(100 - d - 1, 100 - d - 1, c.topLeft);
    ExpectPixel(100 + d, 100 - d - 1, c.topRight);
    ExpectPixel(100 + d, 100 + d, c.bottomRight);
    ExpectPixel(100 - d - 1, 100 + d, c.bottomLeft);
  }
  // Scale 2 spans 16 pixels around the centre.
  ClearDrawTarget();
  DrawImageRotated(100.0f, 100.0f, 2.0, 0.0, quad8_, 1, 0);
  ExpectPixel(92, 92, Red);
  ExpectPixel(107, 107, White);
  ExpectPixel(91, 92, Black);
  ExpectPixel(108, 107, Black);
}

// ---- quads --------------------------------------------------------------------------

TEST_F(DrawTest, AxisAlignedQuadMatchesAPlainCopyPixelForPixel) {
  ASSERT_EQ(DrawImageQuad(20, 20, 28, 20, 28, 28, 20, 28, quad4_, 1), 0);
  ASSERT_EQ(DrawImageQuad(100.0f, 50.0f, 104.0f, 50.0f, 104.0f, 54.0f, 100.0f, 54.0f, seeThrough_, 1), 0);
  auto quad = Screen();
  ClearDrawTarget();
  ASSERT_EQ(DrawImageStretchedInt(20, 20, 28, 28, quad4_, 1), 0);
  ASSERT_EQ(DrawImageStretchedInt(100, 50, 104, 54, seeThrough_, 1), 0);
  auto copy = Screen();
  int differing = 0;
  for (size_t i = 0; i < quad.size(); i += 4)
    if (std::memcmp(&quad[i], &copy[i], 3) != 0) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(DrawTest, QuadSendsTheImageCornersToTheGivenPoints) {
  struct Case {
    const char* name;
    float pts[8];                                     // where TL, TR, BR, BL go
    Rgba topLeft, topRight, bottomRight, bottomLeft;  // the screen square's quadrants
  };
  const Case cases[] = {
      {"as is", {200, 200, 216, 200, 216, 216, 200, 216}, Red, Green, White, Blue},
      {"turned clockwise", {216, 200, 216, 216, 200, 216, 200, 200}, Blue, Red, Green, White},
      {"mirrored", {216, 200, 200, 200, 200, 216, 216, 216}, Green, Red, Blue, White},
      {"upside down", {200, 216, 216, 216, 216, 200, 200, 200}, Blue, White, Green, Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    const float* p = c.pts;
    ASSERT_EQ(DrawImageQuad(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], quad8_, 1), 0);
    ExpectPixel(203, 203, c.topLeft);
    ExpectPixel(212, 203, c.topRight);
    ExpectPixel(212, 212, c.bottomRight);
    ExpectPixel(203, 212, c.bottomLeft);
    ExpectPixel(198, 198, Black);
    ExpectPixel(218, 218, Black);
  }
  // A diamond: each image corner on the middle of one side of a square, so
  // each colour sits near its own point and the square's corners stay empty.
  ClearDrawTarget();
  ASSERT_EQ(DrawImageQuad(300, 280, 320, 300, 300, 320, 280, 300, quad8_, 1), 0);
  ExpectPixel(300, 285, Red);
  ExpectPixel(315, 300, Green);
  ExpectPixel(300, 315, White);
  ExpectPixel(285, 300, Blue);
  ExpectPixel(283, 283, Black);
  ExpectPixel(317, 317, Black);
}

// ---- transparency, blending and tint ---------------------------------------------------

TEST_F(DrawTest, TransparencyFlagRespectsOrOverwritesTheImageAlpha) {
  // Each op draws the 2x1 image onto (40,40)-(41,40) of a blue backdrop.
  struct Case {
    const char* name;
    bool mirrored;
    int (*draw)(int image, int transparent);
  };
  const Case cases[] = {
      {"int", false, [](int im, int t) { return DrawImageInt(40, 40, im, t); }},
      {"float", false, [](int im, int t) { return DrawImageFloat(40.0f, 40.0f, im, t); }},
      {"mirrored", true, [](int im, int t) { return DrawImageMirrored(40.0f, 40.0f, im, t); }},
      {"stretched", false, [](int im, int t) { return DrawImageStretchedInt(40, 40, 42, 41, im, t); }},
      {"rotated", false, [](int im, int t) { return DrawImageRotated(41.0f, 40.5f, 1.0, 0.0, im, t, 0); }},
      {"part", false, [](int im, int t) { return DrawImagePart(40.0f, 40.0f, 0, 0, 2, 1, im, t, 0); }},
      {"quad", false, [](int im, int t) { return DrawImageQuad(40, 40, 42, 40, 42, 41, 40, 41, im, t); }},
  };
  const Rgba backdrop{0, 0, 200, 255};
  const Rgba halfOrange{100, 50, 25 + 100, 255};  // (200,100,50) at 128/255 over (0,0,200)
  const Rgba orange{200, 100, 50, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int left = c.mirrored ? 41 : 40, right = c.mirrored ? 40 : 41;
    ClearDrawTarget();
    DrawImageInt(0, 0, backdrop_, 0);
    ASSERT_EQ(c.draw(seeThrough_, 1), 0);
    ExpectPixel(left, 40, halfOrange, 2);
    ExpectPixel(right, 40, backdrop);

    ClearDrawTarget();
    DrawImageInt(0, 0, backdrop_, 0);
    ASSERT_EQ(c.draw(seeThrough_, 0), 0);
    ExpectPixel(left, 40, orange);
    ExpectPixel(right, 40, White);
  }
}

TEST_F(DrawTest, AlphaBlendingUsesTheClampedOpacity) {
  struct Case {
    int param;
    int expected;  // white over black at that opacity
  };
  const Case cases[] = {{0, 0}, {4, 4}, {64, 64}, {128, 128}, {252, 252}, {255, 255},
                        {256, 255}, {1000, 255}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    // Through a plain copy and through a quad (vertex alpha).
    ClearDrawTarget();
    ASSERT_EQ(SelectBlendMode(1, c.param), 0);
    DrawImageInt(10, 10, white_, 0);
    DrawImageQuad(20, 10, 22, 10, 22, 12, 20, 12, white_, 0);
    DrawImageRotated(31.0f, 11.0f, 1.0, 0.0, white_, 1, 0);
    SelectBlendMode(0, 0);
    const Rgba want{c.expected, c.expected, c.expected, 255};
    ExpectPixel(10, 10, want, 2);
    ExpectPixel(21, 11, want, 2);
    ExpectPixel(30, 10, want, 2);
  }
}

TEST_F(DrawTest, OpacityStacksOnTheImageAlphaOnlyWithTransparencyOn) {
  SelectBlendMode(1, 128);
  DrawImageInt(10, 10, halfWhite_, 1);  // 255 * 128/255 * 128/255 ~ 64
  DrawImageInt(20, 10, halfWhite_, 0);  // the image alpha is ignored: ~128
  DrawImageQuad(30, 10, 32, 10, 32, 12, 30, 12, halfWhite_, 1);
  DrawImageQuad(40, 10, 42, 10, 42, 12, 40, 12, halfWhite_, 0);
  SelectBlendMode(0, 0);
  ExpectPixel(10, 10, {64, 64, 64, 255}, 2);
  ExpectPixel(20, 10, {128, 128, 128, 255}, 2);
  ExpectPixel(30, 10, {64, 64, 64, 255}, 2);
  ExpectPixel(40, 10, {128, 128, 128, 255}, 2);
  // Back in mode 0 the draws are plain again.
  DrawImageInt(50, 10, white_, 0);
  ExpectPixel(50, 10, White);
}

TEST_F(DrawTest, UnknownBlendModeIsRefusedAndChangesNothing) {
  SelectBlendMode(1, 64);
  EXPECT_EQ(SelectBlendMode(7, 255), -1);
  DrawImageInt(10, 10, white_, 0);
  ExpectPixel(10, 10, {64, 64, 64, 255}, 2);
  SelectBlendMode(0, 0);
}

TEST_F(DrawTest, TintMultipliesTheColour) {
  SetDrawTint(255, 128, 0);
  DrawImageInt(10, 10, white_, 1);
  DrawImageQuad(20, 10, 22, 10, 22, 12, 20, 12, white_, 1);
  DrawImageInt(30, 10, quad4_, 0);  // red stays red, green loses half
  SetDrawTint(300, -4, 255);        // clamped to 255, 0, 255
  DrawImageInt(40, 10, white_, 1);
  SetDrawTint(255, 255, 255);
  DrawImageInt(50, 10, white_, 1);
  ExpectPixel(10, 10, {255, 128, 0, 255}, 1);
  ExpectPixel(21, 11, {255, 128, 0, 255}, 1);
  ExpectPixel(30, 10, Red);
  ExpectPixel(32, 10, {0, 128, 0, 255}, 1);
  ExpectPixel(40, 10, {255, 0, 255, 255}, 1);
  ExpectPixel(50, 10, White);
}

TEST_F(DrawTest, TintAndOpacityTogetherOnAQuadLikeAHitFlash) {
  SetDrawTint(255, 0, 0);
  SelectBlendMode(1, 128);
  DrawImageQuad(10, 10, 13, 10, 13, 13, 10, 13, white_, 1);
  SetDrawTint(255, 255, 255);
  SelectBlendMode(0, 0);
  ExpectPixel(11, 11, {128, 0, 0, 255}, 2);
}

// ---- the frame -------------------------------------------------------------------------

TEST_F(DrawTest, ClearMakesTheScreenBlack) {
  DrawImageStretchedInt(0, 0, 640, 480, white_, 0);
  ExpectPixel(639, 479, White);
  EXPECT_EQ(ClearDrawTarget(), 0);
  EXPECT_TRUE(ScreenIsBlack());
  EXPECT_EQ(PresentFrame(), 0);
}

TEST_F(DrawTest, DisabledDrawingAnswersLikeDrawingButLeavesThePixels) {
  DrawImageInt(0, 0, white_, 0);
  SetDrawingEnabled(false);
  EXPECT_EQ(ClearDrawTarget(), 0);
  EXPECT_EQ(DrawImageInt(10, 10, white_, 0), 0);
  EXPECT_EQ(DrawImageQuad(20, 10, 22, 10, 22, 12, 20, 12, white_, 0), 0);
  EXPECT_EQ(DrawImageRotated(30, 10, 1.0, 0.5, white_, 1, 1), 0);
  EXPECT_EQ(DrawImageInt(10, 10, -1, 0), -1);
  EXPECT_EQ(PresentFrame(), 0);
  SetDrawingEnabled(true);
  ExpectPixel(0, 0, White);  // the clear was skipped too
  ExpectPixel(10, 10, Black);
  ExpectPixel(21, 11, Black);
}

TEST_F(DrawTest, ReadBackNeedsTheScreenSizeAndSavesAPng) {
  DrawImageInt(3, 4, quad4_, 0);
  std::vector<uint8_t> small(10 * 10 * 4);
  EXPECT_FALSE(ReadDrawTarget(small.data(), 10, 10));

  std::string shot = (dir_ / "shot.png").string();
  ASSERT_TRUE(SaveDrawTargetPng(shot));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 480u);
  auto at = [&](int x, int y) {
    const uint8_t* p = &px[(y * 640 + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(3, 4), Red);
  EXPECT_EQ(at(5, 4), Green);
  EXPECT_EQ(at(6, 7), White);
  EXPECT_EQ(at(0, 0), Black);
  EXPECT_FALSE(SaveDrawTargetPng((dir_ / "no-such-folder" / "shot.png").string()));
}

TEST_F(DrawTest, DrawLogRecordsEveryCallWithTheStateInForce) {
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  SelectBlendMode(1, 256);
  SetDrawTint(10, 20, 30);
  DrawImageQuad(1, 2, 3, 4, 5, 6, 7, 8, quad4_, 1);
  SelectBlendMode(0, 0);
  SetDrawTint(255, 255, 255);
  DrawImagePart(9.5f, 10.0f, 1, 2, 3, 4, -1, 0, 1);
  SetDrawLog(nullptr);
  DrawImageInt(0, 0, quad4_, 1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].op, "DrawImageQuad");
  EXPECT_EQ(log[0].image, quad4_);
  EXPECT_EQ(log[0].blendMode, 1);
  EXPECT_EQ(log[0].blendParam, 256);
  EXPECT_EQ(log[0].tintG, 20);
  EXPECT_EQ(log[0].args[7], 8.0f);
  EXPECT_EQ(log[1].op, "DrawImagePart");
  EXPECT_EQ(log[1].image, -1);
  EXPECT_EQ(log[1].mirror, 1);
  EXPECT_EQ(log[1].args[0], 9.5f);
  EXPECT_EQ(log[1].args[5], 4.0f);
}

// ---- pictures kept as the box around their visible pixels ------------------------------

// A 200x150 picture whose visible pixels are the 60x40 box at (70,50): varied
// colours and alphas, some fully transparent pixels inside the box too. The
// transparent border has colours of its own, which only a draw with the
// transparency flag off shows.
constexpr int MarginW = 200, MarginH = 150;
const int BoxX = 70, BoxY = 50, BoxW = 60, BoxH = 40;

std::vector<uint8_t> MarginPicture() {
  std::vector<uint8_t> px(MarginW * MarginH * 4);
  for (int y = 0; y < MarginH; ++y) {
    for (int x = 0; x < MarginW; ++x) {
      uint8_t* p = &px[(y * MarginW + x) * 4];
      const bool inBox = x >= BoxX && x < BoxX + BoxW && y >= BoxY && y < BoxY + BoxH;
      p[0] = static_cast<uint8_t>(x * 5 + y);
      p[1] = static_cast<uint8_t>(y * 7 + 3 * x);
      p[2] = static_cast<uint8_t>(x * y + 40);
      if (!inBox) {
        p[3] = 0;
      } else {
        const bool edge = x == BoxX || y == BoxY || x == BoxX + BoxW - 1 || y == BoxY + BoxH - 1;
        p[3] = !edge && (x + y) % 7 == 0 ? 0 : static_cast<uint8_t>(255 - ((x * 3 + y * 11) % 5) * 50);
      }
    }
  }
  return px;
}

// A full screen of opaque noise to draw on, so that every blended or
// overwritten pixel shows.
std::vector<uint8_t> Noise() {
  std::vector<uint8_t> px(W * H * 4);
  uint32_t v = 2463534242u;
  for (size_t i = 0; i < px.size(); ++i) {
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    px[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(v);
  }
  return px;
}

class TrimTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    marginPath_ = (dir_ / "margin.png").string();
    ASSERT_TRUE(WritePng(marginPath_, MarginW, MarginH, MarginPicture()));
    std::string noise = (dir_ / "noise.png").string();
    ASSERT_TRUE(WritePng(noise, W, H, Noise()));
    noise_ = Load("noise.png");
  }
  void TearDown() override {
    SetImageTrimming(true);
    DrawTest::TearDown();
  }
  int LoadMargin(bool trimmed) {
    SetImageTrimming(trimmed);
    int h = LoadImageFile(marginPath_.c_str(), 0);
    SetImageTrimming(true);
    EXPECT_GT(h, 0);
    return h;
  }
  std::string marginPath_;
  int noise_ = -1;
};

TEST_F(TrimTest, ALargeTransparentBorderIsNotKeptAndTheSizeStaysWhole) {
  const long long before = HeldImageBytes();
  int trimmed = LoadMargin(true);
  EXPECT_EQ(HeldImageBytes() - before, 4LL * BoxW * BoxH);
  int whole = LoadMargin(false);
  // The untrimmed picture holds its pixels once: no opaque twin at load.
  EXPECT_EQ(HeldImageBytes() - before, 4LL * BoxW * BoxH + 4LL * MarginW * MarginH);
  for (int h : {trimmed, whole}) {
    int w = 0, ht = 0;
    ASSERT_EQ(QueryImageSize(h, &w, &ht), 0);
    EXPECT_EQ(w, MarginW);
    EXPECT_EQ(ht, MarginH);
  }
  // Small pictures are kept whole even with a border (nothing worth saving).
  const long long beforeSmall = HeldImageBytes();
  std::vector<uint8_t> small(40 * 40 * 4, 0);
  small[(20 * 40 + 20) * 4 + 3] = 255;
  ASSERT_TRUE(WritePng((dir_ / "small.png").string(), 40, 40, small));
  Load("small.png");
  EXPECT_EQ(HeldImageBytes() - beforeSmall, 40LL * 40 * 4);
}

// Every draw operation, at whole, fractional, negative and clipped positions.
// Same: at the picture's own size; Sized: at 200 x 150; Scaled: scaled or turned.
enum class Fit { Same, Sized, Scaled };
struct DrawCase {
  const char* name;
  Fit fit;
  int (*draw)(int image, int transparent);
};
const DrawCase DrawCases[] = {
    {"int", Fit::Same, [](int im, int t) { return DrawImageInt(13, 27, im, t); }},
    {"int off the top left", Fit::Same, [](int im, int t) { return DrawImageInt(-95, -62, im, t); }},
    {"int off the bottom right", Fit::Same, [](int im, int t) { return DrawImageInt(540, 410, im, t); }},
    {"float", Fit::Same, [](int im, int t) { return DrawImageFloat(10.5f, 20.75f, im, t); }},
    {"float, negative fraction", Fit::Same, [](int im, int t) { return DrawImageFloat(-10.5f, -3.25f, im, t); }},
    {"float, box crossing zero", Fit::Same, [](int im, int t) { return DrawImageFloat(-80.6f, -55.5f, im, t); }},
    {"mirrored", Fit::Same, [](int im, int t) { return DrawImageMirrored(30.25f, 40.5f, im, t); }},
    {"mirrored, negative", Fit::Same, [](int im, int t) { return DrawImageMirrored(-90.75f, -45.5f, im, t); }},
    {"mirrored off the right", Fit::Same, [](int im, int t) { return DrawImageMirrored(500.0f, 100.0f, im, t); }},
    {"stretched to its own size", Fit::Sized,
     [](int im, int t) { return DrawImageStretchedInt(5, 6, 205, 156, im, t); }},
    {"stretched, negative", Fit::Sized, [](int im, int t) { return DrawImageStretchedInt(-90, -50, 110, 100, im, t); }},
    {"stretched larger", Fit::Scaled, [](int im, int t) { return DrawImageStretchedInt(0, 0, 430, 310, im, t); }},
    {"stretched smaller", Fit::Scaled, [](int im, int t) { return DrawImageStretchedInt(-7, 3, 93, 78, im, t); }},
    {"stretched many screens large", Fit::Scaled,
     [](int im, int t) { return DrawImageStretchedInt(-3001, -2003, 5011, 4007, im, t); }},
    {"part holding the box", Fit::Same,
     [](int im, int t) { return DrawImagePart(11.5f, 9.0f, 60, 45, 90, 60, im, t, 0); }},
    {"part across the box edge", Fit::Same,
     [](int im, int t) { return DrawImagePart(11.5f, 9.0f, 40, 30, 50, 35, im, t, 0); }},
    {"part across the box edge, mirrored", Fit::Same,
     [](int im, int t) { return DrawImagePart(11.5f, 9.0f, 40, 30, 50, 35, im, t, 1); }},
    {"part inside the box, mirrored", Fit::Same,
     [](int im, int t) { return DrawImagePart(300.0f, 200.0f, 80, 55, 30, 20, im, t, 1); }},
    {"part of the border only", Fit::Same,
     [](int im, int t) { return DrawImagePart(50.0f, 50.0f, 0, 0, 60, 40, im, t, 0); }},
    {"part beyond the picture, mirrored", Fit::Same,
     [](int im, int t) { return DrawImagePart(-30.5f, -20.25f, -10, -15, 260, 200, im, t, 1); }},
    {"rotated by 0", Fit::Same, [](int im, int t) { return DrawImageRotated(150.5f, 120.25f, 1.0, 0.0, im, t, 0); }},
    {"rotated by 0, mirrored", Fit::Same,
     [](int im, int t) { return DrawImageRotated(150.5f, 120.25f, 1.0, 0.0, im, t, 1); }},
    {"rotated by 0, scaled, mirrored", Fit::Scaled,
     [](int im, int t) { return DrawImageRotated(200.5f, 150.25f, 1.7, 0.0, im, t, 1); }},
    {"rotated and scaled", Fit::Scaled,
     [](int im, int t) { return DrawImageRotated(300.0f, 200.0f, 1.3, 0.5, im, t, 0); }},
    {"rotated back, small, mirrored", Fit::Scaled,
     [](int im, int t) { return DrawImageRotated(100.0f, 90.0f, 0.7, -2.0, im, t, 1); }},
    {"quad axis-aligned", Fit::Sized,
     [](int im, int t) { return DrawImageQuad(20, 30, 220, 30, 220, 180, 20, 180, im, t); }},
    {"quad skewed", Fit::Scaled,
     [](int im, int t) { return DrawImageQuad(50, 20, 400, 60, 380, 300, 10, 250, im, t); }},
};
// The drawing state a draw is made in: plain, or with opacity and tint.
struct DrawState {
  const char* name;
  int mode, param, r, g, b;
};
const DrawState DrawStates[] = {{"plain", 0, 0, 255, 255, 255}, {"opacity and tint", 1, 150, 200, 120, 255}};

// How many pixels of two screens differ, and where the first one is.
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::string& first) {
  int differing = 0;
  for (int i = 0; i < W * H; ++i) {
    if (std::memcmp(&a[i * 4], &b[i * 4], 4) == 0) continue;
    if (differing++ == 0) first = "(" + std::to_string(i % W) + "," + std::to_string(i / W) + ")";
  }
  return differing;
}

// The screen after drawing the full-screen noise plainly, then `image` by
// `c` in the state `st`.
std::vector<uint8_t> DrawOnNoise(int noise, const DrawCase& c, const DrawState& st, int image, int transparent) {
  SelectBlendMode(0, 0);
  SetDrawTint(255, 255, 255);
  EXPECT_EQ(DrawImageInt(0, 0, noise, 0), 0);
  SelectBlendMode(st.mode, st.param);
  SetDrawTint(st.r, st.g, st.b);
  EXPECT_EQ(c.draw(image, transparent), 0);
  std::vector<uint8_t> px(W * H * 4);
  EXPECT_TRUE(ReadDrawTarget(px.data(), W, H));
  return px;
}

// Every draw operation of a trimmed picture gives the very same screen as the
// untrimmed picture, with the transparency flag on and off, plain and with
// opacity and tint, at whole, fractional, negative and clipped positions.
TEST_F(TrimTest, EveryDrawOfATrimmedPictureMatchesTheWholePicture) {
  const int trimmed = LoadMargin(true);
  const int whole = LoadMargin(false);
  const auto noise = Noise();
  for (const DrawState& st : DrawStates) {
    for (const DrawCase& c : DrawCases) {
      for (int transparent : {1, 0}) {
        SCOPED_TRACE(std::string(c.name) + ", " + st.name + ", transparency " + std::to_string(transparent));
        const auto got = DrawOnNoise(noise_, c, st, trimmed, transparent);
        const auto want = DrawOnNoise(noise_, c, st, whole, transparent);
        std::string first;
        EXPECT_EQ(Differing(got, want, first), 0) << "first at " << first;
        // The draw did something (a case that draws nothing proves nothing),
        // except the part that holds only border.
        int changed = 0;
        for (int i = 0; i < W * H; ++i) changed += std::memcmp(&want[i * 4], &noise[i * 4], 3) != 0;
        if (std::string(c.name) != "part of the border only" || transparent == 0) {
          EXPECT_GT(changed, 0);
        }
      }
    }
  }
}

// An odd-sized picture whose colour and alpha change by at most one between
// neighbouring pixels, its alpha running from opaque at the top left to fully
// transparent at the bottom right: a pixel sampled one over shows as a
// small change, a gap or a misplaced tile as a large one.
constexpr int SmoothW = 203, SmoothH = 147;
std::vector<uint8_t> SmoothPicture() {
  std::vector<uint8_t> px(SmoothW * SmoothH * 4);
  for (int y = 0; y < SmoothH; ++y) {
    for (int x = 0; x < SmoothW; ++x) {
      uint8_t* p = &px[(y * SmoothW + x) * 4];
      p[0] = static_cast<uint8_t>(x + 20);
      p[1] = static_cast<uint8_t>(y + 60);
      p[2] = static_cast<uint8_t>((x + y) / 2 + 30);
      p[3] = static_cast<uint8_t>(255 - (x + y) * 255 / (SmoothW + SmoothH - 2));
    }
  }
  return px;
}

// How many pixels of screen `got` differ from `want` by more than
// `tolerance` in a colour channel, leaving out the outline of what `want`
// drew over `noise`: pixels within two of one that it left as it was. A
// tile left out or put elsewhere, or a gap between tiles, counts; a pixel
// sampled one over does not, nor an outline up to two pixels over.
int BeyondOffTheOutline(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                        const std::vector<uint8_t>& noise, int tolerance, std::string& first) {
  int count = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int i = (y * W + x) * 4;
      int largest = 0;
      for (int k = 0; k < 3; ++k) largest = std::max(largest, std::abs(got[i + k] - want[i + k]));
      if (largest <= tolerance) continue;
      bool outline = false;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const int nx = std::clamp(x + dx, 0, W - 1), ny = std::clamp(y + dy, 0, H - 1);
          outline = outline || std::memcmp(&want[(ny * W + nx) * 4], &noise[(ny * W + nx) * 4], 3) == 0;
        }
      }
      if (outline) continue;
      if (count++ == 0) first = "(" + std::to_string(x) + "," + std::to_string(y) + ") by " + std::to_string(largest);
    }
  }
  return count;
}

// The largest texture side the tile tests let the renderer have: the
// pictures are several tiles wide and tall, the last ones of odd sizes.
constexpr int TileSide = 32;

class TileTest : public TrimTest {
 protected:
  void TearDown() override {
    SetTextureSideLimit(0);
    TrimTest::TearDown();
  }
  // Loads the file with the renderer's largest texture side taken as
  // `limit` (0: its own), trimmed or not.
  int LoadLimited(const std::string& path, int limit, bool trimmed) {
    SetTextureSideLimit(limit);
    SetImageTrimming(trimmed);
    const int h = LoadImageFile(path.c_str(), 0);
    SetImageTrimming(true);
    SetTextureSideLimit(0);
    EXPECT_GT(h, 0) << path << " with textures of at most " << limit;
    return h;
  }
};

// Every draw operation of a picture held in tiles gives the very same screen
// as the picture in one texture: odd sizes, a trimmed picture with its
// transparent border, the transparency flag on and off, plain and with
// opacity and tint. Tiled pictures hold no more pixels than whole ones.
TEST_F(TileTest, EveryDrawOfATiledPictureMatchesThePictureInOneTexture) {
  const std::string smooth = (dir_ / "smooth.png").string();
  ASSERT_TRUE(WritePng(smooth, SmoothW, SmoothH, SmoothPicture()));
  struct Picture {
    const char* name;
    std::string path;
    bool trimmed;
  };
  const Picture pictures[] = {{"smooth", smooth, false}, {"margin, trimmed", marginPath_, true},
                              {"margin, whole", marginPath_, false}};
  for (const Picture& p : pictures) {
    const long long before = HeldImageBytes();
    const int one = LoadLimited(p.path, 0, p.trimmed);
    const long long held = HeldImageBytes() - before;
    const int tiled = LoadLimited(p.path, TileSide, p.trimmed);
    EXPECT_EQ(HeldImageBytes() - before, 2 * held) << p.name;
    const auto noise = Noise();
    for (const DrawState& st : DrawStates) {
      for (const DrawCase& c : DrawCases) {
        for (int transparent : {1, 0}) {
          SCOPED_TRACE(std::string(p.name) + ", " + c.name + ", " + st.name + ", transparency " +
                       std::to_string(transparent));
          const auto got = DrawOnNoise(noise_, c, st, tiled, transparent);
          const auto want = DrawOnNoise(noise_, c, st, one, transparent);
          std::string first;
          const int differing = Differing(got, want, first);
          const bool ownSize = c.fit == Fit::Same || (c.fit == Fit::Sized && p.path == marginPath_);
          if (ownSize) {
            EXPECT_EQ(differing, 0) << "first at " << first;
          } else if (p.path == smooth) {
            // Scaled and turned: each tile is sampled on its own, so a
            // pixel may show its neighbour in the picture (at most 5 apart
            // in the smooth picture, after blending, measured), and a turned
            // or distorted outline may lie a pixel or two over (a turned
            // picture in one texture is turned by another sampler).
            EXPECT_EQ(BeyondOffTheOutline(got, want, noise, 5, first), 0) << "first at " << first;
          }
        }
      }
    }
    // Every texture kept within the limit, twins made for the draws too;
    // they hold as much tiled as not.
    EXPECT_LE(LargestTextureSide(tiled), TileSide) << p.name;
    EXPECT_GT(LargestTextureSide(one), TileSide) << p.name;
    const long long bothHeld = HeldImageBytes();
    ReleaseImage(tiled);
    const long long oneHeld = HeldImageBytes();
    EXPECT_EQ(bothHeld - oneHeld, oneHeld - before) << p.name;
    ReleaseImage(one);
  }
}

// ---- tile pieces that meet exactly --------------------------------------------------

// Draws the veil `image` by `d`, blended, on black, and reads the screen
// into `screen` (kept from draw to draw: a fresh screen each time would cost
// the sanitizer build more than the draws).
void DrawVeil(int image, const veil::SeamDraw& d, std::vector<uint8_t>& screen) {
  ClearDrawTarget();
  EXPECT_EQ(veil::Perform(image, d), 0);
  screen.resize(W * H * 4);
  EXPECT_TRUE(ReadDrawTarget(screen.data(), W, H));
}

// Turned and distorted draws of the veil held in tiles (turned: of every side
// from 7 to 50 pixels; 300 distorted quads in tiles of 32, and a few in every
// side from 7 to 50) cover every pixel the veil in one texture covers, each
// once: no piece is drawn over another (a doubled piece or a line along a
// seam blended twice) and none leaves a crack, on the diagonal between the
// two triangles of a quad included.
TEST_F(TileTest, TiledPiecesMeetWithNeitherAGapNorAnOverlap) {
  const std::string veil = (dir_ / "veil.png").string();
  ASSERT_TRUE(WritePng(veil, veil::VeilW, veil::VeilH, Solid(veil::VeilW, veil::VeilH, veil::VeilColour)));
  const int one = LoadLimited(veil, 0, false);
  struct Sweep {
    const char* name;
    std::vector<veil::SeamDraw> draws;
    int firstSide, lastSide;  // tile sides, each draw in every one
  };
  const Sweep sweeps[] = {
      {"turned", veil::TurnedDraws(11, 13), 7, 50},
      {"distorted quads", veil::DistortedQuads(23, 300), TileSide, TileSide},
      {"distorted quads, other tile sides", veil::DistortedQuads(37, 8), 7, 50},
  };
  for (const Sweep& sweep : sweeps) {
    std::vector<int> tiled;
    for (int side = sweep.firstSide; side <= sweep.lastSide; ++side) {
      tiled.push_back(LoadLimited(veil, side, false));
      ASSERT_LE(LargestTextureSide(tiled.back()), side);
    }
    int failing = 0, draws = 0;
    std::vector<uint8_t> screen;
    std::vector<veil::Cover> want, got;
    for (size_t k = 0; k < sweep.draws.size(); ++k) {
      const veil::SeamDraw& d = sweep.draws[k];
      DrawVeil(one, d, screen);
      // The veil drawn once, taken where the draw surely covers the screen.
      const int middle = veil::MiddleOf(d);
      const Rgba once = PixelOf(screen, W, middle % W, middle / W);
      veil::CoverOf(screen, once, want);
      ASSERT_EQ(want[middle], veil::Cover::Once) << sweep.name << " draw " << k;
      // In one texture nothing is drawn twice: what the tiles are held to.
      ASSERT_EQ(veil::SeamsOf(want, want).twice, 0) << sweep.name << " draw " << k;
      for (size_t t = 0; t < tiled.size(); ++t) {
        ++draws;
        DrawVeil(tiled[t], d, screen);
        veil::CoverOf(screen, once, got);
        const veil::Seams seams = veil::SeamsOf(got, want);
        if (seams.Count() == 0) continue;
        if (++failing <= 5) {
          ADD_FAILURE() << sweep.name << " draw " << k << " in tiles of " << sweep.firstSide + t << ": " << seams.twice
                        << " pixels drawn twice, " << seams.gaps << " left out, " << seams.strays
                        << " drawn outside; the first " << seams.first;
        }
      }
    }
    EXPECT_EQ(failing, 0) << sweep.name << ": " << failing << " of " << draws << " draws do not meet exactly";
    for (int h : tiled) ReleaseImage(h);
  }
}

// ---- the environment changes nothing drawn ---------------------------------------

// Variables a player's environment may hold that SDL would take over what the
// game asks, each of which would change what a draw shows (smoothing
// stretched and turned pictures).
struct EnvironmentCase {
  const char* name;
  const char* value;
};
const EnvironmentCase DrawingVariables[] = {
    {"SDL_RENDER_SCALE_QUALITY", "linear"},
    {"SDL_RENDER_SCALE_QUALITY", "best"},
    {"SDL_RENDER_SCALE_QUALITY", "1"},
};

// How many colours the screen `px` shows.
size_t Levels(const std::vector<uint8_t>& px) {
  std::vector<uint32_t> seen;
  for (int i = 0; i < W * H; ++i) seen.push_back(px[i * 4] << 16 | px[i * 4 + 1] << 8 | px[i * 4 + 2]);
  std::sort(seen.begin(), seen.end());
  return static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

// A platform started under any of those variables draws the very same
// screens as one started without: a black and a white pixel stretched over
// the screen stay two colours, and the smooth picture scaled, turned and
// distorted, in one texture and in tiles, draws the same pixels.
TEST_F(TileTest, TheEnvironmentChangesNothingDrawn) {
  const std::string pair = (dir_ / "pair.png").string(), smooth = (dir_ / "smooth.png").string();
  ASSERT_TRUE(WritePng(pair, 2, 1, {0, 0, 0, 255, 255, 255, 255, 255}));
  ASSERT_TRUE(WritePng(smooth, SmoothW, SmoothH, SmoothPicture()));
  // The screens of the draws, on the platform as it was started.
  const auto drawAll = [&] {
    std::vector<std::vector<uint8_t>> screens;
    const int two = LoadLimited(pair, 0, false);
    ClearDrawTarget();
    EXPECT_EQ(DrawImageStretchedInt(0, 0, W, H, two, 0), 0);
    screens.push_back(Screen());
    for (const int picture : {LoadLimited(smooth, 0, false), LoadLimited(smooth, TileSide, false)}) {
      for (const DrawCase& c : DrawCases) {
        if (c.fit == Fit::Scaled) screens.push_back(DrawOnNoise(noise_, c, DrawStates[1], picture, 1));
      }
    }
    return screens;
  };
  const auto want = drawAll();
  EXPECT_EQ(Levels(want[0]), 2u);
  for (const EnvironmentCase& e : DrawingVariables) {
    SCOPED_TRACE(std::string(e.name) + "=" + e.value);
    SavedVariable variable(e.name);
    variable.Set(e.value);
    ShutdownPlatform();
    SetHeadless(true);
    ASSERT_EQ(InitPlatform(), 0);
    noise_ = Load("noise.png");
    const auto got = drawAll();
    EXPECT_EQ(Levels(got[0]), 2u) << "a black and a white pixel stretched over the screen";
    for (size_t i = 0; i < want.size(); ++i) {
      std::string first;
      EXPECT_EQ(Differing(got[i], want[i], first), 0) << "draw " << i << ", first at " << first;
    }
  }
}

TEST_F(TrimTest, TexturesAreMadeOnlyWhenADrawNeedsThem) {
  // Loaded by a name spelled otherwise than on disk: the file is found again.
  const std::string upper = (dir_ / "MARGIN.PNG").string();
  const long long before = HeldImageBytes();
  const int trimmed = LoadImageFile(upper.c_str(), 0);
  ASSERT_GT(trimmed, 0);
  const long long box = 4LL * BoxW * BoxH, whole = 4LL * MarginW * MarginH;
  EXPECT_EQ(HeldImageBytes() - before, box);
  // Straight draws with the transparency flag on use the box.
  DrawImageInt(10, 10, trimmed, 1);
  DrawImageFloat(10.5f, 10.5f, trimmed, 1);
  DrawImageMirrored(10.5f, 10.5f, trimmed, 1);
  DrawImagePart(0.0f, 0.0f, 50, 50, 100, 80, trimmed, 1, 1);
  DrawImageStretchedInt(1, 2, 201, 152, trimmed, 1);
  DrawImageRotated(100.0f, 100.0f, 1.0, 0.0, trimmed, 1, 1);
  EXPECT_EQ(HeldImageBytes() - before, box);
  // A turned draw makes the whole picture, once.
  DrawImageRotated(100.0f, 100.0f, 1.0, 0.3, trimmed, 1, 0);
  DrawImageQuad(0, 0, 50, 0, 50, 50, 0, 50, trimmed, 1);
  EXPECT_EQ(HeldImageBytes() - before, box + whole);
  // A draw with the flag off makes the opaque twin, once; it shows the
  // border's own colours.
  ClearDrawTarget();
  DrawImageInt(0, 0, trimmed, 0);
  DrawImageInt(0, 0, trimmed, 0);
  EXPECT_EQ(HeldImageBytes() - before, box + 2 * whole);
  const auto picture = MarginPicture();
  ExpectPixel(3, 4, {picture[(4 * MarginW + 3) * 4], picture[(4 * MarginW + 3) * 4 + 1],
                     picture[(4 * MarginW + 3) * 4 + 2], 255});
  // Drawing turned off makes nothing.
  const int another = LoadMargin(true);
  SetDrawingEnabled(false);
  EXPECT_EQ(DrawImageInt(0, 0, another, 0), 0);
  EXPECT_EQ(DrawImageQuad(0, 0, 50, 0, 50, 50, 0, 50, another, 1), 0);
  EXPECT_EQ(HeldImageBytes() - before, 2 * box + 2 * whole);
  SetDrawingEnabled(true);
  // Releasing gives it all back.
  ReleaseImage(trimmed);
  ReleaseImage(another);
  EXPECT_EQ(HeldImageBytes(), before);
}

TEST_F(TrimTest, APictureWhoseFileIsGoneStillDrawsWhatItKept) {
  // The file is removed after the load: straight draws show the kept box;
  // draws that needed the file draw nothing rather than fail.
  const std::string copy = (dir_ / "margin-gone.png").string();
  fs::copy_file(marginPath_, copy, fs::copy_options::overwrite_existing);
  const std::string seeThroughCopy = (dir_ / "seethrough-gone.png").string();
  fs::copy_file(dir_ / "seethrough.png", seeThroughCopy, fs::copy_options::overwrite_existing);
  const int trimmed = LoadImageFile(copy.c_str(), 0);
  const int small = LoadImageFile(seeThroughCopy.c_str(), 0);
  ASSERT_GT(trimmed, 0);
  ASSERT_GT(small, 0);
  fs::remove(copy);
  fs::remove(seeThroughCopy);

  ASSERT_EQ(DrawImageInt(0, 0, trimmed, 1), 0);
  EXPECT_FALSE(ScreenIsBlack());
  ClearDrawTarget();
  EXPECT_EQ(DrawImageRotated(100.0f, 75.0f, 1.0, 0.5, trimmed, 1, 0), 0);
  EXPECT_EQ(DrawImageQuad(0, 0, 200, 0, 200, 150, 0, 150, trimmed, 1), 0);
  EXPECT_EQ(DrawImageInt(0, 0, trimmed, 0), 0);
  EXPECT_TRUE(ScreenIsBlack());
  // An untrimmed see-through picture drawn with the flag off uses its own
  // pixels without blending: the colours overwrite the screen as the opaque
  // twin's would.
  DrawImageInt(0, 0, backdrop_, 0);
  ASSERT_EQ(DrawImageInt(40, 40, small, 0), 0);
  ExpectPixel(40, 40, {200, 100, 50, 255});
  ExpectPixel(41, 40, White);
}

}  // namespace
