// Enemies: the ring of enemy slots, one enemy's step, its behaviour (steering
// and firing) and its drawing with the per-type animations.
#include "game/enemies.h"

#include "game/angles.h"

#include <cmath>

#include "game/collision.h"
#include "game/float_to_int.h"
#include "game/projectiles.h"
#include "platform/platform.h"

namespace {

constexpr double Pi = 3.141592653589793;

// The type picture of an enemy; a record that was never spawned has none and
// acts as an empty picture.
const SpriteRecord& TypeOf(const Enemy& enemy) {
  static const SpriteRecord none;
  return enemy.typeSprite != nullptr ? *enemy.typeSprite : none;
}

// Straight walkers fall unless p1 is 2 or 3; patrols always fall.
bool Falls(const Enemy& enemy) {
  if (enemy.moveType == 0) return enemy.p1 != 2 && enemy.p1 != 3;
  // Move types 1 and 3, and the -1 that InitEnemy leaves until SetEnemyBehaviour runs, neither
  // fall here nor collide in Collides, so they pass through walls and floors.
  return enemy.moveType == 2;
}

// Straight walkers collide unless p1 is 3; patrols always collide.
bool Collides(const Enemy& enemy) {
  if (enemy.moveType == 0) return enemy.p1 != 3;
  return enemy.moveType == 2;
}

// How many frame slots of an enemy of this type hold one of its type's frames:
// only types 0-19 have frames, and a record has room for five.
int UsableFrames(int32_t typeId, const SpriteRecord& type) {
  if (typeId < 0 || typeId >= AnimatedTypeCount) return 0;
  // The type's frameCount is held to 0..MaxEnemyFrames, so a record claiming 8 frames fills only
  // the five frame slots, and a negative count fills none.
  int n = type.frameCount;
  if (n < 0) n = 0;
  if (n > MaxEnemyFrames) n = MaxEnemyFrames;
  return n;
}

// The animation frame an animated type shows at this count, or -1 for a type
// that is drawn with its (possibly turned) type picture.
int AnimationFrame(int32_t typeId, int32_t count) {
  // Each animated type cycles on the enemy's count: type 1 shows frames 0..4 for 10 frames each
  // over 50, types 7 and 9 frames 0..2 over 30, type 5 frames 0 and 1 for 8 and 7 frames, type 8
  // frames 0..3 for 10, 3, 3 and 4 frames.
  switch (typeId) {
    case 1: {
      const int t = count % 50;
      // A negative count leaves a negative remainder and so answers -1.
      return t < 0 ? -1 : t / 10;
    }
    case 5: {
      const int t = count % 15;
      return t < 0 ? -1 : (t <= 7 ? 0 : 1);
    }
    case 7:
    case 9: {
      const int t = count % 30;
      return t < 0 ? -1 : t / 10;
    }
    case 8: {
      const int t = count % 20;
      if (t < 0) return -1;
      if (t <= 9) return 0;
      if (t <= 12) return 1;
      if (t <= 15) return 2;
      return 3;
    }
    default:
      return -1;
  }
}

// The types that have a case in AnimationFrame; DrawEnemy draws only these by frame, and never
// turns them.
bool IsAnimated(int32_t typeId) {
  return typeId == 1 || typeId == 5 || typeId == 7 || typeId == 8 || typeId == 9;
}

// Images face left: facing 1 draws them as they are, facing 0 mirrored.
void DrawFacing(float x, float y, int image, int32_t facing) {
  if (facing == 1) {
    DrawImageFloat(x, y, image, 1);
  } else {
    DrawImageMirrored(x, y, image, 1);
  }
}

}  // namespace

int32_t SpawnEnemy(int32_t hp, float x, float y, float rotation, float speed, float direction,
                   int32_t typeId, int32_t removalMode) {
  if (typeId < 0 || typeId >= EnemyTypeCount) return -1;
  GameWorld& world = World;

  // The search starts at the last spawn's slot and walks forward to the first free one, wrapping
  // to 0 past EnemyRingLast; a stored cursor out of range, such as -5, restarts at 0.
  int32_t cursor = world.enemyCursor;
  if (cursor < 0 || cursor > EnemyRingLast) cursor = 0;
  if (world.enemies[cursor].active != 0) {
    int wraps = 0;
    for (;;) {
      ++cursor;
      if (cursor > EnemyRingLast) {
        cursor = 0;
        // The second wrap means the scan has passed every slot at least once without finding a
        // free one; the cursor is then left at 0.
        if (++wraps == 2) {
          world.enemyCursor = 0;
          return -1;
        }
      }
      if (world.enemies[cursor].active == 0) break;
    }
  }
  // The cursor stays on the new enemy's slot, so the next spawn's search begins by finding it
  // taken and moving on.
  world.enemyCursor = cursor;

  Enemy& enemy = world.enemies[cursor];
  const SpriteRecord& type = world.EnemyTypes[typeId];
  enemy.typeId = typeId;
  const int frames = UsableFrames(typeId, type);
  // Only the frames the type uses are copied; DrawEnemy never reads a frame at or past
  // UsableFrames, so the other slots are not shown.
  for (int i = 0; i < frames; ++i) enemy.frames[i].handle = world.EnemyFrames[typeId][i].handle;
  // The rotation arrives as float degrees and is truncated to whole degrees here, so 45.9 becomes
  // 45.
  InitEnemy(enemy, hp, x, y, TruncToInt(rotation), speed, direction, &type, removalMode);
  return cursor;
}

