// One enemy: spawn, behaviour, step and drawing.
#pragma once
#include <cstdint>
#include "game/world.h"

// Answers the slot; a full ring spawns nothing and answers -1 (enemy 0 is
// left untouched). A type id outside the enemy table spawns nothing either
// and answers -1 without moving the cursor.
int32_t SpawnEnemy(int32_t hp, float x, float y, float rotation, float speed, float direction,
                   int32_t typeId, int32_t removalMode);
void InitEnemy(Enemy& enemy, int32_t hp, float x, float y, int32_t rotationDegrees, float speed,
               float direction, const SpriteRecord* typeSprite, int32_t removalMode);
// Does nothing for a free slot or a slot outside the table (such as -1).
void SetEnemyBehaviour(int32_t slot, int32_t moveType, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                       int32_t shotType, int32_t bulletNumber, int32_t shotSpeed, int32_t shotAngle,
                       int32_t shotInterval, float spin);
bool UpdateEnemy(Enemy& enemy, const StageMap& map, GameWorld& world);
void EnemyThink(ThinkContext& context);
void SteerEnemy(Enemy& enemy, float direction);
void DrawEnemy(const Enemy& enemy, float cameraX, float cameraY);
