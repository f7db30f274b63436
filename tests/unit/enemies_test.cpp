// Enemies: the slot ring, spawning, one step (move types, falling, walls,
// knockback, removal), steering and firing, and drawing.
#include "game/enemies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/projectiles.h"
#include "platform/harness.h"

namespace {

constexpr double Pi = 3.141592653589793;
// Degrees to radians in single precision: every step rounded to float.
float Rad(float degrees) { return degrees * static_cast<float>(Pi) / 180.0f; }

// A 20 by 15 map: a solid floor along row 10 (top at y 360) and a two-tile
// wall in column 12 (x 432 to 468) on rows 8 and 9.
constexpr int MapW = 20, MapH = 15;
int32_t grid[MapW * MapH];

// Enemy types used here: 20 a plain 40x30 picture with a 20x20 box; 1, 5, 7,
// 8, 9 animated with five frames each (handles 100*type + frame + 1).
constexpr int PlainType = 20;
constexpr int PlainHandle = 77;

class EnemiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const GameWorld empty;
    World = empty;
    for (int i = 0; i < MapW * MapH; ++i) grid[i] = 0;
    for (int c = 0; c < MapW; ++c) grid[10 * MapW + c] = 1;
    grid[8 * MapW + 12] = 1;
    grid[9 * MapW + 12] = 1;
    World.map.tiles[0] = TileDef{5, 1, 1, 1, 1};
    World.map.grid = grid;
    World.map.width = MapW;
    World.map.height = MapH;

    SpriteRecord& plain = World.EnemyTypes[PlainType];
    plain.id = PlainType;
    plain.handle = PlainHandle;
    plain.width = 40;
    plain.height = 30;
    plain.radius = 12;
    plain.boxLeft = -10;
    plain.boxTop = -10;
    plain.boxRight = 10;
    plain.boxBottom = 10;
    for (int t : {1, 5, 7, 8, 9}) {
      SpriteRecord& type = World.EnemyTypes[t];
      type = plain;
      type.id = t;
      type.handle = 1000 + t;
      type.frameCount = 5;
      for (int k = 0; k < MaxEnemyFrames; ++k) World.EnemyFrames[t][k].handle = 100 * t + k + 1;
    }
    for (int n = 0; n < BulletSpriteCount; ++n) {
      World.BulletSprites[n].width = 8;
      World.BulletSprites[n].height = 8;
    }
  }
  void TearDown() override {
    SetDrawLog(nullptr);
    World.map.grid = nullptr;
  }

  // A plain enemy at rest with the given behaviour.
  Enemy& Place(float x, float y, float speed, float direction, int moveType, int p1 = 0) {
    const int slot = SpawnEnemy(10, x, y, 0, speed, direction, PlainType, 0);
    EXPECT_GE(slot, 0);
    SetEnemyBehaviour(slot, moveType, p1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return World.enemies[slot];
  }

  int FlyingBullets() const {
    int n = 0;
    for (const Bullet& b : World.bullets) n += b.state != 0;
    return n;
  }
  int ActiveBeams() const {
    int n = 0;
    for (const Beam& b : World.beams) n += b.active != 0;
    return n;
  }
};

// ---- the ring ----------------------------------------------------------------------

TEST_F(EnemiesTest, RingHandsOutSlotsFromTheCursorAndKeepsItOnTheSlotTaken) {
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, PlainType, 0), 0);
  EXPECT_EQ(World.enemyCursor, 0);
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, PlainType, 0), 1);
  EXPECT_EQ(World.enemyCursor, 1);
  // Freed before the next spawn: the same slot is taken again.
  World.enemies[1].active = 0;
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, PlainType, 0), 1);
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, PlainType, 0), 2);
}

TEST_F(EnemiesTest, RingWrapsAfterSlot98AndNeverUsesSlot99) {
  for (int i = 0; i < 99; ++i) World.enemies[i].active = 1;
  World.enemies[3].active = 0;
  World.enemyCursor = 97;
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, PlainType, 0), 3);
  EXPECT_EQ(World.enemyCursor, 3);
  EXPECT_EQ(World.enemies[99].active, 0);
}

TEST_F(EnemiesTest, FullRingSpawnsNothingAnswersMinusOneAndLeavesEnemyZero) {
  for (int i = 0; i < 99; ++i) {
    ASSERT_EQ(SpawnEnemy(7, static_cast<float>(i), 5, 0, 0, 0, PlainType, 1), i);
  }
  World.enemyCursor = 40;
  const Enemy before = World.enemies[0];
  EXPECT_EQ(SpawnEnemy(99, 300, 300, 0, 3, 90, PlainType, 2), -1);
  EXPECT_EQ(World.enemyCursor, 0);
  EXPECT_EQ(World.enemies[99].active, 0);
  EXPECT_EQ(World.enemies[0].hp, before.hp);
  EXPECT_EQ(World.enemies[0].x, before.x);
  EXPECT_EQ(World.enemies[0].removalMode, before.removalMode);

  // The callers pass -1 on: it writes no behaviour anywhere.
  SetEnemyBehaviour(-1, 1, 1, 2, 3, 4, 2, 4, 150, 666, 250, 0.5f);
  EXPECT_EQ(World.enemies[0].moveType, -1);
  EXPECT_EQ(World.enemies[0].shotType, -1);

  // Once a slot is freed the next spawn finds it.
  World.enemies[57].active = 0;
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, PlainType, 0), 57);
}

