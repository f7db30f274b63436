// The slot ring every spawn table shares: which slot a spawn takes, where the
// cursor is left, and the full ring.
#include "game/ring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RingCase {
  const char* name;
  const char* slots;   // one character a slot: '.' free, '#' taken
  int32_t slotCount;   // the ring's size; slots past it are never handed out
  int32_t cursor;      // before
  int32_t expectSlot;
  int32_t expectCursor;
};

const RingCase RingCases[] = {
    {"the slot at the cursor when free", "..#..", 5, 1, 1, 1},
    {"the next free slot after a taken cursor", ".##..", 5, 1, 3, 3},
    {"wraps to 0 after the last slot", ".##.#", 5, 4, 0, 0},
    {"wraps and scans on from 0", "##.##", 5, 3, 2, 2},
    {"a slot past the ring stays unused", "####.", 4, 1, -1, 0},
    {"the ring's last slot is handed out", "###..", 4, 0, 3, 3},
    {"full: -1 and the cursor back on 0", "#####", 5, 2, -1, 0},
    {"full from the cursor 0", "#####", 5, 0, -1, 0},
    {"the only free slot is the one before the cursor", "##.##", 5, 3, 2, 2},
    {"a negative cursor starts from 0", "#.#..", 5, -3, 1, 1},
    {"a cursor past the ring starts from 0", ".#...", 4, 4, 0, 0},
};

TEST(Ring, TakesTheSlotAndLeavesTheCursor) {
  for (const RingCase& c : RingCases) {
    SCOPED_TRACE(c.name);
    const std::string slots = c.slots;
    int32_t cursor = c.cursor;
    const int32_t slot =
        TakeRingSlot(slots.data(), cursor, c.slotCount, [](char s) { return s == '.'; });
    EXPECT_EQ(slot, c.expectSlot);
    EXPECT_EQ(cursor, c.expectCursor);
  }
}

}  // namespace
