// Short-lived pictures: the hit flash.
#pragma once
#include <cstdint>
#include "game/world.h"

// Spawns a white hit flash in the effect ring; answers its slot, 0 when the
// ring is full.
int32_t SpawnHitFlash(GameWorld& world, float x, float y, float size, float sizeGrowth, float vx,
                      float vy);
// Steps every live effect and also draws the ones still alive; the ring's
// cursor goes back to 0 first.
void UpdateEffects(GameWorld& world);
// One effect's step: it moves, grows and fades; false when it has ended.
bool UpdateEffect(Effect& effect);
// Draws an effect tinted and blended at its own opacity.
void DrawEffect(const Effect& effect, float cameraX, float cameraY);
// Gives the hit flash a picture when no loader has given it one: the round
// shot of bullet number 0. SpawnHitFlash calls it; calling it again is harmless.
void ChooseHitFlashPicture(GameWorld& world);
