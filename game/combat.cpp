#include "game/combat.h"

void ResolveCombat(GameWorld& world) {}
int32_t CircleHitsBox(const AttackBox& box, float cx, float cy, float r) { return 0; }
