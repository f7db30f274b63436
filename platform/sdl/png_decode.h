// PNG pictures decoded into 8-bit straight RGBA.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

// Decoded pixels: 8-bit straight RGBA, row by row, left uninitialised until
// the decoder writes them (a zero fill would only touch every page once more).
struct Pixels {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  int width = 0;
  int height = 0;
};

// Decodes a PNG held in memory: any colour type and depth, with its alpha
// (and a transparent colour as alpha). A gamma chunk other than the
// screen's (sRGB, 1/2.2) has the colours converted from it: a file marked
// linear (gamma 1.0) that stores 128 draws it as 186; without one the stored
// colours are drawn. A 16-bit file draws exactly as the 8-bit file of the
// high byte of each of its values with the same chunks would, whatever its
// low bytes and whatever its gamma. Only the chunks that decide the pixels
// reach libpng (every critical chunk, tRNS, gAMA, sRGB, cHRM, sBIT and the
// first iCCP, each as it is in the file): a text chunk is never inflated.
// Takes the bytes to change them in place. false for a file that is broken, cut short,
// or larger than the game takes (over MaxPicturePixels, 32 Mi pixels, or
// MaxPictureSide, 16384, on a side: platform.h).
bool DecodePng(std::vector<uint8_t> bytes, Pixels& out);
