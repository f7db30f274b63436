// The player: movement, jump, actions and attack boxes, and its drawing.
#pragma once
#include "game/input.h"
#include "game/world.h"

// false when the player has fallen out of the map.
bool UpdatePlayer(PlayerState& player, GameWorld& world, const KeyInput& keys);
void StartAction(PlayerState& player, int action);
void SpawnAttackBox(GameWorld& world, float left, float top, float right, float bottom);
void AgeAttackBoxes(GameWorld& world);
void UpdateAndDrawPlayer(GameWorld& world, const KeyInput& keys);
void DrawPlayer(const PlayerState& player, float cameraX, float cameraY);
