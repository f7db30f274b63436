// The boss: creation, its state cycle above and at or below 600 HP, the beam
// phases with their lengths, drawing and the box test.
#include "game/boss.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/harness.h"

namespace {

constexpr double Pi = 3.141592653589793;

class BossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GameWorld and BossBeamSlot are shared globals that outlive each test, so every SetUp copies
    // a default-built world over World and clears the slot before building the boss.
    static const GameWorld empty;
    World = empty;
    BossBeamSlot = -1;
    // The seventh to tenth values of pose 0, added to the boss position (500, 460) given below,
    // give the box x 470 to 530, y 360 to 460 that BoxOverlapIsStrict expects; the third and
    // fourth, 100 and 60, are the size DrawBoss spans.
    SpriteRecord& p0 = World.BossPoses[0];
    p0 = SpriteRecord{100, 41, 100, 60, 0, 0, -30, -100, 30, 0, 0};
    // Pose 1 is used at or below 600 HP; its tenth value, 10, puts the box bottom at 460 + 10 =
    // 470.
    SpriteRecord& p1 = World.BossPoses[1];
    p1 = SpriteRecord{101, 42, 120, 80, 0, 0, -50, -120, 40, 10, 0};
    // Every bullet sprite is 16 by 16; the beam test expects a width of 16 taken from sprite 3.
    for (SpriteRecord& b : World.BulletSprites) {
      b.width = 16;
      b.height = 16;
    }
    InitBoss(World.boss, World.BossPoses, 500, 460);
  }
  // DrawBossSpansOnePixelMoreAroundThePointAbove hooks the log to a local vector, so it is
  // unhooked here before that vector goes out of scope.
  void TearDown() override { SetDrawLog(nullptr); }

  // One play frame of the boss: its step, then its think. Answers the summon flag.
  bool Frame() {
    UpdateBoss(World.boss);
    ThinkContext context;
    context.world = &World;
    context.boss = &World.boss;
    context.summon = 1;  // the think clears it
    World.boss.think(context);
    // True only if the think set the flag back to 1, that is, asked for a minion this frame.
    return context.summon == 1;
  }

  int ActiveBeams() const {
    int n = 0;
    // Counts active beams over the whole array, not just the boss's slot.
    for (const Beam& b : World.beams) n += b.active != 0;
    return n;
  }
};

TEST_F(BossTest, InitBossCreatesItWaitingWithFullHp) {
  const Boss& b = World.boss;
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.x, 500.0f);
  EXPECT_EQ(b.y, 460.0f);
  EXPECT_EQ(b.hp, 2300);
  EXPECT_EQ(b.state, BossWait);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.poseIndex, 0);
  EXPECT_EQ(b.poseSprite, &World.BossPoses[0]);
  EXPECT_EQ(b.poseTable, World.BossPoses);
  EXPECT_EQ(b.think, &BossThink);
  EXPECT_EQ(BossBeamSlot, -1);
}

TEST_F(BossTest, ResetBossRestartsTheWait) {
  Boss& b = World.boss;
  b.count = 77;
  b.state = BossBeamStrong;
  b.poseIndex = 1;
  b.active = 0;
  b.hp = 123;
  ResetBoss(b);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.state, BossWait);
  EXPECT_EQ(b.poseIndex, 0);
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.hp, 123);
}

// The frames (counted from 1 after creation) at which the state changes and
// at which a minion is asked for.
struct Trace {
  std::vector<std::pair<int, int>> changes;  // frame, new state
  std::vector<int> summons;
};
// Calls the frame callback the given number of times and records each state change and each true
// answer against its frame number.
Trace RunFrames(int frames, const std::function<bool()>& frame) {
  Trace trace;
  // Starts from the state left by SetUp, so a change on frame 1 is caught.
  int state = World.boss.state;
  for (int f = 1; f <= frames; ++f) {
    if (frame()) trace.summons.push_back(f);
    if (World.boss.state != state) {
      state = World.boss.state;
      trace.changes.push_back({f, state});
    }
  }
  return trace;
}

