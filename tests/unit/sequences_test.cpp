// The miss and clear sequences.
#include <gtest/gtest.h>

#include "game/sequences.h"
#include "game/world.h"

namespace {

class SequencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World = GameWorld{};
    World.stage = 1;
    World.life = 12;
    World.maxLife = 12;
    World.pauseAllowed = 1;
  }
};

TEST_F(SequencesTest, MissRuns119FramesAndReportsItsEndOnce) {
  World.missCounter = 1;  // set by the damage pass in the death frame
  int frames = 0;
  int32_t result = StepContinue;
  while (result == StepContinue && frames < 500) {
    result = StepMissAndClear(World);
    ++frames;
    EXPECT_EQ(World.pauseAllowed, 0);
    World.pauseAllowed = 1;
  }
  EXPECT_EQ(result, StepMissOver);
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
  EXPECT_EQ(StepMissAndClear(World), StepContinue);
}

}  // namespace
