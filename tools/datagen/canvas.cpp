/*
 * Draws into an RGBA canvas kept as one byte vector of width × height × 4 bytes, row by row from
 * the top, and writes it out as PNG. The colour helpers build, mix and shade 8-bit colours,
 * clamping and rounding through Clamp8. The shape routines work out a pixel box clipped to the
 * canvas, compute a coverage value per pixel from a distance or from sample points, and pass it to
 * Blend, which composites the colour over what is there; Set and Clear overwrite instead. WritePng
 * reads the same buffer through pixels(), one row at a time.
 */
#include "canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datagen {

namespace {

// Rounds to nearest by adding 0.5 before truncating, so 127.6 becomes 128; anything at or below 0
// or at or above 255 is pinned to that end of the range.
uint8_t Clamp8(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v + 0.5f);
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // t is where p projects onto the segment, as a fraction of its length; a zero-length segment
  // gives t = 0, so the distance is to a and there is no division by zero.
  float t = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
  // Clamping t measures to the nearest endpoint when the projection falls outside the segment:
  // a=(0,0), b=(10,0), p=(15,3) gives t=1.5, clamped to 1, and a distance of sqrt(25+9) ≈ 5.83.
  t = Clamp01(t);
  float qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

}  // namespace

// Values outside 0..255 are clamped, so Rgb(300, -5, 0) gives (255, 0, 0, 255).
Colour Rgb(int r, int g, int b, int a) {
  return Colour{Clamp8(static_cast<float>(r)), Clamp8(static_cast<float>(g)),
                Clamp8(static_cast<float>(b)), Clamp8(static_cast<float>(a))};
}

Colour WithAlpha(Colour c, int a) {
  c.a = Clamp8(static_cast<float>(a));
  return c;
}

// Interpolates every channel, alpha included; t is not clamped here, but Clamp8 keeps the results
// in range. Halfway between 0 and 255 gives 127.5, which rounds to 128.
Colour Mix(Colour a, Colour b, float t) {
  return Colour{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t),
                Clamp8(a.b + (b.b - a.b) * t), Clamp8(a.a + (b.a - a.a) * t)};
}

Colour Shade(Colour c, float f) {
  if (f <= 1.0f) return Colour{Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f), c.a};
  // Above 1, the excess moves each channel toward white, so f = 1.5 takes 100 to 100 + 155 × 0.5 =
  // 177.5, which rounds to 178; alpha is kept in both branches.
  float t = f - 1.0f;
  return Colour{Clamp8(c.r + (255 - c.r) * t), Clamp8(c.g + (255 - c.g) * t),
                Clamp8(c.b + (255 - c.b) * t), c.a};
}

Colour Hsv(float h, float s, float v, int a) {
  // Hue is wrapped into 0..360, so -30 becomes 330.
  h = std::fmod(h, 360.0f);
  if (h < 0) h += 360.0f;
  float c = v * s;
  // c is the chroma and x the middle component, set by where the hue falls within its 60° sector;
  // m then lifts all three channels. For h=90, s=1, v=1: c=1, x=0.5, and the second sector gives
  // (128, 255, 0).
  float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
  float m = v - c;
  float r = 0, g = 0, b = 0;
  if (h < 60) { r = c; g = x; }
  else if (h < 120) { r = x; g = c; }
  else if (h < 180) { g = c; b = x; }
  else if (h < 240) { g = x; b = c; }
  else if (h < 300) { r = x; b = c; }
  else { r = c; b = x; }
  return Colour{Clamp8((r + m) * 255), Clamp8((g + m) * 255), Clamp8((b + m) * 255),
                Clamp8(static_cast<float>(a))};
}

// Sizes below 1 are raised to 1, so the buffer is never empty; it starts all zero, which is
// transparent black.
Canvas::Canvas(int w, int h) : w_(std::max(1, w)), h_(std::max(1, h)),
                               px_(static_cast<size_t>(w_) * h_ * 4, 0) {}

// Reads outside the canvas return transparent black instead of touching the buffer.
Colour Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return Colour{0, 0, 0, 0};
  const uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  return Colour{p[0], p[1], p[2], p[3]};
}

void Canvas::Clear(Colour c) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = c.r; px_[i + 1] = c.g; px_[i + 2] = c.b; px_[i + 3] = c.a;
  }
}

