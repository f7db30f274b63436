#include "game/world.h"

GameWorld World;
