// The miss and clear sequences and the life gauge, drawn last in a frame.
#include "game/sequences.h"

#include "game/sound.h"
#include "platform/platform.h"

namespace {

constexpr int MissEnd = 120;       // the sequence runs with the counter at 1..119
constexpr int BlackRampEnd = 64;   // the black fades in over 64 frames
constexpr int BossCountEnd = 60;

}  // namespace

// The normal level scaled by (120 - n) / 120. The volume is bounded so that the
// product cannot overflow; the platform treats anything above 255 as full.
int32_t MissMusicLevel(int32_t n, int32_t volume) {
  int64_t v = volume;
  if (v > 1000) v = 1000;
  if (v < -1000) v = -1000;
  int64_t level = (MissEnd - static_cast<int64_t>(n)) * v * v * 200 / 12000;
  if (level > 255) level = 255;
  if (level < -255) level = -255;
  return static_cast<int32_t>(level);
}

namespace {

void DrawLifeGauge(const GameWorld& world) {
  if (world.life < 1 || world.maxLife <= 0) return;
  int row = world.stage == 1 ? 0 : world.stage == 2 ? 1 : 2;
  int64_t entry = static_cast<int64_t>(world.life) * GaugeSteps / world.maxLife - 1;
  if (entry < 0) entry = 0;
  if (entry > GaugeSteps - 1) entry = GaugeSteps - 1;
  DrawImageInt(0, 0, world.GaugeSprites[row][entry].handle, 1);
}

}  // namespace

int32_t StepMissAndClear(GameWorld& world) {
  int32_t c = world.missCounter;
  if (c > 0) {
    world.pauseAllowed = 0;
    if (c <= BlackRampEnd) SelectBlendMode(1, c * 4);
    DrawImageInt(0, 0, world.blackOverlay.handle, 0);
    if (c <= BlackRampEnd) SelectBlendMode(0, 0);
    int32_t n = c + 1;
    world.missCounter = n;
    DrawImageInt(64, 176, world.missBanner, 1);
    SetSoundLevel(MissMusicLevel(n, world.areaSettings[SlotBgmVolume]), StageMusic(world));
    if (n == MissEnd) {
      HaltSound(StageMusic(world));
      return StepMissOver;
    }
  } else if (world.clearCounter > 0) {
    if (!world.bossBeaten) return StepStageClear;
    if (world.clearCounter == BossCountEnd) return StepBossBeaten;
    world.clearCounter += 1;
  }
  DrawLifeGauge(world);
  return StepContinue;
}
