// The miss and clear sequences.
#include <gtest/gtest.h>

#include <vector>

#include "game/sequences.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

// Each image handle is distinct so a logged draw call shows what was drawn: 501 is the black
// overlay, 502 the miss banner, and gauge sprites are 1000 + row*100 + entry. Tests that loop over
// cases call SetUp again to reset the world.
class SequencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World = GameWorld{};
    World.stage = 1;
    World.life = 12;
    World.maxLife = 12;
    World.pauseAllowed = 1;
    World.blackOverlay.handle = 501;
    World.missBanner = 502;
    for (int row = 0; row < 3; ++row)
      for (int k = 0; k < GaugeSteps; ++k) World.GaugeSprites[row][k].handle = 1000 + row * 100 + k;
  }
};

TEST_F(SequencesTest, MissRuns119FramesAndReportsItsEndOnce) {
  World.missCounter = 1;  // set by the damage pass in the death frame
  int frames = 0;
  int32_t result = StepContinue;
  // The 500-frame cap stops a sequence that never ends. pauseAllowed is set back to 1 after every
  // step so that each frame checks again that the step clears it.
  while (result == StepContinue && frames < 500) {
    result = StepMissAndClear(World);
    ++frames;
    EXPECT_EQ(World.pauseAllowed, 0);
    World.pauseAllowed = 1;
  }
  EXPECT_EQ(result, StepMissOver);
  // 119 calls take missCounter from 1 to 120, and the last call returns StepMissOver.
  EXPECT_EQ(frames, 119);
  EXPECT_EQ(World.missCounter, 120);
  // Called again without an area start (a frozen scene), it counts on.
  EXPECT_EQ(StepMissAndClear(World), StepContinue);
  EXPECT_EQ(World.missCounter, 121);
}

TEST_F(SequencesTest, MusicFadeLevels) {
  struct Case {
    int32_t n, volume, level;
  } cases[] = {
      {2, 5, 49}, {2, 10, 196}, {2, 0, 0}, {120, 10, 0}, {60, 10, 100}, {121, 10, -1},
      {2, 1000000, 255}, {2, -5, 49},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MissMusicLevel(c.n, c.volume), c.level) << "n " << c.n << " volume " << c.volume;
}

TEST_F(SequencesTest, StageClearIsReportedAtOnceAndAgain) {
  World.clearCounter = 1;
  EXPECT_EQ(StepMissAndClear(World), StepStageClear);
  EXPECT_EQ(StepMissAndClear(World), StepStageClear);
  // A plain stage clear reports at once without advancing clearCounter, so every further call
  // reports it again.
  EXPECT_EQ(World.clearCounter, 1);
}

TEST_F(SequencesTest, BossCountEndsInTheSixtiethFrame) {
  World.clearCounter = 1;
  World.bossBeaten = 1;
  int frames = 0;
  int32_t result = StepContinue;
  while (result == StepContinue && frames < 500) {
    result = StepMissAndClear(World);
    ++frames;
  }
  EXPECT_EQ(result, StepBossBeaten);
  // With the boss beaten, clearCounter counts from 1, and the 60th call returns StepBossBeaten,
  // which then repeats.
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(StepMissAndClear(World), StepBossBeaten);
}

TEST_F(SequencesTest, MissWinsOverTheBossCount) {
  World.clearCounter = 10;
  World.bossBeaten = 1;
  World.missCounter = 1;
  EXPECT_EQ(StepMissAndClear(World), StepContinue);
  EXPECT_EQ(World.clearCounter, 10) << "the count waits while the miss runs";
}

TEST_F(SequencesTest, NoGaugeDivisionWithoutAMaximum) {
  World.maxLife = 0;
  // With a maximum life of 0 the step must still return normally.
  EXPECT_EQ(StepMissAndClear(World), StepContinue);
}

