// Writing test pictures: 8-bit RGBA through libpng's simplified writer, any
// depth and colour type through its full writer, and a file's bytes. Shared
// by the drawing and the picture-file tests.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes a `w` x `h` PNG of 8-bit straight RGBA. false when it cannot.
inline bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), w * 4, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The colour chunk of a test picture: a gAMA of `gamma` when above 0, an
// sRGB chunk when `srgb`, or none.
struct ColourChunk {
  double gamma = 0;
  bool srgb = false;
};

// A PNG of `depth` 8 or 16 bits whose rows hold `rows`: the 16-bit samples
// of each pixel in turn (an 8-bit file stores their high bytes).
inline bool WriteDeepPng(const std::string& path, int depth, int colourType,
                         const std::vector<std::vector<uint16_t>>& rows, ColourChunk chunk, bool interlaced) {
  const int channels = colourType == PNG_COLOR_TYPE_GRAY         ? 1
                       : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : colourType == PNG_COLOR_TYPE_RGB        ? 3
                                                                 : 4;
  const int width = static_cast<int>(rows[0].size()) / channels, height = static_cast<int>(rows.size());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::vector<png_byte>> bytes;
  for (const auto& samples : rows) {
    bytes.emplace_back();
    for (uint16_t v : samples) {
      bytes.back().push_back(static_cast<png_byte>(v >> 8));
      if (depth == 16) bytes.back().push_back(static_cast<png_byte>(v & 0xFF));
    }
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (chunk.gamma > 0) png_set_gAMA(png, info, chunk.gamma);
  if (chunk.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (auto& row : bytes) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// The bytes of a file; empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole of `path`. false when it cannot.
inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}
