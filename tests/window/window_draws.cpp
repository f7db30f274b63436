// Draws a sheet of small pictures at whole, quarter and half-pixel positions,
// the ways the game draws them (plain, mirrored, a part, turned by 0, a quad,
// stretched), once in a real window and once headless, and checks that both
// back screens show every picture exactly as stored, with its top-left corner
// on the pixel its position rounds down to. Then stretches backgrounds to
// thousands of pixels, over the screen or ending on it, and checks that each
// covers exactly the screen's part of its rectangle in both. Then does both
// again with the renderer's largest texture taken as a few pixels (the
// pictures held in tiles), expecting the very same screens. Last, turns and
// distorts a half-opaque picture held in small tiles and checks in both that
// its pieces meet exactly: no pixel blended twice, none left out.
// Usage: window_draws FOLDER (with DISPLAY set; the pictures are written
// there). Exit 0 when both screens match; 1 with the draws that do not; 77
// when the window draws in software too (nothing to compare).
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/huge_stretches.h"
#include "tests/support/veil_seams.h"

namespace {

constexpr int W = 640, H = 480;

// A picture: straight RGBA, row by row.
struct Picture {
  const char* file;
  int w, h;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Every pixel a colour of its own (never black); `holes` lists the pixels
// that are fully transparent.
Picture MakePicture(const char* file, int w, int h, int seed, std::vector<std::pair<int, int>> holes) {
  Picture p{file, w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
      px[0] = static_cast<uint8_t>(40 + 25 * x);
      px[1] = static_cast<uint8_t>(30 + 35 * y);
      px[2] = static_cast<uint8_t>(60 + 70 * seed);
      px[3] = 255;
    }
  }
  for (auto [x, y] : holes) p.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = 0;
  return p;
}

// Writes a picture as an 8-bit RGBA PNG. false when it cannot.
bool WritePng(const std::string& path, const Picture& p) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.w);
  image.height = static_cast<png_uint_32>(p.h);
  image.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, p.rgba.data(), p.w * 4, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

enum class Op { Float, Mirrored, Part, TurnedByZero, Quad, Stretched };
const char* const OpNames[] = {"float", "mirrored", "part", "turned by 0", "quad", "stretched"};

// One draw of the sheet. Part draws show (sx, sy, w, h) of the picture;
// the others all of it (Stretched: twice its size, at whole pixels).
struct Draw {
  Op op;
  int picture;
  float x, y;  // where the top-left corner goes
  int transparent = 1;
  int mirror = 0;
  int sx = 0, sy = 0, w = 0, h = 0;
};

// Makes one draw of the sheet with the platform call of its kind.
void Perform(const Draw& d, int handle, const Picture& p) {
  switch (d.op) {
    case Op::Float:
      DrawImageFloat(d.x, d.y, handle, d.transparent);
      break;
    case Op::Mirrored:
      DrawImageMirrored(d.x, d.y, handle, d.transparent);
      break;
    case Op::Part:
      DrawImagePart(d.x, d.y, d.sx, d.sy, d.w, d.h, handle, d.transparent, d.mirror);
      break;
    case Op::TurnedByZero:
      DrawImageRotated(d.x + p.w * 0.5f, d.y + p.h * 0.5f, 1.0, 0.0, handle, d.transparent, d.mirror);
      break;
    case Op::Quad:
      DrawImageQuad(d.x, d.y, d.x + p.w, d.y, d.x + p.w, d.y + p.h, d.x, d.y + p.h, handle, d.transparent);
      break;
    case Op::Stretched: {
      const int x = static_cast<int>(std::floor(d.x)), y = static_cast<int>(std::floor(d.y));
      DrawImageStretchedInt(x, y, x + 2 * p.w, y + 2 * p.h, handle, d.transparent);
      break;
    }
  }
}

