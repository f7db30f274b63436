// The player: walking, jump and fall, the actions and their keys, knockback,
// bounds, falling out of the map, attack boxes, and the player's drawing.
#include "game/player.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "game/sound.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

// The map is 20 tiles by 12 and each tile is 36 px, so it is 720 px wide and 432 px tall. The
// bounds and out-of-map tests run into those two sizes.
constexpr int Cols = 20;
constexpr int Rows = 12;
// Row 8's top edge is at 8 * 36 = 288. StandY sits 34 px above it, where a player standing on that
// row rests. The body's top is at y - 32, as the ceiling and out-of-map tests show, so a standing
// head is at 222.
constexpr float FloorTop = 8 * 36;              // row 8
constexpr float StandY = FloorTop - 34;         // standing on it
// The map points at this array, and the tests write cells straight into it at row * Cols + col.
// ResetWorld clears it, so a wall or ceiling from one case does not carry over into the next.
int32_t gGrid[Cols * Rows];

// Fills cells firstCol to lastCol of row 8, both ends inclusive, with cell value 1. That is the
// tile ResetWorld defines with all sides 1, which is odd and therefore solid.
void SetFloor(int firstCol, int lastCol) {
  for (int col = firstCol; col <= lastCol; ++col) gGrid[8 * Cols + col] = 1;
}

// A 20 x 12 tile map; with `floor` a solid row of tiles under the player.
void ResetWorld(bool floor) {
  // Each case starts from a default world because every test changes the one global World.
  World = GameWorld{};
  for (int32_t& cell : gGrid) cell = 0;
  World.map.grid = gGrid;
  World.map.width = Cols;
  World.map.height = Rows;
  // Tile 1 is the one used by the floor cells. All four of its side attributes are 1, which is
  // odd, so it holds the player.
  World.map.tiles[0] = TileDef{1, 1, 1, 1, 1};
  if (floor) SetFloor(0, Cols - 1);
  // Each image gets its own handle (200 + i) and size, so the draw tests can tell images apart by
  // handle and check centring by size. Image 0 is 41 x 61, which halves to 20 and 30.
  for (int i = 0; i < PlayerSpriteCount; ++i) {
    World.PlayerSprites[i].handle = 200 + i;
    World.PlayerSprites[i].width = 41 + 2 * i;   // odd: halves round down
    World.PlayerSprites[i].height = 61 + i;
  }
  World.PlayerSprites[0].radius = 26;
  // The needle launch takes EnemyTypes[2] as its sprite and the bomb launch takes EnemyTypes[10];
  // the attack tests compare the sprite pointers with these entries.
  World.EnemyTypes[2].handle = 302;
  World.EnemyTypes[10].handle = 310;
  // Life starts at 12 of 12. The fall-out test takes 100 from this per costed update, giving -88
  // and then -188.
  World.life = 12;
  World.maxLife = 12;
  PlayerState& p = World.player;
  p.alive = 1;
  // The player stands at x 100 on the floor row, clear of every wall the tests place. The expected
  // attack boxes and launch points are offsets from these numbers.
  p.x = 100;
  p.y = StandY;
  p.bodySprite = &World.PlayerSprites[0];
  // Every image pointer aims into World.PlayerSprites, so the handle a draw call reports tells
  // which image index was drawn.
  for (int i = 0; i < PlayerSpriteCount; ++i) p.images[i] = &World.PlayerSprites[i];
}

// The slots are this update's key presses. Held arrows go through World.HeldKeys as a bitmask
// instead, which is why Step takes the two separately.
KeyInput Press(const std::vector<int>& slots) {
  KeyInput keys;
  for (int s : slots) keys.pressed[s] = 1;
  return keys;
}

// Runs one player update, but unlike a play frame it does not age the attack boxes, so a box made
// here stays live until AgeAttackBoxes is called. It returns UpdatePlayer's result, which is true
// while the player is still inside the map.
bool Step(const std::vector<int>& pressed = {}, uint32_t held = 0) {
  World.HeldKeys = held;
  return UpdatePlayer(World.player, World, Press(pressed));
}

// A slot with kind 0 is free. Any other kind counts as a live box, whatever its life.
int LiveBoxes() {
  int n = 0;
  for (const AttackBox& b : World.attackBoxes) n += b.kind != 0;
  return n;
}

// ---- walking, jumping, falling ---------------------------------------------------

