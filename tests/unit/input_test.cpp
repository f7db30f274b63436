// Edge-triggered key presses and the held-key mask.
#include <gtest/gtest.h>

#include <cstring>

#include "game/input.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

// The platform runs headless for these tests, keys come from a script.
const auto* const platformEnvironment =
    ::testing::AddGlobalTestEnvironment(new HeadlessPlatform);

// Each test owns a 256-entry key-state array, indexed by scan code, that the headless platform
// reads. A test sets entries in it and then calls Frame to advance one frame.
class KeyInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every entry is cleared before the array is handed over, so no key is down in the first frame
    // unless the test sets it.
    std::memset(down_, 0, sizeof down_);
    SetScriptedKeys(down_);
    keys_ = KeyInput{};
  }
  // Passing nullptr after each test leaves the platform holding no pointer to this fixture's
  // array.
  void TearDown() override { SetScriptedKeys(nullptr); }
  // One frame: the pump refreshes the key states, then the poll.
  void Frame() {
    // The array is handed over again each frame, so edits a test made since the last frame are the
    // state that the pump sees.
    SetScriptedKeys(down_);
    PumpWindowMessages();
    PollKeyPresses(keys_);
  }
  uint8_t down_[256];
  KeyInput keys_;
};

TEST_F(KeyInputTest, HeldKeyGivesOnePressThenNoneUntilReleased) {
  down_[ScanSpace] = 1;
  Frame();
  EXPECT_EQ(keys_.pressed[KeySpace], 1);
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_EQ(keys_.pressed[KeySpace], 0) << "held frame " << i;
  }
  down_[ScanSpace] = 0;
  Frame();
  EXPECT_EQ(keys_.pressed[KeySpace], 0);
  // The latch is clear once the key is released, which is what lets the next press count as a new
  // edge.
  EXPECT_EQ(keys_.latch[KeySpace], 0);
  down_[ScanSpace] = 1;
  Frame();
  EXPECT_EQ(keys_.pressed[KeySpace], 1);
}

TEST_F(KeyInputTest, EachSlotReadsItsScanCode) {
  // One scan code per key slot, in slot order; each must raise a press in its own slot and in no
  // other.
  const int codes[KeySlotCount] = {200, 208, 203, 205, 28, 1, 44, 45, 57, 46};
  for (int slot = 0; slot < KeySlotCount; ++slot) {
    std::memset(down_, 0, sizeof down_);
    // Releasing everything first makes each slot's key a fresh edge, and leaves the previous
    // slot's key giving no press.
    Frame();  // release everything
    down_[codes[slot]] = 1;
    Frame();
    for (int other = 0; other < KeySlotCount; ++other)
      EXPECT_EQ(keys_.pressed[other], other == slot ? 1 : 0) << "slot " << slot << " other " << other;
  }
}

// KeyInput{} starts with a clear latch, so a key that is already down counts as a press in the
// very first frame.
TEST_F(KeyInputTest, AKeyDownAtStartGivesAPressInTheFirstFrame) {
  down_[ScanEnter] = 1;
  Frame();
  EXPECT_EQ(keys_.pressed[KeyEnter], 1);
}

// Down and Space are held as well, but only up, left and right go into the mask.
TEST_F(KeyInputTest, HeldMaskHasUpLeftRightOnly) {
  GameWorld* world = new GameWorld;
  down_[ScanLeft] = 1;
  down_[ScanRight] = 1;
  down_[ScanUp] = 1;
  down_[ScanDown] = 1;
  down_[ScanSpace] = 1;
  Frame();
  PollHeldKeys(*world);
  EXPECT_EQ(world->HeldKeys, HeldUp | HeldLeft | HeldRight);
  std::memset(down_, 0, sizeof down_);
  Frame();
  PollHeldKeys(*world);
  // With every key released, the next poll clears the mask to zero.
  EXPECT_EQ(world->HeldKeys, 0u);
  delete world;
}

}  // namespace
