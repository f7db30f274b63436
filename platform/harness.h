// Hooks for the replay harness and the tests: run headless, feed keys from a
// script, read back what was drawn. Not used by the game itself.
#pragma once
#include <cstdint>
#include <string>

// Before InitPlatform: no visible window (SDL's dummy video driver, the
// software renderer, the dummy audio device), and PresentFrame does not wait.
void SetHeadless(bool headless);
// Replaces the keyboard: from the next PumpWindowMessages on, IsKeyDown answers
// from this table of 256 scan codes (nonzero = down). nullptr gives the
// keyboard back.
void SetScriptedKeys(const uint8_t* down256);
// Whether each draw call really draws. Off: the game makes every call, the
// platform skips the pixel work.
void SetDrawingEnabled(bool enabled);
// Reads the draw target back as 640x480 RGBA (row-major, 4 bytes a pixel).
bool ReadDrawTarget(uint8_t* rgba, int width, int height);
// Writes the draw target as a PNG. false on failure.
bool SaveDrawTargetPng(const std::string& path);
