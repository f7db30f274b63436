// Enemy bullets and beams, the player's needle and bomb.
#pragma once
#include <cstdint>
#include "game/world.h"

// Answers the slot; a full ring spawns nothing and answers 0.
int32_t SpawnBullet(int32_t spriteNumber, float x, float y, float speed, float direction,
                    int32_t imageAngle);
// Answers the slot; a full ring spawns nothing and answers -1, so a caller that
// keeps the slot can tell it from slot 0.
int32_t SpawnBeam(float x, float y, float pivot, float length, float lengthGrowth, float width,
                  float widthGrowth, float speed, float direction, float rotation, float spin,
                  float hitHalfWidth, int32_t spriteNumber);
void UpdateProjectiles();
bool UpdateBullet(Bullet& bullet, float cx, float cy);
void DrawBullet(const Bullet& bullet, float cx, float cy);
bool UpdateBeam(Beam& beam, float cx, float cy);
void DrawBeam(const Beam& beam, float cx, float cy);
bool UpdateNeedle(Needle& needle, const StageMap& map);
bool UpdateBomb(Bomb& bomb, const StageMap& map);
void DrawBomb(const Bomb& bomb, float cx, float cy);
// 0 when the point lies inside the rotated rectangle, -1 otherwise.
int32_t PointInBeam(float px, float py, float ox, float oy, float halfLength, float angle,
                    float halfWidth);
float VectorAngle(float vx, float vy);
