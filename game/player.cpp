// The player: walking, the jump and the fall, the sword, needle and bomb
// actions with their recovery, the knockback after a hit, the stage bounds
// and the attack boxes.
#include "game/player.h"

#include "game/collision.h"
#include "game/float_to_int.h"
#include "game/ring.h"
#include "game/sound.h"

namespace {

// The body box around the player's centre.
constexpr float BodyLeft = -16, BodyTop = -32, BodyRight = 16, BodyBottom = 34;

void LaunchNeedle(GameWorld& world, bool left, float x, float y) {
  Needle& needle = world.needle;
  if (needle.state != 0) return;
  needle.state = 1;
  needle.x = x;
  needle.y = y;
  needle.sprite = &world.EnemyTypes[2];
  needle.direction = left ? 1 : 0;
  needle.damage = 50;
  needle.frameCount = 0;
}

void ThrowBomb(GameWorld& world, bool left, float x, float y) {
  Bomb& bomb = world.bomb;
  if (bomb.state != 0) return;
  bomb.state = 1;
  bomb.x = x;
  bomb.y = y;
  bomb.sprite = &world.EnemyTypes[10];
  bomb.direction = left ? 1 : 0;
  bomb.frameCount = 0;
  bomb.explosionTimer = 0;
}

// Facing and walking from the held arrows, Right winning when both are held;
// idle, jumping or recovering, the walk step is 4 px a frame.
void FaceAndWalk(PlayerState& player, uint32_t held) {
  const bool right = (held & HeldRight) != 0;
  const bool left = (held & HeldLeft) != 0;
  if (right) {
    player.facing = 0;
    player.walking = 1;
  } else if (left) {
    player.facing = 1;
    player.walking = 1;
  } else {
    player.walking = 0;
  }
  if (player.action == ActIdle || player.action == ActJump || player.action == ActRecover) {
    if (right) {
      player.vx = 4;
    } else if (left) {
      player.vx = -4;
    }
  }
}

// The action keys, when the player is free to act: the first of Z, X, Space,
// C that is pressed decides (Space is the jump, the next step). The needle and
// the bomb wait until the previous one is gone.
void ActionFromKeys(PlayerState& player, const GameWorld& world, const KeyInput& keys) {
  if (!(player.action == ActIdle || player.action == ActJump || player.action == ActRecover ||
        IsKnockbackEnd(player.action))) {
    return;
  }
  if (keys.pressed[KeyZ]) {
    player.action = ActSword + player.facing;
    StartAction(player, player.action);
  } else if (keys.pressed[KeyX]) {
    if (world.needle.state == 0) {
      player.action = ActThrow + player.facing;
      StartAction(player, player.action);
    }
  } else if (keys.pressed[KeySpace]) {
    // The jump is the next step.
  } else if (keys.pressed[KeyC]) {
    if (world.bomb.state == 0) {
      player.action = ActBomb + player.facing;
      StartAction(player, player.action);
    }
  }
}

// Space starts a jump from standing on the ground: 42 frames of the curve.
void StartJump(PlayerState& player, const KeyInput& keys) {
  if (player.action == ActIdle && keys.pressed[KeySpace] && player.jumping == 0 &&
      player.inAir == 0) {
    player.action = ActJump;
    player.actionTimer = 42;
    player.jumping = 1;
    PlaySe(SeJump);
  }
}

// The bomb's blast leaves an attack box around it.
void BlastAttackBox(GameWorld& world) {
  if (world.bomb.blast == 0) return;
  const float bx = static_cast<float>(TruncToInt(world.bomb.x));
  const float by = static_cast<float>(TruncToInt(world.bomb.y));
  SpawnAttackBox(world, bx - 40, by - 20, bx + 40, by + 10);
}

// The jump curve by its timer: a pause at the top, rising then falling
// ever faster, then the fall at 8 px a frame.
float JumpSpeed(int32_t t) {
  if (t >= 40) return 0;
  if (t >= 10) return static_cast<float>(40 - 2 * t) / 3.0f;
  return 8;
}

// Knocked back: thrown up and away at the knock speed, falling after 24
// frames; it ends after 40 frames (cause 1) or on landing (cause 2).
void KnockbackMotion(PlayerState& player, bool toLeft) {
  const int32_t t = player.actionTimer;
  player.vx = toLeft ? -player.knockSpeed : player.knockSpeed;
  player.vy = t <= 24 ? static_cast<float>(8 * t) / 12.0f - 8.0f : 8.0f;
  player.actionTimer += 1;
  if (player.actionTimer >= 40) {
    player.action += 2;
    player.knockEndCause = 1.0f;
  } else if (player.knockLanded == 1.0f) {
    player.action += 2;
    player.knockEndCause = 2.0f;
  }
}

// The knockback's end: falling (still drifting unless it ended by landing)
// until landed, or, after a landing, until the invincibility runs out.
void KnockbackEndMotion(PlayerState& player, bool toLeft) {
  player.vy = 8;
  if (player.knockEndCause == 2.0f) {
    player.vx = 0;
  } else {
    player.vx = toLeft ? -player.knockSpeed : player.knockSpeed;
  }
  player.actionTimer += 1;
  if ((player.knockEndCause == 2.0f && player.invincibility <= 0) ||
      (player.knockEndCause == 1.0f && player.knockLanded == 1.0f)) {
    player.action = ActIdle;
  }
}

// Motion and launches by action. The direction of a box, needle or bomb
// follows the action's parity, not the facing.
void ActionMotion(PlayerState& player, GameWorld& world) {
  const int32_t action = player.action;
  const bool toLeft = (action & 1) != 0;
  const int32_t t = player.actionTimer;
  if (IsSword(action)) {
    if (t == 6) {
      if (toLeft) {
        SpawnAttackBox(world, player.x - 50, player.y - 32, player.x - 20, player.y + 32);
      } else {
        SpawnAttackBox(world, player.x + 20, player.y - 32, player.x + 50, player.y + 32);
      }
    }
  } else if (IsThrow(action)) {
    if (t == 8) LaunchNeedle(world, toLeft, player.x, player.y - 13);
  } else if (IsBomb(action)) {
    if (t == 15) ThrowBomb(world, toLeft, player.x, player.y - 10);
  } else if (action == ActJump) {
    player.vy = JumpSpeed(t);
  } else if (IsKnockback(action)) {
    KnockbackMotion(player, toLeft);
  } else if (IsKnockbackEnd(action)) {
    KnockbackEndMotion(player, toLeft);
  }
}

// The contacts of the body box on this move. On the floor the player lands;
// off it, a player neither jumping nor in an action or knockback has walked
// or stood off a ledge and falls along the jump curve from its top.
void Contacts(PlayerState& player, GameWorld& world) {
  player.contactFlags = ContactFlags(world, Vec2{player.x, player.y}, Vec2{player.vx, player.vy},
                                     BodyLeft, BodyTop, BodyRight, BodyBottom);
  if ((player.contactFlags & ContactFloor) != 0) {
    player.inAir = 0;
    player.jumping = 0;
    if (IsKnockback(player.action) || IsKnockbackEnd(player.action)) player.knockLanded = 1.0f;
  } else if (player.jumping == 1) {
    player.inAir = 1;
  } else if (IsTimedAction(player.action) || IsKnockback(player.action) ||
             IsKnockbackEnd(player.action)) {
    player.inAir = 1;
  } else {
    player.action = ActJump;
    player.actionTimer = 19;
    player.inAir = 1;
    player.jumping = 1;
  }
}

// The move itself, stopped by the solid sides of the tiles.
void Move(PlayerState& player, GameWorld& world) {
  const Vec2 moved = ResolveMove(world, Vec2{player.x, player.y}, Vec2{player.vx, player.vy},
                                 BodyLeft, BodyTop, BodyRight, BodyBottom);
  player.x = moved.x;
  player.y = moved.y;
}

// The timers: a sword, needle or bomb action ends in 5 frames of recovery; a
// jump ends when its timer runs out or on landing; the recovery ends idle.
// Then the invincibility runs down and the animation count goes on.
void CountTimers(PlayerState& player) {
  if (IsTimedAction(player.action)) {
    player.actionTimer -= 1;
    if (player.actionTimer <= 0) {
      player.action = ActRecover;
      player.actionTimer = 5;
    }
  } else if (player.action == ActJump) {
    if (player.actionTimer > 0) player.actionTimer -= 1;
    if (player.actionTimer == 0 || player.inAir == 0) player.action = ActIdle;
  } else if (player.action == ActRecover) {
    if (player.actionTimer > 0) player.actionTimer -= 1;
    if (player.actionTimer <= 0) player.action = ActIdle;
  }
  if (player.invincibility > 0) player.invincibility -= 1;
  player.frameCount += 1;
}

// The stage bounds: the body stays within the map's sides, and its top no
// more than one tile above the map.
void KeepInStageBounds(PlayerState& player, const StageMap& map) {
  const float mapWidth = static_cast<float>(map.width * TileSize);
  if (player.x - 16 < 0) player.x = 16;
  if (player.x + 16 > mapWidth) player.x = mapWidth - 16;
  if (player.y - 32 < -TileSize) player.y = -4;
}

// Fallen out of the map: the top of the body is below its bottom.
bool FellOutOfMap(const PlayerState& player, const StageMap& map) {
  const float mapHeight = static_cast<float>(map.height * TileSize);
  return mapHeight < player.y - 32;
}

}  // namespace

