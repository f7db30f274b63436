// The stage tables and every picture of play (read once at start-up), and the
// area file with the start of an area.
#pragma once
#include <cstdarg>
#include "game/world.h"

constexpr int PathCapacity = 256;

// Formats a file name into a buffer of 256 bytes; answers the length written,
// or -1 when it does not fit.
int FormatPath(char* buffer, const char* format, ...);

void LoadStageAssets(GameWorld& world);
void LoadTileTable(StageMap& map);
// Reads "Stage/stage%d%d.txt". Answers false when the area file cannot be used
// (missing, or a map size that is not positive or too large).
bool LoadStageFile(GameWorld& world, int stage, int area);
// Whether the last area load found no usable area file. The world then holds
// an empty room with a floor (no enemies, gate or door) so that nothing breaks;
// the scene machine should leave play (back to the title).
bool LastAreaLoadFailed();
void StartArea(int stage, int area, const Settings& settings, bool fromCheckpoint, bool keepLife);