void InitEnemy(Enemy& enemy, int32_t hp, float x, float y, int32_t rotationDegrees, float speed,
               float direction, const SpriteRecord* typeSprite, int32_t removalMode) {
  enemy.active = 1;
  enemy.x = x;
  enemy.y = y;
  enemy.removalMode = removalMode;

  // Direction is in degrees with 0 pointing up: speed 2 at direction 90 gives vx -2 and vy about
  // 0, a move to the left, while 270 moves right.
  const float a = DegreesToRadians(direction);
  enemy.vx = std::sin(a) * -speed;
  enemy.vy = std::cos(a) * -speed;

  enemy.typeSprite = typeSprite;
  // Every enemy gets EnemyThink as its behaviour hook; what it does depends on the fields
  // SetEnemyBehaviour fills in.
  enemy.think = EnemyThink;
  // Kept for shot type 1, which fires along this direction while the enemy stands still.
  enemy.spawnDirection = direction;
  enemy.count = 0;
  enemy.hp = hp;
  enemy.knockMode = 0;
  enemy.rotation = DegreesToRadians(static_cast<float>(rotationDegrees));

  // Pictures face left, so moving right is facing 0, drawn mirrored; with no horizontal motion, as
  // at direction 0, a direction below 180 draws the picture as it is.
  if (enemy.vx > 0) {
    enemy.facing = 0;
  } else if (enemy.vx < 0) {
    enemy.facing = 1;
  } else {
    enemy.facing = direction < 180 ? 1 : 0;
  }

  // Shot and move type -1 match no case in EnemyThink, so a fresh enemy only drifts and never
  // fires until SetEnemyBehaviour is called.
  enemy.shotType = -1;
  enemy.moveType = -1;
}

void SetEnemyBehaviour(int32_t slot, int32_t moveType, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                       int32_t shotType, int32_t bulletNumber, int32_t shotSpeed, int32_t shotAngle,
                       int32_t shotInterval, float spin) {
  if (slot < 0 || slot >= EnemyCapacity) return;
  Enemy& enemy = World.enemies[slot];
  if (enemy.active == 0) return;
  enemy.moveType = moveType;
  enemy.p1 = p1;
  enemy.p2 = p2;
  enemy.p3 = p3;
  enemy.p4 = p4;
  enemy.shotType = shotType;
  enemy.bulletNumber = bulletNumber;
  enemy.shotSpeed = shotSpeed;
  enemy.shotAngle = shotAngle;
  enemy.shotInterval = shotInterval;
  enemy.spin = spin;
  // Phase 0 waits for the first point, (p1,p2) or x = p1 for move type 2; until then the enemy
  // keeps its spawn velocity.
  enemy.phase = 0;
}