TEST_F(EnemiesTest, TypeIdOutsideTheTableSpawnsNothing) {
  World.enemyCursor = 5;
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, 70, 0), -1);
  EXPECT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, -1, 0), -1);
  EXPECT_EQ(World.enemyCursor, 5);
  for (const Enemy& e : World.enemies) EXPECT_EQ(e.active, 0);
}

TEST_F(EnemiesTest, SetEnemyBehaviourWritesOnlyALiveSlotAndClearsThePhase) {
  const int slot = SpawnEnemy(1, 0, 0, 0, 0, 0, PlainType, 0);
  World.enemies[slot].phase = 1;
  SetEnemyBehaviour(slot, 2, 11, 12, 13, 14, 4, 6, 250, 666, 30, 0.25f);
  const Enemy& e = World.enemies[slot];
  EXPECT_EQ(e.moveType, 2);
  EXPECT_EQ(e.p1, 11);
  EXPECT_EQ(e.p2, 12);
  EXPECT_EQ(e.p3, 13);
  EXPECT_EQ(e.p4, 14);
  EXPECT_EQ(e.shotType, 4);
  EXPECT_EQ(e.bulletNumber, 6);
  EXPECT_EQ(e.shotSpeed, 250);
  EXPECT_EQ(e.shotAngle, 666);
  EXPECT_EQ(e.shotInterval, 30);
  EXPECT_EQ(e.spin, 0.25f);
  EXPECT_EQ(e.phase, 0);

  // A free slot is left untouched; so is a slot number outside the table.
  World.enemies[5].moveType = 9;
  SetEnemyBehaviour(5, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(World.enemies[5].moveType, 9);
  SetEnemyBehaviour(100, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
  SetEnemyBehaviour(12345, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
}

// ---- spawning ------------------------------------------------------------------------

struct LaunchCase {
  float speed, direction;
  float vx, vy;
  int facing;
};

TEST_F(EnemiesTest, SpawnVelocityAndFacingFollowTheDirectionConvention) {
  const LaunchCase cases[] = {
      {2, 0, 0, -2, 1},     {2, 90, -2, 0, 1},  {2, 180, 0, 2, 0},   {2, 270, 2, 0, 0},
      {0, 0, 0, 0, 1},      {0, 179, 0, 0, 1},  {0, 180, 0, 0, 0},   {0, 359, 0, 0, 0},
      {1.5f, 45, -1.06066f, -1.06066f, 1},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " direction " << c.direction);
    const int slot = SpawnEnemy(5, 10, 20, 0, c.speed, c.direction, PlainType, 1);
    ASSERT_GE(slot, 0);
    const Enemy& e = World.enemies[slot];
    EXPECT_NEAR(e.vx, c.vx, 1e-4);
    EXPECT_NEAR(e.vy, c.vy, 1e-4);
    EXPECT_EQ(e.facing, c.facing);
    EXPECT_EQ(e.spawnDirection, c.direction);
    World.enemies[slot].active = 0;
  }
}

TEST_F(EnemiesTest, SpawnInitialisesTheRecord) {
  World.enemies[0].knockMode = 2;
  World.enemies[0].knockCount = 7;
  World.enemies[0].count = 40;
  const int slot = SpawnEnemy(321, 12.5f, -4, 45.9f, 0, 0, PlainType, 2);
  const Enemy& e = World.enemies[slot];
  EXPECT_EQ(e.active, 1);
  EXPECT_EQ(e.x, 12.5f);
  EXPECT_EQ(e.y, -4.0f);
  EXPECT_EQ(e.hp, 321);
  EXPECT_EQ(e.removalMode, 2);
  EXPECT_EQ(e.typeId, PlainType);
  EXPECT_EQ(e.typeSprite, &World.EnemyTypes[PlainType]);
  EXPECT_EQ(e.think, &EnemyThink);
  EXPECT_EQ(e.count, 0);
  EXPECT_EQ(e.knockMode, 0);
  // The rotation is cut to whole degrees before it becomes radians.
  EXPECT_FLOAT_EQ(e.rotation, Rad(45));
  EXPECT_EQ(e.moveType, -1);
  EXPECT_EQ(e.shotType, -1);
}

// Angles from the area file beyond the int range (a rotation, a shot angle)
// hold at the range's ends when they are cut to whole degrees.
TEST_F(EnemiesTest, AnglesBeyondTheIntRangeHoldAtItsEnds) {
  const struct {
    float degrees;
    float whole;
  } cases[] = {{2147483647.0f, 2147483648.0f}, {-3.0e9f, -2147483648.0f}, {1.0e38f, 2147483648.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    static const Bullet none;
    for (Bullet& b : World.bullets) b = none;
    World.bulletCursor = 0;
    const int slot = SpawnEnemy(1, 300, 100, c.degrees, 0, 0, PlainType, 0);
    Enemy& e = World.enemies[slot];
    EXPECT_EQ(e.rotation, Rad(c.whole));
    // A shot at a fixed angle turns its bullet's image by the whole degrees.
    const int32_t shotAngle = c.degrees > 0 ? INT32_MAX : INT32_MIN;
    SetEnemyBehaviour(slot, -1, 0, 0, 0, 0, 2, 4, 250, shotAngle, 1, 0);
    e.count = 1;
    ThinkContext context;
    context.world = &World;
    context.enemy = &e;
    EnemyThink(context);
    ASSERT_EQ(FlyingBullets(), 1);
    EXPECT_EQ(World.bullets[0].rotation, Rad(c.whole));
    e.active = 0;
  }
}

TEST_F(EnemiesTest, SpawnCopiesTheTypesFramesIntoTheFirstSlots) {
  World.EnemyTypes[7].frameCount = 3;
  for (int k = 0; k < 5; ++k) World.enemies[0].frames[k].handle = 900 + k;
  ASSERT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, 7, 0), 0);
  const Enemy& e = World.enemies[0];
  EXPECT_EQ(e.frames[0].handle, 701);
  EXPECT_EQ(e.frames[1].handle, 702);
  EXPECT_EQ(e.frames[2].handle, 703);
  EXPECT_EQ(e.frames[3].handle, 903);
  EXPECT_EQ(e.frames[4].handle, 904);
}

TEST_F(EnemiesTest, FrameCountsBeyondTheRecordOrWithoutFramesCopyNoMore) {
  World.EnemyTypes[8].frameCount = 9;  // more than the record holds
  ASSERT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, 8, 0), 0);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(World.enemies[0].frames[k].handle, 800 + k + 1);

  // Types from 20 on have no frame row: nothing is copied.
  World.EnemyTypes[45] = World.EnemyTypes[PlainType];
  World.EnemyTypes[45].frameCount = 4;
  ASSERT_EQ(SpawnEnemy(1, 0, 0, 0, 0, 0, 45, 0), 1);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(World.enemies[1].frames[k].handle, 0);
}

