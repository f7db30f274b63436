// The order of work in a frame of the stage, moving or frozen.
#pragma once
#include <cstdint>
#include "game/world.h"

// Which frame of the stage a pass is. The ready scene moves the stage once
// before play without reading the held keys, without damage and without the
// miss step; a play frame does all of it.
enum class StagePass { Play, Ready };

// Moves and draws one frame of the stage in the game's order: held keys (play
// only), background, attack boxes, stage objects, checkpoints and doors,
// enemies, player, front background, map, projectiles, effects, then damage
// and the miss-and-clear step (play only). Answers that step's result, or
// StepContinue for the ready pass.
int32_t RunStagePass(GameWorld& world, StagePass pass);

// Draws the stage as it stands, for the scenes that show it without playing
// it; also runs the miss-and-clear step, which goes on under them.
void DrawFrozenStage(GameWorld& world);
