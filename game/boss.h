// The boss of stage 4.
#pragma once
#include <cstdint>
#include "game/world.h"

// Beam-ring slot of the boss's current beam; -1 when it holds none.
extern int32_t BossBeamSlot;

void ResetBoss(Boss& boss);
void InitBoss(Boss& boss, const SpriteRecord* poseTable, float x, float y);
void UpdateBoss(Boss& boss);
void BossThink(ThinkContext& context);
void DrawBoss(const Boss& boss, float cameraX, float cameraY);
bool BossBoxOverlaps(const Boss& boss, float left, float top, float right, float bottom);
