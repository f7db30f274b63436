// Key input: edge-triggered presses for the ten polled keys, and the held-key
// mask of a play frame.
#pragma once
#include <cstdint>

struct GameWorld;

// The ten keys the game polls, in polling order.
enum KeySlot {
  KeyUp = 0, KeyDown, KeyLeft, KeyRight, KeyEnter, KeyEsc, KeyZ, KeyX, KeySpace, KeyC,
  KeySlotCount
};

// The presses of a frame, edge-triggered against the last poll.
struct KeyInput {
  uint8_t latch[KeySlotCount] = {};    // down at the last poll
  uint8_t pressed[KeySlotCount] = {};  // went down at this frame's poll
};

// The held-key mask of a play frame (world.HeldKeys).
enum HeldKeyBits : uint32_t { HeldUp = 0x10, HeldLeft = 0x20, HeldRight = 0x40 };

// The key presses of the run.
extern KeyInput Keys;

// Polls the ten keys: a key pressed this frame that was up at the last poll.
void PollKeyPresses(KeyInput& keys);
// Polls Up, Left and Right into the world's held-key mask.
void PollHeldKeys(GameWorld& world);
