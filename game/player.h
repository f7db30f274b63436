// The player: movement, jump, actions and attack boxes, and its drawing.
#pragma once
#include "game/input.h"
#include "game/world.h"

// The player's step in a play frame; false when the player has fallen out of
// the map.
bool UpdatePlayer(PlayerState& player, GameWorld& world, const KeyInput& keys);
// Starts the timer and the sound of a sword, needle or bomb action.
void StartAction(PlayerState& player, int action);
// Spawns a player attack box of one frame in the attack-box ring; a full
// ring spawns nothing.
void SpawnAttackBox(GameWorld& world, float left, float top, float right, float bottom);
// Frees the attack boxes whose one frame has passed.
void AgeAttackBoxes(GameWorld& world);
// The player's step (a fall out of the map costs the whole life unless
// invincible), and also the player's drawing.
void UpdateAndDrawPlayer(GameWorld& world, const KeyInput& keys);
// Draws the player's picture for its action; half transparent while
// invincible, except during a sword, needle or bomb action.
void DrawPlayer(const PlayerState& player, float cameraX, float cameraY);
