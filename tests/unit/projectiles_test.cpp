// Bullets, beams, the needle and the bomb: rings, steps, culling, drawing, the
// beam hit test and the aiming angle.
#include "game/projectiles.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <limits>
#include <vector>

#include "game/sound.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

constexpr double Pi = 3.141592653589793;

// A map of open space (no tiles), cols x rows tiles, backed by a static grid.
int32_t gGrid[40 * 20];

void ResetWorld(int cols = 40, int rows = 20) {
  World = GameWorld{};
  for (int32_t& cell : gGrid) cell = 0;
  World.map.grid = gGrid;
  World.map.width = cols;
  World.map.height = rows;
  for (int n = 0; n < BulletSpriteCount; ++n) {
    World.BulletSprites[n].handle = 1000 + n;
    World.BulletSprites[n].width = 16;
    World.BulletSprites[n].height = 10;
    World.BulletSprites[n].radius = 7;
  }
}

void SetCell(int col, int row, int id) { gGrid[row * World.map.width + col] = id; }

int FlyingBullets() {
  int n = 0;
  for (const Bullet& b : World.bullets) n += b.state != 0;
  return n;
}

// ---- the bullet ring ---------------------------------------------------------------

TEST(BulletRing, SpawnFillsTheRecordFromItsArguments) {
  ResetWorld();
  const int32_t slot = SpawnBullet(5, 100.0f, 200.0f, 3.0f, 90.0f, 90);
  EXPECT_EQ(slot, 0);
  const Bullet& b = World.bullets[0];
  EXPECT_EQ(b.state, 1);
  EXPECT_EQ(b.x, 100.0f);
  EXPECT_EQ(b.y, 200.0f);
  EXPECT_EQ(b.sprite, &World.BulletSprites[5]);
  EXPECT_EQ(b.frameCount, 0);
  // Direction 90 flies left.
  EXPECT_NEAR(b.vx, -3.0f, 1e-6);
  EXPECT_NEAR(b.vy, 0.0f, 1e-6);
  EXPECT_NEAR(b.rotation, Pi / 2, 1e-6);
  EXPECT_EQ(b.ax, 0.0f);
  EXPECT_EQ(b.ay, 0.0f);
  EXPECT_EQ(b.spin, 0.0f);
  EXPECT_EQ(b.blendMode, 1);
  EXPECT_EQ(b.vanishOnHit, 1);
  EXPECT_EQ(b.canHit, 1);
  EXPECT_EQ(b.hidden, 0);
}

TEST(BulletRing, DirectionConventionGivesTheVelocity) {
  struct Case {
    float direction;
    float vx, vy;
  };
  const Case cases[] = {{0, 0, -2}, {90, -2, 0}, {180, 0, 2}, {270, 2, 0}};
  for (const Case& c : cases) {
    ResetWorld();
    SpawnBullet(0, 0, 0, 2.0f, c.direction, static_cast<int32_t>(c.direction));
    EXPECT_NEAR(World.bullets[0].vx, c.vx, 1e-5) << c.direction;
    EXPECT_NEAR(World.bullets[0].vy, c.vy, 1e-5) << c.direction;
  }
}

