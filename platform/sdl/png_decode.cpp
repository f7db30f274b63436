// PNG pictures: libpng's simplified reader for 8-bit files, and its full
// reader for 16-bit ones, whose colours then go through what the simplified
// reader makes of each 8-bit value.
#include "platform/sdl/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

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
// A 16-bit picture draws as the 8-bit picture of its high bytes would, with
// the same colour chunks. The simplified reader cannot give that: it takes a
// 16-bit file without a gamma chunk as linear light (128 becomes 186), and
// even told otherwise it converts under a gamma chunk at 16 bits before
// cutting to 8, so the low bytes move the result (up to 19 levels) and a
// ramp of v * 257 lands a level away from v here and there. So the full
// reader keeps the high byte of each value with no conversion at all, and
// the colours then go through a table of what the simplified reader makes of
// each 8-bit value under the file's colour chunks (gAMA, sRGB, iCCP, cHRM),
// read off an 8-bit ramp of the 256 values carrying the same chunks.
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

// Reads the header and sets the transformations to 8-bit RGBA, the high
// byte of each value as stored (no gamma). false when the header cannot be
// read.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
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

// libpng's write callback: appends to the std::string given as the io pointer.
void WriteToMemory(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}

// Writes into `ramp` an 8-bit RGB PNG of one row, the 256 values (0..255 in
// each channel), with the colour chunks of `bytes` copied as they are. false
// when libpng fails.
bool WriteRamp(png_structp png, png_infop info, const std::vector<uint8_t>& bytes, std::string& ramp) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &ramp, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, 256, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The chunks before the pixels (ChunksFit has checked that they fit, up
  // to IEND).
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint8_t* p = bytes.data() + at;
    const size_t length = static_cast<size_t>(p[0]) << 24 | static_cast<size_t>(p[1]) << 16 |
                          static_cast<size_t>(p[2]) << 8 | p[3];
    if (std::memcmp(p + 4, "IDAT", 4) == 0 || std::memcmp(p + 4, "IEND", 4) == 0) break;
    for (const char* kept : {"gAMA", "sRGB", "iCCP", "cHRM"}) {
      if (std::memcmp(p + 4, kept, 4) == 0) png_write_chunk(png, p + 4, p + 8, length);
    }
    at += 12 + length;
  }
  png_byte row[256 * 3];
  for (int v = 0; v < 256; ++v) row[v * 3] = row[v * 3 + 1] = row[v * 3 + 2] = static_cast<png_byte>(v);
  png_write_row(png, row);
  png_write_end(png, info);
  return true;
}

// What the 8-bit reader draws for each stored value under the colour chunks
// of `bytes`. false when the ramp cannot be made.
bool EightBitColours(const std::vector<uint8_t>& bytes, uint8_t table[256]) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::string ramp;
  const bool written = info != nullptr && WriteRamp(png, info, bytes, ramp);
  png_destroy_write_struct(&png, &info);
  Pixels drawn;
  if (!written || !DecodePng(std::vector<uint8_t>(ramp.begin(), ramp.end()), drawn) || drawn.width != 256) {
    return false;
  }
  for (int v = 0; v < 256; ++v) table[v] = drawn.data[v * 4];
  return true;
}

// Decodes a 16-bit PNG with libpng's full reader into 8-bit RGBA, drawn as
// the 8-bit picture of its high bytes (above). false for a broken or too
// large file.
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
  uint8_t table[256];
  if (!ok || !EightBitColours(bytes, table)) return false;
  for (size_t i = 0; i < out.size; i += 4) {
    for (size_t k = i; k < i + 3; ++k) out.data[k] = table[out.data[k]];
  }
  return true;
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
