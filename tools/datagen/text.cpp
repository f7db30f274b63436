/*
 * Draws text onto a Canvas with FreeType, one glyph at a time. The library and face are held as
 * void pointers, so the header needs no FreeType includes. Open must succeed before Measure or any
 * drawing method is called. Centring, outlining and size fitting are all built from Measure and
 * Draw.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace datagen {

namespace {
FT_Library Lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face Face(void* p) { return static_cast<FT_Face>(p); }
}  // namespace

Font::~Font() {
  // The face is released before the library it came from; if Open failed at the face, only the
  // library is set and freed.
  if (face_) FT_Done_Face(Face(face_));
  if (library_) FT_Done_FreeType(Lib(library_));
}

bool Font::Open(const std::string& path) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return false;
  face_ = face;
  return true;
}

int Font::Measure(const std::string& text, int size) {
  FT_Face face = Face(face_);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  long pen = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0) continue;
    // Advances are 26.6 fixed point, so shifting by 6 gives whole pixels; a character FreeType
    // cannot load adds no width.
    pen += face->glyph->advance.x >> 6;
  }
  return static_cast<int>(pen);
}

void Font::Draw(Canvas& c, const std::string& text, int x, int top, int size, Colour colour) {
  FT_Face face = Face(face_);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  int baseline = top + static_cast<int>(face->size->metrics.ascender >> 6);
  int pen = x;
  for (unsigned char ch : text) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      for (unsigned col = 0; col < bm.width; ++col) {
        // Bitmap rows are pitch bytes apart, which can exceed the width; coverage 0–255 becomes
        // the blend amount, so 128 blends about half.
        unsigned char cov = bm.buffer[row * bm.pitch + col];
        if (cov) c.Blend(pen + g->bitmap_left + static_cast<int>(col),
                         baseline - g->bitmap_top + static_cast<int>(row), colour, cov / 255.0f);
      }
    }
    pen += static_cast<int>(g->advance.x >> 6);
  }
}

void Font::DrawCentred(Canvas& c, const std::string& text, int cx, int top, int size,
                       Colour colour) {
  Draw(c, text, cx - Measure(text, size) / 2, top, size, colour);
}

void Font::DrawOutlined(Canvas& c, const std::string& text, int cx, int top, int size,
                        Colour colour, Colour outline, int thick) {
  int x = cx - Measure(text, size) / 2;
  for (int dy = -thick; dy <= thick; ++dy)
    for (int dx = -thick; dx <= thick; ++dx)
      if ((dx || dy) && dx * dx + dy * dy <= thick * thick + 1)
        Draw(c, text, x + dx, top + dy, size, outline);
  Draw(c, text, x, top, size, colour);
}

int Font::FitSize(const std::string& text, int maxSize, int width) {
  int size = maxSize;
  while (size > 8 && Measure(text, size) > width) --size;
  return size;
}

}  // namespace datagen
