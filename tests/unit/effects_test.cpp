// The effect ring and the hit flash: spawn, steps, end, drawing.
#include "game/effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

// Replaces the global world with a default one, so every test starts with all slots free, the
// cursor at 0 and no flash picture.
void ResetWorld() { World = GameWorld{}; }

// Counts the slots whose active flag is set, whatever their age or alpha.
int AliveEffects() {
  int n = 0;
  for (const Effect& e : World.effects) n += e.active != 0;
  return n;
}

// SpawnHitFlash takes the position, size, growth and velocity from its arguments; the step of 12,
// the lifetime of 10, the white tint and the alpha of 127 are fixed.
TEST(HitFlash, SpawnFillsTheRecord) {
  ResetWorld();
  const int32_t slot = SpawnHitFlash(World, 120.5f, 80.0f, 1.0f, 10.0f, 0.0f, 0.0f);
  EXPECT_EQ(slot, 0);
  const Effect& e = World.effects[0];
  EXPECT_EQ(e.active, 1);
  EXPECT_EQ(e.x, 120.5f);
  EXPECT_EQ(e.y, 80.0f);
  EXPECT_EQ(e.size, 1.0f);
  EXPECT_EQ(e.sizeGrowth, 10.0f);
  EXPECT_EQ(e.vx, 0.0f);
  EXPECT_EQ(e.vy, 0.0f);
  EXPECT_EQ(e.age, 0);
  EXPECT_EQ(e.sprite, &World.hitFlashSprite);
  EXPECT_EQ(e.alphaStep, 12);
  EXPECT_EQ(e.lifetime, 10);
  EXPECT_EQ(e.red, 255);
  EXPECT_EQ(e.green, 255);
  EXPECT_EQ(e.blue, 255);
  EXPECT_EQ(e.alpha, 127);
}

// The flash picture is copied from the first bullet picture only while its handle is 0.
TEST(HitFlash, BorrowsTheRoundShotPictureWhenNoLoaderGaveOne) {
  ResetWorld();
  World.BulletSprites[0].handle = 42;
  World.BulletSprites[0].width = 14;
  World.BulletSprites[0].height = 14;
  SpawnHitFlash(World, 0, 0, 1, 10, 0, 0);
  EXPECT_EQ(World.hitFlashSprite.handle, 42);
  EXPECT_EQ(World.hitFlashSprite.width, 14);
  // A picture already given is kept.
  World.hitFlashSprite.handle = 9;
  SpawnHitFlash(World, 0, 0, 1, 10, 0, 0);
  EXPECT_EQ(World.hitFlashSprite.handle, 9);
  // With no shot picture loaded the flash stays without one and still runs.
  ResetWorld();
  SpawnHitFlash(World, 0, 0, 1, 10, 0, 0);
  EXPECT_EQ(World.hitFlashSprite.handle, 0);
  // With a lifetime of 10, steps one to nine keep the flash alive and the tenth ends it, even
  // without a picture.
  for (int k = 0; k < 9; ++k) EXPECT_TRUE(UpdateEffect(World.effects[0]));
  EXPECT_FALSE(UpdateEffect(World.effects[0]));
}

// The search starts at the cursor and leaves the cursor on the slot it took: 1 is free and taken,
// then 2 is busy and skipped, so 3 is taken.
TEST(EffectRing, TwoHitsInOneFrameTakeTheTwoLowestFreeSlots) {
  ResetWorld();
  World.effects[0].active = 1;
  World.effects[2].active = 1;
  EXPECT_EQ(SpawnHitFlash(World, 0, 0, 1, 10, 0, 0), 1);
  EXPECT_EQ(World.effectCursor, 1);
  EXPECT_EQ(SpawnHitFlash(World, 0, 0, 1, 10, 0, 0), 3);
  EXPECT_EQ(World.effectCursor, 3);
}

