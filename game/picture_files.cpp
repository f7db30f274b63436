// File names formatted into a fixed buffer, and pictures loaded by them.
#include "game/picture_files.h"

#include <cstdarg>
#include <cstdio>

#include "game/load_report.h"
#include "platform/platform.h"

int FormatPath(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, PathCapacity, format, args);
  va_end(args);
  if (n < 0 || n >= PathCapacity) {
    buffer[0] = '\0';  // a cut name would open the wrong file
    return -1;
  }
  return n;
}

void LoadSprite(SpriteRecord& record, const char* path) {
  record.handle = NotePictureLoad(LoadImageFile(path, 0), path);
  QueryImageSize(record.handle, &record.width, &record.height);
}

int LoadPicture(const char* path) { return NotePictureLoad(LoadImageFile(path, 0), path); }
