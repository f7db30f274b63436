/*
 * Turns the platform's key states into per-frame input: a slot is pressed only on the poll where
 * it goes down after being up, and the held mask is rebuilt from scratch.
 */
#include "game/input.h"

#include "game/world.h"
#include "platform/platform.h"

KeyInput Keys;

namespace {
// Scan codes of the key slots, in polling order.
constexpr int SlotScanCodes[KeySlotCount] = {
    ScanUp, ScanDown, ScanLeft, ScanRight, ScanEnter, ScanEsc, ScanZ, ScanX, ScanSpace, ScanC,
};
}  // namespace

void PollKeyPresses(KeyInput& keys) {
  for (int slot = 0; slot < KeySlotCount; ++slot) keys.pressed[slot] = 0;
  for (int slot = 0; slot < KeySlotCount; ++slot) {
    int answer = IsKeyDown(SlotScanCodes[slot]);
    // Only an answer of exactly 1 counts as down; any other answer releases the latch.
    if (answer == 1) {
      if (keys.latch[slot] == 0) {
        keys.pressed[slot] = 1;
        keys.latch[slot] = 1;
      }
    } else {
      keys.latch[slot] = 0;
    }
  }
}

void PollHeldKeys(GameWorld& world) {
  uint32_t mask = 0;
  if (IsKeyDown(ScanUp) != 0) mask |= HeldUp;
  if (IsKeyDown(ScanLeft) != 0) mask |= HeldLeft;
  if (IsKeyDown(ScanRight) != 0) mask |= HeldRight;
  world.HeldKeys = mask;
}