bool UpdatePlayer(PlayerState& player, GameWorld& world, const KeyInput& keys) {
  player.vx = 0;
  player.vy = 0;
  FaceAndWalk(player, world.HeldKeys);
  ActionFromKeys(player, world, keys);
  StartJump(player, keys);
  if (player.action == ActIdle || player.action == ActRecover) player.vy += 8;  // gravity
  BlastAttackBox(world);
  ActionMotion(player, world);
  Contacts(player, world);
  Move(player, world);
  CountTimers(player);
  KeepInStageBounds(player, world.map);
  return !FellOutOfMap(player, world.map);
}

void StartAction(PlayerState& player, int action) {
  if (IsSword(action)) {
    player.actionTimer = 20;
    PlaySe(SeSword);
  } else if (IsThrow(action)) {
    player.actionTimer = 20;
    PlaySe(SeNeedle);
  } else if (IsBomb(action)) {
    player.actionTimer = 30;
    PlaySe(SeBombThrow);
  }
}

void SpawnAttackBox(GameWorld& world, float left, float top, float right, float bottom) {
  const int32_t slot = TakeRingSlot(world.attackBoxes, world.attackBoxCursor, AttackBoxCapacity,
                                    [](const AttackBox& b) { return b.kind == 0; });
  if (slot < 0) return;  // all 20 in use
  AttackBox& box = world.attackBoxes[slot];
  box.kind = 1;
  box.left = left;
  box.top = top;
  box.right = right;
  box.bottom = bottom;
  box.life = 1;
  box.damage = 50;
}

void AgeAttackBoxes(GameWorld& world) {
  for (AttackBox& box : world.attackBoxes) {
    if (box.life > 0) {
      box.life -= 1;
      if (box.life == 0) box.kind = 0;
    }
  }
}

void UpdateAndDrawPlayer(GameWorld& world, const KeyInput& keys) {
  PlayerState& player = world.player;
  if (player.alive == 0) return;
  const bool inMap = UpdatePlayer(player, world, keys);
  // Falling out of the map costs the whole life, unless still invincible.
  if (!inMap && player.invincibility == 0) world.life -= 100;
  DrawPlayer(player, world.map.cameraX, world.map.cameraY);
}
