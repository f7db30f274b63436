// Hooks for the replay harness and the tests: run headless, feed keys from a
// script, read back what was drawn. Not used by the game itself.
#pragma once
#include <cstdint>
#include <string>

// Before InitPlatform: no visible window (SDL's dummy video driver, the
// software renderer, the dummy audio device), and PresentFrame does not wait.
void SetHeadless(bool headless);
// Replaces the keyboard: from the next PumpWindowMessages on, IsKeyDown answers
// from this table of 256 scan codes (nonzero = down), copied at the call.
// nullptr gives the keyboard back.
void SetScriptedKeys(const uint8_t* down256);
// Whether each draw call really draws. Off: the game makes every call, the
// platform skips the pixel work.
void SetDrawingEnabled(bool enabled);
// Reads the draw target back as 640x480 RGBA (row-major, 4 bytes a pixel).
bool ReadDrawTarget(uint8_t* rgba, int width, int height);
// Writes the draw target as a PNG. false on failure.
bool SaveDrawTargetPng(const std::string& path);

// A log of the draw calls made while it is set, for tests that check where
// and how the game draws (not what the pixels become). Each entry names the
// operation and its arguments in order; the blend mode, opacity and tint in
// force at the call are recorded with it. nullptr stops logging.
#include <vector>
struct DrawCall {
  std::string op;            // "DrawImageInt", "DrawImageQuad", ...
  int image = 0;
  int transparent = 0;
  int mirror = 0;
  float args[8] = {};        // positions, sizes, corners, angle/scale as the op takes them
  int blendMode = 0, blendParam = 0;
  int tintR = 255, tintG = 255, tintB = 255;
};
void SetDrawLog(std::vector<DrawCall>* log);
// Called by every draw operation (before validating the handle, so calls with
// handle 0 or -1 are logged too).
void RecordDraw(const DrawCall& call);

// Whether images loaded from now on may keep only the box around their
// visible pixels (on by default). Off, every image keeps all its pixels: for
// tests that check a trimmed image draws exactly like an untrimmed one.
void SetImageTrimming(bool enabled);
// Bytes of pixels the loaded images hold now (4 a pixel of every texture
// they keep), for tests of what is kept and what is made only when needed.
long long HeldImageBytes();
