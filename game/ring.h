// The slot ring of the fixed tables (bullets, beams, enemies, attack boxes, hit
// flashes): where a spawn finds its slot.
#pragma once
#include <cstdint>

// Takes the slot for a spawn: the slot at the cursor when it is free, else the
// first free one scanning forward, wrapping to slot 0 after slot slotCount - 1.
// The cursor stays on the slot taken. A full ring answers -1 with the cursor
// back on 0. A cursor outside the ring starts from 0.
template <typename Record, typename IsFree>
int32_t TakeRingSlot(Record* records, int32_t& cursor, int32_t slotCount, IsFree isFree) {
  if (cursor < 0 || cursor >= slotCount) cursor = 0;
  if (isFree(records[cursor])) return cursor;
  int wraps = 0;
  for (;;) {
    ++cursor;
    if (cursor >= slotCount) {
      cursor = 0;
      if (++wraps == 2) return -1;  // the second wrap: every slot was tried
    }
    if (isFree(records[cursor])) return cursor;
  }
}
