// The camera that follows the player, and the map and background drawing.
#pragma once
#include "game/world.h"

void UpdateCamera(StageMap& map, float centreX, float centreY);
bool InViewMargin(float x, float y, float cameraX, float cameraY);
void DrawBackground(const StageMap& map);
void DrawFrontBackground(const StageMap& map);
void DrawMap(StageMap& map);
