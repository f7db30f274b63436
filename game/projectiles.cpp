// Enemy bullets and beams, the player's needle and bomb: spawning, stepping,
// culling and drawing, plus the beam hit test and the aiming angle.
#include "game/projectiles.h"

#include "game/angles.h"

#include <cmath>

#include "game/collision.h"
#include "game/ring.h"
#include "game/sound.h"
#include "platform/platform.h"

namespace {

// Answers 0 for a missing sprite, so drawing calls still get a handle value.
int HandleOf(const SpriteRecord* sprite) { return sprite != nullptr ? sprite->handle : 0; }

// The culling window: 1000 px beyond the view's sides, 100 px above and below
// it, widened by half the sprite. All borders count as outside.
bool InsideWindow(float x, float y, const SpriteRecord* sprite, float cx, float cy) {
  // These are integer halves. A sprite 40 px wide widens each side of the window by 20.
  const int32_t w2 = sprite != nullptr ? sprite->width / 2 : 0;
  const int32_t h2 = sprite != nullptr ? sprite->height / 2 : 0;
  const float rx = x - cx;
  const float ry = y - cy;
  return static_cast<float>(-1000 - w2) < rx && rx < static_cast<float>(ViewWidth + 1000 + w2) &&
         static_cast<float>(-100 - h2) < ry && ry < static_cast<float>(ViewHeight + 100 + h2);
}

// Whether a bullet number from a data file names a row of BulletSprites.
bool ValidBulletNumber(int32_t n) { return n >= 0 && n < BulletSpriteCount; }

void DrawNeedle(const Needle& needle, float cx, float cy) {
  const int handle = HandleOf(needle.sprite);
  if (needle.vx >= 0) {
    DrawImageFloat(needle.x - cx, needle.y - cy, handle, 1);
  } else {
    DrawImageMirrored(needle.x - cx, needle.y - cy, handle, 1);
  }
}

// A point exactly on the far edge, x = width * TileSize, still counts as inside. Only negative
// coordinates fall out on the near side.
bool OutsideMap(float x, float y, const StageMap& map) {
  return y > static_cast<float>(map.height * TileSize) ||
         x > static_cast<float>(map.width * TileSize) || y < 0 || x < 0;
}

// A missing sprite is tested with a zero-sized box at the position.
int TileContactOf(const StageMap& map, float x, float y, float vx, float vy,
                  const SpriteRecord* sprite) {
  const Vec2 position{x, y};
  const Vec2 velocity{vx, vy};
  if (sprite == nullptr) return TileContactFlags(map, position, velocity, 0, 0, 0, 0);
  return TileContactFlags(map, position, velocity, static_cast<float>(sprite->boxLeft),
                          static_cast<float>(sprite->boxTop), static_cast<float>(sprite->boxRight),
                          static_cast<float>(sprite->boxBottom));
}

}  // namespace

int32_t SpawnBullet(int32_t spriteNumber, float x, float y, float speed, float direction,
                    int32_t imageAngle) {
  // A bullet number outside the table (from a data file) spawns nothing.
  if (!ValidBulletNumber(spriteNumber)) return 0;
  GameWorld& world = World;
  // A slot is free when its state is 0. The cursor stays on the slot taken, and that slot is now
  // busy, so the next spawn scans onward from it.
  const int32_t slot = TakeRingSlot(world.bullets, world.bulletCursor, BulletCapacity,
                                [](const Bullet& b) { return b.state == 0; });
  if (slot < 0) return 0;
  Bullet& b = world.bullets[slot];
  const float r = DegreesToRadians(direction);
  // The record is reset to its defaults first, so no field of the slot's earlier bullet survives.
  b = Bullet{};
  b.state = 1;
  b.x = x;
  b.y = y;
  b.sprite = &world.BulletSprites[spriteNumber];
  // The image angle only turns the drawing. The velocity comes from direction alone.
  b.rotation = DegreesToRadians(static_cast<float>(imageAngle));
  b.frameCount = 0;
  // Direction is in degrees with 0 pointing up, and velocity is (-sin, -cos) times speed. For
  // example, direction 90 at speed 2 gives vx = -2 and vy ≈ 0, a bullet moving left, which matches
  // VectorAngle's 90.
  b.vx = -speed * std::sin(r);
  b.vy = -speed * std::cos(r);
  b.ax = 0;
  b.ay = 0;
  b.spin = 0;
  b.blendMode = 1;
  b.vanishOnHit = 1;
  b.canHit = 1;
  b.hidden = 0;
  return slot;
}

