// Key input: edge-triggered presses for the ten polled keys, and the held-key
// mask of a play frame.
#pragma once
#include <cstdint>

struct GameWorld;

enum KeySlot {
  KeyUp = 0, KeyDown, KeyLeft, KeyRight, KeyEnter, KeyEsc, KeyZ, KeyX, KeySpace, KeyC,
  KeySlotCount
};

struct KeyInput {
  uint8_t latch[KeySlotCount] = {};    // down at the last poll
  uint8_t pressed[KeySlotCount] = {};  // went down at this frame's poll
};

enum HeldKeyBits : uint32_t { HeldUp = 0x10, HeldLeft = 0x20, HeldRight = 0x40 };

extern KeyInput Keys;

void PollKeyPresses(KeyInput& keys);
void PollHeldKeys(GameWorld& world);
