// Swept collision of a mover's box against the tile sides and the stage objects.
#pragma once
#include "game/world.h"

enum ContactFlag {
  ContactFloor = 0x1, ContactWallRight = 0x2, ContactWallLeft = 0x4, ContactCeiling = 0x8,
  ContactSpikeFloor = 0x10, ContactSpikeRight = 0x20, ContactSpikeLeft = 0x40,
  ContactSpikeCeiling = 0x80,
};

struct Vec2 {
  float x = 0, y = 0;
};

bool SweepDown(const Vec2& position, const Vec2& displacement, float left, float right, float bottom,
               float L, float T, float R, float B);
bool SweepUp(const Vec2& position, const Vec2& displacement, float left, float top, float right,
             float bottom, float L, float T, float R, float B);
bool SweepRight(const Vec2& position, const Vec2& displacement, float left, float top, float right,
                float bottom, float L, float T, float R, float B);
bool SweepLeft(const Vec2& position, const Vec2& displacement, float left, float top, float right,
               float bottom, float L, float T, float R, float B);

Vec2 ResolveTileMove(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom);
int TileContactFlags(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom);
int ContactFlags(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom);
Vec2 ResolveMove(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom);