TEST(BulletRing, CursorStaysOnTheSlotHandedOutAndScansForward) {
  ResetWorld();
  EXPECT_EQ(SpawnBullet(0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(World.bulletCursor, 0);
  // The cursor's slot is taken, so the next spawn moves on.
  EXPECT_EQ(SpawnBullet(0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(World.bulletCursor, 1);
  // A free slot at the cursor is taken again at once.
  World.bullets[1].state = 0;
  EXPECT_EQ(SpawnBullet(0, 0, 0, 0, 0, 0), 1);
  // Freed slots behind the cursor are found only after the wrap.
  World.bullets[0].state = 0;
  for (int i = 2; i < BulletCapacity; ++i) World.bullets[i].state = 1;
  World.bulletCursor = 50;
  EXPECT_EQ(SpawnBullet(0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(World.bulletCursor, 0);
}

TEST(BulletRing, FullRingSpawnsNothingAnswersZeroAndLeavesCursorAtZero) {
  ResetWorld();
  for (int i = 0; i < BulletCapacity; ++i) {
    EXPECT_EQ(SpawnBullet(1, static_cast<float>(i), 0, 0, 0, 0), i);
  }
  World.bulletCursor = 37;
  const Bullet before = World.bullets[0];
  EXPECT_EQ(SpawnBullet(2, 999.0f, 999.0f, 1, 0, 0), 0);
  EXPECT_EQ(World.bulletCursor, 0);
  EXPECT_EQ(World.bullets[0].x, before.x);
  EXPECT_EQ(World.bullets[0].sprite, &World.BulletSprites[1]);
  EXPECT_EQ(FlyingBullets(), BulletCapacity);
  // Once a bullet is freed, the next spawn takes its slot.
  World.bullets[63].state = 0;
  EXPECT_EQ(SpawnBullet(2, 5, 5, 0, 0, 0), 63);
  EXPECT_EQ(World.bullets[63].sprite, &World.BulletSprites[2]);
}

TEST(BulletRing, BulletNumberOutsideTheTableSpawnsNothing) {
  ResetWorld();
  for (int32_t n : {-1, 100, 12345}) {
    EXPECT_EQ(SpawnBullet(n, 10, 10, 1, 0, 0), 0) << n;
    EXPECT_EQ(FlyingBullets(), 0) << n;
  }
}

// ---- the beam ring -----------------------------------------------------------------

TEST(BeamRing, SpawnFillsTheRecordFromItsArguments) {
  ResetWorld();
  const int32_t slot =
      SpawnBeam(10, 20, 1.0f, 100, 2, 16, 1, 4.0f, 180.0f, 90.0f, 45.0f, 40.0f, 7);
  EXPECT_EQ(slot, 0);
  const Beam& b = World.beams[0];
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.x, 10.0f);
  EXPECT_EQ(b.y, 20.0f);
  EXPECT_EQ(b.sprite, &World.BulletSprites[7]);
  EXPECT_NEAR(b.rotation, Pi / 2, 1e-6);
  EXPECT_NEAR(b.spin, Pi / 4, 1e-6);
  EXPECT_NEAR(b.vx, 0.0f, 1e-5);
  EXPECT_NEAR(b.vy, 4.0f, 1e-5);
  EXPECT_EQ(b.pivot, 1.0f);
  EXPECT_EQ(b.length, 100.0f);
  EXPECT_EQ(b.lengthGrowth, 2.0f);
  EXPECT_EQ(b.width, 16.0f);
  EXPECT_EQ(b.widthGrowth, 1.0f);
  EXPECT_EQ(b.hitHalfWidth, 40.0f);
  EXPECT_EQ(b.blendMode, 1);
  EXPECT_EQ(b.canHit, 1);
  EXPECT_EQ(b.ax, 0.0f);
  EXPECT_EQ(b.ay, 0.0f);
}

TEST(BeamRing, NinetyNineSlotsThenFullAnswersMinusOne) {
  ResetWorld();
  for (int i = 0; i <= BeamRingLast; ++i) {
    EXPECT_EQ(SpawnBeam(0, 0, 1, 10, 0, 4, 0, 0, 0, 0, 0, 2, 0), i);
  }
  EXPECT_EQ(SpawnBeam(0, 0, 1, 10, 0, 4, 0, 0, 0, 0, 0, 2, 0), -1);
  EXPECT_EQ(World.beamCursor, 0);
  EXPECT_EQ(World.beams[99].active, 0);  // never handed out
  World.beams[98].active = 0;
  EXPECT_EQ(SpawnBeam(0, 0, 1, 10, 0, 4, 0, 0, 0, 0, 0, 2, 0), 98);
  // Slot 99 stays out of reach: with 98 freed and taken again, the ring is full.
  EXPECT_EQ(SpawnBeam(0, 0, 1, 10, 0, 4, 0, 0, 0, 0, 0, 2, 0), -1);
  EXPECT_EQ(World.beams[99].active, 0);
}

TEST(BeamRing, BulletNumberOutsideTheTableSpawnsNoBeam) {
  ResetWorld();
  EXPECT_EQ(SpawnBeam(0, 0, 1, 10, 0, 4, 0, 0, 0, 0, 0, 2, 100), -1);
  EXPECT_EQ(SpawnBeam(0, 0, 1, 10, 0, 4, 0, 0, 0, 0, 0, 2, -3), -1);
  for (const Beam& b : World.beams) EXPECT_EQ(b.active, 0);
}

// ---- bullet and beam steps ---------------------------------------------------------

TEST(BulletStep, MovesThenAccelerates) {
  ResetWorld();
  Bullet b;
  b.state = 1;
  b.sprite = &World.BulletSprites[0];
  b.x = 100;
  b.y = 100;
  b.vx = 2;
  b.vy = -1;
  b.ax = 0.5f;
  b.ay = 0.25f;
  b.spin = 0.1f;
  EXPECT_TRUE(UpdateBullet(b, 0, 0));
  EXPECT_EQ(b.x, 102.0f);
  EXPECT_EQ(b.y, 99.0f);
  EXPECT_EQ(b.vx, 2.5f);
  EXPECT_EQ(b.vy, -0.75f);
  EXPECT_FLOAT_EQ(b.rotation, 0.1f);
  EXPECT_EQ(b.frameCount, 1);
}

TEST(BulletStep, SpeedZeroStaysUntilTheCameraLeavesIt) {
  ResetWorld();
  SpawnBullet(0, 300, 200, 0, 0, 0);
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(UpdateBullet(World.bullets[0], 0, 0));
  }
  EXPECT_EQ(World.bullets[0].x, 300.0f);
  // Camera far to the right: the bullet is left behind more than 1000 px.
  EXPECT_FALSE(UpdateBullet(World.bullets[0], 1400, 0));
  EXPECT_EQ(World.bullets[0].state, 0);
}

// The culling window with a 16 x 10 sprite (w2 = 8, h2 = 5), camera at (100, 50).
TEST(BulletStep, CullingWindowBordersCountAsOutside) {
  struct Case {
    float relX, relY;
    bool stays;
  };
  const Case cases[] = {
      {-1008.0f, 0, false}, {-1007.0f, 0, true},  {1648.0f, 0, false}, {1647.0f, 0, true},
      {0, -105.0f, false},  {0, -104.0f, true},   {0, 585.0f, false},  {0, 584.0f, true},
  };
  for (const Case& c : cases) {
    ResetWorld();
    Bullet b;
    b.state = 1;
    b.sprite = &World.BulletSprites[0];
    b.x = 100 + c.relX;
    b.y = 50 + c.relY;
    EXPECT_EQ(UpdateBullet(b, 100, 50), c.stays) << c.relX << "," << c.relY;
    EXPECT_EQ(b.state, c.stays ? 1 : 0);
  }
}

TEST(BeamStep, GrowsSpinsAndCullsByItsOrigin) {
  ResetWorld();
  Beam b;
  b.active = 1;
  b.sprite = &World.BulletSprites[0];
  b.x = 10;
  b.y = 10;
  b.vx = 1;
  b.length = 100;
  b.lengthGrowth = 5;
  b.width = 8;
  b.widthGrowth = 2;
  b.spin = 0.5f;
  EXPECT_TRUE(UpdateBeam(b, 0, 0));
  EXPECT_EQ(b.x, 11.0f);
  EXPECT_EQ(b.length, 105.0f);
  EXPECT_EQ(b.width, 10.0f);
  EXPECT_EQ(b.rotation, 0.5f);
  // The origin leaves the window although the length would reach back in.
  b.length = 5000;
  b.x = 1647;
  EXPECT_FALSE(UpdateBeam(b, 0, 0));
  EXPECT_EQ(b.active, 0);
}

TEST(ProjectilePass, BeamLeavingTheWindowIsDrawnInThatFrameOnly) {
  ResetWorld();
  SpawnBeam(1647.0f, 100, 1, 2000, 0, 16, 0, 1.0f, 270.0f, 90.0f, 0, 4, 3);  // moving right
  DrawLogScope log;
  UpdateProjectiles();
  EXPECT_EQ(World.beams[0].active, 0);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].op, "DrawImageQuad");
  log.calls.clear();
  UpdateProjectiles();
  EXPECT_TRUE(log.calls.empty());
}

TEST(ProjectilePass, BulletsAreDrawnRotatedAtScreenPositionsAndCulledOnesNot) {
  ResetWorld();
  World.map.cameraX = 40;
  World.map.cameraY = 20;
  SpawnBullet(4, 140, 120, 2.0f, 270.0f, 270);  // moving right
  SpawnBullet(5, 5000, 120, 0, 0, 0);           // far outside
  const int32_t hidden = SpawnBullet(6, 140, 120, 0, 0, 0);
  World.bullets[hidden].hidden = 1;
  DrawLogScope log;
  SelectBlendMode(1, 77);
  UpdateProjectiles();
  ASSERT_EQ(log.calls.size(), 1u);
  const DrawCall& c = log.calls[0];
  EXPECT_EQ(c.op, "DrawImageRotated");
  EXPECT_EQ(c.image, 1004);
  EXPECT_FLOAT_EQ(c.args[0], 102.0f);
  EXPECT_FLOAT_EQ(c.args[1], 100.0f);
  EXPECT_FLOAT_EQ(c.args[2], 1.0f);
  EXPECT_NEAR(c.args[3], -3 * Pi / 2, 1e-5);  // turned against the platform's clockwise
  EXPECT_EQ(c.transparent, 1);
  EXPECT_EQ(c.mirror, 0);
  EXPECT_EQ(c.blendMode, 0);  // blending off
  EXPECT_EQ(World.bullets[1].state, 0);
  EXPECT_EQ(World.bullets[hidden].state, 1);
}

TEST(BeamDraw, QuadRunsFromTheOriginForwardWithPivotOne) {
  ResetWorld();
  Beam b;
  b.active = 1;
  b.sprite = &World.BulletSprites[9];
  b.x = 300;
  b.y = 200;
  b.length = 100;
  b.width = 16;
  b.pivot = 1.0f;
  b.rotation = 0;  // pointing up
  DrawLogScope log;
  DrawBeam(b, 100, 50);
  ASSERT_EQ(log.calls.size(), 1u);
  const DrawCall& c = log.calls[0];
  EXPECT_EQ(c.op, "DrawImageQuad");
  EXPECT_EQ(c.image, 1009);
  EXPECT_EQ(c.transparent, 1);
  const float expected[8] = {192, 50, 208, 50, 208, 150, 192, 150};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(c.args[i], expected[i], 1e-4) << i;
}

TEST(BeamDraw, PivotSplitsTheLengthAndTheRotationTurnsTheQuad) {
  ResetWorld();
  Beam b;
  b.sprite = &World.BulletSprites[9];
  b.x = 300;
  b.y = 200;
  b.length = 100;
  b.width = 10;
  b.pivot = 0.25f;
  b.rotation = static_cast<float>(Pi / 2);  // pointing left
  DrawLogScope log;
  DrawBeam(b, 0, 0);
  ASSERT_EQ(log.calls.size(), 1u);
  // Far end 25 px to the left, near end 75 px to the right; the image's right
  // side lies on the right of the pointing direction, that is upward.
  const float expected[8] = {275, 205, 275, 195, 375, 195, 375, 205};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(log.calls[0].args[i], expected[i], 1e-4) << i;
}

// ---- the needle ----------------------------------------------------------------------

void ThrowNeedle(float x, float y, int direction) {
  World.needle.state = 1;
  World.needle.x = x;
  World.needle.y = y;
  World.needle.sprite = &World.EnemyTypes[2];
  World.needle.direction = direction;
  World.needle.damage = 50;
  World.needle.frameCount = 0;
}

TEST(Needle, OpenSpaceSixtyOneFlyingStepsAndOneSpentStep) {
  ResetWorld(40, 20);
  World.EnemyTypes[2].boxLeft = -8;
  World.EnemyTypes[2].boxTop = -2;
  World.EnemyTypes[2].boxRight = 8;
  World.EnemyTypes[2].boxBottom = 2;
  ThrowNeedle(100, 300, 0);
  int flyingAfter = 0;
  for (int step = 1; step <= 62; ++step) {
    EXPECT_TRUE(UpdateNeedle(World.needle, World.map));
    if (World.needle.state == 1) flyingAfter = step;
    if (step == 61) {
      EXPECT_EQ(World.needle.state, 2);
    }
  }
  // The damage pass sees it flying after the first 60 steps only.
  EXPECT_EQ(flyingAfter, 60);
  EXPECT_EQ(World.needle.state, 0);
  EXPECT_FLOAT_EQ(World.needle.x, 410.0f);  // 62 x 5 px = 310 px
  EXPECT_EQ(World.needle.vx, 5.0f);
  EXPECT_EQ(World.needle.y, 300.0f);
}

TEST(Needle, LeftThrowLeavesTheMapAtItsLeftEdge) {
  ResetWorld();
  ThrowNeedle(3, 300, 1);
  UpdateNeedle(World.needle, World.map);
  EXPECT_EQ(World.needle.state, 1);
  EXPECT_EQ(World.needle.x, -2.0f);
  UpdateNeedle(World.needle, World.map);  // x below 0: spent, moves on
  EXPECT_EQ(World.needle.state, 2);
  EXPECT_EQ(World.needle.x, -7.0f);
  UpdateNeedle(World.needle, World.map);
  EXPECT_EQ(World.needle.state, 0);
}

TEST(Needle, ThrownAgainstAnAdjacentWallIsSpentAtOnceAndGoneInTheThirdFrame) {
  // Needs the tile collision: a solid left side at x = 180.
  ResetWorld(40, 20);
  World.map.tiles[0] = TileDef{1, 1, 1, 1, 1};
  SetCell(5, 8, 1);  // x 180..216, y 288..324
  World.EnemyTypes[2].handle = 77;
  World.EnemyTypes[2].boxLeft = -10;
  World.EnemyTypes[2].boxTop = -3;
  World.EnemyTypes[2].boxRight = 10;
  World.EnemyTypes[2].boxBottom = 3;
  ThrowNeedle(169, 300, 0);  // right edge at 179
  World.needle.frameCount = 0;
  DrawLogScope log;
  UpdateProjectiles();
  EXPECT_EQ(World.needle.state, 2);
  EXPECT_EQ(World.needle.x, 174.0f);
  UpdateProjectiles();
  EXPECT_EQ(World.needle.state, 0);
  EXPECT_EQ(World.needle.x, 179.0f);
  UpdateProjectiles();
  ASSERT_EQ(log.calls.size(), 2u);  // drawn after both steps, not in the third frame
  EXPECT_EQ(log.calls[0].op, "DrawImageFloat");
  EXPECT_FLOAT_EQ(log.calls[0].args[0], 174.0f);
  EXPECT_FLOAT_EQ(log.calls[1].args[0], 179.0f);
}

TEST(Needle, DrawnMirroredWhenFlyingLeft) {
  ResetWorld();
  World.EnemyTypes[2].handle = 77;
  World.map.cameraX = 50;
  World.map.cameraY = 10;
  ThrowNeedle(400, 300, 1);
  DrawLogScope log;
  UpdateProjectiles();
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].op, "DrawImageMirrored");
  EXPECT_EQ(log.calls[0].image, 77);
  EXPECT_FLOAT_EQ(log.calls[0].args[0], 345.0f);
  EXPECT_FLOAT_EQ(log.calls[0].args[1], 290.0f);
  EXPECT_EQ(log.calls[0].transparent, 1);
}

