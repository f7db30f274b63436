// The pictures and sounds that the start-up could not load, told in one line.
#include "game/load_report.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int FailedLoad = -1;

// The start-up asks for about 300 files by names of at most 40 characters
// (some 7 KB of names when every load fails); twice that leaves room for more.
constexpr int MissingNamesCapacity = 16384;

// The names of the files that could not be loaded, each kept once, one after
// the other with their terminating zeros, in the order of their first failure.
struct LoadReport {
  bool open = false;
  int pictures = 0;
  int sounds = 0;
  int used = 0;  // bytes of `names` taken
  char names[MissingNamesCapacity] = {};
};
LoadReport Report;

// Whether `path` failed before. Names are compared ignoring ASCII case, as the
// platform looks them up when the exact spelling is not on disk: two names
// that differ only in case lead to the same file.
bool AlreadyMissing(const char* path) {
  for (int at = 0; at < Report.used; at += static_cast<int>(std::strlen(Report.names + at)) + 1) {
    if (strcasecmp(Report.names + at, path) == 0) return true;
  }
  return false;
}

// Counts a failed load in `failures` while a report is open, once for each
// file however often the start-up asks for it. Answers the handle.
int Note(int handle, const char* path, int& failures) {
  if (!Report.open || handle != FailedLoad) return handle;
  if (AlreadyMissing(path)) return handle;
  ++failures;
  // A name that no longer fits is still counted; it cannot be recognised when
  // asked for again, so only then could a file be counted twice.
  const int size = static_cast<int>(std::strlen(path)) + 1;
  if (size <= MissingNamesCapacity - Report.used) {
    std::memcpy(Report.names + Report.used, path, size);
    Report.used += size;
  }
  return handle;
}

// "1 picture", "3 sounds".
std::string Counted(int count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

void BeginLoadReport() {
  Report = LoadReport{};
  Report.open = true;
}

int NotePictureLoad(int handle, const char* path) { return Note(handle, path, Report.pictures); }

int NoteSoundLoad(int handle, const char* path) { return Note(handle, path, Report.sounds); }

void EndLoadReport() {
  const int pictures = Report.pictures;
  const int sounds = Report.sounds;
  const std::string first = Report.names;  // the first failure is kept first
  Report = LoadReport{};
  if (pictures + sounds == 0) return;
  const std::string folder = DataFolder();
  std::fprintf(stderr,
               "Tindrelle: %s and %s could not be loaded from %s (the first: \"%s\"); "
               "the game goes on without them.\n",
               Counted(pictures, "picture").c_str(), Counted(sounds, "sound").c_str(),
               folder.empty() ? "the working folder" : folder.c_str(), first.c_str());
}