// ---- one step ------------------------------------------------------------------------

struct PhysicsCase {
  int moveType, p1;
  bool falls, collides;
};
const PhysicsCase physics[] = {
    {0, 0, true, true},   {0, 1, true, true},   {0, 2, false, true},  {0, 3, false, false},
    {1, 0, false, false}, {2, 0, true, true},   {3, 0, false, false}, {-1, 0, false, false},
    {7, 0, false, false},
};

TEST_F(EnemiesTest, EachMoveTypeFallsOrNotAtEightPixelsAFrame) {
  for (const PhysicsCase& c : physics) {
    SCOPED_TRACE(testing::Message() << "move type " << c.moveType << " p1 " << c.p1);
    Enemy& e = Place(100, 100, 0, 0, c.moveType, c.p1);
    EXPECT_TRUE(UpdateEnemy(e, World.map, World));
    EXPECT_FLOAT_EQ(e.y, c.falls ? 108.0f : 100.0f);
    EXPECT_TRUE(UpdateEnemy(e, World.map, World));
    // Constant speed, not an acceleration.
    EXPECT_FLOAT_EQ(e.y, c.falls ? 116.0f : 100.0f);
    EXPECT_EQ(e.count, 2);
    e.active = 0;
  }
}

TEST_F(EnemiesTest, CollidingMoveTypesStopAtAWallAndTurnAtOnce) {
  // Standing on the floor (y 350, box bottom at 360), right edge 1 px short
  // of the wall at x 432, moving right at 2 px per frame.
  for (const PhysicsCase& c : physics) {
    SCOPED_TRACE(testing::Message() << "move type " << c.moveType << " p1 " << c.p1);
    Enemy& e = Place(421, 350, 2, 270, c.moveType, c.p1);
    ASSERT_EQ(e.facing, 0);
    UpdateEnemy(e, World.map, World);
    EXPECT_FLOAT_EQ(e.y, 350.0f);
    if (c.collides) {
      EXPECT_FLOAT_EQ(e.x, 422.0f);
      EXPECT_FLOAT_EQ(e.vx, -2.0f);
      EXPECT_EQ(e.facing, 1);
    } else {
      EXPECT_FLOAT_EQ(e.x, 423.0f);
      EXPECT_FLOAT_EQ(e.vx, 2.0f);
      EXPECT_EQ(e.facing, 0);
    }
    e.active = 0;
  }
}