// ---- the bomb -------------------------------------------------------------------------

void ThrowBombAt(float x, float y, int direction) {
  World.bomb.state = 1;
  World.bomb.x = x;
  World.bomb.y = y;
  World.bomb.sprite = &World.EnemyTypes[10];
  World.bomb.direction = direction;
  World.bomb.frameCount = 0;
  World.bomb.explosionTimer = 0;
}

TEST(Bomb, ArcInOpenSpace) {
  ResetWorld(40, 20);
  ThrowBombAt(100, 400, 0);
  float expectedY = 400;
  for (int fc = 0; fc < 45; ++fc) {
    UpdateBomb(World.bomb, World.map);
    const float vy = static_cast<float>(fc - 20) / 5.0f;
    EXPECT_EQ(World.bomb.vx, 3.0f) << fc;
    EXPECT_EQ(World.bomb.vy, vy) << fc;
    expectedY += vy;
    ASSERT_EQ(World.bomb.state, 1) << fc;
  }
  EXPECT_FLOAT_EQ(World.bomb.x, 100.0f + 45 * 3);
  EXPECT_FLOAT_EQ(World.bomb.y, expectedY);
  EXPECT_EQ(World.bomb.frameCount, 45);
}

TEST(Bomb, VerticalSpeedAtKeyFrameCounts) {
  struct Case {
    int frameCount;
    float vy;
  };
  const Case cases[] = {{0, -4.0f}, {20, 0.0f}, {40, 4.0f}, {41, 4.2f}, {100, 16.0f}};
  for (const Case& c : cases) {
    ResetWorld();
    ThrowBombAt(300, 300, 1);
    World.bomb.frameCount = c.frameCount;
    UpdateBomb(World.bomb, World.map);
    EXPECT_FLOAT_EQ(World.bomb.vy, c.vy) << c.frameCount;
    EXPECT_EQ(World.bomb.vx, -3.0f);
  }
}

