// Swept collision of a mover's box against the tile sides and the stage objects.
#pragma once
#include "game/world.h"

// The sides a mover's box meets on a move; a spike side sets its spike flag
// as well.
enum ContactFlag {
  ContactFloor = 0x1, ContactWallRight = 0x2, ContactWallLeft = 0x4, ContactCeiling = 0x8,
  ContactSpikeFloor = 0x10, ContactSpikeRight = 0x20, ContactSpikeLeft = 0x40,
  ContactSpikeCeiling = 0x80,
};

// A position or a move, in stage pixels.
struct Vec2 {
  float x = 0, y = 0;
};

// Whether the box (offsets from the position) moving by the displacement
// meets the top side of the rectangle L, T, R, B.
bool SweepDown(const Vec2& position, const Vec2& displacement, float left, float right, float bottom,
               float L, float T, float R, float B);
// Whether the moving box meets the rectangle's bottom side.
bool SweepUp(const Vec2& position, const Vec2& displacement, float left, float top, float right,
             float bottom, float L, float T, float R, float B);
// Whether the moving box meets the rectangle's left side.
bool SweepRight(const Vec2& position, const Vec2& displacement, float left, float top, float right,
                float bottom, float L, float T, float R, float B);
// Whether the moving box meets the rectangle's right side.
bool SweepLeft(const Vec2& position, const Vec2& displacement, float left, float top, float right,
               float bottom, float L, float T, float R, float B);

// Where the moving box ends against the solid tile sides.
Vec2 ResolveTileMove(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom);
// The ContactFlag bits of the tile sides the moving box meets.
int TileContactFlags(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom);
// The ContactFlag bits of the tile sides and the stage objects the moving
// box meets.
int ContactFlags(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom);
// Where the moving box ends: stopped by the stage objects first, then by the
// tile sides. Leaves its steps in world.moveResult.
Vec2 ResolveMove(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom);
