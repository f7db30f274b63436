// Enemy placements of an area and the enemy pass of a play frame.
#pragma once
#include "game/world.h"

// Spawns the enemy of a placement with its behaviour and moves the
// placement on, also when a full ring spawned nothing.
void SpawnFromPlacement(GameWorld& world, EnemyPlacement& placement);
// Spawns the placements whose time has come (in view, at once, or respawning).
void UpdatePlacements(GameWorld& world);
// The enemy pass of a play frame: placements, then each enemy's step and
// think, then the boss's; also draws every enemy and the boss.
void UpdateEnemies(GameWorld& world);
// The enemies at an area's start: the placements due, and the boss in
// stage 4, area 1.
void SpawnAreaStartEnemies(GameWorld& world);
// Draws every active enemy and the boss without stepping them.
void DrawEnemies(GameWorld& world);