// Five spawns leave the cursor on slot 4; a pass puts it back to 0, so the slot freed below the
// cursor is found again.
TEST(EffectRing, CursorIsResetByEveryPass) {
  ResetWorld();
  for (int i = 0; i < 5; ++i) SpawnHitFlash(World, 0, 0, 1, 10, 0, 0);
  EXPECT_EQ(World.effectCursor, 4);
  World.effects[1].active = 0;
  UpdateEffects(World);
  EXPECT_EQ(World.effectCursor, 0);
  EXPECT_EQ(SpawnHitFlash(World, 0, 0, 1, 10, 0, 0), 1);
}

TEST(EffectRing, FullRingSpawnsNothingAndAnswersZero) {
  ResetWorld();
  for (int i = 0; i < EffectCapacity; ++i) {
    ASSERT_EQ(SpawnHitFlash(World, static_cast<float>(i), 0, 1, 10, 0, 0), i);
  }
  // Starting from a cursor in the middle proves the whole ring is searched before the spawn gives
  // up.
  World.effectCursor = 40;
  // A full ring answers 0, sets the cursor to 0 and writes nothing: slot 0 keeps the x of 0 from
  // the first spawn.
  EXPECT_EQ(SpawnHitFlash(World, 999, 999, 1, 10, 0, 0), 0);
  EXPECT_EQ(World.effectCursor, 0);
  EXPECT_EQ(World.effects[0].x, 0.0f);
  EXPECT_EQ(AliveEffects(), EffectCapacity);
  World.effects[70].active = 0;
  EXPECT_EQ(SpawnHitFlash(World, 5, 5, 1, 10, 0, 0), 70);
  EXPECT_EQ(World.effects[70].x, 5.0f);
}

// Step k grows the size to 1 + 10k and lowers alpha to 127 - 12k. For example, at k = 3 the size
// is 31, alpha is 91 and the quad is 63 wide. The quad spans x - size to x + size + 1, shifted by
// the camera.
TEST(HitFlash, NineDrawnFramesGrowingAndFading) {
  ResetWorld();
  World.hitFlashSprite.handle = 31;
  World.map.cameraX = 100;
  World.map.cameraY = 40;
  SpawnHitFlash(World, 300.0f, 200.0f, 1.0f, 10.0f, 0.0f, 0.0f);
  DrawLogScope log;
  for (int k = 1; k <= 9; ++k) {
    log.calls.clear();
    UpdateEffects(World);
    ASSERT_EQ(log.calls.size(), 1u) << k;
    const DrawCall& c = log.calls[0];
    const float s = 1.0f + 10.0f * k;
    EXPECT_EQ(c.op, "DrawImageQuad");
    EXPECT_EQ(c.image, 31);
    EXPECT_EQ(c.transparent, 1);
    EXPECT_EQ(c.blendMode, 1);
    EXPECT_EQ(c.blendParam, 127 - 12 * k) << k;
    EXPECT_EQ(c.tintR, 255);
    EXPECT_EQ(c.tintG, 255);
    EXPECT_EQ(c.tintB, 255);
    // Corners top-left, top-right, bottom-right, bottom-left.
    const float left = 300 - s - 100, right = 300 + s + 1 - 100;
    const float top = 200 - s - 40, bottom = 200 + s + 1 - 40;
    const float expected[8] = {left, top, right, top, right, bottom, left, bottom};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(c.args[i], expected[i]) << k << " corner " << i;
    EXPECT_FLOAT_EQ(right - left, 3.0f + 20.0f * k);
    EXPECT_EQ(World.effects[0].active, 1);
  }
  log.calls.clear();
  // At this point alpha is 19, the size is 91 and the age is 9.
  UpdateEffects(World);  // the 10th step reaches the lifetime
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(World.effects[0].active, 0);
  // Alpha is still lowered by 12 (19 to 7) in the step that ends the flash.
  EXPECT_EQ(World.effects[0].alpha, 7);
}

