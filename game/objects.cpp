#include "game/objects.h"

void UpdateStageObjects(GameWorld& world) {}
void DrawCheckpointsAndDoors(GameWorld& world) {}
void DrawCheckpoint(Checkpoint& checkpoint, float cameraX, float cameraY) {}
void DrawDoor(ExitDoor& door, float cameraX, float cameraY) {}
void DrawFrozenObjects(GameWorld& world) {}
void SetUpDoor(GameWorld& world, float x, float y) {}