TEST_F(EnemiesTest, AWalkerTurnsAtALeftWallAndWalksBack) {
  // Left edge 1 px right of the wall's right side (x 468), moving left.
  Enemy& e = Place(479, 350, 2, 90, 0, 0);
  ASSERT_EQ(e.facing, 1);
  UpdateEnemy(e, World.map, World);
  EXPECT_FLOAT_EQ(e.x, 478.0f);
  EXPECT_FLOAT_EQ(e.vx, 2.0f);
  EXPECT_EQ(e.facing, 0);
  UpdateEnemy(e, World.map, World);
  EXPECT_FLOAT_EQ(e.x, 480.0f);
  EXPECT_FLOAT_EQ(e.y, 350.0f);
}

// Only an odd side attribute is solid: with every tile side of the map at 2
// or 4 the enemy goes through the floor, the walls and the ceiling that hold
// it at 1 or 5.
TEST_F(EnemiesTest, OnlyOddTileSidesHoldAnEnemy) {
  struct Case {
    const char* name;
    float x, y, speed, direction;
    int p1;                           // 0 falls and collides, 2 only collides
    float heldX, heldY, heldVx;       // odd sides
    float passedX, passedY, passedVx; // even sides
  } cases[] = {
      // Box bottom on the floor's top (y 360), falling 8.
      {"floor", 100, 350, 0, 0, 0, 100, 350, 0, 100, 358, 0},
      // Right edge 1 px short of the wall's left side (x 432), moving right.
      {"wall on the right", 421, 350, 2, 270, 2, 422, 350, -2, 423, 350, 2},
      // Left edge 1 px right of the wall's right side (x 468), moving left.
      {"wall on the left", 479, 350, 2, 90, 2, 478, 350, 2, 477, 350, -2},
      // Box top 1 px under the floor's bottom (y 396), moving up.
      {"ceiling", 100, 407, 2, 0, 2, 100, 406, 0, 100, 405, 0},
  };
  for (int32_t attribute : {1, 2, 4, 5}) {
    World.map.tiles[0] = TileDef{5, attribute, attribute, attribute, attribute};
    const bool solid = attribute % 2 == 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", sides " << attribute);
      Enemy& e = Place(c.x, c.y, c.speed, c.direction, 0, c.p1);
      UpdateEnemy(e, World.map, World);
      EXPECT_FLOAT_EQ(e.x, solid ? c.heldX : c.passedX);
      EXPECT_FLOAT_EQ(e.y, solid ? c.heldY : c.passedY);
      EXPECT_FLOAT_EQ(e.vx, solid ? c.heldVx : c.passedVx);
      e.active = 0;
    }
  }
}

TEST_F(EnemiesTest, KnockbackOfANonFallingEnemyMovesTenStepsThenHangsForGood) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "knockback mode " << mode);
    Enemy& e = Place(200, 200, 0, 0, 1);
    e.spin = 0.5f;
    e.knockMode = mode;
    e.knockCount = 0;
    const float dx = mode == 1 ? 3.0f : -3.0f;
    for (int step = 1; step <= 10; ++step) {
      UpdateEnemy(e, World.map, World);
      EXPECT_FLOAT_EQ(e.x, 200 + dx * step);
      EXPECT_FLOAT_EQ(e.y, 200.0f - 3.0f * step);
      EXPECT_EQ(e.knockCount, step);
      EXPECT_EQ(e.knockMode, step < 10 ? mode : 3);
    }
    for (int step = 0; step < 30; ++step) UpdateEnemy(e, World.map, World);
    EXPECT_EQ(e.knockMode, 3);
    EXPECT_FLOAT_EQ(e.x, 200 + dx * 10);
    EXPECT_FLOAT_EQ(e.y, 170.0f);
    EXPECT_EQ(e.count, 40);
    EXPECT_FLOAT_EQ(e.rotation, 20.0f);  // the spin goes on
    e.active = 0;
  }
}

TEST_F(EnemiesTest, KnockbackOfAWalkerFallsBackToTheFloorAndEndsThere) {
  Enemy& e = Place(200, 350, 0, 0, 0, 0);
  e.knockMode = 1;
  for (int step = 0; step < 9; ++step) UpdateEnemy(e, World.map, World);
  EXPECT_FLOAT_EQ(e.x, 227.0f);
  EXPECT_FLOAT_EQ(e.y, 323.0f);
  EXPECT_EQ(e.knockMode, 1);
  // The tenth step ends the push and already falls in that step: 3 right,
  // 3 up and 8 down.
  UpdateEnemy(e, World.map, World);
  EXPECT_EQ(e.knockMode, 3);
  EXPECT_FLOAT_EQ(e.x, 230.0f);
  EXPECT_FLOAT_EQ(e.y, 328.0f);
  const float expected[] = {336, 344};
  for (float y : expected) {
    UpdateEnemy(e, World.map, World);
    EXPECT_FLOAT_EQ(e.y, y);
    EXPECT_EQ(e.knockMode, 3);
  }
  UpdateEnemy(e, World.map, World);  // meets the floor
  EXPECT_FLOAT_EQ(e.y, 350.0f);
  EXPECT_EQ(e.knockMode, 0);
  EXPECT_FLOAT_EQ(e.x, 230.0f);
}

struct RemovalCase {
  int mode;
  int width;
  float sx, sy;  // position relative to the camera
  bool kept;
};

