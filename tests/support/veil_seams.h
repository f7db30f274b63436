// Turned and distorted draws of a half-opaque picture of one colour, and how
// to tell from the screen that its pieces meet exactly: shared by the
// headless draw test and the window test, which hold a picture in tiles to
// the same picture in one texture.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veil {

constexpr int ScreenW = 640, ScreenH = 480;
using Colour = std::array<int, 4>;  // red, green, blue, alpha

// A veil: one colour at half opacity, odd-sized so that the last tiles of a
// row and a column are of other sizes. Drawn blended on black, a pixel drawn
// once shows one value, a pixel drawn twice a brighter one, and a pixel left
// out stays black, whatever the sampler picks.
constexpr int VeilW = 203, VeilH = 147;
const Colour VeilColour{240, 200, 120, 128};

// A small deterministic generator for the sweeps (the same draws on every
// machine and library).
class Seeded {
 public:
  explicit Seeded(uint32_t seed) : state_(seed) {}
  // A number in [lo, hi).
  double Between(double lo, double hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return lo + (hi - lo) * (state_ / 4294967296.0);
  }

 private:
  uint32_t state_;
};

// One turned or distorted draw of the sweeps.
struct SeamDraw {
  bool quad;
  float cx, cy;        // turned: the centre
  double scale, angle;
  int mirror;
  float corners[8];    // quad: where the top-left, top-right, bottom-right, bottom-left go
};

// `n` turned draws about the screen's middle: any angle, scaled 0.6 to 2.2
// times, mirrored or not.
inline std::vector<SeamDraw> TurnedDraws(uint32_t seed, int n) {
  Seeded g(seed);
  std::vector<SeamDraw> draws;
  for (int i = 0; i < n; ++i) {
    SeamDraw d{};
    d.cx = static_cast<float>(g.Between(280, 360));
    d.cy = static_cast<float>(g.Between(210, 270));
    d.scale = g.Between(0.6, 2.2);
    d.angle = g.Between(-M_PI, M_PI);
    d.mirror = g.Between(0, 1) < 0.5 ? 0 : 1;
    draws.push_back(d);
  }
  return draws;
}

// `n` distorted quads: the veil's rectangle scaled, turned any way, each
// corner moved by up to 50 pixels, at fractional positions; only quads whose
// two triangles (top-left, top-right, bottom-right and top-left,
// bottom-right, bottom-left) do not fold over each other.
inline std::vector<SeamDraw> DistortedQuads(uint32_t seed, int n) {
  Seeded g(seed);
  std::vector<SeamDraw> draws;
  while (static_cast<int>(draws.size()) < n) {
    SeamDraw d{};
    d.quad = true;
    const double cx = g.Between(280, 360), cy = g.Between(210, 270), scale = g.Between(0.6, 1.8);
    const double angle = g.Between(-M_PI, M_PI), c = std::cos(angle), s = std::sin(angle);
    const double xs[4] = {-0.5, 0.5, 0.5, -0.5}, ys[4] = {-0.5, -0.5, 0.5, 0.5};
    for (int k = 0; k < 4; ++k) {
      const double x = xs[k] * VeilW * scale + g.Between(-50, 50), y = ys[k] * VeilH * scale + g.Between(-50, 50);
      d.corners[2 * k] = static_cast<float>(cx + x * c - y * s);
      d.corners[2 * k + 1] = static_cast<float>(cy + x * s + y * c);
    }
    const float* p = d.corners;
    const auto turn = [p](int a, int b, int q) {
      return (p[2 * b] - p[2 * a]) * (p[2 * q + 1] - p[2 * a + 1]) -
             (p[2 * b + 1] - p[2 * a + 1]) * (p[2 * q] - p[2 * a]);
    };
    // Both triangles turning the same way, neither nearly flat.
    const float first = turn(0, 1, 2), second = turn(0, 2, 3);
    if (first * second > 0 && std::fabs(first) > 2000 && std::fabs(second) > 2000) draws.push_back(d);
  }
  return draws;
}

// How a pixel of a veil's draw was covered.
enum class Cover : uint8_t { None, Once, Other };

// What a draw left at each pixel of the screen `px`, into `cover`: black,
// the veil drawn once (`once`, within 3 for the other blending of a turned
// picture in one texture), or anything else (drawn twice).
inline void CoverOf(const std::vector<uint8_t>& px, const Colour& once, std::vector<Cover>& cover) {
  cover.resize(static_cast<size_t>(ScreenW) * ScreenH);
  for (size_t i = 0; i < cover.size(); ++i) {
    const uint8_t* p = &px[i * 4];
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
      cover[i] = Cover::None;
    } else {
      const bool near = std::abs(p[0] - once[0]) <= 3 && std::abs(p[1] - once[1]) <= 3 && std::abs(p[2] - once[2]) <= 3;
      cover[i] = near ? Cover::Once : Cover::Other;
    }
  }
}

// Whether some pixel within two of (x, y) is covered as `c`.
inline bool Within2(const std::vector<Cover>& cover, int x, int y, Cover c) {
  for (int ny = std::max(y - 2, 0); ny <= std::min(y + 2, ScreenH - 1); ++ny) {
    for (int nx = std::max(x - 2, 0); nx <= std::min(x + 2, ScreenW - 1); ++nx) {
      if (cover[static_cast<size_t>(ny) * ScreenW + nx] == c) return true;
    }
  }
  return false;
}

// Where a tiled draw `got` of the veil covers the screen otherwise than the
// draw `want` of the veil in one texture: pixels drawn more than once,
// pixels `want` covers that `got` leaves out (a crack), and pixels `got`
// covers far from anything `want` covers. Both outlines may lie up to two
// pixels apart (the picture in one texture is turned by another sampler).
struct Seams {
  int twice = 0, gaps = 0, strays = 0;
  std::string first;
  int Count() const { return twice + gaps + strays; }
};
inline Seams SeamsOf(const std::vector<Cover>& got, const std::vector<Cover>& want) {
  Seams seams;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i] && got[i] != Cover::Other) continue;
    const int x = static_cast<int>(i % ScreenW), y = static_cast<int>(i / ScreenW);
    const char* what = nullptr;
    if (got[i] == Cover::Other) {
      ++seams.twice;
      what = "drawn twice";
    } else if (got[i] == Cover::None && want[i] == Cover::Once && !Within2(want, x, y, Cover::None)) {
      ++seams.gaps;
      what = "left out";
    } else if (got[i] == Cover::Once && want[i] == Cover::None && !Within2(want, x, y, Cover::Once)) {
      ++seams.strays;
      what = "drawn outside";
    }
    if (what != nullptr && seams.first.empty()) {
      seams.first = std::string(what) + " at (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  }
  return seams;
}

// Draws the veil `image` by `d`, blended. What the draw answered.
inline int Perform(int image, const SeamDraw& d) {
  if (d.quad) {
    const float* p = d.corners;
    return DrawImageQuad(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], image, 1);
  }
  return DrawImageRotated(d.cx, d.cy, d.scale, d.angle, image, 1, d.mirror);
}

// Where a draw surely covers the screen: the middle of the quad, or the
// centre of the turned picture.
inline int MiddleOf(const SeamDraw& d) {
  const float* p = d.corners;
  const int x = d.quad ? static_cast<int>((p[0] + p[2] + p[4] + p[6]) / 4) : static_cast<int>(d.cx);
  const int y = d.quad ? static_cast<int>((p[1] + p[3] + p[5] + p[7]) / 4) : static_cast<int>(d.cy);
  return y * ScreenW + x;
}

}  // namespace veil
