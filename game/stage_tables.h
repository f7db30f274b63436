// The stage tables (Stage/enemy.txt, boss.txt, object.txt, map.txt) and every
// picture of play, read once at start-up.
#pragma once
#include "game/world.h"

// Reads the tables and loads the pictures of play, then sets the start values
// (stage 1, area 1, no checkpoint) and reads the tile table.
void LoadStageAssets(GameWorld& world);
// Reads Stage/map.txt into the tile kinds and loads the clear gate's frames.
void LoadTileTable(StageMap& map);