TEST(PlayerWalk, ArrowsSetFacingWalkingAndTheWalkingStep) {
  // facing 0 is right and 1 is left. vx is the step expected in this one update: 4 px either way,
  // or 0.
  struct Case {
    uint32_t held;
    int action;
    int facingBefore;
    int facing;
    int walking;
    float vx;
  };
  // With both arrows held, right wins (facing 0, +4). With none held, facing is left as it was and
  // walking is 0. During the sword and the left bomb throw the arrows still turn the player and
  // set walking, but vx stays 0.
  const Case cases[] = {
      {HeldRight, ActIdle, 1, 0, 1, 4},
      {HeldLeft, ActIdle, 0, 1, 1, -4},
      {HeldLeft | HeldRight, ActIdle, 1, 0, 1, 4},  // right wins
      {0, ActIdle, 1, 1, 0, 0},                     // facing stays
      {HeldRight, ActJump, 1, 0, 1, 4},
      {HeldLeft, ActRecover, 0, 1, 1, -4},
      {HeldLeft, ActSword, 0, 1, 1, 0},  // turns, but no step during an action
      {HeldRight, ActBomb + 1, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    ResetWorld(true);
    World.player.action = c.action;
    // ActJump starts at 41, so a timer of 30 is in the rising part of the curve; the other states
    // get 10.
    World.player.actionTimer = c.action == ActJump ? 30 : 10;
    World.player.jumping = c.action == ActJump;
    World.player.facing = c.facingBefore;
    // Only held arrows and no presses, so each case exercises the walking logic alone.
    Step({}, c.held);
    EXPECT_EQ(World.player.facing, c.facing) << c.held << " in " << c.action;
    EXPECT_EQ(World.player.walking, c.walking) << c.held << " in " << c.action;
    EXPECT_EQ(World.player.vx, c.vx) << c.held << " in " << c.action;
  }
}

// The jump curve by frame, counting the frame of the press as frame 0.
TEST(PlayerJump, VelocityTimeline) {
  // There is a floor, but by frame 41 the jump has not come back down to it. It rose 380/3 and has
  // so far sunk only 110/3 + 9 * 8.
  ResetWorld(true);
  float rise = 0, sink = 0;
  // After the update in frame k the timer reads 41 - k. vy is 0 in frames 0 to 2. It then grows by
  // 2/3 each frame, from -38/3 in frame 3 through 0 in frame 22 to 20/3 in frame 32, and holds at
  // 8 after that.
  for (int k = 0; k <= 41; ++k) {
    Step(k == 0 ? std::vector<int>{KeySpace} : std::vector<int>{});
    const float vy = World.player.vy;
    if (k <= 2 || k == 22) {
      EXPECT_EQ(vy, 0.0f) << k;
    } else if (k <= 21) {
      EXPECT_LT(vy, 0.0f) << k;
      rise -= vy;
    } else if (k <= 32) {
      EXPECT_GT(vy, 0.0f) << k;
      EXPECT_LT(vy, 8.0f) << k;
      sink += vy;
    } else {
      EXPECT_EQ(vy, 8.0f) << k;
    }
    // At timer 0, in frame 41, the jump gives way to ActIdle. jumping stays 1 because the player
    // is still in the air.
    EXPECT_EQ(World.player.action, k < 41 ? ActJump : ActIdle) << k;
    EXPECT_EQ(World.player.jumping, 1) << k;
    EXPECT_EQ(World.player.vx, 0.0f);
  }
  // The rise is 2/3 * (1 + ... + 19) = 380/3 over frames 3 to 21. The sink is 2/3 * (1 + ... + 10)
  // = 110/3 over frames 23 to 32.
  EXPECT_NEAR(rise, 380.0f / 3, 1e-3);
  EXPECT_NEAR(sink, 110.0f / 3, 1e-3);
}

TEST(PlayerJump, KeyFramesOfTheCurve) {
  struct Case {
    int frame;
    float vy;
  };
  // These are spot checks of the same curve. Frames 3 to 32 follow 2/3 * (k - 22), and frame 33
  // onwards is capped at 8.
  const Case cases[] = {{3, -38.0f / 3}, {4, -36.0f / 3}, {21, -2.0f / 3}, {22, 0.0f},
                        {23, 2.0f / 3},  {32, 20.0f / 3}, {33, 8.0f},      {41, 8.0f}};
  ResetWorld(true);
  std::vector<float> vy;
  for (int k = 0; k <= 41; ++k) {
    Step(k == 0 ? std::vector<int>{KeySpace} : std::vector<int>{});
    vy.push_back(World.player.vy);
  }
  for (const Case& c : cases) EXPECT_FLOAT_EQ(vy[c.frame], c.vy) << c.frame;
}

// Needs the tile collision: the player really moves and lands.
TEST(PlayerJump, RisesAndLandsOnTheFloor) {
  ResetWorld(true);
  // top keeps the smallest y reached, which is the peak of the jump.
  float top = StandY;
  int landedAt = -1;
  for (int k = 0; k < 60 && landedAt < 0; ++k) {
    Step(k == 0 ? std::vector<int>{KeySpace} : std::vector<int>{});
    if (World.player.y < top) top = World.player.y;
    // The press frame is skipped; the first later frame with inAir at 0 counts as the landing.
    if (k > 0 && World.player.inAir == 0) landedAt = k;
  }
  // With open air above, the full 380/3 rise is reached.
  EXPECT_NEAR(StandY - top, 380.0f / 3, 1e-3);
  // Down again: 110/3 on the curve, 8 a frame in frames 33 to 41, then 8 a
  // frame in ActIdle until the floor stops it, in frame 44.
  EXPECT_EQ(landedAt, 44);
  // By frame 41 the player is 18 px above the floor. Frames 42 and 43 take 16 of that, and in
  // frame 44 the floor cuts the last 8 px step to 2.
  EXPECT_EQ(World.player.y, StandY);
  EXPECT_EQ(World.player.action, ActIdle);
  EXPECT_EQ(World.player.jumping, 0);
  // No arrows are held, so the jump goes straight up and down.
  EXPECT_EQ(World.player.x, 100.0f);
}

// Needs the tile collision: a ceiling 6 px above the standing player's head.
// The player is held against it while the curve rises and stays there for the
// still frame, with the timer running on; back on the floor the jump ends at
// once, with time left on the timer.
TEST(PlayerJump, UnderALowCeilingAndEndedByTheFloor) {
  ResetWorld(true);
  // Row 5 spans y 180 to 216. The standing head at StandY - 32 = 222 is 6 px below it.
  for (int col = 0; col < Cols; ++col) gGrid[5 * Cols + col] = 1;  // bottom at y 216
  // This is 216 + 32, the y at which the body's top meets the ceiling's bottom.
  constexpr float PressedY = 6 * 36 + 32;
  constexpr float Sinking[] = {2.0f / 3, 4.0f / 3, 2.0f, 8.0f / 3};  // frames 23 to 26
  // y tracks the expected position once the curve turns down in frame 23.
  float y = PressedY;
  int landedAt = -1;
  for (int k = 0; k <= 41 && landedAt < 0; ++k) {
    Step(k == 0 ? std::vector<int>{KeySpace} : std::vector<int>{});
    const PlayerState& p = World.player;
    // Frames 0 to 2 are the still launch frames, with vy at 0.
    if (k <= 2) {
      EXPECT_EQ(p.y, StandY) << k;
    } else if (k <= 22) {
      // In frames 3 to 22 the rise is blocked at once; frame 22 has vy 0.
      EXPECT_EQ(p.y, PressedY) << "pressed against the ceiling in frame " << k;
    } else if (p.inAir == 1) {
      // Adds the expected sink for this frame to the tracked position.
      y += Sinking[k - 23];
      EXPECT_FLOAT_EQ(p.y, y) << k;
    }
    // This check comes before the action asserts because the landing update already switches the
    // action to ActIdle.
    if (p.inAir == 0 && k > 0) {
      landedAt = k;
      break;
    }
    EXPECT_EQ(p.action, ActJump) << k;
    // The timer keeps counting 41, 40, ... even though the rise is blocked.
    EXPECT_EQ(p.actionTimer, 41 - k) << "the ceiling does not shorten the curve, frame " << k;
  }
  EXPECT_EQ(landedAt, 26) << "6 px down: 2/3, 4/3, 2, then the floor";
  // After frame 25, y is 248 + 2/3 + 4/3 + 2 = 252. Frame 26's step of 8/3 would pass the floor at
  // 254, so it is cut to 2.
  EXPECT_EQ(World.player.y, StandY);
  EXPECT_EQ(World.player.action, ActIdle) << "the floor ends the jump at once";
  EXPECT_EQ(World.player.jumping, 0);
  // 41 - 26 = 15 frames are left on the curve.
  EXPECT_GT(World.player.actionTimer, 0) << "with time left on the curve";
}

TEST(PlayerFall, OffALedgeVelocityTimeline) {
  // With nothing underfoot, the player drops from the first update.
  ResetWorld(false);  // nothing underfoot
  // The update that finds nothing underfoot falls 8 and enters ActJump with the timer at 18. From
  // then on vy follows the sinking half of the jump curve as if at frame 24 onwards (2/3 * (k -
  // 22), with k = 41 - timer). It reaches the cap of 8 again at index 10.
  const float expected[] = {8,         4.0f / 3, 2,        8.0f / 3, 10.0f / 3, 4,
                            14.0f / 3, 16.0f / 3, 6,       20.0f / 3, 8,       8};
  for (int k = 0; k < 12; ++k) {
    Step();
    EXPECT_FLOAT_EQ(World.player.vy, expected[k]) << k;
    if (k == 0) {
      EXPECT_EQ(World.player.action, ActJump);
      EXPECT_EQ(World.player.actionTimer, 18);
      EXPECT_EQ(World.player.jumping, 1);
      EXPECT_EQ(World.player.inAir, 1);
    }
  }
}

// Needs the tile collision: walking right off the end of a floor.
TEST(PlayerFall, WalkingOffTheFloorsEnd) {
  ResetWorld(false);
  // Cells 0 to 3 of row 8 span x 0 to 144.
  SetFloor(0, 3);  // ends at x = 144
  // The body's left edge starts at x - 16 = 104, and HeldRight moves the player 4 px per step.
  World.player.x = 120;
  std::vector<float> ys;
  // After step k, x is 124 + 4k. Step 9 ends at x 160 but the player still stands. Step 10,
  // starting from 160 with the body's edge at 144, is the first to fall: 8 px, then 4/3 and 2 as
  // in the ledge test.
  for (int k = 0; k < 13; ++k) {
    Step({}, HeldRight);
    ys.push_back(World.player.y);
    // Standing while the body box still overlaps the floor (x - 16 < 144).
    if (k < 10) {
      EXPECT_EQ(World.player.y, StandY) << k;
      EXPECT_EQ(World.player.action, ActIdle) << k;
    }
  }
  EXPECT_FLOAT_EQ(ys[10], StandY + 8);
  EXPECT_FLOAT_EQ(ys[11], StandY + 8 + 4.0f / 3);
  EXPECT_FLOAT_EQ(ys[12], StandY + 8 + 4.0f / 3 + 2);
  // The walking step continues while falling: 13 steps of 4.
  EXPECT_FLOAT_EQ(World.player.x, 120.0f + 13 * 4);
}

// Only an odd side attribute is solid: a tile whose sides are all even lets
// the player walk, fall and jump as if it were not there, and one whose sides
// are all odd holds the player.
TEST(PlayerTiles, OnlyOddTileSidesHoldThePlayer) {
  // Tile 2's cells form a rectangle; both the row and column ranges are inclusive. Each wall
  // covers rows 6 and 7, level with the body. Col 4 starts at 144, 2 px past the right edge of a
  // body at x 126; col 1 ends at 72, 2 px short of the left edge of a body at x 90.
  struct Case {
    const char* name;
    int firstCol, lastCol, firstRow, lastRow;  // the cells of tile 2
    float x;
    uint32_t held;
    bool jump;
  } cases[] = {
      {"the floor under the feet", 0, Cols - 1, 8, 8, 100, 0, false},
      {"a wall 2 px to the right", 4, 4, 6, 7, 126, HeldRight, false},
      {"a wall 2 px to the left", 1, 1, 6, 7, 90, HeldLeft, false},
      {"a ceiling 6 px above the head", 0, Cols - 1, 5, 5, 100, 0, true},
  };
  for (const Case& c : cases) {
    // The path without tile 2, then with its sides at each attribute.
    auto path = [&c](int32_t cell, int32_t attribute) {
      // Each call rebuilds the world, writes tile 2's cells (or empty cells when cell is 0), and
      // records x and y after each of 8 steps. Equal vectors mean the tile made no difference. In
      // the floor case, cell 0 removes the floor row entirely, so the open path is a fall.
      ResetWorld(true);
      // Tile 2 takes slot tiles[1], with all four sides set to the one attribute.
      World.map.tiles[1] = TileDef{2, attribute, attribute, attribute, attribute};
      for (int row = c.firstRow; row <= c.lastRow; ++row)
        for (int col = c.firstCol; col <= c.lastCol; ++col) gGrid[row * Cols + col] = cell;
      World.player.x = c.x;
      std::vector<float> xy;
      for (int k = 0; k < 8; ++k) {
        Step(c.jump && k == 0 ? std::vector<int>{KeySpace} : std::vector<int>{}, c.held);
        xy.push_back(World.player.x);
        xy.push_back(World.player.y);
      }
      return xy;
    };
    const std::vector<float> open = path(0, 0);
    // 1 and 5 are odd and must change the path. 2 and 4 are even and must leave it identical to
    // the open path.
    for (int32_t attribute : {1, 2, 4, 5}) {
      SCOPED_TRACE(testing::Message() << c.name << ", sides " << attribute);
      const bool solid = attribute % 2 == 1;
      EXPECT_EQ(path(2, attribute) == open, !solid);
    }
  }
}

// ---- knockback ----------------------------------------------------------------------

void StartKnockback(int action, float speed) {
  // The knockback timer counts up from 0, and the knockback ends by time at 40; an invincibility
  // of 40 runs out on that same update. knockLanded is the flag a floor contact sets.
  World.player.action = action;
  World.player.actionTimer = 0;
  World.player.knockSpeed = speed;
  World.player.knockLanded = 0.0f;
  World.player.invincibility = 40;
}

TEST(PlayerKnockback, TimelineInTheAirEndsByTime) {
  ResetWorld(false);
  // y 200 is high up in an empty map, so nothing is touched in 40 updates.
  World.player.y = 200;
  // The +1 code is the left member of each action pair, so vx becomes -speed.
  StartKnockback(ActKnockback + 1, 3.0f);  // to the left
  float rise = 0;
  for (int t = 0; t < 40; ++t) {
    Step();
    EXPECT_EQ(World.player.vx, -3.0f) << t;
    // vy starts at -8 and grows by 8/12 = 2/3 each frame until it reaches 8 at t 24, where it
    // stays.
    const float vy = t <= 24 ? static_cast<float>(8 * t) / 12.0f - 8.0f : 8.0f;
    EXPECT_FLOAT_EQ(World.player.vy, vy) << t;
    if (World.player.vy < 0) rise -= World.player.vy;
    // Unlike the other actions, the knockback timer counts up: it reads t + 1 after update t.
    EXPECT_EQ(World.player.actionTimer, t + 1);
    // Update 39 brings the timer to 40, which ends the knockback.
    EXPECT_EQ(World.player.action, t < 39 ? ActKnockback + 1 : ActKnockbackEnd + 1) << t;
  }
  // The twelve rising frames, t 0 to 11, sum to 12 * 8 - (2/3) * 66 = 96 - 44 = 52.
  EXPECT_NEAR(rise, 52.0f, 1e-4);
  // knockEndCause 1 marks an end by time; 2 marks an end by landing.
  EXPECT_EQ(World.player.knockEndCause, 1.0f);
  EXPECT_EQ(World.player.invincibility, 0);
  // Ended by time: keeps drifting and falling until a floor is touched.
  Step();
  EXPECT_EQ(World.player.action, ActKnockbackEnd + 1);
  EXPECT_EQ(World.player.vx, -3.0f);
  EXPECT_EQ(World.player.vy, 8.0f);
}

TEST(PlayerKnockback, KeyVelocities) {
  ResetWorld(false);
  World.player.y = 200;
  // ActKnockback without +1 is the right-hand member, so vx is +speed.
  StartKnockback(ActKnockback, 5.0f);
  std::vector<float> vy;
  for (int t = 0; t < 30; ++t) {
    Step();
    EXPECT_EQ(World.player.vx, 5.0f);
    vy.push_back(World.player.vy);
  }
  // The same curve at speed 5: -8 at t 0, 0 at t 12, and 8 from t 24 on.
  EXPECT_EQ(vy[0], -8.0f);
  EXPECT_EQ(vy[12], 0.0f);
  EXPECT_EQ(vy[24], 8.0f);
  EXPECT_EQ(vy[29], 8.0f);
}

TEST(PlayerKnockback, LandingFlagEndsItAtTheNextUpdate) {
  ResetWorld(false);
  World.player.y = 200;
  StartKnockback(ActKnockback, 3.0f);
  for (int i = 0; i < 5; ++i) Step();
  // The flag is set by hand, as a floor contact would set it, while the timer is still far from
  // 40.
  World.player.knockLanded = 1.0f;  // a floor was touched
  Step();
  // The flag is read at the next update and gives cause 2.
  EXPECT_EQ(World.player.action, ActKnockbackEnd);
  EXPECT_EQ(World.player.knockEndCause, 2.0f);
  Step();
  EXPECT_EQ(World.player.vx, 0.0f);  // ended by landing: no more drift
  EXPECT_EQ(World.player.vy, 8.0f);
  // After seven updates the invincibility of 40 is still running, so the ended knockback does not
  // stand up yet.
  EXPECT_EQ(World.player.action, ActKnockbackEnd);  // still invincible
}

// Needs the tile collision: hit while standing, thrown up, lands, waits out
// the invincibility, then stands again.
TEST(PlayerKnockback, OnTheGroundLandsAndReturnsWhenInvincibilityEnds) {
  // The player stands on the floor when hit, so the arc that throws him up comes back down onto
  // it.
  ResetWorld(true);
  StartKnockback(ActKnockback, 3.0f);
  int landedAt = -1, endAt = -1, idleAt = -1;
  for (int i = 0; i < 45 && idleAt < 0; ++i) {
    const int before = World.player.action;
    Step();
    // This is the first update after which the floor has set knockLanded.
    if (landedAt < 0 && World.player.knockLanded == 1.0f) landedAt = i;
    // The landing takes effect one update later, as in the flag test.
    if (before == ActKnockback && World.player.action == ActKnockbackEnd) endAt = i;
    if (World.player.action == ActIdle) idleAt = i;
  }
  // The player goes up 52 px over 12 frames and, the arc being symmetric, back down over about the
  // next 12.
  EXPECT_GE(landedAt, 24);  // 52 px up and back down
  EXPECT_LE(landedAt, 25);
  EXPECT_EQ(endAt, landedAt + 1);
  EXPECT_EQ(World.player.knockEndCause, 2.0f);
  EXPECT_EQ(idleAt, 40);  // the first update that finds the invincibility at 0
  // The player is back on the floor line.
  EXPECT_EQ(World.player.y, StandY);
}

// Needs the tile collision: a floor touched in the update before the timer
// reaches 40 ends the knockback by time, and the next update stands.
TEST(PlayerKnockback, FloorTouchedJustBeforeTheTimeRunsOut) {
  ResetWorld(true);
  StartKnockback(ActKnockback, 3.0f);
  // Two more updates reach 40. The first one, on the floor, sets knockLanded with the timer at 39.
  World.player.actionTimer = 38;
  Step();
  EXPECT_EQ(World.player.knockLanded, 1.0f);
  EXPECT_EQ(World.player.action, ActKnockback);
  Step();
  // The second update reaches 40. The time check is the one recorded, cause 1 rather than 2.
  EXPECT_EQ(World.player.action, ActKnockbackEnd);
  EXPECT_EQ(World.player.knockEndCause, 1.0f);
  Step();
  // Ended by time and already on the floor, the player stands at the next update even though the
  // invincibility, 40 less three updates, has not run out. This differs from the cause-2 ending
  // above.
  EXPECT_EQ(World.player.action, ActIdle);
}

// ---- the action keys --------------------------------------------------------------------

TEST(PlayerActionKeys, FirstOfZXSpaceCDecides) {
  // timer is the value after the press update. Sword and throw start at 20 and the bomb at 30 (see
  // StartAction), and each counts down once in the same update; the jump shows 41.
  // waitsForCollision only labels the cases that end in ActIdle.
  struct Case {
    const char* what;
    std::vector<int> keys;
    int needleState, bombState, facing;
    int action, timer;
    bool waitsForCollision;
  };
  const Case cases[] = {
      {"Z", {KeyZ}, 0, 0, 0, ActSword, 19, false},
      {"Z facing left", {KeyZ}, 0, 0, 1, ActSword + 1, 19, false},
      {"Z and Space: sword, no jump", {KeyZ, KeySpace}, 0, 0, 0, ActSword, 19, false},
      {"all four: sword", {KeyZ, KeyX, KeySpace, KeyC}, 0, 0, 0, ActSword, 19, false},
      {"X", {KeyX}, 0, 0, 1, ActThrow + 1, 19, false},
      {"X and C: throw", {KeyX, KeyC}, 0, 0, 0, ActThrow, 19, false},
      {"X with the needle out, and C", {KeyX, KeyC}, 1, 0, 0, ActIdle, 0, true},
      {"X with the needle spent, Space jumps", {KeyX, KeySpace}, 2, 0, 0, ActJump, 41, false},
      {"Space and C: jump, no bomb", {KeySpace, KeyC}, 0, 0, 0, ActJump, 41, false},
      {"C", {KeyC}, 0, 0, 0, ActBomb, 29, false},
      {"C facing left", {KeyC}, 0, 0, 1, ActBomb + 1, 29, false},
      {"C with the bomb flying", {KeyC}, 0, 1, 0, ActIdle, 0, true},
      {"C with the bomb exploding", {KeyC}, 0, 2, 0, ActIdle, 0, true},
      {"nothing", {}, 0, 0, 0, ActIdle, 0, true},
  };
  // Z wins over everything, then X, then Space, then C. With the needle out (state 1), X and C
  // together give nothing. With needle state 2, X is passed over and Space still jumps. Bomb
  // states 1 and 2 both block C.
  for (const Case& c : cases) {
    ResetWorld(true);
    World.needle.state = c.needleState;
    World.bomb.state = c.bombState;
    World.player.facing = c.facing;
    // No arrows are held, so the player neither turns nor walks.
    World.HeldKeys = 0;
    UpdatePlayer(World.player, World, Press(c.keys));
    EXPECT_EQ(World.player.action, c.action)
        << c.what << (c.waitsForCollision ? " (needs the floor)" : "");
    EXPECT_EQ(World.player.actionTimer, c.timer) << c.what;
    // jumping is set only by the jump itself.
    EXPECT_EQ(World.player.jumping, c.action == ActJump ? 1 : 0) << c.what;
  }
}

TEST(PlayerActionKeys, ActionsStartFromJumpRecoverAndKnockbackEndButNotDuringActions) {
  struct Case {
    int from;
    int key;
    int action;
  };
  // From ActJump, ActRecover or either ActKnockbackEnd, the key starts its action. While a sword,
  // throw, bomb or knockback is running, the key is ignored and the action stays unchanged.
  const Case cases[] = {
      {ActJump, KeyZ, ActSword},         {ActRecover, KeyX, ActThrow},
      {ActKnockbackEnd, KeyC, ActBomb},  {ActKnockbackEnd + 1, KeyZ, ActSword},
      {ActSword, KeyX, ActSword},        {ActThrow, KeyC, ActThrow},
      {ActBomb, KeyZ, ActBomb},          {ActKnockback, KeyZ, ActKnockback},
  };
  for (const Case& c : cases) {
    ResetWorld(false);
    // High up in an empty map, so no landing interferes during the one update.
    World.player.y = 200;
    World.player.action = c.from;
    World.player.actionTimer = 16;  // no launch frame
    World.player.jumping = c.from == ActJump;
    World.player.knockEndCause = 1.0f;
    World.player.invincibility = 10;
    Step({c.key});
    EXPECT_EQ(World.player.action, c.action) << c.from << " key " << c.key;
    // A single update of a new action launches nothing.
    EXPECT_EQ(World.needle.state, 0);
    EXPECT_EQ(World.bomb.state, 0);
  }
}

// The frame of an action key press still takes the walking step of the state
// the player was in; the action's own frames do not.
TEST(PlayerActionKeys, ThePressFrameKeepsTheWalkingStep) {
  struct Case {
    int from;
    int key;
    uint32_t held;
    float step;
  };
  // From an ActKnockbackEnd that ended by landing there is no step, hence the expected 0.
  const Case cases[] = {
      {ActIdle, KeyZ, HeldRight, 4},    {ActIdle, KeyX, HeldLeft, -4},
      {ActJump, KeyC, HeldRight, 4},    {ActRecover, KeyZ, HeldLeft, -4},
      {ActKnockbackEnd, KeyZ, HeldRight, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
    ResetWorld(true);
    PlayerState& p = World.player;
    p.action = c.from;
    // ActJump starts at timer 1 and the other states at 3.
    p.actionTimer = c.from == ActJump ? 1 : 3;
    p.jumping = c.from == ActJump;
    p.knockEndCause = 2.0f;  // ended by landing: no knockback speed
    p.invincibility = 10;
    Step({c.key}, c.held);
    // The action must be one of the six attack codes, from ActSword to ActBomb + 1.
    EXPECT_GE(p.action, ActSword);
    EXPECT_LE(p.action, ActBomb + 1);
    EXPECT_EQ(p.x, 100.0f + c.step);
    // The same arrows are still held.
    Step({}, c.held);
    EXPECT_EQ(p.x, 100.0f + c.step) << "no step in the action's next frame";
  }
}

// An action started in the air: no gravity while it lasts, so the player hangs
// where the press found him; an action pressed again in the first recovery
// frame keeps him there.
TEST(PlayerActionKeys, ActionsStartedInTheAirHoldThePlayerAloft) {
  struct Case {
    int key;
    int frames;  // of the action
  };
  // frames is the action's length as set by StartAction: 20 for the sword and the throw, 30 for
  // the bomb.
  const Case cases[] = {{KeyZ, 20}, {KeyX, 20}, {KeyC, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key);
    ResetWorld(false);
    PlayerState& p = World.player;
    // y 200 in an empty map, with the jump still rising at timer 30.
    p.y = 200;
    p.action = ActJump;
    p.actionTimer = 30;  // rising
    p.jumping = 1;
    p.inAir = 1;
    // The action, then the same action again in the first recovery frame;
    // the needle and the bomb are taken back so that they can go again.
    for (int k = 0; k < 2 * c.frames; ++k) {
      // After frames updates the action has become ActRecover. The needle or bomb launched by the
      // first action is cleared so the second X or C is not blocked.
      if (k == c.frames) {
        ASSERT_EQ(p.action, ActRecover);
        World.needle.state = 0;
        World.bomb.state = 0;
      }
      // Keys are pressed at update 0 and at update frames, which is the first recovery update.
      Step(k % c.frames == 0 ? std::vector<int>{c.key} : std::vector<int>{});
      // y holds at 200 on every update, including the first recovery update at the end of each
      // action.
      ASSERT_EQ(p.y, 200.0f) << "frame " << k;
    }
    ASSERT_EQ(p.action, ActRecover);
    Step();
    // The second update of the final recovery is the first one that moves the player.
    EXPECT_EQ(p.y, 208.0f) << "the recovery falls at 8 a frame";
  }
}

TEST(PlayerActionKeys, SecondPressDuringAnActionIsIgnoredNotQueued) {
  ResetWorld(true);
  // The press leaves the sword at timer 19.
  Step({KeyZ});
  for (int k = 1; k < 12; ++k) {
    // All keys are pressed on every update; none is taken, and none is kept for later.
    Step({KeyX, KeyC, KeyZ, KeySpace});
    EXPECT_EQ(World.player.action, ActSword) << k;
    EXPECT_EQ(World.player.actionTimer, 19 - k) << k;
  }
  for (int k = 12; k < 19; ++k) Step();
  EXPECT_EQ(World.player.action, ActSword);
  // The stroke covers updates 0 to 18 after the press.
  Step();  // frame 19: the stroke ends
  EXPECT_EQ(World.player.action, ActRecover);
  // The sword launches no needle and no bomb.
  EXPECT_EQ(World.needle.state, 0);
  EXPECT_EQ(World.bomb.state, 0);
  EXPECT_EQ(World.player.jumping, 0);
}

TEST(PlayerActionKeys, ActionMayStartAgainInTheFirstRecoveryFrame) {
  ResetWorld(true);
  Step({KeyZ});
  for (int k = 1; k <= 19; ++k) Step();
  ASSERT_EQ(World.player.action, ActRecover);
  // This is the first update after the sword ends.
  Step({KeyZ});  // frame 20
  EXPECT_EQ(World.player.action, ActSword);
  // A fresh 20-frame stroke, reading 19 after this update.
  EXPECT_EQ(World.player.actionTimer, 19);
}

// Needs the tile collision (standing in the recovery).
TEST(PlayerActionKeys, SpaceDuringRecoveryIsLost) {
  ResetWorld(true);
  World.player.action = ActRecover;
  World.player.actionTimer = 3;
  // The timer still counts down by one, from 3 to 2. Space is dropped rather than starting a jump.
  Step({KeySpace});
  EXPECT_NE(World.player.action, ActJump);
  EXPECT_EQ(World.player.actionTimer, 2);
}

// Needs the tile collision (standing through the recovery).
TEST(PlayerActionKeys, SwordTimelineWithRecovery) {
  ResetWorld(true);
  std::vector<int> actions;
  // 27 updates are run, counting from the press.
  for (int k = 0; k <= 26; ++k) {
    Step(k == 0 ? std::vector<int>{KeyZ} : std::vector<int>{});
    actions.push_back(World.player.action);
  }
  for (int k = 0; k <= 18; ++k) EXPECT_EQ(actions[k], ActSword) << k;
  // The recovery lasts five updates, then the player is idle.
  for (int k = 19; k <= 23; ++k) EXPECT_EQ(actions[k], ActRecover) << k;
  for (int k = 24; k <= 26; ++k) EXPECT_EQ(actions[k], ActIdle) << k;
}

// ---- attack boxes, needle and bomb launches -------------------------------------------------

TEST(PlayerAttack, SwordBoxInFrameFourteenLivesExactlyOneDamagePass) {
  ResetWorld(true);
  std::vector<int> framesWithBox;
  for (int k = 0; k < 25; ++k) {
    // The order matters. Aging comes first, so a box made in update k is counted once after that
    // update and freed by the aging at the start of k + 1.
    AgeAttackBoxes(World);  // the play frame ages the boxes before the player steps
    World.HeldKeys = 0;
    UpdatePlayer(World.player, World, Press(k == 0 ? std::vector<int>{KeyZ}
                                                   : std::vector<int>{}));
    if (LiveBoxes() > 0) framesWithBox.push_back(k);  // what the damage pass sees
    if (k == 14) {
      ASSERT_EQ(LiveBoxes(), 1);
      const AttackBox& b = World.attackBoxes[0];
      EXPECT_EQ(b.kind, 1);
      // Facing right, the box spans x + 20 to x + 50 (120 to 150) and y - 32 to y + 32, with life
      // 1 and damage 50.
      EXPECT_EQ(b.left, 120.0f);
      EXPECT_EQ(b.top, StandY - 32);
      EXPECT_EQ(b.right, 150.0f);
      EXPECT_EQ(b.bottom, StandY + 32);
      EXPECT_EQ(b.life, 1);
      EXPECT_EQ(b.damage, 50);
    }
  }
  // Only frame 14 sees a box.
  EXPECT_EQ(framesWithBox, std::vector<int>{14});
}

TEST(PlayerAttack, SwordBoxFollowsTheStrokeNotTheLaterFacing) {
  ResetWorld(true);
  // The stroke starts facing right, and HeldLeft turns the player during it.
  Step({KeyZ});  // facing right
  for (int k = 1; k <= 14; ++k) Step({}, HeldLeft);
  EXPECT_EQ(World.player.facing, 1);
  ASSERT_EQ(LiveBoxes(), 1);
  // The box is still on the right side.
  EXPECT_EQ(World.attackBoxes[0].left, 120.0f);
  EXPECT_EQ(World.attackBoxes[0].right, 150.0f);

  ResetWorld(true);
  // Facing left, the box is the mirror image: x - 50 to x - 20, that is 50 to 80.
  World.player.facing = 1;
  Step({KeyZ});
  for (int k = 1; k <= 14; ++k) Step({}, HeldRight);
  ASSERT_EQ(LiveBoxes(), 1);
  EXPECT_EQ(World.attackBoxes[0].left, 50.0f);
  EXPECT_EQ(World.attackBoxes[0].right, 80.0f);
  // The next action follows the new facing.
  for (int k = 15; k <= 19; ++k) Step({}, HeldRight);
  // Updates 15 to 19 end the stroke. Update 20, the first recovery update, takes the new press,
  // and it follows facing 0, so the action is ActSword rather than ActSword + 1.
  Step({KeyZ}, HeldRight);
  EXPECT_EQ(World.player.action, ActSword);
}

TEST(PlayerAttack, NeedleLeavesInFrameTwelveInTheThrowsDirection) {
  ResetWorld(true);
  World.player.facing = 1;
  Step({KeyX});
  // The state is checked before each update: the needle is still 0 after updates 0 to 11, and
  // update 12 launches it.
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(World.needle.state, 0) << k;
    Step({}, HeldRight);  // turning does not turn the throw
  }
  const Needle& n = World.needle;
  EXPECT_EQ(n.state, 1);
  // direction 1 comes from the left throw and is kept even though the player now faces right.
  EXPECT_EQ(n.direction, 1);
  // The needle starts at x and 13 px above y, with damage 50 and its frame count restarted.
  EXPECT_EQ(n.x, 100.0f);
  EXPECT_EQ(n.y, StandY - 13);
  EXPECT_EQ(n.sprite, &World.EnemyTypes[2]);
  EXPECT_EQ(n.damage, 50);
  EXPECT_EQ(n.frameCount, 0);
  // The action is still the left throw.
  EXPECT_EQ(World.player.action, ActThrow + 1);
}

TEST(PlayerAttack, BombLeavesInFrameFifteen) {
  ResetWorld(true);
  // Leftover values that the launch must reset to 0.
  World.bomb.explosionTimer = 7;
  World.bomb.frameCount = 99;
  Step({KeyC});
  // The state is still 0 after updates 0 to 14; update 15 launches the bomb.
  for (int k = 1; k <= 15; ++k) {
    EXPECT_EQ(World.bomb.state, 0) << k;
    Step();
  }
  const Bomb& b = World.bomb;
  EXPECT_EQ(b.state, 1);
  // direction 0 because the bomb was thrown facing right.
  EXPECT_EQ(b.direction, 0);
  EXPECT_EQ(b.x, 100.0f);
  // The bomb starts at x and 10 px above y.
  EXPECT_EQ(b.y, StandY - 10);
  EXPECT_EQ(b.sprite, &World.EnemyTypes[10]);
  EXPECT_EQ(b.frameCount, 0);
  EXPECT_EQ(b.explosionTimer, 0);
  // The bomb action lasts through update 28; update 29 starts the recovery.
  for (int k = 16; k <= 28; ++k) Step();
  EXPECT_EQ(World.player.action, ActBomb);
  Step();  // frame 29
  EXPECT_EQ(World.player.action, ActRecover);
}

TEST(PlayerAttack, HitBeforeTheLaunchFrameLaunchesNothing) {
  struct Case {
    int key;
    int hitFrame;
  };
  // Each hit comes one update before the launch: the sword box at 14, the needle at 12, the bomb
  // at 15.
  const Case cases[] = {{KeyZ, 13}, {KeyX, 11}, {KeyC, 14}};
  for (const Case& c : cases) {
    ResetWorld(false);
    World.player.y = 200;
    Step({c.key});
    for (int k = 1; k < c.hitFrame; ++k) Step();
    // The knockback replaces the action in place with its timer at 0, so the launch update never
    // comes.
    StartKnockback(ActKnockback, 3.0f);
    for (int k = c.hitFrame; k < 40; ++k) Step();
    // Step does not age boxes, so a box made at any point would still be counted here.
    EXPECT_EQ(LiveBoxes(), 0) << c.key;
    EXPECT_EQ(World.needle.state, 0) << c.key;
    EXPECT_EQ(World.bomb.state, 0) << c.key;
  }
}

TEST(PlayerAttack, BombBlastFlagMakesOneBoxAroundTheTruncatedPosition) {
  struct Case {
    float bx, by;
    float left, top, right, bottom;
  };
  // The box spans x - 40 to x + 40 and y - 20 to y + 10 around the bomb's coordinates cut toward
  // zero. 200.7 and 300.9 become 200 and 300. -3.7 and 10.2 become -3 and 10, giving -43 to 37 and
  // -10 to 20.
  const Case cases[] = {{200.7f, 300.9f, 160, 280, 240, 310},
                        {-3.7f, 10.2f, -43, -10, 37, 20}};
  for (const Case& c : cases) {
    ResetWorld(true);
    // Bomb state 2 with blast 1. No keys are pressed, so the only box expected is the bomb's.
    World.bomb.state = 2;
    World.bomb.blast = 1;
    World.bomb.x = c.bx;
    World.bomb.y = c.by;
    Step();
    ASSERT_EQ(LiveBoxes(), 1);
    const AttackBox& b = World.attackBoxes[0];
    EXPECT_EQ(b.left, c.left);
    EXPECT_EQ(b.top, c.top);
    EXPECT_EQ(b.right, c.right);
    EXPECT_EQ(b.bottom, c.bottom);
    EXPECT_EQ(b.damage, 50);
  }
}

TEST(AttackBoxRing, CursorScanFullRingAndAging) {
  ResetWorld(true);
  // In an empty ring each spawn takes the slot at the cursor and leaves the cursor there, so the
  // slots fill 0, 1, 2, ... in order.
  for (int i = 0; i < AttackBoxCapacity; ++i) {
    SpawnAttackBox(World, static_cast<float>(i), 0, 1, 1);
    EXPECT_EQ(World.attackBoxCursor, i);
  }
  // With every slot taken the spawn finds none, writes nothing, and leaves the cursor at 0.
  World.attackBoxCursor = 11;
  SpawnAttackBox(World, 999, 0, 1, 1);  // full: nothing
  EXPECT_EQ(World.attackBoxCursor, 0);
  // Slot i still holds left i.
  for (int i = 0; i < AttackBoxCapacity; ++i) EXPECT_EQ(World.attackBoxes[i].left, i);
  World.attackBoxes[7].kind = 0;
  // With only slot 7 free, the scan finds it. The arguments are left, top, right, bottom.
  SpawnAttackBox(World, 77, 1, 2, 3);
  EXPECT_EQ(World.attackBoxCursor, 7);
  EXPECT_EQ(World.attackBoxes[7].left, 77.0f);
  EXPECT_EQ(World.attackBoxes[7].top, 1.0f);
  EXPECT_EQ(World.attackBoxes[7].right, 2.0f);
  EXPECT_EQ(World.attackBoxes[7].bottom, 3.0f);
  // A single aging pass frees every box spawned here.
  AgeAttackBoxes(World);
  EXPECT_EQ(LiveBoxes(), 0);
}

TEST(AttackBoxRing, AgingCountsDownAndFreesOnlyAtZero) {
  ResetWorld(true);
  // Lives 3, 1, 0, -2. 3 drops to 2 and stays live. 1 drops to 0 and its slot is freed. 0 and -2
  // are left as they are, still live.
  const int lives[] = {3, 1, 0, -2};
  for (int i = 0; i < 4; ++i) {
    World.attackBoxes[i].kind = 1;
    World.attackBoxes[i].life = lives[i];
  }
  AgeAttackBoxes(World);
  EXPECT_EQ(World.attackBoxes[0].life, 2);
  EXPECT_EQ(World.attackBoxes[0].kind, 1);
  EXPECT_EQ(World.attackBoxes[1].life, 0);
  EXPECT_EQ(World.attackBoxes[1].kind, 0);
  EXPECT_EQ(World.attackBoxes[2].life, 0);
  EXPECT_EQ(World.attackBoxes[2].kind, 1);
  EXPECT_EQ(World.attackBoxes[3].life, -2);
  EXPECT_EQ(World.attackBoxes[3].kind, 1);
}

// ---- sounds -----------------------------------------------------------------------------

TEST(PlayerSounds, StartActionSetsTheTimerAndPlaysTheActionsSound) {
  // Loads sound handles; the assert requires them to be positive before the cases count played
  // sounds.
  LoadTestSounds();
  ASSERT_GT(SeHandles[SeSword], 0);
  struct Case {
    int action;
    int timer;
    std::vector<int> sounds;
  };
  // Only the three attack pairs set a timer (20, 20, 30) and play a sound. For jump, idle, recover
  // and knockback, StartAction leaves the timer at 7 and stays silent; the jump sound comes from
  // the key handling, tested below.
  const Case cases[] = {
      {ActSword, 20, {SeSword}},         {ActSword + 1, 20, {SeSword}},
      {ActThrow, 20, {SeNeedle}},        {ActThrow + 1, 20, {SeNeedle}},
      {ActBomb, 30, {SeBombThrow}},      {ActBomb + 1, 30, {SeBombThrow}},
      {ActJump, 7, {}},                  {ActIdle, 7, {}},
      {ActRecover, 7, {}},               {ActKnockback, 7, {}},
  };
  // Empties the record so the first case sees only its own sounds.
  TakePlayedSounds();
  for (const Case& c : cases) {
    // A default state with only the timer set, to see whether StartAction overwrites it.
    PlayerState p;
    p.actionTimer = 7;
    StartAction(p, c.action);
    EXPECT_EQ(p.actionTimer, c.timer) << c.action;
    EXPECT_EQ(TakePlayedSounds(), c.sounds) << c.action;
  }
}

TEST(PlayerSounds, KeyPressesPlayOnlyTheActionTakenAndLaunchesAreSilent) {
  LoadTestSounds();
  ASSERT_GT(SeHandles[SeJump], 0);
  struct Case {
    std::vector<int> keys;
    int needleState;
    std::vector<int> sounds;
  };
  // Only the action that wins the key precedence plays. Z over Space gives just the sword sound,
  // Space over C just the jump sound, and a blocked X with C plays nothing.
  const Case cases[] = {
      {{KeyZ, KeySpace}, 0, {SeSword}},
      {{KeySpace}, 0, {SeJump}},
      {{KeySpace, KeyC}, 0, {SeJump}},
      {{KeyX, KeyC}, 1, {}},
      {{KeyX}, 0, {SeNeedle}},
      {{KeyC}, 0, {SeBombThrow}},
  };
  for (const Case& c : cases) {
    ResetWorld(true);
    World.needle.state = c.needleState;
    TakePlayedSounds();
    Step(c.keys);
    EXPECT_EQ(TakePlayedSounds(), c.sounds) << c.keys.size() << " keys, first " << c.keys[0];
  }
  // The box, needle and bomb that come later make no sound of their own.
  for (int key : {KeyZ, KeyX, KeyC}) {
    // The box, needle and bomb launched in later updates make no sound.
    ResetWorld(true);
    Step({key});
    // Drops the press sound so only the later updates are checked.
    TakePlayedSounds();
    for (int k = 1; k < 30; ++k) Step();
    EXPECT_TRUE(TakePlayedSounds().empty()) << key;
  }
}

// ---- bounds and falling out of the map --------------------------------------------------------

TEST(PlayerBounds, BodyStaysInsideTheMapSidewaysAndBelowTheTop) {
  struct Case {
    float x, y;
    float x2, y2;
  };
  // The body's half-width is 16 in a 720 px map, so x 10 is pushed to 16 and x 715 back to 704. A
  // y below -4 is raised to -4, and -3 is left alone.
  const Case cases[] = {{10, 200, 16, 200}, {715, 200, 704, 200}, {100, -10, 100, -4},
                        {100, -3, 100, -3}};
  for (const Case& c : cases) {
    ResetWorld(false);
    World.player.action = ActJump;  // t 42: no vertical motion this frame
    World.player.actionTimer = 42;
    World.player.jumping = 1;
    World.player.x = c.x;
    World.player.y = c.y;
    Step();
    EXPECT_EQ(World.player.x, c.x2) << c.x << "," << c.y;
    EXPECT_EQ(World.player.y, c.y2) << c.x << "," << c.y;
  }
}

TEST(PlayerBounds, OutOfTheMapWhenTheBodysTopIsBelowItsBottom) {
  struct Case {
    float y;
    bool inMap;
  };
  // The map's bottom is 12 * 36 = 432. With the body's top at y - 32, y 464 is still inside and
  // 464.5 is out.
  const Case cases[] = {{Rows * 36 + 32.0f, true}, {Rows * 36 + 32.5f, false}, {1000, false}};
  for (const Case& c : cases) {
    ResetWorld(false);
    World.player.action = ActJump;
    World.player.actionTimer = 42;
    World.player.jumping = 1;
    World.player.y = c.y;
    // Step returns false once the player is out of the map.
    EXPECT_EQ(Step(), c.inMap) << c.y;
  }
}

TEST(PlayerFallOut, CostsOneHundredLifeOnceInvincibilityHasRunOut) {
  ResetWorld(false);
  // Far below the map, with invincibility 3.
  World.player.y = 1000;
  World.player.invincibility = 3;
  World.life = 12;
  // UpdateAndDrawPlayer also applies the fall-out cost. The first two updates bring the
  // invincibility down to 1 with no cost.
  UpdateAndDrawPlayer(World, KeyInput{});
  UpdateAndDrawPlayer(World, KeyInput{});
  EXPECT_EQ(World.life, 12);
  UpdateAndDrawPlayer(World, KeyInput{});  // leaves the invincibility at 0
  // 12 - 100.
  EXPECT_EQ(World.life, -88);
  UpdateAndDrawPlayer(World, KeyInput{});  // still below and still alive here
  // Each further update below the map costs another 100.
  EXPECT_EQ(World.life, -188);
}

TEST(PlayerFallOut, DeadPlayerIsNeitherSteppedNorDrawn) {
  ResetWorld(false);
  // Dead and below the map, with Z pressed.
  World.player.alive = 0;
  World.player.y = 1000;
  DrawLogScope log;
  UpdateAndDrawPlayer(World, Press({KeyZ}));
  EXPECT_EQ(World.life, 12);
  EXPECT_EQ(World.player.action, ActIdle);
  EXPECT_EQ(World.player.frameCount, 0);
  // No step happens: life, action and frame count are untouched, and nothing is drawn.
  EXPECT_TRUE(log.calls.empty());
}

TEST(PlayerTimers, InvincibilityAndFrameCount) {
  ResetWorld(true);
  World.player.invincibility = 2;
  Step();
  Step();
  Step();
  // The invincibility stops at 0 rather than going below it, while frameCount keeps counting.
  EXPECT_EQ(World.player.invincibility, 0);
  EXPECT_EQ(World.player.frameCount, 3);
}

// ---- drawing --------------------------------------------------------------------------------------

// Image i has handle 200 + i and size (41 + 2i) x (61 + i); stand1 is 41 x 61.
constexpr float W0Half = 20, H0Half = 30;

DrawCall DrawOnce(const PlayerState& p, float cx, float cy) {
  // Records the draw calls made while it is in scope.
  DrawLogScope log;
  DrawPlayer(p, cx, cy);
  // Expects exactly one call. If there is none, an empty DrawCall is returned, so the checks fail
  // instead of indexing past the end.
  EXPECT_EQ(log.calls.size(), 1u);
  return log.calls.empty() ? DrawCall{} : log.calls[0];
}

TEST(PlayerDraw, ActionFramesByTimerPlacedByTheStandingImage) {
  struct Case {
    int action;
    int timer;
    int image;
  };
  // The sword shows images 12 to 22 by timer, the throw 23 to 29 (holding 27 from timer 13 to 8),
  // and the bomb 31 to 38. At their end timers (sword 0, throw 3, bomb 1) image 0 is shown.
  const Case cases[] = {
      {ActSword, 19, 12}, {ActSword, 25, 12}, {ActSword, 18, 13}, {ActSword, 17, 13},
      {ActSword, 16, 14}, {ActSword, 15, 15}, {ActSword, 14, 15}, {ActSword, 13, 16},
      {ActSword, 12, 16}, {ActSword, 11, 17}, {ActSword, 10, 17}, {ActSword, 9, 18},
      {ActSword, 8, 19},  {ActSword, 7, 19},  {ActSword, 6, 20},  {ActSword, 5, 20},
      {ActSword, 4, 21},  {ActSword, 3, 21},  {ActSword, 2, 22},  {ActSword, 1, 22},
      {ActSword, 0, 0},   {ActThrow, 19, 23}, {ActThrow, 18, 24}, {ActThrow, 17, 25},
      {ActThrow, 16, 25}, {ActThrow, 15, 26}, {ActThrow, 14, 26}, {ActThrow, 13, 27},
      {ActThrow, 8, 27},  {ActThrow, 7, 28},  {ActThrow, 6, 28},  {ActThrow, 5, 29},
      {ActThrow, 4, 29},  {ActThrow, 3, 0},   {ActBomb, 29, 31},  {ActBomb, 25, 31},
      {ActBomb, 24, 32},  {ActBomb, 22, 32},  {ActBomb, 21, 33},  {ActBomb, 18, 33},
      {ActBomb, 17, 34},  {ActBomb, 14, 34},  {ActBomb, 13, 35},  {ActBomb, 9, 35},
      {ActBomb, 8, 36},   {ActBomb, 6, 36},   {ActBomb, 5, 37},   {ActBomb, 4, 37},
      {ActBomb, 3, 38},   {ActBomb, 2, 38},   {ActBomb, 1, 0},
  };
  ResetWorld(true);
  PlayerState& p = World.player;
  // Fractional x and y check that the position is passed through as a float.
  p.x = 300.5f;
  p.y = 200.25f;
  for (const Case& c : cases) {
    for (int left = 0; left <= 1; ++left) {
      p.action = c.action + left;
      p.actionTimer = c.timer;
      // Facing is set opposite to what the state implies, so the mirroring must come from the
      // action code.
      p.facing = 1 - left;  // mirroring follows the state, not the facing
      // Camera offsets of 50 and 20 are subtracted.
      const DrawCall d = DrawOnce(p, 50, 20);
      EXPECT_EQ(d.image, 200 + c.image) << c.action + left << " t " << c.timer;
      EXPECT_EQ(d.op, left ? "DrawImageMirrored" : "DrawImageFloat") << c.action + left;
      // The left sword stroke (stand1 included) and the left bomb throw's
      // bomb frames sit 36 px further left; the left throw does not.
      const bool shifted =
          left && (c.action == ActSword || (c.action == ActBomb && c.image != 0));
      // Every action image is placed by image 0's halves (20 and 30), not by its own size. For
      // example, 300.5 - 20 - 50 = 230.5, or 194.5 with the 36 px shift.
      EXPECT_FLOAT_EQ(d.args[0], 300.5f - W0Half - 50 - (shifted ? 36 : 0))
          << c.action + left << " t " << c.timer;
      EXPECT_FLOAT_EQ(d.args[1], 200.25f - H0Half - 20);
      EXPECT_EQ(d.transparent, 1);
    }
  }
}

TEST(PlayerDraw, OtherStatesChooseByStateCyclesAndTimer) {
  struct Case {
    const char* what;
    int action;
    int walking, inAir, frameCount, timer;
    int image;
  };
  // Running shows images 3 to 8 by frameCount mod 40 (0-7, 8-14, 15-20, 21-27, 28-34, 35-39).
  // Standing goes by frameCount mod 88: image 0 up to 43, 1 up to 54, 2 up to 77, 1 up to 87. The
  // jump shows 9 for timers 41 to 38, 10 for 37 and 36, and 11 below that. Knockback and its end
  // show 30. Idle or recovery in the air shows 11, and a walking recovery on the ground uses the
  // standing cycle.
  const Case cases[] = {
      {"run 0", ActIdle, 1, 0, 0, 0, 3},        {"run 7", ActIdle, 1, 0, 7, 0, 3},
      {"run 8", ActIdle, 1, 0, 8, 0, 4},        {"run 14", ActIdle, 1, 0, 14, 0, 4},
      {"run 15", ActIdle, 1, 0, 15, 0, 5},      {"run 20", ActIdle, 1, 0, 20, 0, 5},
      {"run 21", ActIdle, 1, 0, 21, 0, 6},      {"run 27", ActIdle, 1, 0, 27, 0, 6},
      {"run 28", ActIdle, 1, 0, 28, 0, 7},      {"run 34", ActIdle, 1, 0, 34, 0, 7},
      {"run 35", ActIdle, 1, 0, 35, 0, 8},      {"run 79 (39)", ActIdle, 1, 0, 79, 0, 8},
      {"run 80 (0)", ActIdle, 1, 0, 80, 0, 3},  {"jump 41", ActJump, 0, 1, 0, 41, 9},
      {"jump 38", ActJump, 0, 1, 0, 38, 9},     {"jump 37", ActJump, 1, 1, 0, 37, 10},
      {"jump 36", ActJump, 0, 1, 0, 36, 10},    {"jump 35", ActJump, 0, 1, 0, 35, 11},
      {"jump 0", ActJump, 0, 0, 0, 0, 11},      {"knockback", ActKnockback, 0, 1, 0, 5, 30},
      {"knockback left", ActKnockback + 1, 0, 0, 0, 5, 30},
      {"knockback end", ActKnockbackEnd, 1, 0, 0, 5, 30},
      {"knockback end left", ActKnockbackEnd + 1, 0, 1, 0, 5, 30},
      {"falling idle", ActIdle, 0, 1, 0, 0, 11}, {"falling idle walking", ActIdle, 1, 1, 0, 0, 11},
      {"falling recover", ActRecover, 1, 1, 0, 3, 11},
      {"stand 0", ActIdle, 0, 0, 0, 0, 0},      {"stand 43", ActIdle, 0, 0, 43, 0, 0},
      {"stand 44", ActIdle, 0, 0, 44, 0, 1},    {"stand 54", ActIdle, 0, 0, 54, 0, 1},
      {"stand 55", ActIdle, 0, 0, 55, 0, 2},    {"stand 77", ActIdle, 0, 0, 77, 0, 2},
      {"stand 78", ActIdle, 0, 0, 78, 0, 1},    {"stand 87", ActIdle, 0, 0, 87, 0, 1},
      {"stand 88 (0)", ActIdle, 0, 0, 88, 0, 0},
      {"recover walking stands", ActRecover, 1, 0, 50, 3, 1},
  };
  ResetWorld(true);
  PlayerState& p = World.player;
  p.x = 300.5f;
  p.y = 200.25f;
  for (const Case& c : cases) {
    for (int facing = 0; facing <= 1; ++facing) {
      p.action = c.action;
      p.walking = static_cast<uint8_t>(c.walking);
      p.inAir = static_cast<uint8_t>(c.inAir);
      p.frameCount = c.frameCount;
      p.actionTimer = c.timer;
      p.facing = facing;
      const DrawCall d = DrawOnce(p, 50, 20);
      EXPECT_EQ(d.image, 200 + c.image) << c.what;
      // Here the mirroring follows facing.
      EXPECT_EQ(d.op, facing ? "DrawImageMirrored" : "DrawImageFloat") << c.what;
      // Centred by the drawn image's own size (halves rounded down).
      const int w = 41 + 2 * c.image, h = 61 + c.image;
      // Centred by the drawn image's own halves. Image 8 is 57 x 69, so x is 300.5 - 28 - 50 =
      // 222.5.
      EXPECT_FLOAT_EQ(d.args[0], 300.5f - w / 2 - 50) << c.what;
      EXPECT_FLOAT_EQ(d.args[1], 200.25f - h / 2 - 20) << c.what;
      EXPECT_EQ(d.blendMode, 0) << c.what;
    }
  }
}

TEST(PlayerDraw, HalfTransparentWhileInvincibleExceptActionFrames) {
  ResetWorld(true);
  PlayerState& p = World.player;
  // The player is invincible in every case.
  p.invincibility = 10;
  struct Case {
    int action;
    int blendMode, blendParam;
  };
  const Case cases[] = {{ActIdle, 1, 128},     {ActJump, 1, 128},   {ActKnockback, 1, 128},
                        {ActRecover, 1, 128},  {ActSword, 0, 0},    {ActThrow + 1, 0, 0},
                        {ActBomb, 0, 0}};
  for (const Case& c : cases) {
    p.action = c.action;
    p.actionTimer = 10;
    DrawLogScope log;
    DrawPlayer(p, 0, 0);
    // A second draw through the same log shows whether the player's blending is still switched on
    // afterwards.
    DrawImageFloat(0, 0, 1, 1);  // whatever is drawn next
    ASSERT_EQ(log.calls.size(), 2u);
    // While invincible, non-action states draw with blend mode 1 and parameter 128. The sword,
    // throw and bomb draw without blending.
    EXPECT_EQ(log.calls[0].blendMode, c.blendMode) << c.action;
    EXPECT_EQ(log.calls[0].blendParam, c.blendParam) << c.action;
    EXPECT_EQ(log.calls[1].blendMode, 0) << c.action;  // blending is off again
  }
}

TEST(PlayerDraw, ThroughTheFrameSwordShowsAttackOneOnlyInThePressFrame) {
  ResetWorld(true);
  // The camera offsets are subtracted from the world position.
  World.map.cameraX = 10;
  World.map.cameraY = 5;
  DrawLogScope log;
  UpdateAndDrawPlayer(World, Press({KeyZ}));
  UpdateAndDrawPlayer(World, KeyInput{});
  ASSERT_EQ(log.calls.size(), 2u);
  // 212 is the press frame's image (timer 19) and 213 the next update's (timer 18).
  EXPECT_EQ(log.calls[0].image, 212);
  EXPECT_EQ(log.calls[1].image, 213);
  // 100 - 20 - 10 = 70 for x, and StandY - 30 - 5 for y.
  EXPECT_FLOAT_EQ(log.calls[0].args[0], 100 - W0Half - 10);
  EXPECT_FLOAT_EQ(log.calls[0].args[1], StandY - H0Half - 5);
}

TEST(PlayerDraw, ThroughTheFrameJumpShowsJumpOneForFourFramesThenJumpTwoForTwo) {
  ResetWorld(true);
  DrawLogScope log;
  UpdateAndDrawPlayer(World, Press({KeySpace}));
  for (int k = 1; k < 8; ++k) UpdateAndDrawPlayer(World, KeyInput{});
  std::vector<int> images;
  for (const DrawCall& c : log.calls) images.push_back(c.image - 200);
  // Timers 41 to 38 show image 9, 37 and 36 show 10, and 35 and 34 show 11.
  EXPECT_EQ(images, (std::vector<int>{9, 9, 9, 9, 10, 10, 11, 11}));
}

TEST(PlayerDraw, TurningDuringTheStrokeKeepsItsMirroringAndShift) {
  ResetWorld(true);
  // Facing left, so the press starts ActSword + 1.
  World.player.facing = 1;
  DrawLogScope log;
  UpdateAndDrawPlayer(World, Press({KeyZ}));
  World.HeldKeys = HeldRight;
  // HeldRight turns the facing to 0 in the second update, but the frame is still drawn as the left
  // stroke.
  UpdateAndDrawPlayer(World, KeyInput{});
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(World.player.facing, 0);
  EXPECT_EQ(log.calls[1].op, "DrawImageMirrored");
  // 100 - 20 - 36 = 44, which includes the left stroke's shift.
  EXPECT_FLOAT_EQ(log.calls[1].args[0], 100 - W0Half - 36);
}

}  // namespace
