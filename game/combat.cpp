// The damage pass: the player's attacks, spikes, hits on the player, death,
// and the gate, checkpoint and door triggers, in that order every play frame.
#include "game/combat.h"

#include <cmath>

#include "game/boss.h"
#include "game/collision.h"
#include "game/effects.h"
#include "game/float_to_int.h"
#include "game/input.h"
#include "game/projectiles.h"
#include "game/sound.h"

namespace {

constexpr int EnemyWeightLimit = 5;      // weight 5 or more: not knocked back
constexpr int32_t SilentHitPoints = 10000;
constexpr int InvincibleFrames = 40;
constexpr float SpikeKnockback = 3.0f;
constexpr float BodyKnockback = 5.0f;

// Compares squared distance with squared reach, so no square root is taken, and the test is
// strict: at dx 3, dy 4 and reach 5, 25 < 25 fails and the hit is missed.
bool WithinReach(float ax, float ay, float bx, float by, float reach) {
  float dx = ax - bx;
  float dy = ay - by;
  return dx * dx + dy * dy < reach * reach;
}

bool StrictOverlap(float l1, float t1, float r1, float b1, float l2, float t2, float r2, float b2) {
  return l1 < r2 && l2 < r1 && t1 < b2 && t2 < b1;
}

// Falls back to the radius of the first player sprite when the player has no body sprite.
float PlayerRadius(const GameWorld& world) {
  const SpriteRecord* body = world.player.bodySprite;
  return static_cast<float>(body ? body->radius : world.PlayerSprites[0].radius);
}

// Knocks the player back (to the left when toLeft) and grants invincibility.
void KnockPlayer(GameWorld& world, bool toLeft, float speed, bool& dies) {
  PlayerState& p = world.player;
  p.action = ActKnockback + (toLeft ? 1 : 0);
  p.knockSpeed = speed;
  p.actionTimer = 0;
  p.knockLanded = 0.0f;
  p.invincibility = InvincibleFrames;
  if (world.life <= 0) dies = true;
}

// What every hit on an enemy ends with: freed at 0 hit points, else a damage
// sound unless it is one of the enemies that take hits silently.
void AfterEnemyHit(Enemy& enemy) {
  if (enemy.hp <= 0) {
    enemy.active = 0;
    PlaySe(SeDefeat);
  } else if (enemy.hp < SilentHitPoints) {
    PlaySe(SeDamage);
  }
}

// Only attack boxes of kind 1 hurt enemies, and one enemy can take several boxes in a frame.
// knockMode follows CircleHitsBox: a box whose centre is not right of the enemy gives side 0, so
// knockMode 1. The needle uses the same mapping (1 when the enemy is right of it).
void AttacksOnEnemies(GameWorld& world) {
  Needle& needle = world.needle;
  for (Enemy& enemy : world.enemies) {
    if (!enemy.active || !enemy.typeSprite) continue;
    const SpriteRecord& type = *enemy.typeSprite;
    if (type.radius <= 0) continue;
    float r = static_cast<float>(type.radius);
    bool knockable = type.knockback < EnemyWeightLimit;
    for (const AttackBox& box : world.attackBoxes) {
      if (box.kind != 1) continue;
      int32_t side = CircleHitsBox(box, enemy.x, enemy.y, r);
      if (side == -1) continue;
      enemy.hp -= box.damage;
      SpawnHitFlash(world, (box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f, 1.0f, 10.0f,
                    0.0f, 0.0f);
      if (knockable) enemy.knockMode = side + 1;
      enemy.knockCount = 0;
      AfterEnemyHit(enemy);
    }
    // The needle turns to state 2 on its first hit. Later enemies in table order, and the boss in
    // AttacksOnBoss, then fail the state check, so it hurts at most one target per frame.
    if (needle.state == 1 && needle.sprite &&
        WithinReach(enemy.x, enemy.y, needle.x, needle.y,
                    static_cast<float>(needle.sprite->radius) + r)) {
      enemy.hp -= needle.damage;
      needle.state = 2;
      if (knockable) enemy.knockMode = enemy.x > needle.x ? 1 : 2;
      enemy.knockCount = 0;
      AfterEnemyHit(enemy);
    }
  }
}

// The boss is defeated only in a frame in which some hit lands and leaves it at 0 HP or less.
// Defeat clears every bullet, beam and enemy, and starts the clear sequence through clearCounter.
void AttacksOnBoss(GameWorld& world) {
  Boss& boss = world.boss;
  if (!boss.active) return;
  bool hit = false;
  for (const AttackBox& box : world.attackBoxes) {
    if (box.kind != 1) continue;
    if (!BossBoxOverlaps(boss, box.left, box.top, box.right, box.bottom)) continue;
    boss.hp -= box.damage;
    PlaySe(SeDamage);
    hit = true;
  }
  Needle& needle = world.needle;
  if (needle.state == 1 && needle.sprite &&
      WithinReach(boss.x, boss.y, needle.x, needle.y,
                  static_cast<float>(needle.sprite->radius) + 20.0f)) {
    needle.state = 2;
    boss.hp -= needle.damage;
    PlaySe(SeDamage);
    hit = true;
  }
  if (hit && boss.hp <= 0) {
    PlaySe(SeDefeat);
    for (Bullet& b : world.bullets) b.state = 0;
    for (Beam& b : world.beams) b.active = 0;
    for (Enemy& e : world.enemies) e.active = 0;
    boss.active = 0;
    world.bossBeaten = 1;
    world.clearCounter = 1;
  }
}

// No spike damage while clearing or invincible. Floor and ceiling spikes win over wall spikes and
// take their direction from facing. A right-side spike knocks left, and a left-side spike knocks
// right.
void Spikes(GameWorld& world, bool& dies) {
  PlayerState& p = world.player;
  if (world.clearCounter != 0 || p.invincibility != 0) return;
  bool toLeft;
  if (p.contactFlags & (ContactSpikeFloor | ContactSpikeCeiling)) {
    toLeft = p.facing == 0;
  } else if (p.contactFlags & ContactSpikeRight) {
    toLeft = true;
  } else if (p.contactFlags & ContactSpikeLeft) {
    toLeft = false;
  } else {
    return;
  }
  world.life -= 12;
  PlaySe(SeDamage);
  KnockPlayer(world, toLeft, SpikeKnockback, dies);
}

// Hits on the player: bullets, beams, enemy bodies, then the boss.
void HitsOnPlayer(GameWorld& world, bool& dies) {
  PlayerState& p = world.player;
  if (!p.alive || p.invincibility != 0) return;
  float playerRadius = PlayerRadius(world);

  // After the first hit of a frame, KnockPlayer has set invincibility to 40, so later hits in the
  // same pass still play the sound and knock again but cost no life. A bullet and an enemy body
  // met in one frame take 1 life, not 3.
  for (Bullet& b : world.bullets) {
    if (b.state != 1 || !b.sprite || b.sprite->radius <= 0 || b.canHit <= 0) continue;
    if (!WithinReach(b.x, b.y, p.x, p.y, static_cast<float>(b.sprite->radius) + playerRadius)) continue;
    if (p.invincibility == 0) world.life -= 1;
    PlaySe(SeDamage);
    KnockPlayer(world, b.x > p.x, static_cast<float>(b.sprite->knockback), dies);
    if (b.vanishOnHit) b.state = 0;
  }

  for (Beam& b : world.beams) {
    if (!b.active || b.hitHalfWidth <= 0 || b.canHit <= 0) continue;
    // A beam hurts only when PointInBeam answers 0.
    if (PointInBeam(p.x, p.y, b.x, b.y, b.length, b.rotation, b.hitHalfWidth) != 0) continue;
    if (p.invincibility == 0) world.life -= 1;
    PlaySe(SeDamage);
    KnockPlayer(world, b.x > p.x, b.sprite ? static_cast<float>(b.sprite->knockback) : 0.0f, dies);
  }

  for (Enemy& e : world.enemies) {
    // Radius 0 makes an enemy harmless to touch. Radius -1 uses the enemy's box against a player
    // box 12 wide and 64 tall at a fixed speed of 5. Any other radius uses a circle and the type's
    // knockback.
    if (!e.active || !e.typeSprite || e.typeSprite->radius == 0) continue;
    const SpriteRecord& type = *e.typeSprite;
    float speed;
    if (type.radius == -1) {
      if (!StrictOverlap(e.x + type.boxLeft, e.y + type.boxTop, e.x + type.boxRight,
                         e.y + type.boxBottom, p.x - 6, p.y - 28, p.x + 6, p.y + 36))
        continue;
      speed = BodyKnockback;
    } else {
      if (!WithinReach(e.x, e.y, p.x, p.y, static_cast<float>(type.radius) + playerRadius)) continue;
      speed = static_cast<float>(type.knockback);
    }
    if (p.invincibility == 0) world.life -= 2;
    PlaySe(SeDamage);
    KnockPlayer(world, e.x > p.x, speed, dies);
  }
  // Catches a life that reached 0 through the bullets or beams as well, whichever hit came first.
  if (world.life <= 0) dies = true;

  Boss& boss = world.boss;
  // The boss is tested with a 32 by 64 box around the player, wider than the box used for enemies.
  if (boss.active && BossBoxOverlaps(boss, p.x - 16, p.y - 32, p.x + 16, p.y + 32)) {
    if (p.invincibility == 0) world.life -= 2;
    PlaySe(SeDamage);
    KnockPlayer(world, boss.x > p.x, BodyKnockback, dies);
  }
}

// Inclusive window of 18 px across and 36 px up or down around the trigger's point.
bool InTriggerWindow(const PlayerState& p, float x, float y) {
  return std::fabs(p.x - x) <= 18.0f && std::fabs(p.y - y) <= 36.0f;
}

void Triggers(GameWorld& world) {
  PlayerState& p = world.player;
  const StageMap& map = world.map;
  // In 64 bits: the gate cell comes from the area file, whatever its size.
  float gateLeft = static_cast<float>(static_cast<int64_t>(map.gateColumn) * TileSize);
  float gateTop = static_cast<float>(static_cast<int64_t>(map.gateRow) * TileSize);
  // Both cell edges are inclusive: at TileSize 32 and gate column 2, x from 64 to 96 starts the
  // clear.
  if (gateLeft <= p.x && p.x <= gateLeft + TileSize && gateTop <= p.y && p.y <= gateTop + TileSize) {
    world.clearCounter = 1;
    p.walking = 0;
  }
  for (Checkpoint& cp : world.checkpoints) {
    if (cp.state != 1 || !InTriggerWindow(p, cp.x, cp.y)) continue;
    cp.state = 2;
    cp.count = 0;
    PlaySe(SeCheckpoint);
    // A checkpoint keeps the current stage and area and its own position truncated to integers.
    world.checkpointStage = world.stage;
    world.checkpointArea = world.area;
    world.checkpointX = TruncToInt(cp.x);
    world.checkpointY = TruncToInt(cp.y);
  }
  for (ExitDoor& door : world.doors) {
    // A door opens only while Up is held and the player stands in its window.
    if (door.state != 1 || !(world.HeldKeys & HeldUp) || !InTriggerWindow(p, door.x, door.y)) continue;
    door.state = 2;
    door.count = 0;
    p.walking = 0;
  }
}

}  // namespace

// Returns 1 when the box centre lies right of cx, 0 otherwise, and -1 on a miss. The test covers
// the box widened by r in its column and row bands, then the nearest corner by distance. For a box
// 0..10 by 0..10 and a circle at (13, 13) with r 5, corner (10, 10) gives 18 ≤ 25, a hit. The
// centre 5 is not right of 13, so the side is 0.
int32_t CircleHitsBox(const AttackBox& box, float cx, float cy, float r) {
  const float L = box.left, T = box.top, R = box.right, B = box.bottom;
  int32_t side = (L + R) * 0.5f > cx ? 1 : 0;
  bool hit = false;
  if (L <= cx && cx <= R) {
    hit = T - r <= cy && cy <= B + r;
  } else if (L - r <= cx && cx <= R + r && T <= cy && cy <= B) {
    hit = true;
  } else {
    float kx, ky;
    bool corner = true;
    if (cx <= L && cy <= T) {
      kx = L, ky = T;
    } else if (cx >= R && cy <= T) {
      kx = R, ky = T;
    } else if (cx <= L && cy >= B) {
      kx = L, ky = B;
    } else if (cx >= R && cy >= B) {
      kx = R, ky = B;
    } else {
      corner = false;
      kx = ky = 0;
    }
    if (corner) {
      float dx = cx - kx, dy = cy - ky;
      hit = r * r >= dx * dx + dy * dy;
    }
  }
  return hit ? side : -1;
}

// The attacks run first, so a boss beaten this frame sets clearCounter before Spikes checks it. A
// frame in which the player dies skips the triggers, so no gate, checkpoint or door fires.
void ResolveCombat(GameWorld& world) {
  bool dies = false;
  AttacksOnEnemies(world);
  AttacksOnBoss(world);
  Spikes(world, dies);
  HitsOnPlayer(world, dies);
  if (dies) {
    world.player.alive = 0;
    // A miss sequence already running is not started over.
    if (world.missCounter == 0) world.missCounter = 1;
    return;
  }
  Triggers(world);
}
