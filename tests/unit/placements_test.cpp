// Enemy placements: the launch of each move type, the spawn states with the
// view margin, the enemy pass with the boss and its minion, the area-start pass
// and the drawing-only pass.
#include "game/placements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/boss.h"
#include "game/enemies.h"
#include "platform/harness.h"

namespace {

// Type ids and image handles the fixture registers; the draw log is checked against the handles to
// tell which sprite, enemy, minion or boss, a call drew.
constexpr int PlainType = 20;
constexpr int PlainHandle = 77;
constexpr int MinionHandle = 12012;
constexpr int BossHandle = 4242;

// The map grid the world points at, sized to the 40 x 20 map that SetUp declares.
int32_t grid[40 * 20];

class PlacementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copying a default-built world resets every table, count and cursor, so nothing from an
    // earlier test, or an earlier case where a test calls SetUp again, leaks in.
    static const GameWorld empty;
    World = empty;
    BossBeamSlot = -1;
    World.map.grid = grid;
    World.map.width = 40;
    World.map.height = 20;
    SpriteRecord& plain = World.EnemyTypes[PlainType];
    // The plain type is 40 wide and 30 tall: the draw checks below subtract half of each (20 and
    // 15) from an enemy's position, besides the camera.
    plain = SpriteRecord{PlainType, PlainHandle, 40, 30, 12, 1, -10, -10, 10, 10, 0};
    // Type 12 is the one the boss's minion spawns as.
    World.EnemyTypes[12] = SpriteRecord{12, MinionHandle, 30, 30, 10, 1, -8, -8, 8, 8, 0};
    World.BossPoses[0] = SpriteRecord{100, BossHandle, 100, 60, 0, 0, -30, -100, 30, 0, 0};
    World.BossPoses[1] = SpriteRecord{101, BossHandle + 1, 100, 60, 0, 0, -30, -100, 30, 0, 0};
    // The bullet sprites get a size, since the placement tests set shots on some enemies.
    for (SpriteRecord& b : World.BulletSprites) {
      b.width = 8;
      b.height = 8;
    }
    World.stage = 1;
    World.area = 1;
  }
  // The draw logs are vectors on a test's stack, so the pointer is cleared here too, in case an
  // ASSERT left a test before its own SetDrawLog(nullptr).
  void TearDown() override {
    SetDrawLog(nullptr);
    World.map.grid = nullptr;
  }

  // A placement of the plain type that stands still and never fires.
  EnemyPlacement& AddPlacement(int state, float x, float y) {
    EnemyPlacement& p = World.placements[World.placementCount++];
    p = EnemyPlacement{};
    p.spawnState = state;
    p.x = x;
    p.y = y;
    p.hp = 30;
    p.typeId = PlainType;
    p.removal = 0;
    p.moveType = 0;
    p.moveParam1 = 3;  // flies freely, does not fall
    p.enemySlot = -7;
    return p;
  }

  // Counts the active enemies over the whole enemy table, spawned by placements or by SpawnEnemy
  // alike.
  int LiveEnemies() const {
    int n = 0;
    for (const Enemy& e : World.enemies) n += e.active != 0;
    return n;
  }
};

// ---- spawning a placement --------------------------------------------------------------

struct LaunchCase {
  const char* what;
  int moveType, col9, col10, col11, col13;
  float vx, vy;
};

