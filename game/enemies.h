// One enemy: spawn, behaviour, step and drawing.
#pragma once
#include <cstdint>
#include "game/world.h"

// Spawns an enemy of a type in the enemy ring and answers the slot; a full
// ring spawns nothing and answers -1 (enemy 0 is
// left untouched). A type id outside the enemy table spawns nothing either
// and answers -1 without moving the cursor.
int32_t SpawnEnemy(int32_t hp, float x, float y, float rotation, float speed, float direction,
                   int32_t typeId, int32_t removalMode);
// Sets an enemy record up: moving at the speed in the direction, facing its
// motion, with no behaviour yet.
void InitEnemy(Enemy& enemy, int32_t hp, float x, float y, int32_t rotationDegrees, float speed,
               float direction, const SpriteRecord* typeSprite, int32_t removalMode);
// Gives a spawned enemy its move type with its four values and its shot.
// Does nothing for a free slot or a slot outside the table (such as -1).
void SetEnemyBehaviour(int32_t slot, int32_t moveType, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                       int32_t shotType, int32_t bulletNumber, int32_t shotSpeed, int32_t shotAngle,
                       int32_t shotInterval, float spin);
// One enemy's step: its motion or knockback, its fall and collisions by move
// type, its turn, and its removal off the view; false when it was removed.
bool UpdateEnemy(Enemy& enemy, const StageMap& map, GameWorld& world);
// An enemy's behaviour in a frame: its steering by move type, then its shot.
void EnemyThink(ThinkContext& context);
// Turns an enemy to the direction (degrees) at its present speed.
void SteerEnemy(Enemy& enemy, float direction);
// Draws an enemy: its animation frame, or its type picture turned.
void DrawEnemy(const Enemy& enemy, float cameraX, float cameraY);
