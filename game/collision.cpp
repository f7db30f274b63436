#include "game/collision.h"

bool SweepDown(const Vec2& position, const Vec2& displacement, float left, float right, float bottom,
               float L, float T, float R, float B) { return false; }
bool SweepUp(const Vec2& position, const Vec2& displacement, float left, float top, float right,
             float bottom, float L, float T, float R, float B) { return false; }
bool SweepRight(const Vec2& position, const Vec2& displacement, float left, float top, float right,
                float bottom, float L, float T, float R, float B) { return false; }
bool SweepLeft(const Vec2& position, const Vec2& displacement, float left, float top, float right,
               float bottom, float L, float T, float R, float B) { return false; }
Vec2 ResolveTileMove(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom) { return position; }
int TileContactFlags(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom) { return 0; }
int ContactFlags(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom) { return 0; }
Vec2 ResolveMove(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom) { return position; }
