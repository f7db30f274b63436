// The pictures and sounds that the start-up could not load, told in one line.
#include "game/load_report.h"

#include <cstdio>
#include <string>

#include "game/picture_files.h"
#include "platform/platform.h"

namespace {

constexpr int FailedLoad = -1;

struct LoadReport {
  bool open = false;
  int pictures = 0;
  int sounds = 0;
  char first[PathCapacity] = {};
};
LoadReport Report;

// Counts a failed load in `failures` while a report is open, keeping the
// path of the first failure of either kind. Answers the handle.
int Note(int handle, const char* path, int& failures) {
  if (!Report.open || handle != FailedLoad) return handle;
  if (Report.pictures + Report.sounds == 0) std::snprintf(Report.first, PathCapacity, "%s", path);
  ++failures;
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
  const LoadReport closed = Report;
  Report = LoadReport{};
  if (closed.pictures + closed.sounds == 0) return;
  const std::string folder = DataFolder();
  std::fprintf(stderr,
               "Tindrelle: %s and %s could not be loaded from %s (the first: \"%s\"); "
               "the game goes on without them.\n",
               Counted(closed.pictures, "picture").c_str(), Counted(closed.sounds, "sound").c_str(),
               folder.empty() ? "the working folder" : folder.c_str(), closed.first);
}