TEST(Bomb, ExplosionTimerBlastFlagAndEnd) {
  // From the contact step on: timer 20, then one less per step.
  ResetWorld();
  ThrowBombAt(300, 300, 0);
  World.bomb.state = 2;
  World.bomb.explosionTimer = 20;
  World.bomb.blast = 1;  // a stale flag is cleared by the next step
  int blastSteps = 0;
  int blastStep = -1;
  for (int k = 1; k <= 20; ++k) {
    UpdateBomb(World.bomb, World.map);
    EXPECT_EQ(World.bomb.explosionTimer, 20 - k);
    EXPECT_EQ(World.bomb.vx, 0.0f);
    EXPECT_EQ(World.bomb.vy, 0.0f);
    if (World.bomb.blast) {
      ++blastSteps;
      blastStep = k;
    }
    EXPECT_EQ(World.bomb.state, k < 20 ? 2 : 0) << k;
  }
  EXPECT_EQ(blastSteps, 1);
  EXPECT_EQ(blastStep, 8);
  EXPECT_EQ(World.bomb.x, 300.0f);  // an exploding bomb stands still
  EXPECT_EQ(World.bomb.y, 300.0f);
}

TEST(Bomb, LeavingTheMapShowsTheLastImageOnceWithoutBlast) {
  ResetWorld(10, 10);
  for (int i = 0; i < 4; ++i) World.bomb.explosionImages[i].handle = 500 + i;
  World.EnemyTypes[10].handle = 60;
  ThrowBombAt(1.0f, 200, 1);
  World.bomb.frameCount = 20;
  LoadTestSounds();
  TakePlayedSounds();
  DrawLogScope log;
  UpdateProjectiles();  // x 1 -> -2, still in the map at the test
  EXPECT_EQ(World.bomb.state, 1);
  UpdateProjectiles();  // x -2 is outside: state 2, timer 0
  EXPECT_EQ(World.bomb.state, 2);
  EXPECT_EQ(World.bomb.explosionTimer, 0);
  EXPECT_EQ(World.bomb.blast, 0);
  EXPECT_FLOAT_EQ(World.bomb.x, -5.0f);  // it still makes this step's move
  UpdateProjectiles();
  EXPECT_EQ(World.bomb.state, 0);
  EXPECT_EQ(World.bomb.blast, 0);
  UpdateProjectiles();
  EXPECT_TRUE(TakePlayedSounds().empty());  // no explosion sound
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].image, 60);
  EXPECT_EQ(log.calls[1].image, 503);  // the fourth explosion image
  EXPECT_FLOAT_EQ(log.calls[1].args[0], -5.0f - 40);
}