int32_t SpawnBeam(float x, float y, float pivot, float length, float lengthGrowth, float width,
                  float widthGrowth, float speed, float direction, float rotation, float spin,
                  float hitHalfWidth, int32_t spriteNumber) {
  if (!ValidBulletNumber(spriteNumber)) return -1;
  GameWorld& world = World;
  // Slot 99 is never handed out.
  const int32_t slot = TakeRingSlot(world.beams, world.beamCursor, BeamRingLast + 1,
                                [](const Beam& b) { return b.active == 0; });
  if (slot < 0) return -1;
  Beam& b = world.beams[slot];
  const float r = DegreesToRadians(direction);
  b = Beam{};
  b.x = x;
  b.y = y;
  b.active = 1;
  b.sprite = &world.BulletSprites[spriteNumber];
  b.rotation = DegreesToRadians(rotation);
  b.vx = -speed * std::sin(r);
  b.vy = -speed * std::cos(r);
  b.ax = 0;
  b.ay = 0;
  b.pivot = pivot;
  // Spin is given in degrees and stored as radians added each frame.
  b.spin = DegreesToRadians(spin);
  b.blendMode = 1;
  b.length = length;
  b.lengthGrowth = lengthGrowth;
  b.width = width;
  b.widthGrowth = widthGrowth;
  b.hitHalfWidth = hitHalfWidth;
  b.canHit = 1;
  return slot;
}

// Moves with the old velocity and then adds the acceleration, so an acceleration first shows in
// the next frame's movement. The window test uses the moved position.
bool UpdateBullet(Bullet& bullet, float cx, float cy) {
  bullet.x += bullet.vx;
  bullet.y += bullet.vy;
  bullet.vx += bullet.ax;
  bullet.vy += bullet.ay;
  bullet.rotation += bullet.spin;
  bullet.frameCount += 1;
  if (!InsideWindow(bullet.x, bullet.y, bullet.sprite, cx, cy)) {
    bullet.state = 0;
    return false;
  }
  return true;
}

void DrawBullet(const Bullet& bullet, float cx, float cy) {
  // The blend mode is reset for each bullet, so a blend left over from earlier drawing does not
  // apply.
  SelectBlendMode(0, 0);
  // The platform turns clockwise for a positive angle; the rotation turns the
  // image counter-clockwise.
  DrawImageRotated(bullet.x - cx, bullet.y - cy, 1.0, -bullet.rotation, HandleOf(bullet.sprite), 1,
                   0);
}

bool UpdateBeam(Beam& beam, float cx, float cy) {
  beam.x += beam.vx;
  beam.y += beam.vy;
  beam.vx += beam.ax;
  beam.vy += beam.ay;
  beam.rotation += beam.spin;
  // Width and length grow every frame by their growth values, before the window test.
  beam.width += beam.widthGrowth;
  beam.length += beam.lengthGrowth;
  if (!InsideWindow(beam.x, beam.y, beam.sprite, cx, cy)) {
    beam.active = 0;
    return false;
  }
  return true;
}

