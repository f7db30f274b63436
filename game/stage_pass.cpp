// The order of work in a frame of the stage, moving or frozen.
#include "game/stage_pass.h"

#include "game/camera.h"
#include "game/combat.h"
#include "game/effects.h"
#include "game/input.h"
#include "game/objects.h"
#include "game/placements.h"
#include "game/player.h"
#include "game/projectiles.h"
#include "game/sequences.h"

int32_t RunStagePass(GameWorld& world, StagePass pass) {
  const bool playing = pass == StagePass::Play;
  if (playing) PollHeldKeys(world);
  DrawBackground(world.map);
  AgeAttackBoxes(world);
  UpdateStageObjects(world);
  DrawCheckpointsAndDoors(world);
  UpdateEnemies(world);
  UpdateAndDrawPlayer(world, Keys);
  DrawFrontBackground(world.map);
  DrawMap(world.map);
  UpdateProjectiles();
  UpdateEffects(world);
  // The ready pass returns here, before damage and the miss-and-clear step, so nothing is hurt and
  // no miss or clear is reported while its banner shows.
  if (!playing) return StepContinue;
  ResolveCombat(world);
  return StepMissAndClear(world);
}

void DrawFrozenStage(GameWorld& world) {
  DrawBackground(world.map);
  DrawFrozenObjects(world);
  DrawEnemies(world);
  // A player whose alive flag is 0 is left undrawn.
  if (world.player.alive) DrawPlayer(world.player, world.map.cameraX, world.map.cameraY);
  DrawFrontBackground(world.map);
  DrawMap(world.map);
  // The step's result is dropped here; the scenes that draw the frozen stage move on by their own
  // counts.
  StepMissAndClear(world);
}
