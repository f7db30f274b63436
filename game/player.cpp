// The player: walking, the jump and the fall, the sword, needle and bomb
// actions with their recovery, the knockback after a hit, the stage bounds,
// the attack boxes, and the player's drawing.
#include "game/player.h"

#include "game/collision.h"
#include "game/float_to_int.h"
#include "game/sound.h"
#include "platform/platform.h"

namespace {

// The body box around the player's centre.
constexpr float BodyLeft = -16, BodyTop = -32, BodyRight = 16, BodyBottom = 34;

// Each action comes as a pair, the base value and base + 1, chosen by adding facing (1 for left).
// The code below takes an odd action as leftward.
bool IsSword(int32_t a) { return a == ActSword || a == ActSword + 1; }
bool IsThrow(int32_t a) { return a == ActThrow || a == ActThrow + 1; }
bool IsBomb(int32_t a) { return a == ActBomb || a == ActBomb + 1; }
bool IsTimedAction(int32_t a) { return IsSword(a) || IsThrow(a) || IsBomb(a); }
bool IsKnockback(int32_t a) { return a == ActKnockback || a == ActKnockback + 1; }
bool IsKnockbackEnd(int32_t a) { return a == ActKnockbackEnd || a == ActKnockbackEnd + 1; }

// Player image indices.
constexpr int Stand1 = 0, Stand2 = 1, Stand3 = 2;
// The images used run up to Bomb1 + 7, index 38, so player.images needs 39 entries: run 3-8, jump
// 9-11, sword 12-22, needle 23-29, knockback 30 and bomb 31-38.
constexpr int Run1 = 3;
constexpr int Jump1 = 9, Jump2 = 10, Jump3 = 11;
constexpr int Attack1 = 12;
constexpr int Throw1 = 23;
constexpr int KnockbackImage = 30;
constexpr int Bomb1 = 31;

// The timer counts down from 20, so 20 and 19 show Attack1. Each image lasts one to three ticks,
// and 0 falls back to Stand1.
int SwordImage(int32_t t) {
  if (t >= 19) return Attack1;
  if (t >= 17) return Attack1 + 1;
  if (t == 16) return Attack1 + 2;
  if (t >= 14) return Attack1 + 3;
  if (t >= 12) return Attack1 + 4;
  if (t >= 10) return Attack1 + 5;
  if (t == 9) return Attack1 + 6;
  if (t >= 7) return Attack1 + 7;
  if (t >= 5) return Attack1 + 8;
  if (t >= 3) return Attack1 + 9;
  if (t >= 1) return Attack1 + 10;
  return Stand1;
}

// Counting down from 20, timers 1-3 show Stand1. The needle leaves at 8, while Throw1 + 4 shows
// for 8-13.
int ThrowImage(int32_t t) {
  if (t >= 19) return Throw1;
  if (t == 18) return Throw1 + 1;
  if (t >= 16) return Throw1 + 2;
  if (t >= 14) return Throw1 + 3;
  if (t >= 8) return Throw1 + 4;
  if (t >= 6) return Throw1 + 5;
  if (t >= 4) return Throw1 + 6;
  return Stand1;
}

// Counting down from 30, timers 25-30 show Bomb1. The bomb leaves at 15, during Bomb1 + 3 (14-17),
// and 0-1 show Stand1.
int BombImage(int32_t t) {
  if (t >= 25) return Bomb1;
  if (t >= 22) return Bomb1 + 1;
  if (t >= 18) return Bomb1 + 2;
  if (t >= 14) return Bomb1 + 3;
  if (t >= 9) return Bomb1 + 4;
  if (t >= 6) return Bomb1 + 5;
  if (t >= 4) return Bomb1 + 6;
  if (t >= 2) return Bomb1 + 7;
  return Stand1;
}

// A 40-frame cycle of six images; for example, frameCount 93 gives 13, which is Run1 + 1.
int RunImage(int32_t frameCount) {
  const int32_t m = frameCount % 40;
  if (m < 8) return Run1;
  if (m < 15) return Run1 + 1;
  if (m < 21) return Run1 + 2;
  if (m < 28) return Run1 + 3;
  if (m < 35) return Run1 + 4;
  return Run1 + 5;
}

// An 88-frame cycle: Stand1 for 44 frames, Stand2 for 11, Stand3 for 23, then Stand2 for 10.
int StandImage(int32_t frameCount) {
  const int32_t m = frameCount % 88;
  if (m < 44) return Stand1;
  if (m < 55) return Stand2;
  if (m < 78) return Stand3;
  return Stand2;
}

void DrawAt(float left, float top, int handle, bool mirrored) {
  if (mirrored) {
    DrawImageMirrored(left, top, handle, 1);
  } else {
    DrawImageFloat(left, top, handle, 1);
  }
}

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

}  // namespace