// The sheet as the pictures are stored: each drawn pixel's colour on black.
std::vector<uint8_t> Expected(const std::vector<Draw>& draws, const std::vector<Picture>& pictures) {
  std::vector<uint8_t> screen(static_cast<size_t>(W) * H * 4, 0);
  for (const Draw& d : draws) {
    const Picture& p = pictures[d.picture];
    const int left = static_cast<int>(std::floor(d.x)), top = static_cast<int>(std::floor(d.y));
    const bool part = d.op == Op::Part;
    const bool mirrored = d.op == Op::Mirrored || d.mirror != 0;
    const int scale = d.op == Op::Stretched ? 2 : 1;
    const int w = part ? d.w : p.w, h = part ? d.h : p.h;
    for (int j = 0; j < h * scale; ++j) {
      for (int i = 0; i < w * scale; ++i) {
        const int sx = (part ? d.sx : 0) + (mirrored ? w - 1 - i / scale : i / scale);
        const int sy = (part ? d.sy : 0) + j / scale;
        const int x = left + i, y = top + j;
        if (x < 0 || y < 0 || x >= W || y >= H) continue;
        const uint8_t* src = p.At(sx, sy);
        if (d.transparent != 0 && src[3] == 0) continue;
        std::memcpy(&screen[(static_cast<size_t>(y) * W + x) * 4], src, 3);
      }
    }
  }
  return screen;
}

// The draws, each in a cell of its own: every kind of draw at every pair of
// x and y fractions (twice, at other whole parts), and across the left and
// the top edge of the screen.
constexpr int CellW = 20, CellH = 16;

std::vector<Draw> Sheet() {
  enum { Tile, Holes, Banner };
  const std::vector<Draw> kinds = {
      {Op::Float, Tile, 0, 0},
      {Op::Float, Holes, 0, 0},
      {Op::Float, Holes, 0, 0, 0},  // transparency off: the holes' colours show
      {Op::Mirrored, Tile, 0, 0},
      {Op::Mirrored, Holes, 0, 0},
      {Op::Part, Banner, 0, 0, 1, 0, 1, 1, 5, 2},  // a wide strip inside
      {Op::Part, Banner, 0, 0, 1, 1, 2, 1, 3, 4},  // a tall strip inside, mirrored
      {Op::Part, Banner, 0, 0, 1, 0, 0, 0, 8, 3},  // the top half
      {Op::Part, Banner, 0, 0, 1, 0, 0, 3, 8, 3},  // the bottom half
      {Op::TurnedByZero, Tile, 0, 0},
      {Op::TurnedByZero, Holes, 0, 0, 1, 1},  // mirrored
      {Op::Quad, Tile, 0, 0},
      {Op::Quad, Banner, 0, 0},
      {Op::Stretched, Holes, 0, 0},
  };
  const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f};
  const float across[] = {-0.5f, -1.5f, -2.25f, -2.75f};
  const int rows = static_cast<int>(kinds.size());
  std::vector<Draw> draws;
  for (int k = 0; k < rows; ++k) {
    for (int block = 0; block < 2; ++block) {
      const int row = 1 + k + block * rows;
      for (int i = 0; i < 16; ++i) {
        Draw d = kinds[k];
        d.x = static_cast<float>((1 + i) * CellW + 3 * block) + fractions[i % 4];
        d.y = static_cast<float>(row * CellH + 3 * block) + fractions[i / 4];
        draws.push_back(d);
      }
      Draw left = kinds[k];
      left.x = across[(k + 2 * block) % 4];
      left.y = static_cast<float>(row * CellH) + fractions[k % 4];
      draws.push_back(left);
      Draw top = kinds[k];
      top.x = static_cast<float>((2 * k + block) * CellW) + fractions[(k + block) % 4];
      top.y = across[(k + 2 * block + 1) % 4];
      draws.push_back(top);
    }
  }
  return draws;
}

// The cell a draw or a pixel lies in.
int CellOf(float x, float y) {
  const int column = std::max(0, static_cast<int>(std::floor(x / CellW)));
  const int row = std::max(0, static_cast<int>(std::floor(y / CellH)));
  return row * (W / CellW) + column;
}

