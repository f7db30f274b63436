// Text drawn with FreeType onto a canvas.
#pragma once

#include <string>

#include "canvas.h"

namespace datagen {

class Font {
 public:
  Font() = default;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Open(const std::string& path);

  // Width in pixels of the text at the given pixel size.
  int Measure(const std::string& text, int size);
  // Draws the text with its top at y (the line box of the given size).
  void Draw(Canvas& c, const std::string& text, int x, int top, int size, Colour colour);
  void DrawCentred(Canvas& c, const std::string& text, int cx, int top, int size, Colour colour);
  // Centred text with a dark outline of the given thickness, for text over pictures.
  void DrawOutlined(Canvas& c, const std::string& text, int cx, int top, int size, Colour colour,
                    Colour outline, int thick);
  // Largest size up to maxSize at which the text fits the width.
  int FitSize(const std::string& text, int maxSize, int width);

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
};

}  // namespace datagen