TEST_F(PlacementsTest, EachMoveTypeLaunchesByItsColumns) {
  // The placement stands at (100, 100).
  const LaunchCase cases[] = {
      {"straight: column 10 / 100 at column 11", 0, 0, 250, 90, 999, -2.5f, 0},
      {"homing: likewise", 3, 0, 100, 180, 999, 0, 1.0f},
      {"shuttle: toward the first point", 1, 200, 100, 0, 150, 1.5f, 0},
      {"shuttle: first point above", 1, 100, 0, 0, 150, 0, -1.5f},
      {"patrol: x to the right", 2, 300, 999, 999, 200, 2.0f, 0},
      {"patrol: x to the left", 2, 20, 999, 999, 200, -2.0f, 0},
      {"patrol: x equal launches upward", 2, 100, 999, 999, 200, 0, -2.0f},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyPlacement p;
    p.spawnState = 3;
    p.x = 100;
    p.y = 100;
    p.hp = 40;
    p.rotation = 30;
    p.typeId = PlainType;
    p.removal = 2;
    p.moveType = c.moveType;
    p.moveParam1 = c.col9;
    p.moveParam2 = c.col10;
    p.moveParam3 = c.col11;
    p.moveParam4 = 17;
    p.speed = c.col13;
    p.shotType = 2;
    p.bulletType = 4;
    p.shotSpeed = 150;
    p.shotAngle = 666;
    p.interval = 90;
    p.spin = 0.125f;
    // A state-3 placement spawns wherever it lies, so the camera plays no part here.
    SpawnFromPlacement(World, p);
    ASSERT_GE(p.enemySlot, 0);
    const Enemy& e = World.enemies[p.enemySlot];
    EXPECT_EQ(e.active, 1);
    EXPECT_NEAR(e.vx, c.vx, 1e-4);
    EXPECT_NEAR(e.vy, c.vy, 1e-4);
    EXPECT_EQ(e.x, 100.0f);
    EXPECT_EQ(e.hp, 40);
    EXPECT_EQ(e.typeId, PlainType);
    EXPECT_EQ(e.removalMode, 2);
    // The rotation column is in degrees and is stored in radians: 30 * pi / 180 = 0.5235988.
    EXPECT_NEAR(e.rotation, 0.5235988f, 1e-6);
    EXPECT_EQ(e.moveType, c.moveType);
    EXPECT_EQ(e.p1, c.col9);
    EXPECT_EQ(e.p2, c.col10);
    EXPECT_EQ(e.p3, c.col11);
    EXPECT_EQ(e.p4, 17);
    EXPECT_EQ(e.shotType, 2);
    EXPECT_EQ(e.bulletNumber, 4);
    EXPECT_EQ(e.shotSpeed, 150);
    EXPECT_EQ(e.shotAngle, 666);
    EXPECT_EQ(e.shotInterval, 90);
    EXPECT_EQ(e.spin, 0.125f);
    // Every launch starts in phase 0, whatever its move type.
    EXPECT_EQ(e.phase, 0);
    // A spawned placement of state 3 is spent to 0, so it will not spawn again.
    EXPECT_EQ(p.spawnState, 0);
    // Frees the enemy so the cases do not fill the table between them.
    World.enemies[p.enemySlot].active = 0;
  }
}

