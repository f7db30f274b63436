// Falling stage objects, checkpoint flowers and the exit door.
#pragma once
#include "game/world.h"

// Steps the stage objects (each falls 8 px a frame or moves at its velocity,
// stopped by the other objects and the tiles) and also draws them.
void UpdateStageObjects(GameWorld& world);
// Draws every checkpoint and door in use, which also advances their opening
// animations.
void DrawCheckpointsAndDoors(GameWorld& world);
// Draws a checkpoint flower near the view and also advances its opening.
void DrawCheckpoint(Checkpoint& checkpoint, float cameraX, float cameraY);
// Draws the exit door near the view and also advances its opening.
void DrawDoor(ExitDoor& door, float cameraX, float cameraY);
// Draws the checkpoints, doors and stage objects of a frozen frame, without
// moving the objects (the openings still advance).
void DrawFrozenObjects(GameWorld& world);
// Sets the area's exit door at (x, y) with the stage's pictures (stages 1-3)
// and counts it.
void SetUpDoor(GameWorld& world, float x, float y);
