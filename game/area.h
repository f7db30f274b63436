// The area file ("Stage/stage%d%d.txt") and the start of an area.
#pragma once
#include "game/world.h"

// Reads "Stage/stage%d%d.txt". Answers false when the area file cannot be used
// (missing, or a map size that is not positive or too large).
bool LoadStageFile(GameWorld& world, int stage, int area);
// Whether the last area load found no usable area file. The world then holds
// an empty room with a floor (no enemies, gate or door) so that nothing breaks;
// the scene machine should leave play (back to the title).
bool LastAreaLoadFailed();
// Starts an area of a stage on the one world: clears the play tables, chooses
// the area (the checkpoint's, the given one, or the stage's first), loads it,
// sets up the player, starts its music and spawns the enemies placed to start.
void StartArea(int stage, int area, const Settings& settings, bool fromCheckpoint, bool keepLife);