// At rotation 0, s = 0 and c = 1, so the beam points up and its right side is +x. The pivot splits
// the length: with length 100 and pivot 0.25, the image's top edge lies 25 ahead of (x, y) and its
// bottom edge lies 75 behind.
void DrawBeam(const Beam& beam, float cx, float cy) {
  const float s = std::sin(beam.rotation);
  const float c = std::cos(beam.rotation);
  const float ux = -s, uy = -c;  // pointing direction
  const float nx = c, ny = -s;   // across it, to its right
  const float a = beam.length * beam.pivot;
  const float b = beam.length * (1.0f - beam.pivot);
  const float w = beam.width * 0.5f;
  const float aheadX = beam.x + a * ux, aheadY = beam.y + a * uy;
  const float behindX = beam.x - b * ux, behindY = beam.y - b * uy;
  SelectBlendMode(0, 0);
  DrawImageQuad(aheadX - w * nx - cx, aheadY - w * ny - cy,    // image top-left
                aheadX + w * nx - cx, aheadY + w * ny - cy,    // top-right
                behindX + w * nx - cx, behindY + w * ny - cy,  // bottom-right
                behindX - w * nx - cx, behindY - w * ny - cy,  // bottom-left
                HandleOf(beam.sprite), 1);
}

bool UpdateNeedle(Needle& needle, const StageMap& map) {
  if (needle.state == 1) {
    // Velocity is rebuilt every flying frame: 5 px to the right for direction 0, and 5 px to the
    // left otherwise. The wall test uses the position before this frame's move.
    needle.vx = needle.direction == 0 ? 5.0f : -5.0f;
    needle.vy = 0;
    const bool hitTile =
        TileContactOf(map, needle.x, needle.y, needle.vx, needle.vy, needle.sprite) != 0;
    // Any of these ends the flight. The needle then spends one frame in state 2 and goes to 0 on
    // the next step, still moving with its last velocity on both steps.
    if (hitTile || OutsideMap(needle.x, needle.y, map) || needle.frameCount == 60) {
      needle.state = 2;
    }
  } else if (needle.state == 2) {
    needle.state = 0;
  }
  // A needle that has just met a wall still moves on into it.
  needle.x += needle.vx;
  needle.y += needle.vy;
  needle.frameCount += 1;
  return true;
}

bool UpdateBomb(Bomb& bomb, const StageMap& map) {
  // Velocity and blast are cleared at the start of every step. A spent bomb therefore stays still,
  // and a blast lasts only the single step that sets it.
  bomb.vx = 0;
  bomb.vy = 0;
  bomb.blast = 0;
  if (bomb.state == 1) {
    bomb.vx = bomb.direction == 0 ? 3.0f : -3.0f;
    // The fall speed grows with the frame count. Frame 0 gives vy = -4 (upward), frame 20 gives 0,
    // and frame 30 gives 2, which traces the arc.
    bomb.vy = static_cast<float>(bomb.frameCount - 20) / 5.0f;
    if (TileContactOf(map, bomb.x, bomb.y, bomb.vx, bomb.vy, bomb.sprite) != 0) {
      bomb.state = 2;
      bomb.explosionTimer = 20;
      PlaySe(SeBomb);
    } else if (OutsideMap(bomb.x, bomb.y, map)) {
      // Leaving the map: shown as spent, no sound and no blast.
      bomb.state = 2;
    }
  } else if (bomb.state == 2) {
    if (bomb.explosionTimer > 0) bomb.explosionTimer -= 1;
    // The timer counts down from 20, so the blast step comes 8 steps after the hit, and the bomb
    // is cleared after 20 steps.
    if (bomb.explosionTimer == 12) bomb.blast = 1;
    if (bomb.explosionTimer == 0) bomb.state = 0;
  }
  bomb.x += bomb.vx;
  bomb.y += bomb.vy;
  bomb.frameCount += 1;
  return true;
}

