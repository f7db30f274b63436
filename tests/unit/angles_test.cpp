// Degrees to radians in single precision, and the bullets that fly by them:
// the product with pi is rounded to float before the division by 180, so an
// angle worked out in double and rounded once is off by one float step at
// many degrees, and a bullet moved by it ends elsewhere.
#include "game/angles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/projectiles.h"
#include "game/world.h"

namespace {

// Degrees to radians with every step stored to a float, whatever the compiler
// would keep in wider registers.
float RoundedAtEachStep(float degrees) {
  volatile float pi = 3.141592653589793f;
  volatile float product = degrees * pi;
  volatile float radians = product / 180.0f;
  return radians;
}

// The same turn worked out in double and rounded once at the end: the result
// the game must not give.
float RoundedOnce(float degrees) { return static_cast<float>(degrees * 3.141592653589793 / 180.0); }

// Radians of named whole degrees, worked out once in float. Where `other` is
// set, rounding once in double gives another float.
struct NamedAngle {
  float degrees;
  float radians;
  bool other;
};
constexpr NamedAngle NamedAngles[] = {
    {0, 0x0p+0f, false},         {7, 0x1.f46bbcp-4f, true},    {75, 0x1.4f1a6ep+0f, true},
    {90, 0x1.921fb6p+0f, false}, {105, 0x1.d525p+0f, true},    {150, 0x1.4f1a6ep+1f, true},
    {180, 0x1.921fb6p+1f, false}, {270, 0x1.2d97c8p+2f, false}, {300, 0x1.4f1a6ep+2f, true},
    {330, 0x1.709d12p+2f, true}, {359, 0x1.9101c2p+2f, true},  {360, 0x1.921fb6p+2f, false},
};

TEST(Angles, NamedDegreesHaveTheirSinglePrecisionRadians) {
  for (const NamedAngle& a : NamedAngles) {
    SCOPED_TRACE(a.degrees);
    EXPECT_EQ(DegreesToRadians(a.degrees), a.radians);
    EXPECT_EQ(RoundedAtEachStep(a.degrees), a.radians);
    if (a.other) {
      EXPECT_NE(RoundedOnce(a.degrees), a.radians) << "the case tells the two ways apart";
    } else {
      EXPECT_EQ(RoundedOnce(a.degrees), a.radians);
    }
  }
}

// Every whole degree 0 to 360, and tenths of a degree as aiming gives them.
TEST(Angles, EveryDegreeIsRoundedAtEachStep) {
  int roundedOnceDiffers = 0;
  for (int d = 0; d <= 360; ++d) {
    const float degrees = static_cast<float>(d);
    EXPECT_EQ(DegreesToRadians(degrees), RoundedAtEachStep(degrees)) << d;
    roundedOnceDiffers += RoundedOnce(degrees) != RoundedAtEachStep(degrees);
  }
  EXPECT_EQ(roundedOnceDiffers, 127) << "whole degrees at which the two ways differ";
  int tenthsDiffering = 0;
  float firstDiffering = 0;
  for (int tenths = -3600; tenths <= 3600; ++tenths) {
    const float degrees = static_cast<float>(tenths) / 10.0f;
    if (DegreesToRadians(degrees) == RoundedAtEachStep(degrees)) continue;
    if (tenthsDiffering++ == 0) firstDiffering = degrees;
  }
  EXPECT_EQ(tenthsDiffering, 0) << "tenths of a degree from -360 to 360 off, the first " << firstDiffering;
}

// Where a bullet spawned at (320, 240) with speed 2 is after `steps` steps,
// with the camera following it so that it is never culled.
struct Position {
  float x, y;
};
Position Flown(float direction, int steps) {
  World = GameWorld{};
  const int32_t slot = SpawnBullet(0, 320.0f, 240.0f, 2.0f, direction, static_cast<int32_t>(direction));
  Bullet& b = World.bullets[slot];
  for (int i = 0; i < steps; ++i) {
    const float cx = b.x - 320.0f;
    const float cy = b.y - 240.0f;
    if (!UpdateBullet(b, cx, cy)) {
      ADD_FAILURE() << "culled at step " << i;
      break;
    }
  }
  return {b.x, b.y};
}

// The same flight stepped here in float from the given radians.
Position SteppedInFloat(float radians, int steps) {
  const float vx = -2.0f * std::sin(radians);
  const float vy = -2.0f * std::cos(radians);
  volatile float x = 320.0f;
  volatile float y = 240.0f;
  for (int i = 0; i < steps; ++i) {
    x = x + vx;
    y = y + vy;
  }
  return {x, y};
}

constexpr int FlightSteps = 400;

// Known places after 400 steps, worked out once in float; the angle rounded
// once would put each of them elsewhere.
TEST(Angles, BulletsFlyByTheSinglePrecisionAngle) {
  const struct {
    float direction;
    Position at;
  } cases[] = {
      {150, {-0x1.3ffffep+6f, 0x1.d2694p+9f}},    // x -79.9999924 (rounded once: -80.0000076)
      {243, {0x1.023416p+10f, 0x1.2d98a2p+9f}},
      {330, {0x1.68p+9f, -0x1.c4d246p+8f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    const Position p = Flown(c.direction, FlightSteps);
    EXPECT_EQ(p.x, c.at.x);
    EXPECT_EQ(p.y, c.at.y);
    const Position other = SteppedInFloat(RoundedOnce(c.direction), FlightSteps);
    EXPECT_TRUE(other.x != c.at.x || other.y != c.at.y) << "the case tells the two ways apart";
  }
}

TEST(Angles, BulletsInEveryWholeDirectionLandWhereFloatSteppingPutsThem) {
  int roundedOnceMoves = 0;
  for (int d = 0; d < 360; ++d) {
    const float direction = static_cast<float>(d);
    const Position p = Flown(direction, FlightSteps);
    const Position expected = SteppedInFloat(RoundedAtEachStep(direction), FlightSteps);
    EXPECT_EQ(p.x, expected.x) << d;
    EXPECT_EQ(p.y, expected.y) << d;
    const Position other = SteppedInFloat(RoundedOnce(direction), FlightSteps);
    roundedOnceMoves += other.x != expected.x || other.y != expected.y;
  }
  EXPECT_EQ(roundedOnceMoves, 43) << "directions that the angle rounded once moves elsewhere";
}

}  // namespace
