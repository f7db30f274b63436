// PNG pictures: libpng's simplified reader for 8-bit files, and its full
// reader for 16-bit ones.
#include "platform/sdl/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace {

// The largest picture the game takes: 16 million pixels (64 MB decoded), no
// side above 16384. A bigger claim is a broken or hostile file.
constexpr uint64_t MaxPicturePixels = 16u * 1024u * 1024u;
constexpr uint32_t MaxPictureSide = 16384;

// Whether the game takes a picture of this size.
bool SizeTaken(uint32_t width, uint32_t height) {
  return width != 0 && height != 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
         static_cast<uint64_t>(width) * height <= MaxPicturePixels;
}

// Gives `out` room for the pixels of a picture of this size. false when
// there is no memory for it.
bool Allocate(Pixels& out, uint32_t width, uint32_t height) {
  out.size = static_cast<size_t>(width) * height * 4;
  out.data.reset(new (std::nothrow) uint8_t[out.size]);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  return out.data != nullptr;
}

// Whether every chunk of the PNG fits in the bytes there are: libpng would
// otherwise allocate what a chunk's length claims before finding it missing.
bool ChunksFit(const std::vector<uint8_t>& bytes) {
  static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) return false;
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const uint8_t* p = bytes.data() + at;
    uint64_t length = static_cast<uint64_t>(p[0]) << 24 | static_cast<uint64_t>(p[1]) << 16 |
                      static_cast<uint64_t>(p[2]) << 8 | p[3];
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
    at += 12 + static_cast<size_t>(length);
  }
  return false;
}

// ---- 16-bit files ------------------------------------------------------------
// The simplified reader takes a 16-bit file without a gamma chunk as linear
// light and brightens it on the way to 8 bits (128 becomes 186). The full
// reader, told that the screen is sRGB and that a file without a gamma chunk
// is too, keeps the high byte of each value and converts only where a gamma
// chunk says so, as the simplified reader does for 8-bit files.
//
// libpng reports errors by a long jump back into the function that set it up;
// those functions hold nothing that needs destroying.

// The PNG's bytes and how far libpng has read them.
struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// libpng's read callback: the next `length` bytes, or an error when the
// file ends first.
void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->at) png_error(png, "cut short");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

// libpng's error callback: back to the setjmp of the step that failed.
void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// libpng's warning callback: a warning stops nothing and is not printed.
void IgnoreWarning(png_structp, png_const_charp) {}

// Reads the header and sets the transformations to 8-bit RGBA. false when
// the header cannot be read.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_set_strip_16(png);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(*width) * 4;
}

// Reads every row of the picture into `rows`. false on an error.
bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// Decodes a 16-bit PNG with libpng's full reader into 8-bit RGBA, the
// stored colours kept (above). false for a broken or too large file.
bool DecodeSixteenBit(const std::vector<uint8_t>& bytes, Pixels& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  MemorySource source{bytes.data(), bytes.size(), 0};
  png_uint_32 width = 0, height = 0;
  bool ok = info != nullptr;
  if (ok) {
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    ok = ReadHeader(png, info, &width, &height) && SizeTaken(width, height) && Allocate(out, width, height);
  }
  if (ok) {
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.data.get() + static_cast<size_t>(y) * width * 4;
    ok = ReadRows(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, Pixels& out) {
  if (bytes.empty() || !ChunksFit(bytes)) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  if ((image.format & PNG_FORMAT_FLAG_LINEAR) != 0) {
    png_image_free(&image);
    return DecodeSixteenBit(bytes, out);
  }
  image.format = PNG_FORMAT_RGBA;
  bool ok = SizeTaken(image.width, image.height) && Allocate(out, image.width, image.height) &&
            png_image_finish_read(&image, nullptr, out.data.get(), 0, nullptr);
  png_image_free(&image);
  return ok;
}