// The draws whose cell on `screen` differs from `expected`, written out.
int CountDiffering(const char* name, const std::vector<uint8_t>& screen, const std::vector<uint8_t>& expected,
                   const std::vector<Draw>& draws, const std::vector<Picture>& pictures) {
  std::vector<int> differing(static_cast<size_t>((W / CellW) * (H / CellH)), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t at = (static_cast<size_t>(y) * W + x) * 4;
      if (std::memcmp(&screen[at], &expected[at], 3) != 0) ++differing[CellOf(static_cast<float>(x), static_cast<float>(y))];
    }
  int count = 0;
  for (const Draw& d : draws) {
    const int pixels = differing[CellOf(d.x, d.y)];
    if (pixels == 0) continue;
    if (++count <= 10) {
      std::printf("%s: the %s draw of %s at (%g, %g) differs in %d pixels\n", name,
                  OpNames[static_cast<int>(d.op)], pictures[d.picture].file, d.x, d.y, pixels);
    }
  }
  int total = 0;
  for (int n : differing) total += n;
  std::printf("%s: %d of %zu draws are not exact copies (%d pixels differ)\n", name, count, draws.size(), total);
  return total;
}

// Draws the sheet on a fresh platform and reads the back screen, the
// pictures held in tiles of at most `tileSide` pixels a side when above 0.
// The window renderer's name is written to `renderer` (empty headless).
bool DrawSheet(bool headless, int tileSide, const std::string& folder, const std::vector<Draw>& draws,
               const std::vector<Picture>& pictures, std::vector<uint8_t>& screen, std::string& renderer) {
  SetHeadless(headless);
  if (InitPlatform() != 0) {
    std::fprintf(stderr, "the platform did not start: %s\n", PlatformStartError().c_str());
    return false;
  }
  renderer.clear();
  for (Uint32 id = 1; id < 16 && !headless && renderer.empty(); ++id) {
    SDL_RendererInfo info;
    if (SDL_Window* window = SDL_GetWindowFromID(id)) {
      if (SDL_Renderer* r = SDL_GetRenderer(window); r && SDL_GetRendererInfo(r, &info) == 0) renderer = info.name;
    }
  }
  std::vector<int> handles;
  SetTextureSideLimit(tileSide);
  for (const Picture& p : pictures) handles.push_back(LoadImageFile((folder + "/" + p.file).c_str(), 0));
  SetTextureSideLimit(0);
  ClearDrawTarget();
  for (const Draw& d : draws) Perform(d, handles[d.picture], pictures[d.picture]);
  screen.assign(static_cast<size_t>(W) * H * 4, 0);
  const bool read = ReadDrawTarget(screen.data(), W, H);
  ShutdownPlatform();
  for (int h : handles) {
    if (h <= 0) {
      std::fprintf(stderr, "a picture did not load\n");
      return false;
    }
  }
  return read;
}

// ---- stretches past the cut to the screen -----------------------------------

// Stretches the solid pictures by each of `stretches` on a fresh platform and
// answers how many draws did not cover exactly the screen's part of their
// rectangle; -1 when the platform or a picture did not start.
int StretchesOffTheirEdges(bool headless, int tileSide, const std::string& folder, const std::vector<Picture>& pictures,
                           const std::vector<Stretch>& stretches) {
  SetHeadless(headless);
  if (InitPlatform() != 0) return -1;
  int off = 0;
  std::vector<uint8_t> screen(static_cast<size_t>(W) * H * 4);
  for (const Picture& p : pictures) {
    SetTextureSideLimit(tileSide);
    const int handle = LoadImageFile((folder + "/" + p.file).c_str(), 0);
    SetTextureSideLimit(0);
    if (handle <= 0) {
      ShutdownPlatform();
      return -1;
    }
    for (const Stretch& s : stretches) {
      ClearDrawTarget();
      DrawImageStretchedInt(s.x1, s.y1, s.x2, s.y2, handle, 0);
      if (!ReadDrawTarget(screen.data(), W, H)) {
        ++off;
        continue;
      }
      int wrong = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const bool inside = x >= s.x1 && x < s.x2 && y >= s.y1 && y < s.y2;
          const uint8_t black[3] = {0, 0, 0};
          wrong += std::memcmp(&screen[(static_cast<size_t>(y) * W + x) * 4], inside ? p.At(0, 0) : black, 3) != 0;
        }
      if (wrong != 0 && ++off <= 5) {
        std::printf("%s%s: %s stretched from (%d, %d) to (%d, %d): %d pixels wrong\n", headless ? "headless" : "window",
                    tileSide > 0 ? ", tiled" : "", p.file, s.x1, s.y1, s.x2, s.y2, wrong);
      }
    }
  }
  ShutdownPlatform();
  return off;
}

