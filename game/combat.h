// The damage pass and the checkpoint, door and gate triggers.
#pragma once
#include <cstdint>
#include "game/world.h"

// The damage pass of a play frame: attacks on the enemies and the boss, the
// spikes and the hits on the player; a death starts the miss sequence, else
// the checkpoint, door and gate triggers run.
void ResolveCombat(GameWorld& world);
// -1 when the circle misses the box, else 1 when the box's centre lies right
// of cx and 0 otherwise.
int32_t CircleHitsBox(const AttackBox& box, float cx, float cy, float r);
