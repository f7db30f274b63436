// PNG pictures: libpng's simplified reader for 8-bit files, and its full
// reader for 16-bit ones, whose colours then go through what the simplified
// reader makes of each 8-bit value.
#include "platform/sdl/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The most memory libpng gives one chunk's data, an inflated iCCP profile
// being the only one that can grow past the file's own bytes (the other
// compressed chunks are never handed to libpng): its built-in default (8 MB
// in libpng 1.6), which the simplified reader keeps and the full reader is
// given. Without one a small file's iCCP could inflate to 4 GB.
static_assert(PNG_USER_CHUNK_MALLOC_MAX > 0 && PNG_USER_CHUNK_MALLOC_MAX <= 64000000,
              "libpng must bound the memory of one chunk");
constexpr png_alloc_size_t PngChunkMemory = PNG_USER_CHUNK_MALLOC_MAX;

// Whether the game takes a picture of this size (MaxPictureSide,
// MaxPicturePixels in platform.h).
bool SizeTaken(uint32_t width, uint32_t height) {
  constexpr uint32_t side = MaxPictureSide;
  return width != 0 && height != 0 && width <= side && height <= side &&
         static_cast<uint64_t>(width) * height <= static_cast<uint64_t>(MaxPicturePixels);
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

// The length field of the chunk at `chunk` (its first four bytes).
size_t ChunkLength(const uint8_t* chunk) {
  return static_cast<size_t>(chunk[0]) << 24 | static_cast<size_t>(chunk[1]) << 16 |
         static_cast<size_t>(chunk[2]) << 8 | chunk[3];
}

// The chunks that decide the pixels: every critical chunk (IHDR, PLTE, IDAT,
// IEND, and any unknown one, which libpng refuses), and the ancillary ones
// that carry transparency or colour. Text (tEXt, zTXt, iTXt), eXIf, pHYs,
// tIME, sPLT, bKGD and the rest draw nothing.
bool DecidesPixels(const uint8_t* name) {
  if ((name[0] & 0x20) == 0) return true;  // critical: an upper-case first letter
  for (const char* kept : {"tRNS", "gAMA", "sRGB", "iCCP", "cHRM", "sBIT"}) {
    if (std::memcmp(name, kept, 4) == 0) return true;
  }
  return false;
}

// Keeps of the PNG only its signature and the chunks that decide its pixels,
// each whole (its CRC too) and in its order, up to IEND, and of iCCP only
// the first: libpng judges them as it would have in the file, and never
// inflates or keeps a text chunk (20 zTXt chunks of 7.9 MB each took 1.7 s
// and 160 MB). The first chunk stays whatever it is, so a file that does not
// start with IHDR is refused as before. false when a chunk runs past the end
// of the bytes (libpng would allocate what its length claims before finding
// it missing) or there is no IEND.
bool KeepChunksThatDecidePixels(std::vector<uint8_t>& bytes) {
  static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) return false;
  // Every chunk fits before any is moved.
  size_t at = 8;
  for (;;) {
    if (at + 12 > bytes.size()) return false;
    const size_t length = ChunkLength(bytes.data() + at);
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  size_t kept = 8;
  bool profileKept = false;
  for (at = 8;;) {
    const uint8_t* chunk = bytes.data() + at;
    const size_t whole = 12 + ChunkLength(chunk);
    const bool end = std::memcmp(chunk + 4, "IEND", 4) == 0;
    // A PNG has one iCCP at most; libpng inflated every one it met (100 of
    // 7.9 MB each cost most of a second).
    const bool laterProfile = std::memcmp(chunk + 4, "iCCP", 4) == 0 && std::exchange(profileKept, true);
    if (at == 8 || (DecidesPixels(chunk + 4) && !laterProfile)) {
      if (kept != at) std::memmove(bytes.data() + kept, chunk, whole);
      kept += whole;
    }
    if (end) break;
    at += whole;
  }
  bytes.resize(kept);
  return true;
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
// each 8-bit value under the colour information libpng took from the file
// (gAMA, sRGB, iCCP, cHRM: a chunk it set aside, for a wrong checksum or
// coming after PLTE, is not in it, as for the 8-bit picture), read off an
// 8-bit ramp of the 256 values carrying that information.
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

// The colour information libpng took from a file's chunks; each part only
// when libpng holds it valid.
struct ColourInfo {
  bool hasIcc = false;
  std::string iccName;
  std::vector<png_byte> iccProfile;
  bool hasSrgb = false;
  int srgbIntent = 0;
  bool hasGamma = false;
  png_fixed_point gamma = 0;
  bool hasChrm = false;
  png_fixed_point chrm[8] = {};
};

// What libpng holds of the colour chunks after reading the header.
ColourInfo ColourInfoOf(png_structp png, png_infop info) {
  ColourInfo c;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0 && profile != nullptr) {
    c.hasIcc = true;
    c.iccName = name != nullptr ? name : "";
    c.iccProfile.assign(profile, profile + length);
  }
  c.hasSrgb = png_get_sRGB(png, info, &c.srgbIntent) != 0;
  c.hasGamma = png_get_gAMA_fixed(png, info, &c.gamma) != 0;
  png_fixed_point* p = c.chrm;
  c.hasChrm = png_get_cHRM_fixed(png, info, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]) != 0;
  return c;
}

