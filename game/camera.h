// The camera that follows the player, and the map and background drawing.
#pragma once
#include "game/world.h"

// Moves the camera after the followed point: out of the dead zone, within
// the map.
void UpdateCamera(StageMap& map, float centreX, float centreY);
// Whether a point lies within the view widened by the margin that wakes
// enemy placements.
bool InViewMargin(float x, float y, float cameraX, float cameraY);
// Draws the area's background, stretched over the view with the parallax.
void DrawBackground(const StageMap& map);
// Draws the area's front background the same way, when it has one.
void DrawFrontBackground(const StageMap& map);
// Draws the visible tiles and the clear gate, and also advances the gate's
// animation count.
void DrawMap(StageMap& map);
