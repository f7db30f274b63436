#include "game/enemies.h"

int32_t SpawnEnemy(int32_t hp, float x, float y, float rotation, float speed, float direction,
                   int32_t typeId, int32_t removalMode) { return 0; }
void InitEnemy(Enemy& enemy, int32_t hp, float x, float y, int32_t rotationDegrees, float speed,
               float direction, const SpriteRecord* typeSprite, int32_t removalMode) {}
void SetEnemyBehaviour(int32_t slot, int32_t moveType, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                       int32_t shotType, int32_t bulletNumber, int32_t shotSpeed, int32_t shotAngle,
                       int32_t shotInterval, float spin) {}
bool UpdateEnemy(Enemy& enemy, const StageMap& map, GameWorld& world) { return false; }
void EnemyThink(ThinkContext& context) {}
void SteerEnemy(Enemy& enemy, float direction) {}
void DrawEnemy(const Enemy& enemy, float cameraX, float cameraY) {}