void Canvas::Set(int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
}

// Source-over compositing with straight colour: sa is the source alpha times coverage, oa = sa +
// da(1 − sa) is the result alpha, and each channel is the alpha-weighted sum divided by oa. Opaque
// red at coverage 0.5 over opaque blue gives sa=0.5, k=0.5, oa=1, so (128, 0, 128, 255).
void Canvas::Blend(int x, int y, Colour c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float sa = c.a / 255.0f * Clamp01(coverage);
  // Zero coverage or a fully transparent colour leaves the pixel as it was.
  if (sa <= 0.0f) return;
  uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  float da = p[3] / 255.0f;
  float oa = sa + da * (1.0f - sa);
  if (oa <= 0.0f) return;
  float k = da * (1.0f - sa);
  p[0] = Clamp8((c.r * sa + p[0] * k) / oa);
  p[1] = Clamp8((c.g * sa + p[1] * k) / oa);
  p[2] = Clamp8((c.b * sa + p[2] * k) / oa);
  p[3] = Clamp8(oa * 255.0f);
}

// The corners may come in either order; the box is widened outward to whole pixels and every pixel
// in it gets full coverage, so x from 10.3 to 12.2 fills columns 10, 11 and 12 with hard edges.
void Canvas::FillRect(float x0, float y0, float x1, float y1, Colour c) {
  int ix0 = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))));
  int iy0 = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))));
  int ix1 = std::min(w_, static_cast<int>(std::ceil(std::max(x0, x1))));
  int iy1 = std::min(h_, static_cast<int>(std::ceil(std::max(y0, y1))));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) Blend(x, y, c);
}

// The top and bottom bands span the full width and the side bands only run between them, so no
// corner pixel is blended twice, which would darken a translucent stroke.
void Canvas::StrokeRect(float x0, float y0, float x1, float y1, float t, Colour c) {
  FillRect(x0, y0, x1, y0 + t, c);
  FillRect(x0, y1 - t, x1, y1, c);
  FillRect(x0, y0 + t, x0 + t, y1 - t, c);
  FillRect(x1 - t, y0 + t, x1, y1 - t, c);
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, Colour c) {
  if (rx <= 0 || ry <= 0) return;
  // The box reaches one pixel past the radius so the soft edge is not clipped.
  int x0 = std::max(0, static_cast<int>(std::floor(cx - rx - 1)));
  int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(cx + rx + 1)));
  int y0 = std::max(0, static_cast<int>(std::floor(cy - ry - 1)));
  int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(cy + ry + 1)));
  float rmin = std::min(rx, ry);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      float d = std::sqrt(dx * dx + dy * dy);
      // d is the normalised distance from the centre, 1 on the outline; (1 − d) × rmin turns it
      // into roughly pixels inside the edge, and +0.5 makes a pixel centred on the edge half
      // covered. With r=10, a pixel centre at distance 10.2 gets 0.3.
      float cov = Clamp01((1.0f - d) * rmin + 0.5f);
      if (cov > 0.0f) Blend(x, y, c, cov);
    }
  }
}

void Canvas::RingEllipse(float cx, float cy, float rx, float ry, float t, Colour c) {
  if (rx <= 0 || ry <= 0) return;
  int x0 = std::max(0, static_cast<int>(std::floor(cx - rx - t - 1)));
  int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(cx + rx + t + 1)));
  int y0 = std::max(0, static_cast<int>(std::floor(cy - ry - t - 1)));
  int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(cy + ry + t + 1)));
  float rmin = std::min(rx, ry);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      // d is roughly the distance in pixels from the outline, so coverage is full within t/2 of it
      // and fades over about one pixel; t=4 and d=2 give 0.5.
      float d = std::fabs(std::sqrt(dx * dx + dy * dy) - 1.0f) * rmin;
      float cov = Clamp01(t * 0.5f - d + 0.5f);
      if (cov > 0.0f) Blend(x, y, c, cov);
    }
  }
}

void Canvas::Line(float ax, float ay, float bx, float by, float t, Colour c) {
  float r = t * 0.5f;
  int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - r - 1)));
  int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(std::max(ax, bx) + r + 1)));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r - 1)));
  int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(std::max(ay, by) + r + 1)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float d = SegmentDistance(x + 0.5f, y + 0.5f, ax, ay, bx, by);
      // Pixels within r = t/2 of the segment are covered, fading over one pixel; since the
      // distance is to the nearest point, endpoints included, the line ends come out rounded.
      float cov = Clamp01(r - d + 0.5f);
      if (cov > 0.0f) Blend(x, y, c, cov);
    }
  }
}