// A patrol whose first x is its own launches straight up, with a horizontal
// speed of -0.0; its first think finds that x reached and turns it level
// toward its second x, at the launch speed.
TEST_F(PlacementsTest, PatrolLaunchedStraightUpTurnsTowardItsSecondXAtItsFirstThink) {
  // facing is 0 for a patrol heading right and 1 for one heading left, as the two cases expect.
  struct Case {
    const char* name;
    int col11;
    float vx;
    int facing;
  } cases[] = {
      {"second x to the right", 300, 2.0f, 0},
      {"second x to the left", 20, -2.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture runs SetUp once per test, so each case calls it again for a fresh world.
    SetUp();
    EnemyPlacement& p = AddPlacement(3, 100, 100);
    p.moveType = 2;
    p.moveParam1 = 100;
    p.moveParam3 = c.col11;
    p.speed = 200;
    SpawnFromPlacement(World, p);
    Enemy& e = World.enemies[p.enemySlot];
    ASSERT_EQ(e.vx, 0.0f);
    ASSERT_TRUE(std::signbit(e.vx)) << "launched at -0.0";
    ASSERT_FLOAT_EQ(e.vy, -2.0f);

    UpdateEnemies(World);  // its first step and think
    // The launch speed of -0.0 across leaves x where it was after the step.
    EXPECT_EQ(e.x, 100.0f);
    EXPECT_EQ(e.phase, 1);
    EXPECT_NEAR(e.vx, c.vx, 1e-4);
    EXPECT_NEAR(e.vy, 0.0f, 1e-4);
    EXPECT_EQ(e.facing, c.facing);
  }
}

TEST_F(PlacementsTest, UnknownMoveTypeOrTypeIdSpawnsNothingButSpendsThePlacement) {
  struct Case {
    int moveType, typeId, state, stateAfter;
  };
  // States 1 and 3 are spent to 0 and state 2 to -2, exactly as after a real spawn; type ids 70,
  // -1 and 100000 have no record, and move types -1, 4 and 9 are not among those launched above.
  const Case cases[] = {
      {4, PlainType, 1, 0}, {-1, PlainType, 2, -2}, {9, PlainType, 3, 0},
      {0, 70, 1, 0},        {1, -1, 2, -2},         {0, 100000, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "move type " << c.moveType << " type id " << c.typeId);
    EnemyPlacement p;
    p.spawnState = c.state;
    p.moveType = c.moveType;
    p.typeId = c.typeId;
    p.enemySlot = 42;
    SpawnFromPlacement(World, p);
    EXPECT_EQ(LiveEnemies(), 0);
    // The slot is left as it was, not overwritten with a failed spawn's result.
    EXPECT_EQ(p.enemySlot, 42);
    EXPECT_EQ(p.spawnState, c.stateAfter);
  }
}

// A spawn into a full ring spawns nothing, but the placement is spent as after
// a spawn: it keeps the slot it held, and enemy 0 is left alone.
TEST_F(PlacementsTest, FullRingSpendsThePlacementKeepsItsSlotAndLeavesEnemyZeroAlone) {
  struct Case {
    int state, stateAfter;
  };
  // Each spawn state is spent to what a successful spawn leaves it as.
  const Case cases[] = {{1, 0}, {2, -2}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state);
    SetUp();
    // Fills slots 0 to 98 in order, each call answering its slot; the test depends on these calls
    // filling the ring.
    for (int i = 0; i < 99; ++i) ASSERT_EQ(SpawnEnemy(5, 1, 1, 0, 0, 0, PlainType, 0), i);
    // Gives enemy 0 a move type and shot type no placement here sets, so any spawn that wrapped
    // onto slot 0 would show in the checks below.
    SetEnemyBehaviour(0, 3, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0);
    EnemyPlacement& p = AddPlacement(c.state, 100, 100);
    p.shotType = 2;
    p.enemySlot = 61;  // its last enemy, still alive
    // The placement of state 1, 2 or 3 at (100, 100) lies in view of the camera at (0, 0).
    UpdatePlacements(World);
    EXPECT_EQ(p.spawnState, c.stateAfter);
    EXPECT_EQ(p.enemySlot, 61);
    EXPECT_EQ(World.enemies[0].moveType, 3);
    EXPECT_EQ(World.enemies[0].shotType, -1);
    EXPECT_EQ(World.enemies[0].hp, 5);

    // A slot frees up: nothing spawns in a later pass in view.
    World.enemies[40].active = 0;
    UpdatePlacements(World);
    EXPECT_EQ(World.enemies[40].active, 0);
    EXPECT_EQ(p.spawnState, c.stateAfter);
  }
}

// The respawning placement that met a full ring waits on the slot it held:
// re-armed only once it is out of view and that enemy is gone.
TEST_F(PlacementsTest, RespawningPlacementThatMetAFullRingWaitsForTheEnemyItHeld) {
  // The same 99 spawns fill the ring before the state-2 placement tries its spawn.
  for (int i = 0; i < 99; ++i) ASSERT_EQ(SpawnEnemy(5, 1, 1, 0, 0, 0, PlainType, 0), i);
  EnemyPlacement& p = AddPlacement(2, 100, 100);
  p.enemySlot = 61;
  UpdatePlacements(World);
  ASSERT_EQ(p.spawnState, -2);

  World.enemies[40].active = 0;
  World.map.cameraX = 2000;
  UpdatePlacements(World);
  // Out of view is not enough: the slot the placement holds must also be inactive.
  EXPECT_EQ(p.spawnState, -2) << "enemy 61 still lives";
  World.enemies[61].active = 0;
  UpdatePlacements(World);
  // Re-armed, though nothing spawns in this pass.
  EXPECT_EQ(p.spawnState, 2);
  World.map.cameraX = 0;
  UpdatePlacements(World);
  EXPECT_EQ(p.spawnState, -2);
  // Back in view it spawns into the one free slot, 40, with the placement's hp of 30.
  EXPECT_EQ(p.enemySlot, 40);
  EXPECT_EQ(World.enemies[40].hp, 30);
}