TEST(Bomb, TileContactExplodesWithTimerTwentyAndBlastsOnTheEighthStepAfter) {
  // Needs the tile collision: a floor at y = 288 under the falling bomb.
  ResetWorld(40, 20);
  World.map.tiles[0] = TileDef{1, 1, 1, 1, 1};
  for (int col = 0; col < 40; ++col) SetCell(col, 8, 1);
  World.EnemyTypes[10].boxLeft = -8;
  World.EnemyTypes[10].boxTop = -8;
  World.EnemyTypes[10].boxRight = 8;
  World.EnemyTypes[10].boxBottom = 8;
  ThrowBombAt(100, 278, 0);  // bottom at 286
  World.bomb.frameCount = 40;  // falling 4 px this step: crosses 288
  LoadTestSounds();
  TakePlayedSounds();
  UpdateBomb(World.bomb, World.map);
  EXPECT_EQ(TakePlayedSounds(), std::vector<int>{SeBomb});
  EXPECT_EQ(World.bomb.state, 2);
  EXPECT_EQ(World.bomb.explosionTimer, 20);
  EXPECT_EQ(World.bomb.blast, 0);
  EXPECT_FLOAT_EQ(World.bomb.x, 103.0f);  // one more flight step
  EXPECT_FLOAT_EQ(World.bomb.y, 282.0f);
  for (int k = 1; k <= 8; ++k) {
    UpdateBomb(World.bomb, World.map);
    EXPECT_EQ(World.bomb.blast != 0, k == 8) << k;
  }
  EXPECT_TRUE(TakePlayedSounds().empty());  // one sound per explosion
  EXPECT_FLOAT_EQ(World.bomb.x, 103.0f);
}

