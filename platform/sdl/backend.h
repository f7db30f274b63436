// Shared state of the SDL backend: what the window, drawing, key and file
// parts need from each other. Nothing above platform/ includes this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace backend {

// The renderer that draws the back screen; null before InitPlatform and after
// ShutdownPlatform.
SDL_Renderer* Renderer();
// Width and height of the back screen in pixels.
int ScreenWidth();
int ScreenHeight();
// Whether draw calls do their pixel work (the harness may turn it off).
bool DrawingEnabled();

// Frees every loaded image (before the renderer goes away).
void ReleaseAllImages();
// Closes every open data file.
void CloseAllFiles();
// Takes a fresh snapshot of the key states (the keyboard or the script).
void RefreshKeys();
// Forgets every key state (the script stays).
void ResetKeys();
// The game's scan code for an SDL scancode, 0 when it has none.
int ScanCodeFromSdl(int sdlScancode);

// The path to use for a data file: the path itself when it exists, else the
// path with every folder and file name looked up case-insensitively. When no
// such file exists either, the path itself (so opening it fails as usual).
std::string ResolveDataPath(const char* path);
// Reads a whole file, found as ResolveDataPath finds it. false when it cannot
// be read: also when it is not a plain file (a FIFO or a device is never
// waited on) or is larger than `maxBytes`, which is judged on the opened file
// before anything is read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes);

}  // namespace backend