// ---- the placement pass -----------------------------------------------------------------

struct StateCase {
  int state;
  float dx, dy;  // placement relative to the camera
  bool spawns;
  int stateAfter;
};

// With the camera at (1000, 500) the cases bound a spawn to x from -108 to 748 and y from -108 to
// 588 relative to it, both ends inclusive, so 748 spawns and 748.5 does not. State 2 becomes -2
// and state 3 ignores the view. States 0, 5 and negative ones are left untouched.
TEST_F(PlacementsTest, SpawnStatesWithTheViewMargin) {
  const StateCase cases[] = {
      {1, 300, 200, true, 0},      {1, -108, 200, true, 0},     {1, -108.5f, 200, false, 1},
      {1, 748, 200, true, 0},      {1, 748.5f, 200, false, 1},  {1, 300, -108, true, 0},
      {1, 300, -108.5f, false, 1}, {1, 300, 588, true, 0},      {1, 300, 588.5f, false, 1},
      {2, 300, 200, true, -2},     {2, 2000, 200, false, 2},    {3, 5000, 5000, true, 0},
      {3, 300, 200, true, 0},      {0, 300, 200, false, 0},     {5, 300, 200, false, 5},
      {-1, 300, 200, false, -1},   {-3, 300, 200, false, -3},
  };
  World.map.cameraX = 1000;
  World.map.cameraY = 500;
  for (const StateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " at (" << c.dx << ", " << c.dy << ")");
    // Only the one placement of this case is visited.
    World.placementCount = 0;
    EnemyPlacement& p = AddPlacement(c.state, 1000 + c.dx, 500 + c.dy);
    UpdatePlacements(World);
    EXPECT_EQ(LiveEnemies(), c.spawns ? 1 : 0);
    EXPECT_EQ(p.spawnState, c.stateAfter);
    if (c.spawns) {
      EXPECT_EQ(World.enemies[p.enemySlot].x, p.x);
      EXPECT_EQ(World.enemies[p.enemySlot].y, p.y);
    }
    // Clears the enemies so the next case's count starts at zero.
    for (Enemy& e : World.enemies) e.active = 0;
  }
}

// State -2 means spawned and waiting; it turns back to 2 only when the view has left and the enemy
// is gone, and only then may it spawn again.
TEST_F(PlacementsTest, RespawningPlacementWaitsForItsEnemyGoneAndTheViewAway) {
  EnemyPlacement& p = AddPlacement(2, 300, 200);
  UpdatePlacements(World);
  ASSERT_EQ(p.spawnState, -2);
  const int first = p.enemySlot;
  ASSERT_GE(first, 0);

  // Killed while still in view: nothing more.
  World.enemies[first].active = 0;
  UpdatePlacements(World);
  UpdatePlacements(World);
  // Two passes in view leave it waiting, even with its enemy dead.
  EXPECT_EQ(p.spawnState, -2);
  EXPECT_EQ(LiveEnemies(), 0);

  // The view leaves: re-armed, but it spawns only in a later pass in view.
  World.map.cameraX = 2000;
  UpdatePlacements(World);
  EXPECT_EQ(p.spawnState, 2);
  EXPECT_EQ(LiveEnemies(), 0);
  UpdatePlacements(World);
  EXPECT_EQ(LiveEnemies(), 0);
  World.map.cameraX = 0;
  UpdatePlacements(World);
  EXPECT_EQ(p.spawnState, -2);
  EXPECT_EQ(LiveEnemies(), 1);
}

// The opposite order: out of view first, and the enemy's death then re-arms it.
TEST_F(PlacementsTest, RespawningPlacementOutOfViewWaitsWhileItsEnemyLives) {
  EnemyPlacement& p = AddPlacement(2, 300, 200);
  UpdatePlacements(World);
  World.map.cameraX = 2000;
  UpdatePlacements(World);
  EXPECT_EQ(p.spawnState, -2);
  World.enemies[p.enemySlot].active = 0;
  UpdatePlacements(World);
  EXPECT_EQ(p.spawnState, 2);
}

