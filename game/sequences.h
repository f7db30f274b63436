// The miss and clear sequences and the life gauge.
#pragma once
#include <cstdint>
#include "game/world.h"

// What StepMissAndClear answers: go on, or the scene change it calls for.
enum StepResult { StepContinue = 0, StepMissOver = -1, StepStageClear = -2, StepBossBeaten = -3 };

// Steps the miss sequence (black fade, banner, music fading out) or the
// clear count, and also draws the miss overlay and the life gauge.
int32_t StepMissAndClear(GameWorld& world);
// The music level in step n of the miss sequence at music volume v.
int32_t MissMusicLevel(int32_t n, int32_t volume);
