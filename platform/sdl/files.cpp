// Data files: opened whole into memory (up to MaxDataFileBytes), read line
// by line (lines end at CR LF only) or value by value with a small
// scanf-like reader.
#include <climits>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace {

struct DataFile {
  bool open = false;
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};

// Slot i holds file handle i + 1; closed slots are handed out again.
std::vector<DataFile> files;

DataFile* FindFile(int handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > files.size()) return nullptr;
  DataFile& f = files[handle - 1];
  return f.open ? &f : nullptr;
}

// The separators that "%d" and a space in the format skip. Not tabs: area
// files rely on a tab not separating values.
bool IsSkippedSpace(uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

void SkipSpaces(DataFile& f) {
  while (f.pos < f.bytes.size() && IsSkippedSpace(f.bytes[f.pos])) ++f.pos;
}

enum class NumberResult { Stored, NotANumber, EndOfFile };

// Reads an optional minus sign and decimal digits after skipping spaces, CR
// and LF; a plus sign is not part of a number. Values beyond the int range
// clamp to INT_MIN / INT_MAX (all their digits are still consumed). When no
// digit follows, nothing past the skipped spaces is consumed, the sign
// included.
NumberResult ReadNumber(DataFile& f, int* out) {
  SkipSpaces(f);
  if (f.pos >= f.bytes.size()) return NumberResult::EndOfFile;
  size_t p = f.pos;
  const bool negative = f.bytes[p] == '-';
  if (negative) ++p;
  if (p >= f.bytes.size() || f.bytes[p] < '0' || f.bytes[p] > '9') return NumberResult::NotANumber;
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  while (p < f.bytes.size() && f.bytes[p] >= '0' && f.bytes[p] <= '9') {
    magnitude = magnitude * 10 + (f.bytes[p] - '0');
    if (magnitude > limit) magnitude = limit;
    ++p;
  }
  f.pos = p;
  if (out != nullptr) *out = static_cast<int>(negative ? -magnitude : magnitude);
  return NumberResult::Stored;
}

}  // namespace

namespace backend {

void CloseAllFiles() { files.clear(); }

}  // namespace backend

int OpenDataFile(const char* path, int flags) {
  DataFile opened;
  if (path == nullptr || !backend::ReadWholeFile(path, opened.bytes, MaxDataFileBytes)) return 0;
  opened.open = true;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i].open) {
      files[i] = std::move(opened);
      return static_cast<int>(i) + 1;
    }
  }
  files.push_back(std::move(opened));
  return static_cast<int>(files.size());
}

int ReadTextLine(char* buffer, int capacity, int file) {
  DataFile* f = FindFile(file);
  if (f == nullptr || buffer == nullptr || capacity <= 0) return -1;
  if (f->pos >= f->bytes.size()) return -1;

  // The line runs up to the first CR LF or the end of the file.
  const uint8_t* data = f->bytes.data();
  const size_t size = f->bytes.size();
  size_t end = f->pos;
  while (end < size && !(data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')) ++end;
  size_t length = end - f->pos;
  const size_t room = static_cast<size_t>(capacity) - 1;

  if (length <= room) {
    std::memcpy(buffer, data + f->pos, length);
    buffer[length] = '\0';
    f->pos = end < size ? end + 2 : end;  // past the CR LF
    return static_cast<int>(length);
  }
  if (room == 0) {
    // Nothing fits: skip the whole line so that a reading loop still ends.
    buffer[0] = '\0';
    f->pos = end < size ? end + 2 : end;
    return 0;
  }
  // A longer line is cut; its rest is read as the next line.
  std::memcpy(buffer, data + f->pos, room);
  buffer[room] = '\0';
  f->pos += room;
  return static_cast<int>(room);
}

int ReadFormatted(int file, const char* format, ...) {
  DataFile* f = FindFile(file);
  if (f == nullptr || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  int stored = 0;
  bool ended = false;  // the end of the file stopped the reading
  for (const char* c = format; *c != '\0'; ++c) {
    if (*c == '%' && c[1] == 'd') {
      ++c;
      NumberResult r = ReadNumber(*f, va_arg(args, int*));
      if (r == NumberResult::Stored) {
        ++stored;
        continue;
      }
      ended = r == NumberResult::EndOfFile;
      break;
    }
    if (*c == '%' && c[1] == '%') ++c;  // a literal percent sign
    else if (*c == '%') break;          // no other conversion is known
    if (*c == ' ') {
      SkipSpaces(*f);
      continue;
    }
    // Any other character must come next in the file.
    if (f->pos >= f->bytes.size()) {
      ended = true;
      break;
    }
    if (f->bytes[f->pos] != static_cast<uint8_t>(*c)) break;
    ++f->pos;
  }
  va_end(args);
  return stored == 0 && ended ? -1 : stored;
}

int CloseDataFile(int file) {
  DataFile* f = FindFile(file);
  if (f == nullptr) return -1;
  *f = DataFile{};
  return 0;
}