TEST_F(EnemiesTest, RemovalModesFreeOnlyStrictlyOutsideTheirBorders) {
  // Plain type 40x30 (halves 20, 15); width 41 has the whole half 20.
  const RemovalCase cases[] = {
      {1, 40, -20, 100, true},     {1, 40, -20.5f, 100, false}, {1, 40, 660, 100, true},
      {1, 40, 660.5f, 100, false}, {1, 40, 300, -15, true},     {1, 40, 300, -15.5f, false},
      {1, 40, 300, 495, true},     {1, 40, 300, 495.5f, false}, {1, 41, -20, 100, true},
      {1, 41, -20.25f, 100, false},
      {2, 40, -180, 100, true},    {2, 40, -180.5f, 100, false}, {2, 40, 820, 100, true},
      {2, 40, 820.5f, 100, false}, {2, 40, 300, -135, true},     {2, 40, 300, -135.5f, false},
      {2, 40, 300, 615, true},     {2, 40, 300, 615.5f, false},  {2, 40, -100, 100, true},
      {0, 40, -5000, 100, true},   {3, 40, 9000, -9000, true},   {-1, 40, 300, 9000, true},
  };
  World.map.cameraX = 100;
  World.map.cameraY = 50;
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width << " at (" << c.sx
                                    << ", " << c.sy << ")");
    World.EnemyTypes[PlainType].width = c.width;
    const int slot = SpawnEnemy(1, 100 + c.sx, 50 + c.sy, 0, 0, 0, PlainType, c.mode);
    ASSERT_GE(slot, 0);
    Enemy& e = World.enemies[slot];
    EXPECT_EQ(UpdateEnemy(e, World.map, World), c.kept);
    EXPECT_EQ(e.active, c.kept ? 1 : 0);
    e.active = 0;
  }
}

// ---- steering and firing ---------------------------------------------------------------

TEST_F(EnemiesTest, SteerKeepsTheSpeedAndSetsTheFacing) {
  Enemy& e = Place(0, 0, 5, 270, 1);
  SteerEnemy(e, 90);
  EXPECT_NEAR(e.vx, -5.0f, 1e-5);
  EXPECT_NEAR(e.vy, 0.0f, 1e-5);
  EXPECT_EQ(e.facing, 1);
  SteerEnemy(e, 180 + 36.87f);
  EXPECT_NEAR(std::sqrt(e.vx * e.vx + e.vy * e.vy), 5.0f, 1e-5);
  EXPECT_NEAR(e.vx, 3.0f, 1e-3);
  EXPECT_NEAR(e.vy, 4.0f, 1e-3);
  EXPECT_EQ(e.facing, 0);
  SteerEnemy(e, 0);  // straight up: vx 0 faces left
  EXPECT_EQ(e.facing, 1);

  Enemy& still = Place(0, 0, 0, 0, 1);
  SteerEnemy(still, 123);
  EXPECT_EQ(still.vx, 0.0f);
  EXPECT_EQ(still.vy, 0.0f);
}

TEST_F(EnemiesTest, ShuttleTurnsOnlyWithinOnePixelOfThePointItHeadsFor) {
  Enemy& e = Place(101.1f, 200, 2, 90, 1);
  SetEnemyBehaviour(0, 1, 100, 200, 300, 200, 0, 0, 0, 0, 0, 0);
  ThinkContext context;
  context.world = &World;
  context.enemy = &e;
  EnemyThink(context);  // more than 1 px from point 1
  EXPECT_EQ(e.phase, 0);
  EXPECT_NEAR(e.vx, -2.0f, 1e-4);
  e.x = 101.0f;  // exactly 1 px: arrived
  EnemyThink(context);
  EXPECT_EQ(e.phase, 1);
  EXPECT_NEAR(e.vx, 2.0f, 1e-4);
  EXPECT_NEAR(e.vy, 0.0f, 1e-3);

  e.x = 298.9f;  // still more than 1 px short of point 2
  e.y = 200;
  EnemyThink(context);
  EXPECT_EQ(e.phase, 1);
  e.x = 299.0f;
  EnemyThink(context);
  EXPECT_EQ(e.phase, 0);
  EXPECT_NEAR(e.vx, -2.0f, 1e-4);

  // Passing the point without coming within 1 px: no turn, it flies on.
  e.x = 98.0f;
  e.y = 202.0f;
  EnemyThink(context);
  EXPECT_EQ(e.phase, 0);
  EXPECT_NEAR(e.vx, -2.0f, 1e-4);
}