// Reads the header, takes the colour information into `colours`, and sets
// the transformations to 8-bit RGBA, the high byte of each value as stored
// (no gamma). false when the header cannot be read.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, ColourInfo& colours) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  colours = ColourInfoOf(png, info);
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
// each channel), carrying `colours`. false when libpng fails.
bool WriteRamp(png_structp png, png_infop info, const ColourInfo& colours, std::string& ramp) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &ramp, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, 256, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colours.hasIcc) {
    png_set_iCCP(png, info, colours.iccName.c_str(), PNG_COMPRESSION_TYPE_BASE, colours.iccProfile.data(),
                 static_cast<png_uint_32>(colours.iccProfile.size()));
  }
  if (colours.hasSrgb) png_set_sRGB(png, info, colours.srgbIntent);
  if (colours.hasGamma) png_set_gAMA_fixed(png, info, colours.gamma);
  if (colours.hasChrm) {
    const png_fixed_point* p = colours.chrm;
    png_set_cHRM_fixed(png, info, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  }
  png_write_info(png, info);
  png_byte row[256 * 3];
  for (int v = 0; v < 256; ++v) row[v * 3] = row[v * 3 + 1] = row[v * 3 + 2] = static_cast<png_byte>(v);
  png_write_row(png, row);
  png_write_end(png, info);
  return true;
}

// What the 8-bit reader draws for each stored value under `colours`. false
// when the ramp cannot be made.
bool EightBitColours(const ColourInfo& colours, uint8_t table[256]) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::string ramp;
  const bool written = info != nullptr && WriteRamp(png, info, colours, ramp);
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
  ColourInfo colours;
  bool ok = info != nullptr;
  if (ok) {
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    // What a chunk (an iCCP profile) may inflate to, as the simplified
    // reader has it by default.
    png_set_chunk_malloc_max(png, PngChunkMemory);
    ok = ReadHeader(png, info, &width, &height, colours) && SizeTaken(width, height) &&
         Allocate(out, width, height);
  }
  if (ok) {
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.data.get() + static_cast<size_t>(y) * width * 4;
    ok = ReadRows(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  uint8_t table[256];
  if (!ok || !EightBitColours(colours, table)) return false;
  for (size_t i = 0; i < out.size; i += 4) {
    for (size_t k = i; k < i + 3; ++k) out.data[k] = table[out.data[k]];
  }
  return true;
}

}  // namespace

bool DecodePng(std::vector<uint8_t> bytes, Pixels& out) {
  if (!KeepChunksThatDecidePixels(bytes)) return false;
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