// The placement remembers only a slot number, so it cannot tell its own enemy from any other enemy
// later spawned into that slot.
TEST_F(PlacementsTest, RespawnTestLooksAtTheSlotNumberOnly) {
  EnemyPlacement& p = AddPlacement(2, 300, 200);
  UpdatePlacements(World);
  const int slot = p.enemySlot;
  World.enemies[slot].active = 0;
  // Another enemy takes the same slot.
  ASSERT_EQ(SpawnEnemy(1, 5000, 5000, 0, 0, 0, PlainType, 0), slot);
  World.map.cameraX = 2000;
  UpdatePlacements(World);
  // The stranger in the slot keeps the placement waiting, as its own enemy would.
  EXPECT_EQ(p.spawnState, -2);
  World.enemies[slot].active = 0;
  UpdatePlacements(World);
  EXPECT_EQ(p.spawnState, 2);
}

// State 1 is spent to 0 by its spawn and never re-armed, whatever the view or its enemy does.
TEST_F(PlacementsTest, StateOnePlacementSpawnsOnlyOncePerArea) {
  EnemyPlacement& p = AddPlacement(1, 300, 200);
  UpdatePlacements(World);
  World.enemies[p.enemySlot].active = 0;
  World.map.cameraX = 2000;
  UpdatePlacements(World);
  World.map.cameraX = 0;
  UpdatePlacements(World);
  EXPECT_EQ(LiveEnemies(), 0);
  EXPECT_EQ(p.spawnState, 0);
}

// The count bounds the pass, not the table's contents.
TEST_F(PlacementsTest, PassVisitsOnlyTheCountedPlacements) {
  AddPlacement(3, 100, 100);
  AddPlacement(3, 200, 100);
  World.placements[2] = World.placements[0];  // beyond the count
  UpdatePlacements(World);
  EXPECT_EQ(LiveEnemies(), 2);
  EXPECT_EQ(World.placements[2].spawnState, 3);

  World.placementCount = 100000;  // a bad count still stays inside the table
  UpdatePlacements(World);
  // With the count far past the table, the pass still reaches index 2 and spawns its copy, and
  // goes no further than the table.
  EXPECT_EQ(LiveEnemies(), 3);
}

// ---- the enemy pass ------------------------------------------------------------------------

struct Visit {
  Enemy* self;
  int count;
  float playerX, playerY;
};
// A global, since a think is a plain function that gets only its context.
std::vector<Visit> visits;
// Records which enemy was thought for, its step count at that moment, and the player position the
// pass handed it.
void RecordingThink(ThinkContext& context) {
  visits.push_back({context.enemy, context.enemy->count, context.playerX, context.playerY});
  context.enemy->x += 1000;  // drawn after its think
}

int bossThinks = 0;
// Sets the summon flag the boss pass answers, in stage 4, with a minion.
void SummoningThink(ThinkContext& context) {
  ++bossThinks;
  context.summon = 1;
}

TEST_F(PlacementsTest, EnemyPassStepsThinksAndDrawsEachLiveEnemyInSlotOrder) {
  visits.clear();
  World.player.x = 321;
  World.player.y = 123;
  World.map.cameraX = 10;
  World.map.cameraY = 20;
  // The last argument, 1, is the removal mode; enemy 2's step frees it once it is moved far off.
  for (int i = 0; i < 4; ++i) SpawnEnemy(1, 100.0f + i, 200, 0, 0, 0, PlainType, 1);
  World.enemies[1].active = 0;
  World.enemies[2].x = -500;  // its step frees it (removal mode 1)
  for (int i = 0; i < 4; ++i) World.enemies[i].think = RecordingThink;
  // A state-3 placement spawns in this pass and is stepped in it.
  AddPlacement(3, 150, 250);

  std::vector<DrawCall> log;
  SetDrawLog(&log);
  UpdateEnemies(World);
  SetDrawLog(nullptr);

  // Only enemies 0 and 3 are thought for: enemy 1 was inactive, and enemy 2 was freed by its step
  // before its think.
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].self, &World.enemies[0]);
  EXPECT_EQ(visits[1].self, &World.enemies[3]);
  for (const Visit& v : visits) {
    EXPECT_EQ(v.count, 1);  // stepped before its think
    EXPECT_EQ(v.playerX, 321.0f);
    EXPECT_EQ(v.playerY, 123.0f);
  }
  EXPECT_EQ(World.enemies[2].active, 0);
  // The placement's enemy was stepped once in the same pass but has no think, so no visit records
  // it.
  const Enemy& spawned = World.enemies[World.placements[0].enemySlot];
  EXPECT_EQ(spawned.count, 1);

  // Drawn: enemy 0 and 3 after their think moved them, then the new enemy.
  ASSERT_EQ(log.size(), 3u);
  // Draw x is the enemy's x minus half its width minus the camera: 1100 - 20 - 10 = 1080 for enemy
  // 0, moved by its think.
  EXPECT_FLOAT_EQ(log[0].args[0], 1100 - 20 - 10);
  EXPECT_FLOAT_EQ(log[1].args[0], 1103 - 20 - 10);
  EXPECT_FLOAT_EQ(log[2].args[0], 150 - 20 - 10);
  // Draw y likewise: 250 - 15 (half of 30) - 20 (camera y).
  EXPECT_FLOAT_EQ(log[2].args[1], 250 - 15 - 20);
}

