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
// Opens a file for reading, found as ResolveDataPath finds it, without
// waiting (a FIFO or a device never holds the game up), and judges it by
// what was opened, so nothing can be swapped in between: its descriptor,
// with `size` set, when it is a plain file of at most `maxBytes`; else -1,
// nothing left open.
int OpenPlainFile(const char* path, size_t maxBytes, size_t& size);
// Reads the first `size` bytes of a file opened by OpenPlainFile into
// `bytes` (fewer should it shrink meanwhile). false on a read error, `bytes`
// then empty. The descriptor stays open.
bool ReadOpenedFile(int fd, size_t size, std::vector<uint8_t>& bytes);
// Reads a whole file opened as OpenPlainFile opens it. false when it cannot
// be read: also when it is not a plain file or is larger than `maxBytes`,
// which is judged before anything is read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes);

}  // namespace backend