bool UpdateEnemy(Enemy& enemy, const StageMap& map, GameWorld& world) {
  // motionX and motionY are this frame's displacement, rebuilt each step from the velocity or the
  // knockback; vx and vy change only on a wall turn or by steering.
  enemy.motionX = 0;
  enemy.motionY = 0;
  // The count drives both the animation frame in DrawEnemy and the shot timer in EnemyThink.
  ++enemy.count;

  // Mode 0 is normal motion; 1 and 2 push right or left by 3 while rising 3 a frame; 3 has no
  // motion of its own and only falls until a floor sets it back to 0.
  switch (enemy.knockMode) {
    case 0:
      enemy.motionX = enemy.vx;
      enemy.motionY = enemy.vy;
      break;
    case 1:
    case 2:
      enemy.motionX = enemy.knockMode == 1 ? 3.0f : -3.0f;
      enemy.motionY = -3.0f;
      // A knockback carries the enemy for 10 steps, then it waits for a floor.
      if (++enemy.knockCount >= 10) enemy.knockMode = 3;
      break;
    default:
      break;
  }

  // Facing follows vx, not this frame's motion, so a knockback does not turn the picture, and a vx
  // of 0 keeps the old facing.
  if (enemy.vx > 0) {
    enemy.facing = 0;
  } else if (enemy.vx < 0) {
    enemy.facing = 1;
  }

  // The fall is a constant 8 pixels per frame on top of the velocity.
  if ((enemy.knockMode == 0 || enemy.knockMode == 3) && Falls(enemy)) enemy.motionY += 8.0f;

  const SpriteRecord& type = TypeOf(enemy);
  const Vec2 position{enemy.x, enemy.y};
  const Vec2 motion{enemy.motionX, enemy.motionY};
  if (Collides(enemy)) {
    const float left = static_cast<float>(type.boxLeft);
    const float top = static_cast<float>(type.boxTop);
    const float right = static_cast<float>(type.boxRight);
    const float bottom = static_cast<float>(type.boxBottom);
    // The contact flags are taken for the full motion before ResolveMove clips it, using the
    // type's collision box around the position.
    const int flags = ContactFlags(world, position, motion, left, top, right, bottom);
    if ((flags & ContactFloor) != 0 && enemy.knockMode == 3) enemy.knockMode = 0;
    // Turning at a wall changes the velocity only; this step still stops there.
    if ((flags & ContactWallRight) != 0 && enemy.facing == 0) {
      enemy.facing = 1;
      enemy.vx = -enemy.vx;
    } else if ((flags & ContactWallLeft) != 0 && enemy.facing == 1) {
      enemy.facing = 0;
      enemy.vx = -enemy.vx;
    }
    const Vec2 resolved = ResolveMove(world, position, motion, left, top, right, bottom);
    enemy.x = resolved.x;
    enemy.y = resolved.y;
  } else {
    enemy.x += enemy.motionX;
    enemy.y += enemy.motionY;
  }

  // Spin is added in radians each frame, as rotation holds radians after InitEnemy's conversion;
  // spin 0.1 turns a full circle in about 63 frames.
  enemy.rotation += enemy.spin;

  // Removal tests the picture's half-size box in screen space: mode 1 against the 640x480 view,
  // mode 2 against a margin of 160 by 120 around it; any other mode keeps the enemy wherever it
  // is.
  const float sx = enemy.x - map.cameraX;
  const float sy = enemy.y - map.cameraY;
  const int32_t w2 = type.width / 2;
  const int32_t h2 = type.height / 2;
  bool gone = false;
  if (enemy.removalMode == 1) {
    gone = sx + w2 < 0 || sx - w2 > 640 || sy + h2 < 0 || sy - h2 > 480;
  } else if (enemy.removalMode == 2) {
    gone = sx + w2 < -160 || sx - w2 > 800 || sy + h2 < -120 || sy - h2 > 600;
  }
  if (gone) {
    enemy.active = 0;
    return false;
  }
  return true;
}

void SteerEnemy(Enemy& enemy, float direction) {
  // The present speed is the length of the velocity, so vx 3 and vy 4 keep speed 5, and a stopped
  // enemy stays stopped.
  const float s = std::sqrt(enemy.vx * enemy.vx + enemy.vy * enemy.vy);
  const float a = DegreesToRadians(direction);
  enemy.vx = -s * std::sin(a);
  enemy.vy = -s * std::cos(a);
  // A vx of exactly 0, as when steering straight up, gives facing 1.
  enemy.facing = enemy.vx > 0 ? 0 : 1;
}

