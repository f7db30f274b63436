#include "game/boss.h"

void ResetBoss(Boss& boss) {}
void InitBoss(Boss& boss, const SpriteRecord* poseTable, float x, float y) {}
void UpdateBoss(Boss& boss) {}
void BossThink(ThinkContext& context) {}
void DrawBoss(const Boss& boss, float cameraX, float cameraY) {}
bool BossBoxOverlaps(const Boss& boss, float left, float top, float right, float bottom) { return false; }

int32_t BossBeamSlot = -1;