TEST_F(EnemiesTest, PatrolTurnsOnReachingOrPassingItsX) {
  Enemy& e = Place(150, 100, 1.5f, 270, 2);
  SetEnemyBehaviour(0, 2, 150, 0, 50, 0, 0, 0, 0, 0, 0, 0);
  ThinkContext context;
  context.world = &World;
  context.enemy = &e;
  EnemyThink(context);  // moving right and x >= p1
  EXPECT_EQ(e.phase, 1);
  EXPECT_NEAR(e.vx, -1.5f, 1e-4);
  EXPECT_NEAR(e.vy, 0.0f, 1e-4);
  EXPECT_EQ(e.facing, 1);

  e.x = 50.5f;  // moving left, not yet at p3
  EnemyThink(context);
  EXPECT_EQ(e.phase, 1);
  // A wall turned it back before it reached p3: it now moves away from p3
  // and so counts it as reached.
  e.vx = 1.5f;
  EnemyThink(context);
  EXPECT_EQ(e.phase, 0);
  EXPECT_NEAR(e.vx, 1.5f, 1e-4);  // heads for p1 = 150, to the right
}

TEST_F(EnemiesTest, HomingHeadsForThePlayerEveryStep) {
  Enemy& e = Place(100, 100, 2, 0, 3);
  ThinkContext context;
  context.world = &World;
  context.enemy = &e;
  context.playerX = 100;
  context.playerY = 300;
  context.summon = 1;
  EnemyThink(context);
  EXPECT_NEAR(e.vx, 0.0f, 1e-4);
  EXPECT_NEAR(e.vy, 2.0f, 1e-4);
  context.playerX = 0;
  context.playerY = 0;
  EnemyThink(context);
  EXPECT_NEAR(e.vx, -std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(e.vy, -std::sqrt(2.0f), 1e-3);
  EXPECT_EQ(context.summon, 1);  // an enemy's think leaves the flag alone
}

TEST_F(EnemiesTest, FirstShotComesInTheIntervalsNthStep) {
  struct Case {
    int interval;
    std::vector<int> firingSteps;
  };
  const Case cases[] = {{3, {3, 6}}, {1, {1, 2, 3, 4, 5, 6, 7}}, {7, {7}}, {0, {}}, {-3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "interval " << c.interval);
    static const Bullet none;
    for (Bullet& b : World.bullets) b = none;
    World.bulletCursor = 0;
    const int slot = SpawnEnemy(1, 300, 100, 0, 0, 0, PlainType, 0);
    SetEnemyBehaviour(slot, -1, 0, 0, 0, 0, 2, 4, 150, 90, c.interval, 0);
    Enemy& e = World.enemies[slot];
    ThinkContext context;
    context.world = &World;
    context.enemy = &e;
    std::vector<int> fired;
    for (int step = 1; step <= 7; ++step) {
      const int before = FlyingBullets();
      UpdateEnemy(e, World.map, World);
      EnemyThink(context);
      if (FlyingBullets() > before) fired.push_back(step);
    }
    EXPECT_EQ(fired, c.firingSteps);
    e.active = 0;
  }
}

// The bullet or beam that one think of an enemy with this shot fires.
struct ShotCase {
  const char* what;
  float speed, direction;  // the enemy's launch
  int shotType, shotAngle;
  float playerX, playerY;  // relative to the enemy
  float vx, vy;            // the shot's velocity at shot speed 250
  int imageDegrees;
};

TEST_F(EnemiesTest, ShotTypesFireInTheirDirections) {
  const ShotCase cases[] = {
      {"type 1 along the velocity", 2, 270, 1, 0, 0, 0, 2.5f, 0, 270},
      {"type 1 of a standing enemy: spawn direction", 0, 135, 1, 0, 0, 0, -1.767767f, 1.767767f, 135},
      {"type 2 at a fixed angle", 2, 270, 2, 180, 0, 0, 0, 2.5f, 180},
      {"type 2 at the player", 0, 0, 2, 666, 30, -40, 1.5f, -2.0f, 323},
      {"type 2 at the player straight below", 0, 0, 2, 666, 0, 50, 0, 2.5f, 180},
  };
  for (const ShotCase& c : cases) {
    SCOPED_TRACE(c.what);
    static const Bullet none;
    for (Bullet& b : World.bullets) b = none;
    World.bulletCursor = 0;
    const int slot = SpawnEnemy(1, 300, 100, 0, c.speed, c.direction, PlainType, 0);
    SetEnemyBehaviour(slot, -1, 0, 0, 0, 0, c.shotType, 4, 250, c.shotAngle, 1, 0);
    Enemy& e = World.enemies[slot];
    e.count = 1;
    ThinkContext context;
    context.world = &World;
    context.enemy = &e;
    context.playerX = e.x + c.playerX;
    context.playerY = e.y + c.playerY;
    EnemyThink(context);
    ASSERT_EQ(FlyingBullets(), 1);
    const Bullet& b = World.bullets[0];
    EXPECT_EQ(b.x, e.x);
    EXPECT_EQ(b.y, e.y);
    EXPECT_EQ(b.sprite, &World.BulletSprites[4]);
    EXPECT_NEAR(b.vx, c.vx, 1e-4);
    EXPECT_NEAR(b.vy, c.vy, 1e-4);
    EXPECT_NEAR(b.rotation, Rad(static_cast<float>(c.imageDegrees)), 1e-5);
    e.active = 0;
  }
}

TEST_F(EnemiesTest, ShotType4FiresAShortBeam) {
  const int slot = SpawnEnemy(1, 300, 100, 0, 0, 0, PlainType, 0);
  SetEnemyBehaviour(slot, -1, 0, 0, 0, 0, 4, 6, 300, 666, 1, 0);
  Enemy& e = World.enemies[slot];
  e.count = 5;
  ThinkContext context;
  context.world = &World;
  context.enemy = &e;
  context.playerX = 200;  // straight left
  context.playerY = 100;
  EnemyThink(context);
  ASSERT_EQ(ActiveBeams(), 1);
  EXPECT_EQ(FlyingBullets(), 0);
  const Beam& b = World.beams[0];
  EXPECT_EQ(b.x, 300.0f);
  EXPECT_EQ(b.y, 100.0f);
  EXPECT_EQ(b.sprite, &World.BulletSprites[6]);
  EXPECT_EQ(b.pivot, 1.0f);
  EXPECT_EQ(b.length, 16.0f);
  EXPECT_EQ(b.lengthGrowth, 0.0f);
  EXPECT_EQ(b.width, 2.0f);
  EXPECT_EQ(b.widthGrowth, 0.0f);
  EXPECT_EQ(b.spin, 0.0f);
  EXPECT_EQ(b.hitHalfWidth, 25.0f);
  EXPECT_NEAR(b.rotation, Rad(90), 1e-6);
  EXPECT_NEAR(b.vx, -3.0f, 1e-5);
  EXPECT_NEAR(b.vy, 0.0f, 1e-5);
}

TEST_F(EnemiesTest, OtherShotTypesAndBulletNumbersOutsideTheTableFireNothing) {
  struct Case {
    int shotType, bulletNumber;
  };
  const Case cases[] = {{0, 4}, {3, 4}, {-1, 4}, {5, 4}, {1, 100}, {2, -1}, {4, 100}, {2, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shot type " << c.shotType << " bullet " << c.bulletNumber);
    const int slot = SpawnEnemy(1, 300, 100, 0, 1, 90, PlainType, 0);
    SetEnemyBehaviour(slot, -1, 0, 0, 0, 0, c.shotType, c.bulletNumber, 100, 90, 1, 0);
    Enemy& e = World.enemies[slot];
    e.count = 10;
    ThinkContext context;
    context.world = &World;
    context.enemy = &e;
    EnemyThink(context);
    EXPECT_EQ(FlyingBullets(), 0);
    EXPECT_EQ(ActiveBeams(), 0);
    e.active = 0;
  }
}

// ---- drawing -------------------------------------------------------------------------

struct AnimationCase {
  int typeId, count, frame;
};

TEST_F(EnemiesTest, AnimatedTypesChooseTheirFrameByCount) {
  const AnimationCase cases[] = {
      {1, 0, 0},  {1, 9, 0},  {1, 10, 1}, {1, 29, 2}, {1, 30, 3}, {1, 49, 4}, {1, 50, 0},
      {5, 0, 0},  {5, 7, 0},  {5, 8, 1},  {5, 14, 1}, {5, 15, 0},
      {7, 9, 0},  {7, 10, 1}, {7, 29, 2}, {7, 30, 0}, {9, 19, 1}, {9, 20, 2},
      {8, 9, 0},  {8, 10, 1}, {8, 12, 1}, {8, 13, 2}, {8, 15, 2}, {8, 16, 3}, {8, 19, 3}, {8, 20, 0},
  };
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  for (const AnimationCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.typeId << " count " << c.count);
    const int slot = SpawnEnemy(1, 200, 150, 30, 1, 90, c.typeId, 0);  // facing left
    Enemy& e = World.enemies[slot];
    e.count = c.count;
    e.rotation = 1.0f;  // animated types never turn
    log.clear();
    DrawEnemy(e, 50, 20);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].op, "DrawImageFloat");
    EXPECT_EQ(log[0].image, 100 * c.typeId + c.frame + 1);
    EXPECT_EQ(log[0].transparent, 1);
    EXPECT_FLOAT_EQ(log[0].args[0], 200 - 20 - 50);
    EXPECT_FLOAT_EQ(log[0].args[1], 150 - 15 - 20);
    e.active = 0;
  }
}