// xy holds x,y pairs; an odd trailing value is ignored and fewer than three points draw nothing.
// Each pixel is tested at four sample points with the even-odd crossing rule, so coverage is 0.25,
// 0.5, 0.75 or 1 and self-overlapping parts cancel out.
void Canvas::FillPolygon(const std::vector<float>& xy, Colour c) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
  for (size_t i = 0; i < n; ++i) {
    minx = std::min(minx, xy[2 * i]); maxx = std::max(maxx, xy[2 * i]);
    miny = std::min(miny, xy[2 * i + 1]); maxy = std::max(maxy, xy[2 * i + 1]);
  }
  int x0 = std::max(0, static_cast<int>(std::floor(minx)));
  int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(maxx)));
  int y0 = std::max(0, static_cast<int>(std::floor(miny)));
  int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(maxy)));
  // Four samples per pixel for a softer edge.
  static const float Off[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int inside = 0;
      for (const auto& o : Off) {
        float px = x + o[0], py = y + o[1];
        bool in = false;
        // j trails i, so the first pass checks the closing edge from the last vertex to the first;
        // horizontal edges fail the first test, which skips the division before it can divide by
        // zero.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
          float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
          if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        inside += in ? 1 : 0;
      }
      if (inside) Blend(x, y, c, inside / 4.0f);
    }
  }
}

void Canvas::VerticalGradient(float y0, float y1, Colour top, Colour bottom) {
  int iy0 = std::max(0, static_cast<int>(y0));
  int iy1 = std::min(h_, static_cast<int>(y1));
  for (int y = iy0; y < iy1; ++y) {
    // Row y gets t = (y − y0)/(y1 − y0 − 1), so the first row is exactly top and row y1 − 1
    // exactly bottom; with 0..480, row 479 has t = 1. A band one row high or less uses top
    // throughout.
    float t = (y1 - y0) > 1 ? (y - y0) / (y1 - y0 - 1) : 0.0f;
    Colour c = Mix(top, bottom, t);
    for (int x = 0; x < w_; ++x) Blend(x, y, c);
  }
}

void Canvas::Glow(float cx, float cy, float r, Colour c) {
  if (r <= 0) return;
  int x0 = std::max(0, static_cast<int>(std::floor(cx - r)));
  int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(cx + r)));
  int y0 = std::max(0, static_cast<int>(std::floor(cy - r)));
  int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(cy + r)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) / r;
      if (d >= 1.0f) continue;
      // Coverage falls with the square of the remaining distance: 1 at the centre, 0.25 halfway
      // out and 0 at r.
      float k = (1.0f - d) * (1.0f - d);
      Blend(x, y, c, k);
    }
  }
}

void Canvas::Paste(const Canvas& src, int ox, int oy) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      Colour c = src.At(x, y);
      // Fully transparent source pixels are skipped; anything landing outside this canvas is
      // dropped by Blend's bounds check.
      if (c.a) Blend(ox + x, oy + y, c);
    }
}

Canvas Canvas::Mirrored() const {
  Canvas out(w_, h_);
  // Set copies each pixel exactly, alpha included, so the mirror does not blend over anything.
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.Set(w_ - 1 - x, y, At(x, y));
  return out;
}

bool WritePng(const std::string& path, const Canvas& canvas) {
  // The file is opened first, so a path that cannot be opened returns false before libpng
  // allocates anything.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  // libpng reports an error by jumping back here, which frees its structs, closes the file and
  // returns false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()),
               static_cast<png_uint_32>(canvas.height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  // The canvas buffer already has the row layout declared in the header (8-bit RGBA, top row
  // first), so each row is passed straight from it.
  const auto& px = canvas.pixels();
  for (int y = 0; y < canvas.height(); ++y)
    png_write_row(png, const_cast<png_bytep>(&px[static_cast<size_t>(y) * canvas.width() * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The flush and the close must succeed as well, so a write error that only shows when buffered
  // data reaches the disk still returns false.
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

}  // namespace datagen
