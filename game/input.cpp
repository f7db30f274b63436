#include "game/input.h"

void PollKeyPresses(KeyInput& keys) {}
void PollHeldKeys(GameWorld& world) {}

KeyInput Keys;
