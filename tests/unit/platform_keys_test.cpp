// Key states by scan code, the harness's key script, and the window-closed
// answer of PumpWindowMessages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace {

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadless(true);
    ASSERT_EQ(InitPlatform(), 0);
  }
  void TearDown() override {
    SetScriptedKeys(nullptr);
    ShutdownPlatform();
  }
};

constexpr int GameKeys[] = {ScanUp, ScanDown, ScanLeft, ScanRight, ScanEnter,
                             ScanEsc, ScanZ,    ScanX,    ScanSpace, ScanC};

TEST(ScanCodes, TheGameKeysHaveTheirKeyboardCodes) {
  struct Case {
    SDL_Scancode sdl;
    int code;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, 200},    {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_Z, 44},      {SDL_SCANCODE_X, 45},     {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_C, 46},      {SDL_SCANCODE_A, 30},     {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_APPLICATION, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backend::ScanCodeFromSdl(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
  }
  // No two SDL keys share a code.
  std::array<int, 256> owners{};
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    int code = backend::ScanCodeFromSdl(s);
    ASSERT_GE(code, 0);
    ASSERT_LT(code, 256);
    if (code != 0) {
      EXPECT_EQ(owners[code]++, 0) << "code " << code;
    }
  }
}

TEST_F(KeysTest, ScriptedKeysAnswerFromTheNextPumpOn) {
  uint8_t down[256] = {};
  down[ScanUp] = 1;
  down[ScanSpace] = 7;  // any nonzero value is down
  SetScriptedKeys(down);
  EXPECT_EQ(IsKeyDown(ScanUp), 0);  // not before the pump
  ASSERT_EQ(PumpWindowMessages(), 0);
  for (int code : GameKeys) {
    EXPECT_EQ(IsKeyDown(code), code == ScanUp || code == ScanSpace ? 1 : 0) << code;
  }
  // The table was copied: changing it does nothing until it is set again.
  down[ScanUp] = 0;
  down[ScanZ] = 1;
  PumpWindowMessages();
  EXPECT_EQ(IsKeyDown(ScanUp), 1);
  EXPECT_EQ(IsKeyDown(ScanZ), 0);
  SetScriptedKeys(down);
  EXPECT_EQ(IsKeyDown(ScanUp), 1);  // still the state of the last pump
  PumpWindowMessages();
  EXPECT_EQ(IsKeyDown(ScanUp), 0);
  EXPECT_EQ(IsKeyDown(ScanZ), 1);
}

TEST_F(KeysTest, KeyboardIsBackWithoutAScript) {
  uint8_t all[256];
  for (uint8_t& k : all) k = 1;
  SetScriptedKeys(all);
  PumpWindowMessages();
  EXPECT_EQ(IsKeyDown(ScanLeft), 1);
  SetScriptedKeys(nullptr);
  PumpWindowMessages();
  // The dummy driver's keyboard has nothing down.
  for (int code = 0; code < 256; ++code) EXPECT_EQ(IsKeyDown(code), 0) << code;
}

TEST_F(KeysTest, CodesOutsideTheTableAreNeverDown) {
  uint8_t all[256];
  for (uint8_t& k : all) k = 1;
  SetScriptedKeys(all);
  PumpWindowMessages();
  EXPECT_EQ(IsKeyDown(255), 1);
  EXPECT_EQ(IsKeyDown(256), 0);
  EXPECT_EQ(IsKeyDown(-1), 0);
  EXPECT_EQ(IsKeyDown(1 << 30), 0);
}

TEST_F(KeysTest, ClosingTheWindowAnswersMinusOneFromThenOn) {
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(PumpWindowMessages(), -1);
  // A fresh start of the platform has an open window again.
  ShutdownPlatform();
  ASSERT_EQ(InitPlatform(), 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
}

TEST_F(KeysTest, AWindowCloseEventAlsoCounts) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(PumpWindowMessages(), -1);
}

TEST_F(KeysTest, PresentingHeadlessDoesNotWaitOrFail) {
  // Sixty frames of the frame head: present, clear, pump.
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(PresentFrame(), 0);
    ASSERT_EQ(ClearDrawTarget(), 0);
    ASSERT_EQ(PumpWindowMessages(), 0);
  }
  EXPECT_EQ(SelectDrawTarget(-2), 0);
}

}  // namespace
