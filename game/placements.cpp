// Enemy placements of an area, the enemy pass of a play frame and the boss's
// minion.
#include "game/placements.h"

#include "game/boss.h"
#include "game/camera.h"
#include "game/enemies.h"
#include "game/projectiles.h"

namespace {

// Spawn states of a placement.
constexpr int32_t SpawnWhenInView = 1;
constexpr int32_t Respawning = 2;
constexpr int32_t SpawnAtOnce = 3;
constexpr int32_t RespawningEnemyOut = -2;
constexpr int32_t Done = 0;

int32_t PlacementCountOf(const GameWorld& world) {
  if (world.placementCount < 0) return 0;
  return world.placementCount > PlacementCapacity ? PlacementCapacity : world.placementCount;
}

bool InView(const GameWorld& world, const EnemyPlacement& p) {
  return InViewMargin(p.x, p.y, world.map.cameraX, world.map.cameraY);
}

// The slot of a placement's last enemy is free (a slot number outside the
// table names no enemy).
bool EnemySlotFree(const GameWorld& world, int32_t slot) {
  if (slot < 0 || slot >= EnemyCapacity) return true;
  return world.enemies[slot].active == 0;
}

void AdvanceAfterSpawn(EnemyPlacement& p) {
  if (p.spawnState == SpawnWhenInView || p.spawnState == SpawnAtOnce) {
    p.spawnState = Done;
  } else if (p.spawnState == Respawning) {
    p.spawnState = RespawningEnemyOut;
  }
}

// The boss's minion: a shuttle between x 150 and x 600 at height 380 that
// shoots at the player every 250 frames.
void SpawnMinion(const Boss& boss) {
  const float direction = VectorAngle(150.0f - boss.x, 0.0f);
  const int32_t slot = SpawnEnemy(50, boss.x - 20, 380.0f, 0.0f, 1.4f, direction, 12, 2);
  SetEnemyBehaviour(slot, MoveShuttle, 150, 380, 600, 380, ShotAtAngle, 4, 150, AimAtPlayer, 250,
                    0.0f);
}

}  // namespace

void SpawnFromPlacement(GameWorld& world, EnemyPlacement& p) {
  float speed = 0;
  float direction = 0;
  bool launches = true;
  switch (p.moveType) {
    case MoveStraight:
    case MoveHoming:
      speed = static_cast<float>(p.moveParam2) / 100.0f;
      direction = static_cast<float>(p.moveParam3);
      break;
    case MoveShuttle:
      speed = static_cast<float>(p.speed) / 100.0f;
      direction = VectorAngle(static_cast<float>(p.moveParam1) - p.x,
                              static_cast<float>(p.moveParam2) - p.y);
      break;
    case MovePatrol:
      speed = static_cast<float>(p.speed) / 100.0f;
      direction = VectorAngle(static_cast<float>(p.moveParam1) - p.x, 0.0f);
      break;
    default:
      launches = false;
      break;
  }
  // A type id outside the enemy table is treated like an unknown move type:
  // nothing spawns, but the placement counts as spent.
  if (p.typeId < 0 || p.typeId >= EnemyTypeCount) launches = false;

  if (launches) {
    const int32_t slot = SpawnEnemy(p.hp, p.x, p.y, static_cast<float>(p.rotation), speed, direction,
                                    p.typeId, p.removal);
    // A full enemy ring spawns nothing and leaves every enemy alone; the
    // placement keeps the slot of its last enemy and is spent all the same.
    if (slot >= 0) {
      p.enemySlot = slot;
      SetEnemyBehaviour(slot, p.moveType, p.moveParam1, p.moveParam2, p.moveParam3, p.moveParam4,
                        p.shotType, p.bulletType, p.shotSpeed, p.shotAngle, p.interval, p.spin);
    }
  }
  AdvanceAfterSpawn(p);
}

void UpdatePlacements(GameWorld& world) {
  const int32_t count = PlacementCountOf(world);
  for (int32_t i = 0; i < count; ++i) {
    EnemyPlacement& p = world.placements[i];
    switch (p.spawnState) {
      case SpawnWhenInView:
      case Respawning:
        if (InView(world, p)) SpawnFromPlacement(world, p);
        break;
      case SpawnAtOnce:
        SpawnFromPlacement(world, p);
        break;
      case RespawningEnemyOut:
        if (!InView(world, p) && EnemySlotFree(world, p.enemySlot)) p.spawnState = Respawning;
        break;
      default:
        break;
    }
  }
}

void UpdateEnemies(GameWorld& world) {
  UpdatePlacements(world);

  ThinkContext context;
  context.world = &world;
  context.playerX = world.player.x;
  context.playerY = world.player.y;

  for (int32_t i = 0; i < EnemyCapacity; ++i) {
    Enemy& enemy = world.enemies[i];
    if (enemy.active == 0) continue;
    // An enemy freed by its own step is neither thought for nor drawn.
    if (!UpdateEnemy(enemy, world.map, world)) continue;
    context.enemy = &enemy;
    if (enemy.think != nullptr) enemy.think(context);
    DrawEnemy(enemy, world.map.cameraX, world.map.cameraY);
  }

  Boss& boss = world.boss;
  if (boss.active == 0) return;
  UpdateBoss(boss);
  ThinkContext bossContext;
  bossContext.world = &world;
  bossContext.boss = &boss;
  bossContext.playerX = context.playerX;
  bossContext.playerY = context.playerY;
  if (boss.think != nullptr) boss.think(bossContext);
  // The minion takes its first step in the next frame.
  if (world.stage == 4 && bossContext.summon == 1) SpawnMinion(boss);
  DrawBoss(boss, world.map.cameraX, world.map.cameraY);
}

void SpawnAreaStartEnemies(GameWorld& world) {
  UpdatePlacements(world);
  if (world.stage == 4 && world.area == 1) InitBoss(world.boss, world.BossPoses, 500.0f, 460.0f);
}

void DrawEnemies(GameWorld& world) {
  for (int32_t i = 0; i < EnemyCapacity; ++i) {
    const Enemy& enemy = world.enemies[i];
    if (enemy.active != 0) DrawEnemy(enemy, world.map.cameraX, world.map.cameraY);
  }
  if (world.boss.active != 0) DrawBoss(world.boss, world.map.cameraX, world.map.cameraY);
}