// ---- turned and distorted pictures held in tiles ----------------------------

// Draws each of `draws` of the veil in `folder` in one texture and held in
// tiles of each of `sides`, on a fresh platform, and answers how many tiled
// draws blend a pixel twice, leave out one the picture in one texture covers,
// or cover one far from it; -1 when the platform or a picture did not start.
int TiledSeams(bool headless, const std::string& folder, const std::vector<veil::SeamDraw>& draws,
               const std::vector<int>& sides) {
  SetHeadless(headless);
  if (InitPlatform() != 0) return -1;
  const std::string path = folder + "/veil.png";
  const int one = LoadImageFile(path.c_str(), 0);
  std::vector<int> tiled;
  for (const int side : sides) {
    SetTextureSideLimit(side);
    tiled.push_back(LoadImageFile(path.c_str(), 0));
  }
  SetTextureSideLimit(0);
  if (one <= 0 || std::count_if(tiled.begin(), tiled.end(), [](int h) { return h <= 0; }) > 0) {
    ShutdownPlatform();
    return -1;
  }
  std::vector<uint8_t> drawn(static_cast<size_t>(W) * H * 4), got(drawn.size());
  std::vector<veil::Cover> want, gotCover;
  int failing = 0;
  for (size_t k = 0; k < draws.size(); ++k) {
    ClearDrawTarget();
    veil::Perform(one, draws[k]);
    ReadDrawTarget(drawn.data(), W, H);
    const uint8_t* middle = &drawn[static_cast<size_t>(veil::MiddleOf(draws[k])) * 4];
    const veil::Colour once{middle[0], middle[1], middle[2], 255};
    veil::CoverOf(drawn, once, want);
    for (size_t t = 0; t < tiled.size(); ++t) {
      ClearDrawTarget();
      veil::Perform(tiled[t], draws[k]);
      ReadDrawTarget(got.data(), W, H);
      veil::CoverOf(got, once, gotCover);
      const veil::Seams seams = veil::SeamsOf(gotCover, want);
      if (seams.Count() != 0 && ++failing <= 5) {
        std::printf("%s: %s %zu in tiles of %d: %d pixels blended twice, %d left out, %d drawn outside; the first %s\n",
                    headless ? "headless" : "window", draws[k].quad ? "quad" : "turned draw", k, sides[t],
                    seams.twice, seams.gaps, seams.strays, seams.first.c_str());
      }
    }
  }
  ShutdownPlatform();
  return failing;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_draws FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<Picture> pictures = {
      MakePicture("tile.png", 5, 3, 0, {}),
      MakePicture("holes.png", 4, 4, 1, {{0, 0}, {3, 0}, {1, 2}, {3, 3}}),
      MakePicture("banner.png", 8, 6, 2, {}),
  };
  for (const Picture& p : pictures) {
    if (!WritePng(folder + "/" + p.file, p)) {
      std::fprintf(stderr, "cannot write %s\n", p.file);
      return 2;
    }
  }
  const std::vector<Draw> draws = Sheet();
  std::vector<uint8_t> window, harness;
  std::string renderer, none;
  if (!DrawSheet(false, 0, folder, draws, pictures, window, renderer)) return 1;
  if (!DrawSheet(true, 0, folder, draws, pictures, harness, none)) return 1;
  std::printf("window renderer: %s\n", renderer.c_str());
  const std::vector<uint8_t> expected = Expected(draws, pictures);
  const int windowDiffers = CountDiffering("window", window, expected, draws, pictures);
  const int harnessDiffers = CountDiffering("headless", harness, expected, draws, pictures);
  int apart = 0;
  for (size_t i = 0; i < window.size(); i += 4) apart += std::memcmp(&window[i], &harness[i], 3) != 0;
  std::printf("window and headless: %d pixels differ\n", apart);

  // Backgrounds wider and taller than the cut, each of one colour.
  std::vector<Picture> backgrounds = {MakePicture("wide.png", 5000, 512, 0, {}),
                                      MakePicture("tall.png", 512, 5000, 1, {})};
  for (Picture& p : backgrounds) {
    for (size_t i = 0; i < p.rgba.size(); i += 4) std::memcpy(&p.rgba[i], p.At(0, 0), 4);
    if (!WritePng(folder + "/" + p.file, p)) return 2;
  }
  const std::vector<Stretch> stretches = HugeStretches(40, 131);
  const int windowOff = StretchesOffTheirEdges(false, 0, folder, backgrounds, stretches);
  const int harnessOff = StretchesOffTheirEdges(true, 0, folder, backgrounds, stretches);
  const size_t stretchDraws = backgrounds.size() * stretches.size();
  std::printf("window: %d of %zu huge stretches off their edges\n", windowOff, stretchDraws);
  std::printf("headless: %d of %zu huge stretches off their edges\n", harnessOff, stretchDraws);

  // The same with every picture held in tiles: the sheet's pictures in
  // tiles of 3 pixels a side (odd ones at the right and bottom), the
  // backgrounds in tiles of 1000.
  std::vector<uint8_t> tiledWindow, tiledHarness;
  if (!DrawSheet(false, 3, folder, draws, pictures, tiledWindow, none)) return 1;
  if (!DrawSheet(true, 3, folder, draws, pictures, tiledHarness, none)) return 1;
  const int tiledWindowDiffers = CountDiffering("window, tiled", tiledWindow, expected, draws, pictures);
  const int tiledHarnessDiffers = CountDiffering("headless, tiled", tiledHarness, expected, draws, pictures);
  const int tiledWindowOff = StretchesOffTheirEdges(false, 1000, folder, backgrounds, stretches);
  const int tiledHarnessOff = StretchesOffTheirEdges(true, 1000, folder, backgrounds, stretches);
  std::printf("window, tiled: %d of %zu huge stretches off their edges\n", tiledWindowOff, stretchDraws);
  std::printf("headless, tiled: %d of %zu huge stretches off their edges\n", tiledHarnessOff, stretchDraws);

  // A half-opaque picture of one colour turned and distorted, held in tiles
  // of a few pixels, odd ones among them.
  Picture veilPicture{"veil.png", veil::VeilW, veil::VeilH,
                      std::vector<uint8_t>(static_cast<size_t>(veil::VeilW) * veil::VeilH * 4)};
  for (size_t i = 0; i < veilPicture.rgba.size(); ++i) veilPicture.rgba[i] = static_cast<uint8_t>(veil::VeilColour[i % 4]);
  if (!WritePng(folder + "/" + veilPicture.file, veilPicture)) return 2;
  std::vector<veil::SeamDraw> seamDraws = veil::TurnedDraws(5, 6);
  for (const veil::SeamDraw& d : veil::DistortedQuads(7, 6)) seamDraws.push_back(d);
  const std::vector<int> sides = {7, 11, 13};
  const int windowSeams = TiledSeams(false, folder, seamDraws, sides);
  const int harnessSeams = TiledSeams(true, folder, seamDraws, sides);
  const size_t seamDrawCount = seamDraws.size() * sides.size();
  std::printf("window: %d of %zu turned and distorted tiled draws do not meet exactly\n", windowSeams, seamDrawCount);
  std::printf("headless: %d of %zu turned and distorted tiled draws do not meet exactly\n", harnessSeams,
              seamDrawCount);
  if (windowDiffers != 0 || harnessDiffers != 0 || apart != 0 || windowOff != 0 || harnessOff != 0 ||
      tiledWindowDiffers != 0 || tiledHarnessDiffers != 0 || tiledWindowOff != 0 || tiledHarnessOff != 0 ||
      windowSeams != 0 || harnessSeams != 0) {
    return 1;
  }
  if (renderer == "software") {
    std::printf("the window draws in software as the harness does: nothing to compare\n");
    return 77;
  }
  return 0;
}