TEST_F(BossTest, AboveSixHundredItWaitsAndSummonsInTurn) {
  const Trace t = RunFrames(800, [this] { return Frame(); });
  // Wait counts 1-90, summon counts 0-205 with the minion at 10, wait 0-90, ...
  const std::vector<std::pair<int, int>> changes = {
      {90, BossSummon}, {296, BossWait}, {387, BossSummon}, {593, BossWait}, {684, BossSummon}};
  EXPECT_EQ(t.changes, changes);
  // Minions come at summon count 10: the summon phases start at count 0 on frames 91, 388 and 685,
  // giving 101, 398 and 695.
  EXPECT_EQ(t.summons, (std::vector<int>{101, 398, 695}));
  EXPECT_EQ(ActiveBeams(), 0);
  EXPECT_EQ(World.boss.poseIndex, 0);
}

TEST_F(BossTest, AtSixHundredItCyclesThroughTwoBeamsAndASummon) {
  World.boss.hp = 600;
  // At or below 600, the cycle after the first wait is beam, strong beam, then a shorter summon.
  // Strong ends at 502, the summon's counts run 0 to 60 from frame 503, its minion at count 20
  // lands on 523, and the next beam starts at 563. No wait phase returns.
  const Trace t = RunFrames(1100, [this] { return Frame(); });
  const std::vector<std::pair<int, int>> changes = {
      {90, BossBeam},  {296, BossBeamStrong}, {502, BossSummon},
      {563, BossBeam}, {769, BossBeamStrong}, {975, BossSummon}, {1036, BossBeam}};
  EXPECT_EQ(t.changes, changes);
  EXPECT_EQ(t.summons, (std::vector<int>{523, 996}));
  // Pose 1 is chosen because the HP is 600, and by the last frame the step has caught the sprite
  // up.
  EXPECT_EQ(World.boss.poseIndex, 1);
  EXPECT_EQ(World.boss.poseSprite, &World.BossPoses[1]);
}

TEST_F(BossTest, PoseFollowsTheHpAtTheThinkAndTheSpriteAtTheNextStep) {
  World.boss.hp = 601;
  Frame();
  EXPECT_EQ(World.boss.poseIndex, 0);
  World.boss.hp = 600;
  Frame();
  // The think picks the pose index from this frame's HP, but the step ran first and still holds
  // pose 0's sprite; the sprite switches on the next UpdateBoss.
  EXPECT_EQ(World.boss.poseIndex, 1);
  EXPECT_EQ(World.boss.poseSprite, &World.BossPoses[0]);
  // The box test already uses pose 1 (its bottom reaches y 470).
  EXPECT_TRUE(BossBoxOverlaps(World.boss, 490, 465, 510, 480));
  Frame();
  EXPECT_EQ(World.boss.poseSprite, &World.BossPoses[1]);
}

// Runs a beam phase of the given kind from its first frame; answers the beam's
// length after each count 0-205 (-1 without an active held beam).
std::vector<float> BeamPhaseLengths(int state) {
  World.boss.state = state;
  // Count -1 makes the first UpdateBoss bring it to 0, so index i of the result is count i.
  World.boss.count = -1;
  std::vector<float> lengths;
  for (int count = 0; count <= 205; ++count) {
    UpdateBoss(World.boss);
    ThinkContext context;
    context.world = &World;
    context.boss = &World.boss;
    BossThink(context);
    // Beam phases never ask for a minion.
    EXPECT_EQ(context.summon, 0);
    // BossBeamSlot is -1 when the boss holds no beam; an active beam in another slot is not
    // counted.
    const bool held = BossBeamSlot >= 0 && World.beams[BossBeamSlot].active != 0;
    lengths.push_back(held ? World.beams[BossBeamSlot].length : -1.0f);
  }
  return lengths;
}