// Only an odd side attribute stops the needle or the bomb: each is thrown at
// one side of a lone tile (x 180..216, y 288..324) whose sides are all 1, 2,
// 4 or 5, and meets it in this step.
TEST(NeedleAndBomb, OnlyOddTileSidesStopThem) {
  struct Case {
    const char* name;
    bool bomb;
    int direction;
    int32_t frameCount;  // the bomb's: 0 rises 4 px, 20 flies level, 40 falls 4 px
    float x, y;
  } cases[] = {
      {"needle at the left side", false, 0, 0, 169, 306},
      {"needle at the right side", false, 1, 0, 227, 306},
      {"bomb falling on the top", true, 0, 40, 198, 278},
      {"bomb rising into the bottom", true, 0, 0, 198, 334},
      {"bomb at the left side", true, 0, 20, 171, 306},
      {"bomb at the right side", true, 1, 20, 225, 306},
  };
  for (int32_t attribute : {1, 2, 4, 5}) {
    const bool solid = attribute % 2 == 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", sides " << attribute);
      ResetWorld(40, 20);
      World.map.tiles[0] = TileDef{1, attribute, attribute, attribute, attribute};
      SetCell(5, 8, 1);
      World.EnemyTypes[2].boxLeft = -10;
      World.EnemyTypes[2].boxTop = -3;
      World.EnemyTypes[2].boxRight = 10;
      World.EnemyTypes[2].boxBottom = 3;
      World.EnemyTypes[10].boxLeft = -8;
      World.EnemyTypes[10].boxTop = -8;
      World.EnemyTypes[10].boxRight = 8;
      World.EnemyTypes[10].boxBottom = 8;
      if (c.bomb) {
        ThrowBombAt(c.x, c.y, c.direction);
        World.bomb.frameCount = c.frameCount;
        UpdateBomb(World.bomb, World.map);
        EXPECT_EQ(World.bomb.state, solid ? 2 : 1);
        EXPECT_EQ(World.bomb.explosionTimer, solid ? 20 : 0);
      } else {
        ThrowNeedle(c.x, c.y, c.direction);
        UpdateNeedle(World.needle, World.map);
        EXPECT_EQ(World.needle.state, solid ? 2 : 1);
      }
    }
  }
}

