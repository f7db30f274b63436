// File names formatted into a fixed buffer, and the pictures of play loaded by
// such a name together with their size.
#pragma once
#include "game/world.h"

constexpr int PathCapacity = 256;

// Formats a file name into a buffer of 256 bytes; answers the length written,
// or -1 when it does not fit.
int FormatPath(char* buffer, const char* format, ...);

// Loads a picture with its size. A picture that cannot be loaded leaves the
// handle -1 and the size as it was.
void LoadSprite(SpriteRecord& record, const char* path);

// Loads a picture without its size; answers its handle (-1 on failure).
int LoadPicture(const char* path);

// LoadSprite on a formatted file name.
template <typename... Values>
void LoadSpritef(SpriteRecord& record, const char* format, Values... values) {
  char path[PathCapacity];
  FormatPath(path, format, values...);
  LoadSprite(record, path);
}

// Loads a picture by a formatted file name; answers its handle (-1 on failure).
template <typename... Values>
int LoadImagef(const char* format, Values... values) {
  char path[PathCapacity];
  FormatPath(path, format, values...);
  return LoadPicture(path);
}