// The second, ordinary draw shows that DrawEffect puts the tint back to white and the blend mode
// back to 0 after its own call.
TEST(EffectDraw, RestoresTintAndBlendingAfterwards) {
  ResetWorld();
  Effect e;
  e.active = 1;
  e.sprite = &World.hitFlashSprite;
  e.red = 200;
  e.green = 100;
  e.blue = 50;
  e.alpha = 90;
  e.size = 4;
  e.x = 10;
  e.y = 20;
  DrawLogScope log;
  DrawEffect(e, 0, 0);
  DrawImageFloat(0, 0, 5, 1);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].tintR, 200);
  EXPECT_EQ(log.calls[0].tintG, 100);
  EXPECT_EQ(log.calls[0].tintB, 50);
  EXPECT_EQ(log.calls[0].blendMode, 1);
  EXPECT_EQ(log.calls[0].blendParam, 90);
  EXPECT_EQ(log.calls[1].tintR, 255);
  EXPECT_EQ(log.calls[1].tintG, 255);
  EXPECT_EQ(log.calls[1].tintB, 255);
  EXPECT_EQ(log.calls[1].blendMode, 0);
}

// In each case the position moves by the velocity and the age grows by one, also when the effect
// ends. Alpha below the step ends it without subtracting. A size that falls below 0 after growth
// ends it, while exactly 0 survives.
TEST(EffectStep, EndingRules) {
  struct Case {
    const char* what;
    int alpha, alphaStep, age, lifetime;
    float size, growth;
    bool livesOn;
    int alphaAfter;
  };
  const Case cases[] = {
      {"alpha below the step", 11, 12, 0, 10, 1, 10, false, 11},
      {"alpha equal to the step reaches 0", 12, 12, 0, 10, 1, 10, false, 0},
      {"lifetime reached", 100, 12, 9, 10, 1, 10, false, 88},
      {"size below 0", 100, 12, 0, 10, 1, -2, false, 88},
      {"size exactly 0 lives on", 100, 12, 0, 10, 2, -2, true, 88},
      {"ordinary step", 100, 12, 3, 10, 1, 10, true, 88},
  };
  for (const Case& c : cases) {
    Effect e;
    e.active = 1;
    e.alpha = static_cast<uint8_t>(c.alpha);
    e.alphaStep = c.alphaStep;
    e.age = c.age;
    e.lifetime = c.lifetime;
    e.size = c.size;
    e.sizeGrowth = c.growth;
    e.x = 5;
    e.vx = 2;
    e.vy = -1;
    EXPECT_EQ(UpdateEffect(e), c.livesOn) << c.what;
    EXPECT_EQ(e.active, c.livesOn ? 1 : 0) << c.what;
    EXPECT_EQ(e.alpha, c.alphaAfter) << c.what;
    EXPECT_EQ(e.age, c.age + 1) << c.what;
    EXPECT_EQ(e.x, 7.0f) << c.what;
    EXPECT_EQ(e.y, -1.0f) << c.what;
  }
}

TEST(EffectPass, EndedEffectIsNotDrawnAndOthersAre) {
  ResetWorld();
  SpawnHitFlash(World, 10, 10, 1, 10, 0, 0);
  SpawnHitFlash(World, 20, 20, 1, 10, 0, 0);
  // An alpha of 5 is below the step of 12, so this flash ends on its next step.
  World.effects[0].alpha = 5;  // ends at its next step
  DrawLogScope log;
  UpdateEffects(World);
  ASSERT_EQ(log.calls.size(), 1u);
  // This gives 9, because the size grows from 1 to 11 in the same step that draws it.
  EXPECT_FLOAT_EQ(log.calls[0].args[0], 20.0f - 11.0f);
  EXPECT_EQ(World.effects[0].active, 0);
  EXPECT_EQ(World.effects[1].active, 1);
}

}  // namespace
