// Shared pieces of the fuzz targets: a private working directory per fuzzing
// process, writing the input where the game looks for it, the headless
// platform, and small PNG files for the pictures of play.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Creates a fresh directory under $TMPDIR (or /tmp) and makes it the working
// directory, so the game finds the input by its relative path and parallel
// fuzzing processes never share files. Removed again at exit. Call it from
// LLVMFuzzerInitialize with its arguments: the corpus folders, input files
// and path options on the command line are made absolute first (and the
// crash files go to the folder the run started in unless -artifact_prefix
// says otherwise), so they keep meaning what they meant.
void EnterPrivateWorkDir(int* argc, char*** argv);

// Writes `size` bytes to the relative `path`, creating its folders.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
void WriteFile(const std::string& path, const std::string& text);
// Deletes a file if it exists.
void RemoveFile(const std::string& path);
// Reads a whole file (an absolute path outside the work directory).
std::string ReadFile(const std::string& path);

// Starts the platform once per process: no window, no frame pacing, the dummy
// audio device.
void StartHeadlessPlatform();

// A PNG of width x height 8-bit RGBA pixels (stored deflate blocks; written
// without libpng, so the fuzz targets need no decoder headers).
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
// A small picture with a transparent corner, so images also get their opaque twin.
std::vector<uint8_t> TestPicture(int width, int height);

// Every picture name that the stage tables (boss numbers 1-3), the fixed
// picture families of play and the area backgrounds (stages 1-4, areas 1-9)
// ask for, with the size of picture it stands for.
enum class PictureSize { Small, Tile, Background };
struct PictureName {
  std::string path;
  PictureSize size;
};
std::vector<PictureName> PicturesOfPlay();

// Writes a small PNG under every name of PicturesOfPlay().
void WritePicturesOfPlay();

}  // namespace fuzz
