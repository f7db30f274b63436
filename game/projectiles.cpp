#include "game/projectiles.h"

int32_t SpawnBullet(int32_t spriteNumber, float x, float y, float speed, float direction,
                    int32_t imageAngle) { return 0; }
int32_t SpawnBeam(float x, float y, float pivot, float length, float lengthGrowth, float width,
                  float widthGrowth, float speed, float direction, float rotation, float spin,
                  float hitHalfWidth, int32_t spriteNumber) { return 0; }
void UpdateProjectiles() {}
bool UpdateBullet(Bullet& bullet, float cx, float cy) { return false; }
void DrawBullet(const Bullet& bullet, float cx, float cy) {}
bool UpdateBeam(Beam& beam, float cx, float cy) { return false; }
void DrawBeam(const Beam& beam, float cx, float cy) {}
bool UpdateNeedle(Needle& needle, const StageMap& map) { return false; }
bool UpdateBomb(Bomb& bomb, const StageMap& map) { return false; }
void DrawBomb(const Bomb& bomb, float cx, float cy) {}
int32_t PointInBeam(float px, float py, float ox, float oy, float halfLength, float angle,
                    float halfWidth) { return 0; }
float VectorAngle(float vx, float vy) { return 0; }
