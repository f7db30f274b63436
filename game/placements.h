// Enemy placements of an area and the enemy pass of a play frame.
#pragma once
#include "game/world.h"

void SpawnFromPlacement(GameWorld& world, EnemyPlacement& placement);
void UpdatePlacements(GameWorld& world);
void UpdateEnemies(GameWorld& world);
void SpawnAreaStartEnemies(GameWorld& world);
void DrawEnemies(GameWorld& world);
