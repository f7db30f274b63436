// Short-lived pictures: the hit flash.
#pragma once
#include <cstdint>
#include "game/world.h"

int32_t SpawnHitFlash(GameWorld& world, float x, float y, float size, float sizeGrowth, float vx,
                      float vy);
void UpdateEffects(GameWorld& world);
bool UpdateEffect(Effect& effect);
void DrawEffect(const Effect& effect, float cameraX, float cameraY);
