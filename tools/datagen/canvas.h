// A small RGBA canvas with the few drawing operations the demo pictures need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Colour {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

Colour Rgb(int r, int g, int b, int a = 255);
Colour WithAlpha(Colour c, int a);
Colour Mix(Colour a, Colour b, float t);
Colour Shade(Colour c, float factor);  // <1 darker, >1 lighter
Colour Hsv(float hueDegrees, float s, float v, int a = 255);

class Canvas {
 public:
  Canvas(int w, int h);

  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<uint8_t>& pixels() const { return px_; }
  Colour At(int x, int y) const;

  void Clear(Colour c);
  // Blends c over the pixel with an extra coverage factor (0..1).
  void Blend(int x, int y, Colour c, float coverage = 1.0f);
  void Set(int x, int y, Colour c);

  // Filled shapes; coordinates are in pixels, with soft one-pixel edges for
  // the round ones.
  void FillRect(float x0, float y0, float x1, float y1, Colour c);
  void StrokeRect(float x0, float y0, float x1, float y1, float thick, Colour c);
  void FillEllipse(float cx, float cy, float rx, float ry, Colour c);
  void FillCircle(float cx, float cy, float r, Colour c) { FillEllipse(cx, cy, r, r, c); }
  void RingEllipse(float cx, float cy, float rx, float ry, float thick, Colour c);
  void Line(float x0, float y0, float x1, float y1, float thick, Colour c);
  void FillPolygon(const std::vector<float>& xy, Colour c);
  void VerticalGradient(float y0, float y1, Colour top, Colour bottom);
  // A soft round glow: full colour in the middle falling to nothing at r.
  void Glow(float cx, float cy, float r, Colour c);

  // Draws another canvas over this one at (x, y).
  void Paste(const Canvas& src, int x, int y);
  // Mirrors left to right.
  Canvas Mirrored() const;

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

// Writes an 8-bit RGBA sRGB PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const Canvas& canvas);

}  // namespace datagen
