#include "game/player.h"

bool UpdatePlayer(PlayerState& player, GameWorld& world, const KeyInput& keys) { return false; }
void StartAction(PlayerState& player, int action) {}
void SpawnAttackBox(GameWorld& world, float left, float top, float right, float bottom) {}
void AgeAttackBoxes(GameWorld& world) {}
void UpdateAndDrawPlayer(GameWorld& world, const KeyInput& keys) {}
void DrawPlayer(const PlayerState& player, float cameraX, float cameraY) {}
