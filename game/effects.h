// Short-lived pictures: the hit flash.
#pragma once
#include <cstdint>
#include "game/world.h"

int32_t SpawnHitFlash(GameWorld& world, float x, float y, float size, float sizeGrowth, float vx,
                      float vy);
void UpdateEffects(GameWorld& world);
bool UpdateEffect(Effect& effect);
void DrawEffect(const Effect& effect, float cameraX, float cameraY);
// Gives the hit flash a picture when no loader has given it one: the round
// shot of bullet number 0. SpawnHitFlash calls it; calling it again is harmless.
void ChooseHitFlashPicture(GameWorld& world);