// In stage 4 the boss is stepped, then thought for; its summon spawns the minion into the next
// free slot, here 1, after the enemy loop.
TEST_F(PlacementsTest, BossIsSteppedThoughtForSummonsAMinionAndIsDrawnLast) {
  World.stage = 4;
  // Places the boss at (500, 460) with pose table BossPoses; the minion appears 20 to the left of
  // it and 80 above it.
  InitBoss(World.boss, World.BossPoses, 500, 460);
  World.boss.think = SummoningThink;
  bossThinks = 0;
  SpawnEnemy(1, 100, 200, 0, 0, 0, PlainType, 0);

  std::vector<DrawCall> log;
  SetDrawLog(&log);
  UpdateEnemies(World);
  SetDrawLog(nullptr);

  EXPECT_EQ(World.boss.count, 1);
  EXPECT_EQ(bossThinks, 1);
  ASSERT_EQ(LiveEnemies(), 2);
  const Enemy& m = World.enemies[1];
  EXPECT_EQ(m.hp, 50);
  EXPECT_EQ(m.x, 480.0f);
  EXPECT_EQ(m.y, 380.0f);
  EXPECT_EQ(m.typeId, 12);
  EXPECT_EQ(m.removalMode, 2);
  EXPECT_EQ(m.rotation, 0.0f);
  // A shuttle between (150, 380) and (600, 380); the first point lies left of 480, so the minion
  // starts leftward.
  EXPECT_NEAR(m.vx, -1.4f, 1e-6);
  EXPECT_NEAR(m.vy, 0.0f, 1e-6);
  EXPECT_EQ(m.moveType, 1);
  EXPECT_EQ(m.p1, 150);
  EXPECT_EQ(m.p2, 380);
  EXPECT_EQ(m.p3, 600);
  EXPECT_EQ(m.p4, 380);
  EXPECT_EQ(m.shotType, 2);
  EXPECT_EQ(m.bulletNumber, 4);
  EXPECT_EQ(m.shotSpeed, 150);
  EXPECT_EQ(m.shotAngle, 666);
  EXPECT_EQ(m.shotInterval, 250);
  EXPECT_EQ(m.spin, 0.0f);
  EXPECT_EQ(m.count, 0);  // first stepped in the next frame

  // The enemy first, then the boss; the minion is not drawn in this frame.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].image, PlainHandle);
  // The boss is drawn as a quad, with the handle of its first pose.
  EXPECT_EQ(log[1].op, "DrawImageQuad");
  EXPECT_EQ(log[1].image, BossHandle);
}

// The boss is thought for in stage 3, but its summon is ignored; an inactive boss is neither
// stepped, thought for nor drawn.
TEST_F(PlacementsTest, NoMinionOutsideStageFourAndNoBossPassWhileInactive) {
  World.stage = 3;
  InitBoss(World.boss, World.BossPoses, 500, 460);
  World.boss.think = SummoningThink;
  bossThinks = 0;
  UpdateEnemies(World);
  EXPECT_EQ(bossThinks, 1);
  EXPECT_EQ(LiveEnemies(), 0);

  World.stage = 4;
  World.boss.active = 0;
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  UpdateEnemies(World);
  SetDrawLog(nullptr);
  EXPECT_EQ(bossThinks, 1);
  EXPECT_EQ(World.boss.count, 1);
  EXPECT_EQ(LiveEnemies(), 0);
  EXPECT_TRUE(log.empty());
}