TEST(Bomb, DrawChoosesTheImageByTheTimer) {
  struct Case {
    int timer;
    int image;
  };
  const Case cases[] = {{20, 0}, {16, 0}, {15, 1}, {11, 1}, {10, 2}, {6, 2}, {5, 3}, {1, 3},
                        {0, 3}};
  ResetWorld();
  for (int i = 0; i < 4; ++i) World.bomb.explosionImages[i].handle = 500 + i;
  for (const Case& c : cases) {
    Bomb b = World.bomb;
    b.state = 2;
    b.explosionTimer = c.timer;
    b.x = 200;
    b.y = 300;
    DrawLogScope log;
    DrawBomb(b, 10, 20);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].op, "DrawImageFloat");
    EXPECT_EQ(log.calls[0].image, 500 + c.image) << c.timer;
    EXPECT_FLOAT_EQ(log.calls[0].args[0], 150.0f);
    EXPECT_FLOAT_EQ(log.calls[0].args[1], 216.0f);
    EXPECT_EQ(log.calls[0].transparent, 1);
  }
}

TEST(Bomb, FlyingBombIsDrawnTenPixelsAboveItsPointAndNothingInStateZero) {
  ResetWorld();
  World.EnemyTypes[10].handle = 60;
  Bomb b;
  b.sprite = &World.EnemyTypes[10];
  b.state = 1;
  b.x = 200;
  b.y = 300;
  DrawLogScope log;
  DrawBomb(b, 10, 20);
  b.state = 0;
  DrawBomb(b, 10, 20);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].image, 60);
  EXPECT_FLOAT_EQ(log.calls[0].args[0], 190.0f);
  EXPECT_FLOAT_EQ(log.calls[0].args[1], 270.0f);
}

