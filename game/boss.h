// The boss of stage 4.
#pragma once
#include <cstdint>
#include "game/world.h"

// Beam-ring slot of the boss's current beam; -1 when it holds none.
extern int32_t BossBeamSlot;

// Puts the boss back to its first state: waiting, count 0, first pose, active.
void ResetBoss(Boss& boss);
// Sets the boss up at (x, y) with 2300 HP, its pose table and its think routine.
void InitBoss(Boss& boss, const SpriteRecord* poseTable, float x, float y);
// One step of the boss: its count goes on and its picture follows its pose.
void UpdateBoss(Boss& boss);
// The boss's behaviour in a frame: its state cycle, the summon flag for a
// minion, and the beam it sweeps once weakened.
void BossThink(ThinkContext& context);
// Draws the boss's pose, centred 80 px above its position.
void DrawBoss(const Boss& boss, float cameraX, float cameraY);
// Whether a box overlaps the hit box of the boss's current pose.
bool BossBoxOverlaps(const Boss& boss, float left, float top, float right, float bottom);
