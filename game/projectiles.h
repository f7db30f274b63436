// Enemy bullets and beams, the player's needle and bomb.
#pragma once
#include <cstdint>
#include "game/world.h"

// Spawns an enemy bullet in the bullet ring; answers the slot, and a full
// ring spawns nothing and answers 0.
int32_t SpawnBullet(int32_t spriteNumber, float x, float y, float speed, float direction,
                    int32_t imageAngle);
// Spawns a beam in the beam ring; answers the slot, and a full ring spawns
// nothing and answers -1, so a caller that
// keeps the slot can tell it from slot 0.
int32_t SpawnBeam(float x, float y, float pivot, float length, float lengthGrowth, float width,
                  float widthGrowth, float speed, float direction, float rotation, float spin,
                  float hitHalfWidth, int32_t spriteNumber);
// Steps the bullets, beams, needle and bomb, and also draws them.
void UpdateProjectiles();
// One bullet's step; false when it left the culling window and was freed.
bool UpdateBullet(Bullet& bullet, float cx, float cy);
// Draws a bullet turned by its rotation.
void DrawBullet(const Bullet& bullet, float cx, float cy);
// One beam's step, growing; false when it left the culling window and was
// freed.
bool UpdateBeam(Beam& beam, float cx, float cy);
// Draws a beam as its rotated rectangle around the pivot.
void DrawBeam(const Beam& beam, float cx, float cy);
// The needle's step: it flies 60 frames or until a wall or the map's edge,
// then is spent for one frame. Always true.
bool UpdateNeedle(Needle& needle, const StageMap& map);
// The bomb's step: its arc until it meets a tile, then the explosion with
// its blast frame. Always true.
bool UpdateBomb(Bomb& bomb, const StageMap& map);
// Draws the flying bomb or its explosion frame.
void DrawBomb(const Bomb& bomb, float cx, float cy);
// 0 when the point lies inside the rotated rectangle, -1 otherwise.
int32_t PointInBeam(float px, float py, float ox, float oy, float halfLength, float angle,
                    float halfWidth);
// The direction of a vector in degrees, 0 pointing up, turning
// counter-clockwise (90 left, 180 down, 270 right).
float VectorAngle(float vx, float vy);
