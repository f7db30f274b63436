// The player: movement, jump, actions and attack boxes (player.cpp), and its
// drawing (player_drawing.cpp).
#pragma once
#include "game/input.h"
#include "game/world.h"

// The kinds of action, either facing.
// A sword stroke.
inline bool IsSword(int32_t a) { return a == ActSword || a == ActSword + 1; }
// A needle throw.
inline bool IsThrow(int32_t a) { return a == ActThrow || a == ActThrow + 1; }
// A bomb throw.
inline bool IsBomb(int32_t a) { return a == ActBomb || a == ActBomb + 1; }
// A sword, needle or bomb action, which runs on its timer.
inline bool IsTimedAction(int32_t a) { return IsSword(a) || IsThrow(a) || IsBomb(a); }
// Knocked back by a hit.
inline bool IsKnockback(int32_t a) { return a == ActKnockback || a == ActKnockback + 1; }
// The knockback's end, falling until landed.
inline bool IsKnockbackEnd(int32_t a) { return a == ActKnockbackEnd || a == ActKnockbackEnd + 1; }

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