TEST_F(EnemiesTest, FacingRightDrawsMirrored) {
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  const int slot = SpawnEnemy(1, 200, 150, 0, 1, 270, PlainType, 0);
  ASSERT_EQ(World.enemies[slot].facing, 0);
  DrawEnemy(World.enemies[slot], 0, 0);
  const int animated = SpawnEnemy(1, 200, 150, 0, 1, 270, 5, 0);
  DrawEnemy(World.enemies[animated], 0, 0);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].op, "DrawImageMirrored");
  EXPECT_EQ(log[0].image, PlainHandle);
  EXPECT_EQ(log[0].transparent, 1);
  EXPECT_FLOAT_EQ(log[0].args[0], 180.0f);
  EXPECT_FLOAT_EQ(log[0].args[1], 135.0f);
  EXPECT_EQ(log[1].op, "DrawImageMirrored");
  EXPECT_EQ(log[1].image, 501);
}

TEST_F(EnemiesTest, PlainTypeWithoutRotationDrawsAtExactHalves) {
  World.EnemyTypes[PlainType].width = 41;
  World.EnemyTypes[PlainType].height = 31;
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  const int slot = SpawnEnemy(1, 200, 150, 0, 0, 0, PlainType, 0);
  DrawEnemy(World.enemies[slot], 10.25f, 5);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].op, "DrawImageFloat");
  EXPECT_EQ(log[0].image, PlainHandle);
  EXPECT_FLOAT_EQ(log[0].args[0], 200 - 20.5f - 10.25f);
  EXPECT_FLOAT_EQ(log[0].args[1], 150 - 15.5f - 5);
}

