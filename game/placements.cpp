#include "game/placements.h"

void SpawnFromPlacement(GameWorld& world, EnemyPlacement& placement) {}
void UpdatePlacements(GameWorld& world) {}
void UpdateEnemies(GameWorld& world) {}
void SpawnAreaStartEnemies(GameWorld& world) {}
void DrawEnemies(GameWorld& world) {}
