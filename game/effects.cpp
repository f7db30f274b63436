#include "game/effects.h"

int32_t SpawnHitFlash(GameWorld& world, float x, float y, float size, float sizeGrowth, float vx,
                      float vy) { return 0; }
void UpdateEffects(GameWorld& world) {}
bool UpdateEffect(Effect& effect) { return false; }
void DrawEffect(const Effect& effect, float cameraX, float cameraY) {}
