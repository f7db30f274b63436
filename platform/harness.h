// Hooks for the replay harness and the tests: run headless, feed keys from a
// script, read back what was drawn, mix sound without a device. Not used by
// the game itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// A log of the sounds started while it is set: the sound handle of every
// StartSound call, in order, whether or not the start succeeded. nullptr
// stops logging.
void SetSoundStartLog(std::vector<int>* log);
// A log of the levels set while it is set: the sound handle and the level of
// every SetSoundLevel call, in order, as the game passed them (before the
// platform bounds the level to 0-255), whether or not the handle is valid.
// nullptr stops logging.
struct SoundLevelCall {
  int sound = 0;
  int level = 0;
};
void SetSoundLevelLog(std::vector<SoundLevelCall>* log);

// Whether images loaded from now on may keep only the box around their
// visible pixels (on by default). Off, every image keeps all its pixels: for
// tests that check a trimmed image draws exactly like an untrimmed one.
void SetImageTrimming(bool enabled);
// The largest texture side the renderer is taken to have for images loaded
// from now on, below its own (0, the default: its own): for tests that check
// a picture held in tiles draws exactly like one held whole.
void SetTextureSideLimit(int pixels);
// The longest side of any texture an image holds now (its tiles and twins
// included), or -1 for an invalid handle.
int LargestTextureSide(int image);
// Bytes of pixels the loaded images hold now (4 a pixel of every texture
// they keep), for tests of what is kept and what is made only when needed.
long long HeldImageBytes();

// Sound without a device, for tests that check what the game plays and at
// which level. Sounds are mixed at 44100 Hz, stereo, 16-bit.

// Mixes the next `frames` interleaved stereo frames of everything playing into
// `out` (2 * frames samples) and moves every play on by as much, as the audio
// device does when it asks for more. An open device pulls the same output at
// the same time, so tests that read it here do not start the platform.
void MixSoundOutput(int16_t* out, int frames);
// A new sound made of the given interleaved stereo frames, played as a loaded
// WAV would be. playBuffers as for LoadSoundFile. The sound handle, or -1
// (fewer than one frame, or no handle left).
int AddSoundFrames(std::vector<int16_t> frames, int playBuffers);
// Frees every sound; their handles become invalid, and the next sound loaded
// or added gets handle 1.
void ReleaseAllSounds();
// The loop start that SetSoundLoopStart last gave this sound, in milliseconds
// as it is kept (a negative one as 0; 0 before any), or -1 for an invalid
// handle.
int SoundLoopStart(int sound);
// What SetSoundLevel's level does to a sample, in 1/65536: a sample s of a
// sound at that level is mixed as (s * gain + 32768) >> 16.
int SoundLevelGain(int level);
