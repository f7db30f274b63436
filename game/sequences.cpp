#include "game/sequences.h"

int32_t StepMissAndClear(GameWorld& world) { return 0; }