TEST_F(SequencesTest, MissStepLaysTheBlackThenTheBannerAndNoGauge) {
  struct Case {
    int32_t counter;
    bool blended;
    int opacity;
  } cases[] = {{1, true, 4}, {2, true, 8}, {63, true, 252}, {64, true, 256}, {65, false, 0},
               {119, false, 0}, {130, false, 0}};
  for (const Case& c : cases) {
    SetUp();
    World.life = 0;
    World.missCounter = c.counter;
    DrawLogScope scope;
    StepMissAndClear(World);
    ASSERT_EQ(scope.calls.size(), 2u) << c.counter;
    const DrawCall& black = scope.calls[0];
    EXPECT_EQ(black.op, "DrawImageInt");
    EXPECT_EQ(black.image, 501);
    EXPECT_EQ(black.transparent, 0);
    EXPECT_EQ(black.args[0], 0.0f);
    EXPECT_EQ(black.args[1], 0.0f);
    EXPECT_EQ(black.blendMode, c.blended ? 1 : 0) << c.counter;
    if (c.blended) {
      EXPECT_EQ(black.blendParam, c.opacity) << c.counter;
    }
    const DrawCall& banner = scope.calls[1];
    EXPECT_EQ(banner.op, "DrawImageInt");
    EXPECT_EQ(banner.image, 502);
    EXPECT_EQ(banner.transparent, 1);
    EXPECT_EQ(banner.args[0], 64.0f);
    EXPECT_EQ(banner.args[1], 176.0f);
    EXPECT_EQ(banner.blendMode, 0) << "blending is off again after the black";
  }
}

TEST_F(SequencesTest, GaugeSetByStageAndEntryByLife) {
  struct Case {
    int32_t stage, life;
    int image;  // 0: nothing drawn
  } cases[] = {{1, 12, 1011}, {1, 1, 1000}, {2, 7, 1106}, {3, 12, 1211}, {4, 5, 1204},
               {1, 0, 0},     {2, -3, 0}};
  for (const Case& c : cases) {
    SetUp();
    World.stage = c.stage;
    World.life = c.life;
    DrawLogScope scope;
    EXPECT_EQ(StepMissAndClear(World), StepContinue);
    if (c.image == 0) {
      EXPECT_TRUE(scope.calls.empty()) << c.stage << "," << c.life;
      continue;
    }
    ASSERT_EQ(scope.calls.size(), 1u) << c.stage << "," << c.life;
    const DrawCall& gauge = scope.calls[0];
    EXPECT_EQ(gauge.op, "DrawImageInt");
    EXPECT_EQ(gauge.image, c.image) << c.stage << "," << c.life;
    EXPECT_EQ(gauge.transparent, 1);
    EXPECT_EQ(gauge.args[0], 0.0f);
    EXPECT_EQ(gauge.args[1], 0.0f);
  }
}

TEST_F(SequencesTest, ClearResultsDrawNoGaugeWhileTheBossCountDoes) {
  {
    World.clearCounter = 1;
    DrawLogScope scope;
    EXPECT_EQ(StepMissAndClear(World), StepStageClear);
    EXPECT_TRUE(scope.calls.empty());
  }
  {
    SetUp();
    World.clearCounter = 59;
    World.bossBeaten = 1;
    DrawLogScope scope;
    EXPECT_EQ(StepMissAndClear(World), StepContinue);
    EXPECT_EQ(World.clearCounter, 60);
    EXPECT_EQ(scope.calls.size(), 1u) << "the gauge while the count runs";
    // This call is in the same scope, so a count still at 1 shows that returning StepBossBeaten
    // drew nothing.
    EXPECT_EQ(StepMissAndClear(World), StepBossBeaten);
    EXPECT_EQ(World.clearCounter, 60);
    EXPECT_EQ(scope.calls.size(), 1u) << "no gauge with the result";
  }
}

TEST_F(SequencesTest, MusicIsStoppedWhenTheMissEnds) {
  LoadTestSounds();
  const int32_t saved = BgmHandles[2];
  BgmHandles[2] = SeHandles[SeJump];  // a loaded sound standing in for the music
  ASSERT_GT(BgmHandles[2], 0);
  World.musicIndex = 2;
  World.areaSettings[SlotBgmVolume] = 10;
  World.life = 0;
  // From 118, the next call reaches 119 and continues with the music still playing. The call after
  // that ends the miss and must stop the music.
  World.missCounter = 118;
  StartSound(BgmHandles[2], PlayLooped, 1);
  EXPECT_EQ(StepMissAndClear(World), StepContinue);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[2]), 1) << "still playing (silently) before the end";
  EXPECT_EQ(StepMissAndClear(World), StepMissOver);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[2]), 0);
  TakePlayedSounds();
  // The saved handle is put back so later tests see the real music table.
  BgmHandles[2] = saved;
}

}  // namespace