TEST_F(BossTest, BeamLengthsFollowTheGrowthFormula) {
  World.boss.hp = 500;
  struct Case {
    int count;
    float weak, strong;
  };
  // These follow the next test's formula with k = (count - 33) / 2. Count 35 gives k 1 and 1.3 *
  // (2 * 12.3 - 0.15 * 2 * 3) = 30.81. The strong values are the same bracket times 1.6, as in 1.6
  // * 12 = 19.2 at count 33. Counts 111 and 114 share the peak 319.8, and 204 keeps the value from
  // 190.
  const Case cases[] = {{33, 15.6f, 19.2f},    {34, 15.6f, 19.2f},     {35, 30.81f, 37.92f},
                        {53, 150.15f, 184.8f}, {111, 319.8f, 393.6f},  {114, 319.8f, 393.6f},
                        {153, 237.9f, 292.8f}, {190, 30.81f, 37.92f},  {204, 30.81f, 37.92f}};
  const std::vector<float> weak = BeamPhaseLengths(BossBeam);
  // Ending the weak phase moves straight to the strong one and gives back the slot.
  EXPECT_EQ(World.boss.state, BossBeamStrong);
  EXPECT_EQ(BossBeamSlot, -1);
  const std::vector<float> strong = BeamPhaseLengths(BossBeamStrong);
  EXPECT_EQ(World.boss.state, BossSummon);
  for (const Case& c : cases) {
    EXPECT_NEAR(weak[c.count], c.weak, 1e-3) << "count " << c.count;
    EXPECT_NEAR(strong[c.count], c.strong, 1e-3) << "count " << c.count;
  }
  // No beam before count 33; gone at 205.
  EXPECT_EQ(weak[32], -1.0f);
  EXPECT_EQ(weak[205], -1.0f);
  EXPECT_EQ(strong[205], -1.0f);
  EXPECT_EQ(ActiveBeams(), 0);
}

TEST_F(BossTest, BeamLengthIsTheFloatOfTheDoubleFormula) {
  World.boss.hp = 500;
  const std::vector<float> weak = BeamPhaseLengths(BossBeam);
  for (int count = 33; count <= 190; ++count) {
    // Integer division makes the length step every second count, so counts 33 and 34 match.
    const int k = (count - 33) / 2;
    // The constants pass through float first, and the test demands the bit-exact float of this
    // double expression.
    const double expected = 1.3 * ((k + 1) * static_cast<double>(12.3f) -
                                   static_cast<double>(0.15f) * (k + 1) * (k + 2));
    EXPECT_EQ(weak[count], static_cast<float>(expected)) << "count " << count;
  }
}

TEST_F(BossTest, BeamPhaseSpawnsExactlyOneBeamPointingLeft) {
  World.boss.hp = 500;
  World.boss.state = BossBeam;
  World.boss.count = -1;
  for (int count = 0; count <= 33; ++count) Frame();
  ASSERT_EQ(ActiveBeams(), 1);
  ASSERT_GE(BossBeamSlot, 0);
  const Beam& b = World.beams[BossBeamSlot];
  // The beam starts 21 left of and 10 below the boss position (500, 460).
  EXPECT_EQ(b.x, 479.0f);
  EXPECT_EQ(b.y, 470.0f);
  EXPECT_EQ(b.pivot, 1.0f);
  EXPECT_EQ(b.lengthGrowth, 0.0f);
  EXPECT_EQ(b.width, 16.0f);
  EXPECT_EQ(b.widthGrowth, 0.0f);
  EXPECT_EQ(b.vx, 0.0f);
  EXPECT_EQ(b.vy, 0.0f);
  EXPECT_NEAR(b.rotation, Pi / 2, 1e-6);
  EXPECT_EQ(b.spin, 0.0f);
  EXPECT_EQ(b.hitHalfWidth, 40.0f);
  EXPECT_EQ(b.sprite, &World.BulletSprites[3]);
  // The beam lasts through count 204 and is removed on count 205.
  for (int count = 34; count < 205; ++count) Frame();
  EXPECT_EQ(ActiveBeams(), 1);
  Frame();  // count 205
  EXPECT_EQ(ActiveBeams(), 0);
}