void EnemyThink(ThinkContext& context) {
  if (context.enemy == nullptr) return;
  Enemy& e = *context.enemy;

  // Move type 1 shuttles between (p1,p2) and (p3,p4), turning only once within 1 pixel of the
  // point it waits for; type 2 does the same along x between p1 and p3; type 3 heads for the
  // player every frame.
  switch (e.moveType) {
    case 1: {
      const float p1 = static_cast<float>(e.p1), p2 = static_cast<float>(e.p2);
      const float p3 = static_cast<float>(e.p3), p4 = static_cast<float>(e.p4);
      const float d1x = e.x - p1, d1y = e.y - p2;
      const float d2x = e.x - p3, d2y = e.y - p4;
      if (e.phase == 0 && d1x * d1x + d1y * d1y <= 1.0f) {
        e.phase = 1;
        SteerEnemy(e, VectorAngle(p3 - e.x, p4 - e.y));
      } else if (e.phase == 1 && d2x * d2x + d2y * d2y <= 1.0f) {
        e.phase = 0;
        SteerEnemy(e, VectorAngle(p1 - e.x, p2 - e.y));
      }
      break;
    }
    case 2: {
      const float p1 = static_cast<float>(e.p1), p3 = static_cast<float>(e.p3);
      // Passing a point counts as reaching it, judged by the sign of vx, so a fast patrol that
      // jumps over p1 in one step still turns.
      const bool reached1 = (e.vx >= 0 && e.x >= p1) || (e.vx < 0 && e.x <= p1);
      const bool reached3 = (e.vx >= 0 && e.x >= p3) || (e.vx < 0 && e.x <= p3);
      if (e.phase == 0 && reached1) {
        e.phase = 1;
        // The fall is not part of vx and vy; UpdateEnemy adds it on each step.
        SteerEnemy(e, VectorAngle(p3 - e.x, 0.0f));
      } else if (e.phase == 1 && reached3) {
        e.phase = 0;
        SteerEnemy(e, VectorAngle(p1 - e.x, 0.0f));
      }
      break;
    }
    case 3:
      SteerEnemy(e, VectorAngle(context.playerX - e.x, context.playerY - e.y));
      break;
    default:
      break;
  }

  // Shots come on counts that are multiples of shotInterval: an interval of 30 fires at counts 30,
  // 60, 90 and so on, and an interval below 1 never fires.
  if (e.count < 1 || e.shotInterval < 1 || e.count % e.shotInterval != 0) return;
  // Bullet numbers name a row of the bullet pictures; any other number fires nothing.
  if (e.bulletNumber < 0 || e.bulletNumber >= BulletSpriteCount) return;
  // shotSpeed is divided by 100, so a value of 250 gives a shot speed of 2.5.
  const float speed = static_cast<float>(e.shotSpeed) / 100.0f;

  float direction = 0;
  switch (e.shotType) {
    case 1:
      // Shot type 1 fires along the enemy's own velocity, or along its spawn direction while vx
      // and vy are both 0.
      direction = (e.vx == 0 && e.vy == 0) ? e.spawnDirection : VectorAngle(e.vx, e.vy);
      SpawnBullet(e.bulletNumber, e.x, e.y, speed, direction, TruncToInt(direction));
      break;
    case 2:
    case 4:
      // Types 2 and 4 fire at the fixed shotAngle in degrees, except that a shotAngle of 666 aims
      // at the player's position; type 2 fires a bullet, type 4 a beam of the same bullet number.
      direction = e.shotAngle == 666 ? VectorAngle(context.playerX - e.x, context.playerY - e.y)
                                     : static_cast<float>(e.shotAngle);
      if (e.shotType == 2) {
        SpawnBullet(e.bulletNumber, e.x, e.y, speed, direction, TruncToInt(direction));
      } else {
        SpawnBeam(e.x, e.y, 1.0f, 16.0f, 0.0f, 2.0f, 0.0f, speed, direction, direction, 0.0f, 25.0f,
                  e.bulletNumber);
      }
      break;
    default:
      break;
  }
}

void DrawEnemy(const Enemy& enemy, float cameraX, float cameraY) {
  const SpriteRecord& type = TypeOf(enemy);
  // The picture is placed with its centre on the enemy's position.
  const float w2 = static_cast<float>(type.width) / 2.0f;
  const float h2 = static_cast<float>(type.height) / 2.0f;
  const float left = enemy.x - w2 - cameraX;
  const float top = enemy.y - h2 - cameraY;

  if (IsAnimated(enemy.typeId)) {
    // Animated types never turn. A frame the type does not have shows the
    // type's own picture instead.
    const int frame = AnimationFrame(enemy.typeId, enemy.count);
    int image = type.handle;
    if (frame >= 0 && frame < UsableFrames(enemy.typeId, type)) image = enemy.frames[frame].handle;
    DrawFacing(left, top, image, enemy.facing);
    return;
  }

  const float r = enemy.rotation;
  // An exact zero rotation, as with no spawn rotation and no spin, draws the plain picture through
  // DrawFacing.
  if (r == 0) {
    DrawFacing(left, top, type.handle, enemy.facing);
    return;
  }

  // The picture turned about the enemy's centre by the rotation.
  const float c = std::cos(r);
  const float s = std::sin(r);
  // A to D are the half-width and half-height turned by r; at r = 0 they reduce to A = C = w2 and
  // B = D = h2, giving corners from x-w2 to x+w2+1 and y-h2 to y+h2+1, as an unturned draw would.
  const float A = w2 * c + h2 * s;
  const float B = h2 * c - w2 * s;
  const float C = w2 * c - h2 * s;
  const float D = h2 * c + w2 * s;
  const float x = enemy.x, y = enemy.y;
  const float tlx = x - A - cameraX, tly = y - B - cameraY;
  const float trx = x + 1 + C - cameraX, tryy = y - D - cameraY;
  const float brx = x + 1 + A - cameraX, bry = y + 1 + B - cameraY;
  const float blx = x - C - cameraX, bly = y + 1 + D - cameraY;
  // Facing 0 swaps the left and right corners of the quad, which mirrors the turned picture just
  // as DrawFacing mirrors the unturned one.
  if (enemy.facing == 1) {
    DrawImageQuad(tlx, tly, trx, tryy, brx, bry, blx, bly, type.handle, 1);
  } else {
    DrawImageQuad(trx, tryy, tlx, tly, blx, bly, brx, bry, type.handle, 1);
  }
}