TEST_F(EnemiesTest, TurnedImageMapsItsCornersAboutTheCentre) {
  // 40x30 image turned by 90 degrees: its top goes to the left.
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  const int slot = SpawnEnemy(1, 200, 150, 90, 0, 0, PlainType, 0);
  Enemy& e = World.enemies[slot];
  ASSERT_EQ(e.facing, 1);
  DrawEnemy(e, 100, 50);
  e.facing = 0;
  DrawEnemy(e, 100, 50);
  ASSERT_EQ(log.size(), 2u);
  // A = 15, B = -20, C = -15, D = 20 (within rounding).
  const float unmirrored[8] = {100 - 15, 100 + 20, 100 + 1 - 15, 100 - 20,
                               100 + 1 + 15, 100 + 1 - 20, 100 + 15, 100 + 1 + 20};
  const float mirrored[8] = {100 + 1 - 15, 100 - 20, 100 - 15, 100 + 20,
                             100 + 15, 100 + 1 + 20, 100 + 1 + 15, 100 + 1 - 20};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(log[i].op, "DrawImageQuad");
    EXPECT_EQ(log[i].image, PlainHandle);
    EXPECT_EQ(log[i].transparent, 1);
    for (int k = 0; k < 8; ++k) {
      EXPECT_NEAR(log[i].args[k], (i == 0 ? unmirrored : mirrored)[k], 1e-4) << "call " << i << " value " << k;
    }
  }
}

TEST_F(EnemiesTest, SmallTurnMapsCornersByTheFormula) {
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  const int slot = SpawnEnemy(1, 200, 150, 30, 0, 0, PlainType, 0);
  const Enemy& e = World.enemies[slot];
  DrawEnemy(e, 0, 0);
  ASSERT_EQ(log.size(), 1u);
  const double r = 30 * Pi / 180;
  const double c = std::cos(r), s = std::sin(r);
  const double A = 20 * c + 15 * s, B = 15 * c - 20 * s, C = 20 * c - 15 * s, D = 15 * c + 20 * s;
  const double expected[8] = {200 - A, 150 - B, 201 + C, 150 - D, 201 + A, 151 + B, 200 - C, 151 + D};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(log[0].args[k], expected[k], 1e-3) << "value " << k;
}

TEST_F(EnemiesTest, MissingAnimationFramesShowTheTypePicture) {
  // Type 1 animates over five frames but the table gives it three; the
  // record's frame slots still hold another enemy's pictures.
  World.EnemyTypes[1].frameCount = 3;
  for (int k = 0; k < 5; ++k) World.enemies[0].frames[k].handle = 900 + k;
  ASSERT_EQ(SpawnEnemy(1, 200, 150, 0, 1, 90, 1, 0), 0);
  Enemy& e = World.enemies[0];
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  const int counts[] = {5, 25, 35, 45};
  const int images[] = {101, 103, 1001, 1001};
  for (int i = 0; i < 4; ++i) {
    e.count = counts[i];
    log.clear();
    DrawEnemy(e, 0, 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].image, images[i]) << "count " << counts[i];
  }
}

// Enemies and the shots they fire turn degrees into a velocity the same way:
// for every whole degree an enemy launched at a speed moves exactly like a
// bullet fired at that speed and direction.
TEST(AngleAgreement, EnemyAndBulletVelocitiesMatchForEveryWholeDegree) {
  static const GameWorld empty;
  World = empty;
  World.EnemyTypes[3].handle = 1;
  World.BulletSprites[0].handle = 1;
  for (int degrees = 0; degrees < 360; ++degrees) {
    World.enemies[0] = Enemy{};
    World.enemyCursor = 0;
    World.bullets[0] = Bullet{};
    World.bulletCursor = 0;
    const float direction = static_cast<float>(degrees);
    ASSERT_EQ(SpawnEnemy(10, 0, 0, 0, 1.75f, direction, 3, 0), 0);
    ASSERT_EQ(SpawnBullet(0, 0, 0, 1.75f, direction, degrees), 0);
    EXPECT_EQ(World.enemies[0].vx, World.bullets[0].vx) << degrees;
    EXPECT_EQ(World.enemies[0].vy, World.bullets[0].vy) << degrees;
  }
}

}  // namespace
