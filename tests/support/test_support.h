// Helpers shared by the unit tests: the draw-call log of one test, test
// sounds so a test can tell which sounds were started, and small area files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/harness.h"
#include "platform/platform.h"

struct GameWorld;

// Starts the platform headless for a whole test program and shuts it down
// at the end; register it with ::testing::AddGlobalTestEnvironment.
class HeadlessPlatform : public ::testing::Environment {
 public:
  void SetUp() override {
    SetHeadless(true);
    ASSERT_EQ(InitPlatform(), 0);
  }
  void TearDown() override { ShutdownPlatform(); }
};

// Records the draw calls made while it lives, starting from plain drawing
// (blend mode 0, no tint).
class DrawLogScope {
 public:
  DrawLogScope();
  ~DrawLogScope();
  DrawLogScope(const DrawLogScope&) = delete;
  DrawLogScope& operator=(const DrawLogScope&) = delete;
  std::vector<DrawCall> calls;
};

// Records the sounds started while it lives, so that a test can count how
// often each one was played.
class SoundStartScope {
 public:
  SoundStartScope();
  ~SoundStartScope();
  SoundStartScope(const SoundStartScope&) = delete;
  SoundStartScope& operator=(const SoundStartScope&) = delete;
  // How many times the sound with this handle was started.
  int Starts(int handle) const;
  // How many times the effect of this slot was played.
  int SeStarts(int slot) const;
  std::vector<int> handles;
};

// Records the levels set while it lives, so that a test can see what a
// sound was given frame by frame.
class SoundLevelScope {
 public:
  SoundLevelScope();
  ~SoundLevelScope();
  SoundLevelScope(const SoundLevelScope&) = delete;
  SoundLevelScope& operator=(const SoundLevelScope&) = delete;
  // The levels set on the sound with this handle since the last call, in
  // order; the calls recorded so far, for every sound, are dropped.
  std::vector<int> TakeLevels(int handle);
  std::vector<SoundLevelCall> calls;
};

// Gives every sound-effect slot a short sound of its own (a WAV written to a
// temporary folder and loaded once per process).
void LoadTestSounds();

// The effect slots whose sound is playing; then stops them all.
std::vector<int> TakePlayedSounds();

// ---- small area files for the scene tests --------------------------------------
constexpr int TestAreaColumns = 40;
constexpr int TestAreaRows = 4;
constexpr int TestStartRow = 2;

// The start column tells which area file was loaded.
int StartColumnOf(int stage, int area);
float StartXOf(int stage, int area);

// Writes Stage/stageSA.txt in the working folder: a floor on its last row, the
// player's start above it, and the given checkpoint lines.
void WriteArea(int stage, int area, const std::vector<std::string>& checkpoints = {});

// Sounds of our own in every music and effect slot (in the mixer, samples of
// TestSoundSample), so that a test can see what plays and at which level.
constexpr int16_t TestSoundSample = 16000;
void MakeSounds();
void HaltAllSounds();

// ---- one of everything the stage draws -------------------------------------------
// Gives the started area (the floor of WriteArea) one of each thing a stage
// frame draws, each with a made-up picture of its own: the two backgrounds as
// large as the view, a stage object, a closed checkpoint and door, an enemy
// standing on the player with a tile over both, the boss, a bullet, a hit
// flash, the gauge, the miss overlay and banner. Nothing in it fires; the
// bullet cannot hurt, the enemy hurts the player by touching him.
void DressStage(GameWorld& world);
// What the logged draws show, layer by layer in the order drawn ("background",
// "object", "checkpoint", "door", "enemy", "boss", "player", "front", "tile",
// "bullet", "flash", "gauge", "black", "banner"; "other" for a picture not of
// DressStage), each run of draws of one layer named once.
std::vector<std::string> LayersDrawn(const std::vector<DrawCall>& calls);
