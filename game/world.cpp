/*
 * Holds the run's one GameWorld and frees its enemy, bullet and beam slots.
 */
#include "game/world.h"

GameWorld World;

void ClearEnemiesAndShots(GameWorld& world) {
  for (Bullet& b : world.bullets) b.state = 0;
  for (Beam& b : world.beams) b.active = 0;
  for (Enemy& e : world.enemies) e.active = 0;
}