// Uses the boss's own think, set up by the area start, not a test one.
TEST_F(PlacementsTest, BossSummonsItsFirstMinionInFrame101AndItShuttles) {
  World.stage = 4;
  World.area = 1;
  SpawnAreaStartEnemies(World);
  // After 100 passes no minion has appeared yet.
  for (int frame = 1; frame <= 100; ++frame) UpdateEnemies(World);
  EXPECT_EQ(LiveEnemies(), 0);
  UpdateEnemies(World);
  ASSERT_EQ(LiveEnemies(), 1);
  const Enemy& m = World.enemies[0];
  EXPECT_EQ(m.x, 480.0f);
  UpdateEnemies(World);
  // One step moves it by its launch speed: 480 - 1.4 = 478.6.
  EXPECT_NEAR(m.x, 478.6f, 1e-4);
  EXPECT_EQ(m.y, 380.0f);  // neither falls nor collides
}

// ---- area start and drawing only -------------------------------------------------------------

TEST_F(PlacementsTest, AreaStartSpawnsAroundTheFirstScreenAndCreatesTheBossInStage4Area1) {
  struct Case {
    int stage, area;
    bool boss;
  };
  // Every case spawns the near and the anywhere placement; only stage 4, area 1 also makes the
  // boss.
  const Case cases[] = {{4, 1, true}, {4, 2, false}, {1, 1, false}, {3, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " area " << c.area);
    World.stage = c.stage;
    World.area = c.area;
    World.boss = Boss{};
    for (Enemy& e : World.enemies) e.active = 0;
    World.enemyCursor = 0;
    World.placementCount = 0;
    World.map.cameraX = 0;
    World.map.cameraY = 0;
    // With the camera at (0, 0), x 748 is the last column inside the spawn margin, and 749 lies
    // past it.
    EnemyPlacement& near = AddPlacement(1, 748, 100);
    EnemyPlacement& far = AddPlacement(1, 749, 100);
    // State 3 spawns even this far off.
    EnemyPlacement& anywhere = AddPlacement(3, 9000, 3000);
    SpawnAreaStartEnemies(World);
    EXPECT_EQ(near.spawnState, 0);
    EXPECT_EQ(far.spawnState, 1);
    EXPECT_EQ(anywhere.spawnState, 0);
    EXPECT_EQ(LiveEnemies(), 2);
    EXPECT_EQ(World.boss.active, c.boss ? 1 : 0);
    if (c.boss) {
      EXPECT_EQ(World.boss.x, 500.0f);
      EXPECT_EQ(World.boss.y, 460.0f);
      EXPECT_EQ(World.boss.hp, 2300);
      EXPECT_EQ(World.boss.state, BossWait);
      EXPECT_EQ(World.boss.poseTable, World.BossPoses);
    }
  }
}

// Draws from the positions as they stand: no step or think runs, so positions and counts stay put.
TEST_F(PlacementsTest, DrawEnemiesDrawsEveryLiveEnemyAndTheBossWithoutMovingThem) {
  InitBoss(World.boss, World.BossPoses, 500, 460);
  SpawnEnemy(1, 100, 200, 0, 2, 270, PlainType, 0);
  SpawnEnemy(1, 300, 200, 0, 0, 0, PlainType, 0);
  SpawnEnemy(1, 400, 200, 0, 0, 0, PlainType, 0);
  World.enemies[1].active = 0;
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  DrawEnemies(World);
  SetDrawLog(nullptr);
  ASSERT_EQ(log.size(), 3u);
  // 100 - 20 (half the width) - 0 (camera).
  EXPECT_FLOAT_EQ(log[0].args[0], 80.0f);
  EXPECT_FLOAT_EQ(log[1].args[0], 380.0f);
  // The boss comes last, after the enemies in slot order.
  EXPECT_EQ(log[2].image, BossHandle);
  EXPECT_EQ(World.enemies[0].x, 100.0f);
  EXPECT_EQ(World.enemies[0].count, 0);
  EXPECT_EQ(World.boss.count, 0);
}

}  // namespace