// The steps run in a fixed order within one call. Held keys drive walking, edge presses drive
// actions, and each state sets the velocity. Contacts are taken on the requested velocity before
// the move, and the timers run after it.
bool UpdatePlayer(PlayerState& player, GameWorld& world, const KeyInput& keys) {
  const uint32_t held = world.HeldKeys;
  const bool right = (held & HeldRight) != 0;
  const bool left = (held & HeldLeft) != 0;

  // 1. Clear the requested velocity.
  player.vx = 0;
  player.vy = 0;

  // 2. Facing and walking; Right wins when both are held.
  if (right) {
    player.facing = 0;
    player.walking = 1;
  } else if (left) {
    player.facing = 1;
    player.walking = 1;
  } else {
    player.walking = 0;
  }

  // 3. Walking step.
  if (player.action == ActIdle || player.action == ActJump || player.action == ActRecover) {
    // Only idle, jump and recover walk; during a sword, needle, bomb or knockback the horizontal
    // speed comes from step 8 alone.
    if (right) {
      player.vx = 4;
    } else if (left) {
      player.vx = -4;
    }
  }

  // 4. Action keys: the first of Z, X, Space, C that is pressed decides.
  if (player.action == ActIdle || player.action == ActJump || player.action == ActRecover ||
      IsKnockbackEnd(player.action)) {
    // An action chosen here leaves the state non-idle, so the jump test below cannot fire in the
    // same frame. A stroke started mid-jump ends the jump curve.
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

  // 5. Jump.
  if (player.action == ActIdle && keys.pressed[KeySpace] && player.jumping == 0 &&
      player.inAir == 0) {
    // inAir comes from the previous frame's contacts, so the jump needs the floor as of the last
    // frame. The timer of 42 drives the curve in step 8.
    player.action = ActJump;
    player.actionTimer = 42;
    player.jumping = 1;
    PlaySe(SeJump);
  }

  // 6. Gravity.
  if (player.action == ActIdle || player.action == ActRecover) player.vy += 8;

  // 7. The bomb's blast leaves an attack box around it.
  if (world.bomb.blast != 0) {
    // The box is 80 px wide and 30 px tall. It is spawned anew each frame of the blast, because
    // each box lasts one frame.
    const float bx = static_cast<float>(TruncToInt(world.bomb.x));
    const float by = static_cast<float>(TruncToInt(world.bomb.y));
    SpawnAttackBox(world, bx - 40, by - 20, bx + 40, by + 10);
  }

  // 8. Motion and launches by state. The direction of a box, needle or bomb
  // follows the state's parity, not the facing.
  const int32_t action = player.action;
  const bool toLeft = (action & 1) != 0;
  const int32_t t = player.actionTimer;
  // Timed actions set no vertical speed, so vy stays 0 and a stroke or throw holds the player's
  // height. Only idle and recover get gravity.
  if (IsSword(action)) {
    // The timer is read before step 11 counts it down, so t 6 falls on the 15th frame of the
    // 20-frame stroke. The box spans 20 to 50 px beside the centre.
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
    // Worked values: t 42-40 give vy 0; t 39 gives (40 - 78) / 3 = -12.7, upward; t 20 gives 0,
    // the top; t 10 gives 6.7; below 10 the fall is a steady 8.
    if (t >= 40) {
      player.vy = 0;
    } else if (t >= 10) {
      player.vy = static_cast<float>(40 - 2 * t) / 3.0f;
    } else {
      player.vy = 8;
    }
  } else if (IsKnockback(action)) {
    // The timer counts up here: t 0 gives vy -8, t 12 gives 0, and t 24 and on give 8. Adding 2
    // keeps the parity. Cause 1 is the 40-frame timeout; cause 2 is a landing seen in the previous
    // frame's contacts.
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
  } else if (IsKnockbackEnd(action)) {
    player.vy = 8;
    // After a landing the player stands still until invincibility runs out; after the timeout the
    // player keeps drifting until it lands.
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

  // 9. Contacts of the body box on this move.
  const Vec2 position{player.x, player.y};
  const Vec2 velocity{player.vx, player.vy};
  player.contactFlags =
      ContactFlags(world, position, velocity, BodyLeft, BodyTop, BodyRight, BodyBottom);
  if ((player.contactFlags & ContactFloor) != 0) {
    player.inAir = 0;
    player.jumping = 0;
    // Step 8 reads this in the next frame to end the knockback.
    if (IsKnockback(player.action) || IsKnockbackEnd(player.action)) player.knockLanded = 1.0f;
  } else if (player.jumping == 1) {
    player.inAir = 1;
  } else if (IsTimedAction(player.action) || IsKnockback(player.action) ||
             IsKnockbackEnd(player.action)) {
    player.inAir = 1;
  } else {
    // Walked or stood off a ledge: the fall runs the jump curve from its top.
    player.action = ActJump;
    // Timer 19 starts the fall at vy (40 - 38) / 3 = 0.67, which grows to 8 once the timer is
    // below 10.
    player.actionTimer = 19;
    player.inAir = 1;
    player.jumping = 1;
  }

  // 10. Move.
  const Vec2 moved =
      ResolveMove(world, position, velocity, BodyLeft, BodyTop, BodyRight, BodyBottom);
  player.x = moved.x;
  player.y = moved.y;

  // 11. Timers.
  if (IsTimedAction(player.action)) {
    player.actionTimer -= 1;
    if (player.actionTimer <= 0) {
      // A finished action leaves 5 frames of recovery, in which the player can walk and start
      // another action but not jump.
      player.action = ActRecover;
      player.actionTimer = 5;
    }
  } else if (player.action == ActJump) {
    if (player.actionTimer > 0) player.actionTimer -= 1;
    // A jump ends at timer 0, or as soon as the contacts show the floor.
    if (player.actionTimer == 0 || player.inAir == 0) player.action = ActIdle;
  } else if (player.action == ActRecover) {
    if (player.actionTimer > 0) player.actionTimer -= 1;
    if (player.actionTimer <= 0) player.action = ActIdle;
  }

  // 12.
  if (player.invincibility > 0) player.invincibility -= 1;
  player.frameCount += 1;

  // 13. Stage bounds.
  const float mapWidth = static_cast<float>(world.map.width * TileSize);
  const float mapHeight = static_cast<float>(world.map.height * TileSize);
  // The body's 16 px half-width keeps the player inside the map's sides. Above, y is held at -4,
  // where the body top is 36 px over the map. There is no bottom clamp; a body top below the map's
  // height makes the call return false.
  if (player.x - 16 < 0) player.x = 16;
  if (player.x + 16 > mapWidth) player.x = mapWidth - 16;
  if (player.y - 32 < -36) player.y = -4;

  // 14. Fallen out of the map when the top of the body is below its bottom.
  return !(mapHeight < player.y - 32);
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
  int32_t& cursor = world.attackBoxCursor;
  // A cursor out of range restarts at 0. An occupied slot starts a forward scan that wraps once;
  // the second wrap means every slot was checked and none was free.
  if (cursor < 0 || cursor >= AttackBoxCapacity) cursor = 0;
  if (world.attackBoxes[cursor].kind != 0) {
    int wraps = 0;
    for (;;) {
      ++cursor;
      if (cursor >= AttackBoxCapacity) {
        cursor = 0;
        if (++wraps == 2) return;  // all 20 in use
      }
      if (world.attackBoxes[cursor].kind == 0) break;
    }
  }
  // The cursor stays on the new box, so the next call starts its scan from the slot after it.
  AttackBox& box = world.attackBoxes[cursor];
  box.kind = 1;
  box.left = left;
  box.top = top;
  box.right = right;
  box.bottom = bottom;
  // Life 1 makes the next AgeAttackBoxes call free the box.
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
  // The 100 is taken on every call in which the player is out of the map and not invincible.
  const bool inMap = UpdatePlayer(player, world, keys);
  // Falling out of the map costs the whole life, unless still invincible.
  if (!inMap && player.invincibility == 0) world.life -= 100;
  DrawPlayer(player, world.map.cameraX, world.map.cameraY);
}

void DrawPlayer(const PlayerState& player, float cameraX, float cameraY) {
  const int32_t action = player.action;
  const int32_t t = player.actionTimer;
  const bool invincible = player.invincibility > 0;

  if (IsTimedAction(action)) {
    // Placed by the size of the first standing image, whatever is drawn, and
    // drawn opaque even while invincible.
    const int image = IsSword(action) ? SwordImage(t) : IsThrow(action) ? ThrowImage(t)
                                                                        : BombImage(t);
    const SpriteRecord* body = player.bodySprite;
    const int32_t w0 = body != nullptr ? body->width : 0;
    const int32_t h0 = body != nullptr ? body->height : 0;
    float left = player.x - w0 / 2 - cameraX;
    const float top = player.y - h0 / 2 - cameraY;
    const bool mirrored = (action & 1) != 0;
    // The left sword stroke and the left bomb throw sit 36 px further left.
    if (action == ActSword + 1 || (action == ActBomb + 1 && image != Stand1)) left -= 36;
    const SpriteRecord* sprite = player.images[image];
    DrawAt(left, top, sprite != nullptr ? sprite->handle : 0, mirrored);
  } else {
    // Half transparency applies to everything except the timed actions; the mode is reset at the
    // end whenever the player is invincible.
    if (invincible) SelectBlendMode(1, 128);
    int image;
    // The running images show only on the floor; idle or recovering in the air shows Jump3.
    if (action == ActIdle && player.walking == 1 && player.inAir == 0) {
      image = RunImage(player.frameCount);
    } else if (action == ActJump) {
      // Counting down from 42, timers 38 and up show Jump1, 36-37 show Jump2, and the rest show
      // Jump3.
      image = t >= 38 ? Jump1 : t >= 36 ? Jump2 : Jump3;
    } else if (IsKnockback(action) || IsKnockbackEnd(action)) {
      image = KnockbackImage;
    } else if ((action == ActIdle || action == ActRecover) && player.inAir == 1) {
      image = Jump3;
    } else {
      image = StandImage(player.frameCount);
    }
    const SpriteRecord* sprite = player.images[image];
    const int32_t w = sprite != nullptr ? sprite->width : 0;
    const int32_t h = sprite != nullptr ? sprite->height : 0;
    const float left = player.x - w / 2 - cameraX;
    const float top = player.y - h / 2 - cameraY;
    DrawAt(left, top, sprite != nullptr ? sprite->handle : 0, player.facing == 1);
  }
  if (invincible) SelectBlendMode(0, 0);
}