// ---- PointInBeam and VectorAngle ---------------------------------------------------------

TEST(PointInBeam, RectangleIsCentredOnTheOriginBordersIncluded) {
  const float left = static_cast<float>(Pi / 2);  // pointing left
  struct Case {
    float px, py, angle, halfLength, halfWidth;
    int32_t result;
  };
  const Case cases[] = {
      // Pivot 1 draws the beam to the left only, yet a point half a length to
      // the right of the origin, on the axis, is inside.
      {150, 100, left, 100, 8, 0},
      {0, 100, left, 100, 8, 0},       // ahead, at the far end
      {201, 100, left, 100, 8, -1},    // beyond the rectangle's end behind
      {-1, 100, left, 100, 8, -1},
      // Pointing up: the borders themselves count as inside.
      {100, 0, 0, 100, 8, 0},
      {100, 200, 0, 100, 8, 0},
      {108, 150, 0, 100, 8, 0},
      {92, 50, 0, 100, 8, 0},
      {108.01f, 150, 0, 100, 8, -1},
      {100, 200.01f, 0, 100, 8, -1},
      // A hit half-width of 40 for a beam drawn 16 px wide.
      {130, 60, 0, 100, 40, 0},
      {141, 60, 0, 100, 40, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInBeam(c.px, c.py, 100, 100, c.halfLength, c.angle, c.halfWidth), c.result)
        << c.px << "," << c.py << " angle " << c.angle;
  }
}

TEST(VectorAngle, NineVectors) {
  struct Case {
    float vx, vy, degrees;
  };
  const Case cases[] = {{-1, 0, 90},   {1, 0, 270},   {0, 1, 180},  {0, -1, 0},  {0, 0, 0},
                        {-1, -1, 45},  {-1, 1, 135},  {1, 1, 225},  {1, -1, 315}};
  for (const Case& c : cases) {
    EXPECT_NEAR(VectorAngle(c.vx, c.vy), c.degrees, 1e-4) << c.vx << "," << c.vy;
  }
  // The axis directions are exact.
  EXPECT_EQ(VectorAngle(-3, 0), 90.0f);
  EXPECT_EQ(VectorAngle(3, 0), 270.0f);
  EXPECT_EQ(VectorAngle(0, 3), 180.0f);
}

TEST(VectorAngle, MatchesTheDirectionConvention) {
  // Turning the angle back into a velocity points the way of the vector.
  const float vectors[][2] = {{-3, -4}, {-4, 2}, {5, 1}, {2, -7}, {0.5f, 9}};
  for (const auto& v : vectors) {
    const double a = VectorAngle(v[0], v[1]) * Pi / 180;
    const double len = std::hypot(v[0], v[1]);
    EXPECT_NEAR(-std::sin(a), v[0] / len, 1e-5);
    EXPECT_NEAR(-std::cos(a), v[1] / len, 1e-5);
    EXPECT_GE(VectorAngle(v[0], v[1]), 0.0f);
    EXPECT_LE(VectorAngle(v[0], v[1]), 360.0f);
  }
}

TEST(VectorAngle, NearlyStraightUpAndSlightlyRightGivesThreeSixty) {
  EXPECT_EQ(VectorAngle(1e-8f, -1.0f), 360.0f);
  EXPECT_LT(VectorAngle(1e-3f, -1.0f), 360.0f);
  EXPECT_GT(VectorAngle(1e-3f, -1.0f), 359.9f);
  // Slightly left of up is just above 0.
  EXPECT_GT(VectorAngle(-1e-3f, -1.0f), 0.0f);
  EXPECT_LT(VectorAngle(-1e-3f, -1.0f), 0.1f);
}

TEST(VectorAngle, NotANumberGivesZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(VectorAngle(nan, 1), 0.0f);
  EXPECT_EQ(VectorAngle(1, nan), 0.0f);
  EXPECT_EQ(VectorAngle(-1, nan), 0.0f);
  EXPECT_EQ(VectorAngle(nan, nan), 0.0f);
}

}  // namespace
