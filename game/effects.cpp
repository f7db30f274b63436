// Short-lived pictures in a ring of 100: the hit flash that an attack leaves
// where it hurts an enemy. Each effect moves, grows, fades and ends by itself.
#include "game/effects.h"

#include "game/ring.h"
#include "platform/platform.h"

namespace {

// The round shot whose picture the hit flash borrows.
constexpr int32_t HitFlashBulletNumber = 0;

}  // namespace

void ChooseHitFlashPicture(GameWorld& world) {
  if (world.hitFlashSprite.handle != 0) return;  // already has one (or it failed)
  const SpriteRecord& shot = world.BulletSprites[HitFlashBulletNumber];
  world.hitFlashSprite.handle = shot.handle;
  world.hitFlashSprite.width = shot.width;
  world.hitFlashSprite.height = shot.height;
}

int32_t SpawnHitFlash(GameWorld& world, float x, float y, float size, float sizeGrowth, float vx,
                      float vy) {
  ChooseHitFlashPicture(world);
  const int32_t slot = TakeRingSlot(world.effects, world.effectCursor, EffectCapacity,
                                    [](const Effect& e) { return e.active == 0; });
  if (slot < 0) return 0;  // every slot alive: no flash
  Effect& e = world.effects[slot];
  e = Effect{};
  e.x = x;
  e.y = y;
  e.active = 1;
  e.sprite = &world.hitFlashSprite;
  e.age = 0;
  e.vx = vx;
  e.vy = vy;
  e.sizeGrowth = sizeGrowth;
  e.alphaStep = 12;
  e.lifetime = 10;
  e.blue = 255;
  e.green = 255;
  e.red = 255;
  e.alpha = 127;  // white at half opacity
  e.size = size;
  return slot;
}

void UpdateEffects(GameWorld& world) {
  world.effectCursor = 0;  // each frame's spawns search from slot 0
  for (Effect& e : world.effects) {
    if (e.active == 0) continue;
    if (UpdateEffect(e)) DrawEffect(e, world.map.cameraX, world.map.cameraY);
  }
}

bool UpdateEffect(Effect& effect) {
  effect.x += effect.vx;
  effect.y += effect.vy;
  effect.size += effect.sizeGrowth;
  effect.age += 1;
  const int32_t a = effect.alpha;
  bool ends;
  if (a < effect.alphaStep) {
    ends = true;
  } else {
    const int32_t next = a - effect.alphaStep;
    effect.alpha = static_cast<uint8_t>(next > 255 ? 255 : next);
    ends = effect.age == effect.lifetime || effect.alpha == 0 || effect.size < 0;
  }
  if (ends) {
    effect.active = 0;
    return false;
  }
  return true;
}

void DrawEffect(const Effect& effect, float cameraX, float cameraY) {
  const float s = effect.size;
  const float left = effect.x - s - cameraX;
  const float right = effect.x + s + 1 - cameraX;
  const float top = effect.y - s - cameraY;
  const float bottom = effect.y + s + 1 - cameraY;
  const int handle = effect.sprite != nullptr ? effect.sprite->handle : 0;
  SetDrawTint(effect.red, effect.green, effect.blue);
  SelectBlendMode(1, effect.alpha);
  DrawImageQuad(left, top, right, top, right, bottom, left, bottom, handle, 1);
  SetDrawTint(255, 255, 255);
  SelectBlendMode(0, 0);
}