TEST_F(BossTest, FullBeamRingLeavesThePhaseWithoutABeamAndOtherBeamsAlone) {
  World.boss.hp = 500;
  // Fills every ring slot so the phase finds none free.
  for (int i = 0; i <= BeamRingLast; ++i) {
    World.beams[i].active = 1;
    World.beams[i].length = 7;
  }
  const std::vector<float> lengths = BeamPhaseLengths(BossBeam);
  EXPECT_EQ(BossBeamSlot, -1);
  for (float l : lengths) EXPECT_EQ(l, -1.0f);
  for (int i = 0; i <= BeamRingLast; ++i) {
    EXPECT_EQ(World.beams[i].active, 1) << "beam " << i;
    EXPECT_EQ(World.beams[i].length, 7.0f) << "beam " << i;
  }
  // The test expects beam 99 to stay off, so the phase took no slot outside the ring.
  EXPECT_EQ(World.beams[99].active, 0);
  EXPECT_EQ(World.boss.state, BossBeamStrong);
}

TEST_F(BossTest, HpFallingDuringASummonFollowsTheRuleOfEachFrame) {
  // The HP drops to 600 just before the think at the given count of a summon
  // phase that began above 600.
  struct Case {
    int dropCount;
    std::vector<int> summonCounts;
    int beamAtCount;
  };
  // With HP at 600 at the think of count 10, the new rule already applies and the only minion
  // comes at 20. A drop at 15 to 20 keeps the count-10 minion and adds one at 20. From 21 on, the
  // count-20 chance is past. A drop after 60 is too late to cut the phase short.
  const Case cases[] = {
      {10, {20}, 60}, {15, {10, 20}, 60}, {20, {10, 20}, 60}, {21, {10}, 60},
      {60, {10}, 60}, {61, {10, 230}, 270}, {205, {10, 230}, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "HP falls at count " << c.dropCount);
    // Each case rebuilds the boss, so the HP is back to the initial 2300.
    InitBoss(World.boss, World.BossPoses, 500, 460);
    World.boss.state = BossSummon;
    World.boss.count = -1;
    std::vector<int> summons;
    int beamAt = -1;
    for (int count = 0; count <= 300 && beamAt < 0; ++count) {
      if (count == c.dropCount) World.boss.hp = 600;
      if (Frame()) summons.push_back(count);
      // The loop stops at the first frame spent in a beam phase.
      if (World.boss.state == BossBeam) beamAt = count;
    }
    EXPECT_EQ(summons, c.summonCounts);
    EXPECT_EQ(beamAt, c.beamAtCount);
  }
}

TEST_F(BossTest, DrawBossSpansOnePixelMoreAroundThePointAbove) {
  std::vector<DrawCall> log;
  SetDrawLog(&log);
  DrawBoss(World.boss, 100, 50);
  // With width 101 the half is 50.5, so at camera (0, 0) the span runs 500 - 50.5 = 449.5 to 500 +
  // 50.5 + 1 = 551.5.
  World.BossPoses[0].width = 101;  // odd: exact halves
  DrawBoss(World.boss, 0, 0);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].op, "DrawImageQuad");
  EXPECT_EQ(log[0].image, 41);
  EXPECT_EQ(log[0].transparent, 1);
  // Pose 100x60 centred on (500, 380), camera (100, 50).
  const float expected[8] = {350, 300, 451, 300, 451, 361, 350, 361};
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(log[0].args[k], expected[k]) << "value " << k;
  EXPECT_FLOAT_EQ(log[1].args[0], 449.5f);
  EXPECT_FLOAT_EQ(log[1].args[2], 551.5f);
}

TEST_F(BossTest, BoxOverlapIsStrict) {
  // Pose 0 box: x 470 to 530, y 360 to 460.
  struct Case {
    float left, top, right, bottom;
    bool overlaps;
  };
  // Edges that only touch, such as a right edge of 470 against the box's left edge of 470, do not
  // overlap; half a pixel or one pixel inside does.
  const Case cases[] = {
      {400, 400, 470, 420, false}, {400, 400, 470.5f, 420, true},  {530, 400, 600, 420, false},
      {529.5f, 400, 600, 420, true}, {480, 300, 490, 360, false},  {480, 300, 490, 361, true},
      {480, 460, 490, 500, false}, {480, 459, 490, 500, true},     {0, 0, 1000, 1000, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BossBoxOverlaps(World.boss, c.left, c.top, c.right, c.bottom), c.overlaps)
        << c.left << " " << c.top << " " << c.right << " " << c.bottom;
  }
}

}  // namespace