void DrawBomb(const Bomb& bomb, float cx, float cy) {
  if (bomb.state == 2) {
    const int32_t t = bomb.explosionTimer;
    // Timer 16 to 20 shows explosion image 0, 11 to 15 shows image 1, 6 to 10 shows image 2, and 5
    // down to 0 shows image 3.
    const int image = t > 15 ? 0 : t >= 11 ? 1 : t >= 6 ? 2 : 3;
    DrawImageFloat(bomb.x - cx - 40, bomb.y - cy - 64, bomb.explosionImages[image].handle, 1);
  } else if (bomb.state == 1) {
    DrawImageFloat(bomb.x - cx, bomb.y - cy - 10, HandleOf(bomb.sprite), 1);
  }
}

// The camera is read once per frame, and each item is stepped before it is drawn, so every drawing
// shows the position after the step.
void UpdateProjectiles() {
  GameWorld& world = World;
  const float cx = world.map.cameraX;
  const float cy = world.map.cameraY;
  for (Bullet& bullet : world.bullets) {
    if (bullet.state == 0) continue;
    // A hidden bullet is still stepped and culled; it just is not drawn.
    if (UpdateBullet(bullet, cx, cy) && bullet.hidden == 0) DrawBullet(bullet, cx, cy);
  }
  for (Beam& beam : world.beams) {
    if (beam.active == 0) continue;
    UpdateBeam(beam, cx, cy);
    DrawBeam(beam, cx, cy);  // also in the step that took it out of the window
  }
  if (world.needle.state != 0) {
    UpdateNeedle(world.needle, world.map);
    DrawNeedle(world.needle, cx, cy);
  }
  if (world.bomb.state != 0) {
    UpdateBomb(world.bomb, world.map);
    DrawBomb(world.bomb, cx, cy);
  }
}

// Turns the offset into the beam's frame. Across is the component along the right-hand normal that
// DrawBeam uses. Along is measured against the pointing direction, and its bounds are symmetric,
// so its sign does not matter. For example, at angle 0, with halfLength 50 and halfWidth 5, the
// offset (3, -40) gives along = -40 and across = 3, so the point is inside and the answer is 0.
// The bounds count as inside.
int32_t PointInBeam(float px, float py, float ox, float oy, float halfLength, float angle,
                    float halfWidth) {
  const float dx = px - ox;
  const float dy = py - oy;
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const float along = s * dx + c * dy;
  const float across = c * dx - s * dy;
  if (-halfWidth <= across && across <= halfWidth && -halfLength <= along &&
      along <= halfLength) {
    return 0;
  }
  return -1;
}

float VectorAngle(float vx, float vy) {
  // The atan2 value and the quadrant's base are single precision; the turn
  // into degrees is rounded to single precision at the end.
  constexpr float Quarter = static_cast<float>(Pi / 2);
  constexpr float Half = static_cast<float>(Pi);
  constexpr float ThreeQuarters = static_cast<float>(3 * Pi / 2);
  float radians;
  // Each quadrant adds its base to an atan2 of positive parts. For example, (-1, -1) gives 45,
  // (-1, 1) gives 135, (1, 1) gives 225, and (1, -1) gives 315.
  if (vx < 0) {
    if (vy < 0) {
      radians = std::atan2(-vx, -vy);
    } else if (vy == 0) {
      return 90.0f;
    } else if (vy > 0) {
      radians = std::atan2(vy, -vx) + Quarter;
    } else {
      return 0.0f;  // not a number
    }
  } else if (vx == 0) {
    if (vy > 0) return 180.0f;
    return 0.0f;  // pointing up, the zero vector, or not a number
  } else if (vx > 0) {
    if (vy > 0) {
      radians = std::atan2(vx, vy) + Half;
    } else if (vy == 0) {
      return 270.0f;
    } else if (vy < 0) {
      radians = std::atan2(-vy, vx) + ThreeQuarters;
    } else {
      return 0.0f;
    }
  } else {
    return 0.0f;  // not a number
  }
  return static_cast<float>(static_cast<double>(radians) * 180.0 / Pi);
}
