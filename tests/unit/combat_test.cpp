// The damage pass and its triggers.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/boss.h"
#include "game/combat.h"
#include "game/input.h"
#include "game/sound.h"
#include "game/world.h"
#include "tests/support/test_support.h"

namespace {

// Each test starts from a reset World with the player alive at (300, 200), body radius 26 and 12
// of 12 life. Its helpers write straight into the arrays ResolveCombat reads, through the
// reference w.
class CombatTest : public ::testing::Test {
 protected:
  // Tests with case loops call SetUp again before every case. Because World is reassigned rather
  // than rebuilt, w still refers to it and each case starts from the same state.
  void SetUp() override {
    World = GameWorld{};
    w.stage = 1;
    w.area = 2;
    w.life = 12;
    w.maxLife = 12;
    // With the gate cell at column and row -200, its borders lie thousands of pixels from the
    // player, so the gate trigger cannot fire unless a test moves it.
    w.map.gateColumn = -200;
    w.map.gateRow = -200;
    w.PlayerSprites[0].radius = 26;
    w.player.bodySprite = &w.PlayerSprites[0];
    w.player.alive = 1;
    w.player.x = 300;
    w.player.y = 200;
    // A saved checkpoint of -1 lets tests tell "nothing was saved" apart from a real save; the
    // checkpoint window test checks checkpointStage against -1.
    w.checkpointStage = w.checkpointArea = w.checkpointX = w.checkpointY = -1;
    // Bullet picture 0: radius 7, knockback 3.
    w.BulletSprites[0].radius = 7;
    w.BulletSprites[0].knockback = 3;
  }
  // The bullet is live (state 1), can hit and vanishes on a hit; tests read state 0 afterwards as
  // "consumed by a hit".
  Bullet& AddBullet(int slot, float x, float y) {
    Bullet& b = w.bullets[slot];
    b.state = 1;
    b.x = x;
    b.y = y;
    b.sprite = &w.BulletSprites[0];
    b.canHit = 1;
    b.vanishOnHit = 1;
    return b;
  }
  // The enemy points at EnemyTypes[type], so the radius and knockback a test sets on that type
  // apply to every enemy of it, whether set before or after this call.
  Enemy& AddEnemy(int slot, int type, float x, float y, int hp) {
    Enemy& e = w.enemies[slot];
    e.active = 1;
    e.typeSprite = &w.EnemyTypes[type];
    e.typeId = type;
    e.x = x;
    e.y = y;
    e.hp = hp;
    return e;
  }
  // Every box deals 50 damage, which the enemy hit point tests below subtract: for example 200
  // becomes 150 after one box and 100 after two.
  AttackBox& AddBox(int slot, float left, float top, float right, float bottom) {
    AttackBox& b = w.attackBoxes[slot];
    b.kind = 1;
    b.left = left;
    b.top = top;
    b.right = right;
    b.bottom = bottom;
    b.damage = 50;
    b.life = 1;
    return b;
  }
  // A flying needle of hit radius 5 and damage 50 at (x, y).
  void FlyNeedle(float x, float y) {
    // Enemy type 2 doubles as the needle's sprite, so this radius of 5 also applies to any enemy
    // of type 2.
    w.EnemyTypes[2].radius = 5;
    w.needle.state = 1;
    w.needle.sprite = &w.EnemyTypes[2];
    w.needle.damage = 50;
    w.needle.x = x;
    w.needle.y = y;
  }
  GameWorld& w = World;
};

// The bullet at x 290 is left of the player and would knock right (ActKnockback); the one at 310
// is right and knocks left (ActKnockback + 1). Life falls only from 12 to 11, both bullets are
// consumed, and the knock speed 3 comes from picture 0's knockback.
TEST_F(CombatTest, TwoBulletsInOneFrameTakeOneLifeAndTheLaterOneKnocks) {
  AddBullet(3, 290, 200);  // left of the player: knocks to the right
  AddBullet(7, 310, 200);  // right of the player: knocks to the left
  ResolveCombat(w);
  EXPECT_EQ(w.life, 11);
  EXPECT_EQ(w.player.action, ActKnockback + 1) << "the later bullet decides the direction";
  EXPECT_EQ(w.player.invincibility, 40);
  EXPECT_FLOAT_EQ(w.player.knockSpeed, 3.0f);
  EXPECT_EQ(w.bullets[3].state, 0);
  EXPECT_EQ(w.bullets[7].state, 0);
}

TEST_F(CombatTest, BulletReachIsStrict) {
  // Reach 7 + 26 = 33: exactly at 33 misses, just inside hits.
  AddBullet(0, 333, 200);
  ResolveCombat(w);
  EXPECT_EQ(w.life, 12);
  EXPECT_EQ(w.bullets[0].state, 1);
  // At 332.99 the centres are 32.99 apart, inside the reach of 33. The bullet left live by the
  // first call is reused here.
  w.bullets[0].x = 332.99f;
  ResolveCombat(w);
  EXPECT_EQ(w.life, 11);
}

TEST_F(CombatTest, InvinciblePlayerTakesNoBulletHit) {
  // Any nonzero invincibility makes the bullet pass over: it is neither consumed nor deals damage.
  w.player.invincibility = 5;
  AddBullet(0, 300, 200);
  ResolveCombat(w);
  EXPECT_EQ(w.life, 12);
  EXPECT_EQ(w.bullets[0].state, 1);
}

TEST_F(CombatTest, SpikesAlwaysKillWithKnockbackAgainstTheFacing) {
  struct Case {
    int flags, facing, action;
  } cases[] = {
      {0x10 | 0x1, 0, ActKnockback + 1}, {0x10 | 0x1, 1, ActKnockback},
      {0x80 | 0x8, 0, ActKnockback + 1}, {0x20 | 0x2, 1, ActKnockback + 1},
      {0x40 | 0x4, 0, ActKnockback},
  };
  for (const Case& c : cases) {
    SetUp();
    w.player.contactFlags = c.flags;
    w.player.facing = c.facing;
    ResolveCombat(w);
    EXPECT_EQ(w.life, 0) << "flags " << c.flags;
    EXPECT_EQ(w.player.action, c.action) << "flags " << c.flags;
    EXPECT_FLOAT_EQ(w.player.knockSpeed, 3.0f);
    EXPECT_EQ(w.player.alive, 0);
    EXPECT_EQ(w.missCounter, 1);
  }
}

TEST_F(CombatTest, SpikesAreOffWhileTheClearCounterRuns) {
  // A nonzero clear counter turns spikes off, so the spiked floor contact here leaves life and the
  // player untouched.
  w.player.contactFlags = 0x11;
  w.clearCounter = 5;
  ResolveCombat(w);
  EXPECT_EQ(w.life, 12);
  EXPECT_EQ(w.player.alive, 1);
}

TEST_F(CombatTest, DeathDoesNotRestartARunningMissSequence) {
  w.player.contactFlags = 0x11;
  // The miss counter is already running at 30; the death must leave it there rather than restart
  // it at 1.
  w.missCounter = 30;
  ResolveCombat(w);
  EXPECT_EQ(w.missCounter, 30);
}

TEST_F(CombatTest, SwordBoxHitsEveryEnemyItTouchesAndTwoBoxesStack) {
  w.EnemyTypes[1].radius = 10;
  w.EnemyTypes[1].knockback = 1;
  Enemy& a = AddEnemy(0, 1, 100, 100, 200);
  Enemy& b = AddEnemy(5, 1, 130, 100, 200);
  AddBox(0, 95, 90, 140, 110);
  AddBox(1, 90, 90, 105, 110);  // touches only a; its centre (97.5) lies left of a
  // Enemy a is touched by both boxes, 200 - 50 - 50 = 100; enemy b by box 0 only, 200 - 50 = 150.
  ResolveCombat(w);
  EXPECT_EQ(a.hp, 100);
  EXPECT_EQ(b.hp, 150);
  // Box 0's centre (117.5) lies right of a (pushed toward -x, mode 2) and left
  // of b (toward +x, mode 1); box 1 (centre 97.5, left of a) hits a last.
  EXPECT_EQ(a.knockMode, 1);
  EXPECT_EQ(b.knockMode, 1);
}

TEST_F(CombatTest, HeavyEnemyIsNotPushedButItsCountRestarts) {
  w.EnemyTypes[3].radius = 10;
  w.EnemyTypes[3].knockback = 5;
  Enemy& e = AddEnemy(0, 3, 100, 100, 200);
  e.knockCount = 7;
  // With knockback 5 the hit still deals 50, but the enemy gets no knock mode; its knock count is
  // still reset from 7 to 0.
  AddBox(0, 95, 90, 140, 110);
  ResolveCombat(w);
  EXPECT_EQ(e.hp, 150);
  EXPECT_EQ(e.knockMode, 0);
  EXPECT_EQ(e.knockCount, 0);
}

TEST_F(CombatTest, KilledEnemyIsFreedAndASecondHitStillCounts) {
  w.EnemyTypes[1].radius = 10;
  Enemy& e = AddEnemy(0, 1, 100, 100, 50);
  AddBox(0, 95, 90, 140, 110);
  AddBox(1, 95, 90, 140, 110);
  // The first box takes hp 50 to 0 and frees the enemy. The second box still lands on it, leaving
  // -50.
  ResolveCombat(w);
  EXPECT_EQ(e.active, 0);
  EXPECT_EQ(e.hp, -50);
}

TEST_F(CombatTest, RadiusZeroNeverHurtsNorIsHurtAndRadiusMinusOneHurtsByBox) {
  w.EnemyTypes[4].radius = 0;
  w.EnemyTypes[5].radius = -1;
  w.EnemyTypes[5].boxLeft = -10;
  w.EnemyTypes[5].boxTop = -10;
  w.EnemyTypes[5].boxRight = 10;
  w.EnemyTypes[5].boxBottom = 10;
  Enemy& ghost = AddEnemy(0, 4, 300, 200, 100);
  AddBox(0, 290, 190, 310, 210);
  // The radius 0 enemy sits right on the player and inside the attack box, yet neither side loses
  // anything.
  ResolveCombat(w);
  EXPECT_EQ(ghost.hp, 100);
  EXPECT_EQ(w.life, 12);
  ghost.active = 0;
  // Freeing the ghost and clearing the box keeps them out of the box contact half of the test.
  w.attackBoxes[0].kind = 0;

  // Box contact: the player box is x-6..x+6; the enemy box 320..340 starts
  // past it by 14 px, then overlaps once moved 15 px closer.
  Enemy& box = AddEnemy(1, 5, 330, 200, 100);
  ResolveCombat(w);
  EXPECT_EQ(w.life, 12);
  // At x 315 the enemy box spans 305..325 and overlaps the player's 294..306 by one pixel. The
  // contact costs 2 life and knocks the player left; the attack box now covering the enemy leaves
  // its hp at 100.
  box.x = 315;
  AddBox(0, 305, 190, 325, 210);
  ResolveCombat(w);
  EXPECT_EQ(w.life, 10);
  EXPECT_FLOAT_EQ(w.player.knockSpeed, 5.0f);
  EXPECT_EQ(w.player.action, ActKnockback + 1);
  EXPECT_EQ(box.hp, 100) << "radius -1 cannot be hurt";
}

// The player box of box contact, x - 6 to x + 6 and y - 28 to y + 36, in
// strict overlap: an enemy box (20 by 20 around the enemy) at each edge.
TEST_F(CombatTest, BoxContactUsesThePlayerBoxFromHeadToFeetStrictly) {
  struct Case {
    const char* name;
    float x, y;  // the enemy's centre; the player stands at (300, 200)
    bool hits;
  } cases[] = {
      {"its bottom on the head line (172)", 300, 162, false},
      {"its bottom half a pixel below the head line", 300, 162.5f, true},
      {"its bottom at 170, above the head line", 300, 160, false},
      {"its top on the feet line (236)", 300, 246, false},
      {"its top half a pixel above the feet line", 300, 245.5f, true},
      {"its top at 235, above the feet line", 300, 245, true},
      {"its left edge on the right line (306)", 316, 200, false},
      {"its left edge half a pixel inside", 315.5f, 200, true},
      {"its right edge on the left line (294)", 284, 200, false},
      {"its right edge half a pixel inside", 284.5f, 200, true},
  };
  // SetUp runs per case, so life 10 and invincibility 40 can only come from contact with this one
  // enemy.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    w.EnemyTypes[5].radius = -1;
    w.EnemyTypes[5].boxLeft = -10;
    w.EnemyTypes[5].boxTop = -10;
    w.EnemyTypes[5].boxRight = 10;
    w.EnemyTypes[5].boxBottom = 10;
    AddEnemy(0, 5, c.x, c.y, 100);
    ResolveCombat(w);
    EXPECT_EQ(w.life, c.hits ? 10 : 12);
    EXPECT_EQ(w.player.invincibility, c.hits ? 40 : 0);
  }
}

TEST_F(CombatTest, NeedleHitsOnlyTheLowerSlotEnemy) {
  w.EnemyTypes[1].radius = 10;
  // Both enemies lie 5 px from the needle, inside the reach 5 + 10. Only slot 2 is hit and the
  // needle turns to state 2, so the scan stops at the first hit.
  FlyNeedle(100, 100);
  Enemy& first = AddEnemy(2, 1, 105, 100, 100);
  Enemy& second = AddEnemy(9, 1, 95, 100, 100);
  ResolveCombat(w);
  EXPECT_EQ(first.hp, 50);
  EXPECT_EQ(second.hp, 100);
  EXPECT_EQ(w.needle.state, 2);
  EXPECT_EQ(first.knockMode, 1) << "enemy right of the needle is pushed toward +x";
}

TEST_F(CombatTest, CheckpointWindowIncludesItsBordersAndSavesTheRestart) {
  struct Case {
    float dx, dy;
    bool opens;
  } cases[] = {{18, 0, true}, {-18, 36, true}, {18.25f, 0, false}, {0, -36.25f, false}};
  for (const Case& c : cases) {
    SetUp();
    Checkpoint& cp = w.checkpoints[4];
    cp.state = 1;
    cp.x = 250.5f;
    cp.y = 180.25f;
    w.player.x = cp.x + c.dx;
    w.player.y = cp.y + c.dy;
    ResolveCombat(w);
    EXPECT_EQ(cp.state, c.opens ? 2 : 1) << c.dx << "," << c.dy;
    if (c.opens) {
      EXPECT_EQ(w.checkpointStage, 1);
      EXPECT_EQ(w.checkpointArea, 2);
      // The saved position is truncated to integers: 250.5 becomes 250 and 180.25 becomes 180.
      // Stage and area come from the fixture's stage 1 and area 2.
      EXPECT_EQ(w.checkpointX, 250);
      EXPECT_EQ(w.checkpointY, 180);
    } else {
      EXPECT_EQ(w.checkpointStage, -1);
    }
  }
}

TEST_F(CombatTest, DyingInACheckpointWindowOpensItOnlyInTheNextFrame) {
  Checkpoint& cp = w.checkpoints[0];
  cp.state = 1;
  cp.x = w.player.x;
  cp.y = w.player.y;
  w.player.contactFlags = 0x11;
  // The spike kills the player in this call and the checkpoint stays shut. The second call, with
  // the player now dead, opens it.
  ResolveCombat(w);
  EXPECT_EQ(w.player.alive, 0);
  EXPECT_EQ(cp.state, 1);
  ResolveCombat(w);
  EXPECT_EQ(cp.state, 2);
}

TEST_F(CombatTest, GateCellBordersIncluded) {
  w.map.gateColumn = 10;
  w.map.gateRow = 5;
  w.player.walking = 1;
  // Cell column 10 spans x 360..396. The player stands on its right border (396) and on row 5's
  // top border (180), and both borders count.
  w.player.x = 10 * 36 + 36;
  w.player.y = 5 * 36;
  ResolveCombat(w);
  EXPECT_EQ(w.clearCounter, 1);
  EXPECT_EQ(w.player.walking, 0);
  // SetUp clears walking again, so the second half checks only that 396.01 misses the cell.
  SetUp();
  w.map.gateColumn = 10;
  w.map.gateRow = 5;
  w.player.x = 10 * 36 + 36.01f;
  w.player.y = 5 * 36;
  ResolveCombat(w);
  EXPECT_EQ(w.clearCounter, 0);
}

TEST_F(CombatTest, GateCellFarOutsideTheMapIsNeverReached) {
  // Gate cells near the int32 limits, and one whose 36 px cells lie far past the player, must
  // never count as reached.
  const int32_t far[] = {INT32_MAX, INT32_MIN, 60000000};
  for (int32_t cell : far) {
    w.map.gateColumn = cell;
    w.map.gateRow = cell;
    ResolveCombat(w);
    EXPECT_EQ(w.clearCounter, 0) << cell;
  }
}

TEST_F(CombatTest, DoorNeedsUpHeldInsideItsWindow) {
  ExitDoor& door = w.doors[0];
  door.state = 1;
  door.x = 300;
  door.y = 200;
  door.count = 9;
  w.HeldKeys = 0;
  ResolveCombat(w);
  EXPECT_EQ(door.state, 1);
  // Up is held but the player stands 19 px to the right of the door, outside its window; at 18 px
  // the door opens, its count returns to 0 and walking stops.
  w.HeldKeys = HeldUp;
  w.player.x = 319;
  ResolveCombat(w);
  EXPECT_EQ(door.state, 1);
  w.player.x = 318;
  w.player.walking = 1;
  ResolveCombat(w);
  EXPECT_EQ(door.state, 2);
  EXPECT_EQ(door.count, 0);
  EXPECT_EQ(w.player.walking, 0);
}

TEST_F(CombatTest, AHitKnocksThePlayerAndAbandonsTheActionInProgress) {
  PlayerState& p = w.player;
  p.action = ActSword;
  p.actionTimer = 13;
  p.knockLanded = 1.0f;
  p.knockSpeed = 9.0f;
  w.EnemyTypes[6].radius = 10;
  w.EnemyTypes[6].knockback = 4;  // weight 4: also the speed its body pushes with
  // The enemy is 10 px to the left, inside the reach 10 + 26. Body contact costs 2 life and sets
  // knock speed from the type's knockback of 4. The sword action, its timer and knockLanded are
  // all cleared.
  AddEnemy(0, 6, 290, 200, 100);
  ResolveCombat(w);
  EXPECT_EQ(w.life, 10);
  EXPECT_EQ(p.action, ActKnockback) << "enemy left of the player knocks to the right";
  EXPECT_EQ(p.actionTimer, 0);
  EXPECT_EQ(p.knockLanded, 0.0f);
  EXPECT_FLOAT_EQ(p.knockSpeed, 4.0f);
  EXPECT_EQ(p.invincibility, 40);
  EXPECT_EQ(p.alive, 1);
}

TEST_F(CombatTest, BeamHitsInsideItsRectangleAndStays) {
  w.BulletSprites[3].knockback = 6;
  Beam& b = w.beams[2];
  b.active = 1;
  b.sprite = &w.BulletSprites[3];
  b.canHit = 1;
  b.hitHalfWidth = 40;
  b.x = 400;  // origin right of the player, pointing left (rotation 90 degrees)
  b.y = 200;
  // A rotation of about π/2 points the beam from x 400 toward the player, who stands 100 px along
  // its 150 px length. The beam itself stays active after the hit.
  b.rotation = 1.5707964f;
  b.length = 150;
  ResolveCombat(w);
  EXPECT_EQ(w.life, 11);
  EXPECT_EQ(w.player.action, ActKnockback + 1);
  EXPECT_FLOAT_EQ(w.player.knockSpeed, 6.0f);
  EXPECT_EQ(b.active, 1) << "a beam is not removed by a hit";

  // The same beam with canHit 0 must leave life at 12.
  SetUp();
  Beam& off = w.beams[2];
  off.active = 1;
  off.sprite = &w.BulletSprites[3];
  off.canHit = 0;  // cannot hit
  off.hitHalfWidth = 40;
  off.x = 400;
  off.y = 200;
  off.rotation = 1.5707964f;
  off.length = 150;
  ResolveCombat(w);
  EXPECT_EQ(w.life, 12);
}

TEST_F(CombatTest, ADeadPlayerTakesNoHitsAndKeepsTheBullet) {
  // With the player dead the bullet stays live (state 1), life stays 12 and no invincibility is
  // granted.
  w.player.alive = 0;
  w.missCounter = 5;
  AddBullet(0, 300, 200);
  ResolveCombat(w);
  EXPECT_EQ(w.life, 12);
  EXPECT_EQ(w.bullets[0].state, 1);
  EXPECT_EQ(w.player.invincibility, 0);
}

TEST_F(CombatTest, ASpikeHitMakesThePlayerInvincibleForTheHitsOfTheSameFrame) {
  // 100 - 12 = 88. The spike's invincibility makes the bullet over the player pass without being
  // consumed, and the knock speed stays the spike's 3.
  w.life = 100;  // survives the spike
  w.player.contactFlags = 0x11;
  AddBullet(0, 300, 200);
  ResolveCombat(w);
  EXPECT_EQ(w.life, 88);
  EXPECT_EQ(w.bullets[0].state, 1) << "hits on the player are skipped after the spike";
  EXPECT_FLOAT_EQ(w.player.knockSpeed, 3.0f);
}

TEST_F(CombatTest, TheBossBodyKillsAtOnceAndNoTriggerFollows) {
  w.BossPoses[0].boxLeft = -30;
  w.BossPoses[0].boxTop = -100;
  w.BossPoses[0].boxRight = 30;
  w.BossPoses[0].boxBottom = 0;
  // The pose box puts the boss body at x 300..360 and y 120..220, covering the player at (300,
  // 200). Its contact takes the remaining 2 life, knocks left at speed 5, and the checkpoint under
  // the player stays shut in this frame.
  InitBoss(w.boss, w.BossPoses, 330, 220);
  w.life = 2;
  Checkpoint& cp = w.checkpoints[0];
  cp.state = 1;
  cp.x = w.player.x;
  cp.y = w.player.y;
  ResolveCombat(w);
  EXPECT_EQ(w.life, 0);
  EXPECT_EQ(w.player.action, ActKnockback + 1) << "the boss right of the player knocks left";
  EXPECT_FLOAT_EQ(w.player.knockSpeed, 5.0f);
  EXPECT_EQ(w.player.alive, 0);
  EXPECT_EQ(w.missCounter, 1);
  EXPECT_EQ(cp.state, 1);
}

TEST_F(CombatTest, HitsOnEnemiesSoundByTheirHitPointsAndFlashAtTheBoxCentre) {
  LoadTestSounds();
  ASSERT_GT(SeHandles[SeDamage], 0);
  struct Case {
    int hp;
    std::vector<int> sounds;
    int active;
  } cases[] = {{100, {SeDamage}, 1}, {50, {SeDefeat}, 0}, {10049, {SeDamage}, 1}, {10050, {}, 1}};
  for (const Case& c : cases) {
    SetUp();
    TakePlayedSounds();
    w.EnemyTypes[1].radius = 10;
    Enemy& e = AddEnemy(0, 1, 100, 100, c.hp);
    // The box's right edge of 141 puts its centre at x (95 + 141) / 2 = 118, where the single
    // flash is expected.
    AddBox(0, 95, 90, 141, 110);
    ResolveCombat(w);
    EXPECT_EQ(e.hp, c.hp - 50);
    EXPECT_EQ(e.active, c.active) << c.hp;
    EXPECT_EQ(TakePlayedSounds(), c.sounds) << c.hp;
    int flashes = 0;
    for (const Effect& f : w.effects) {
      if (!f.active) continue;
      ++flashes;
      EXPECT_FLOAT_EQ(f.x, 118.0f);
      EXPECT_FLOAT_EQ(f.y, 100.0f);
      EXPECT_FLOAT_EQ(f.size, 1.0f);
      EXPECT_FLOAT_EQ(f.sizeGrowth, 10.0f);
    }
    EXPECT_EQ(flashes, 1) << c.hp;
  }
}

TEST_F(CombatTest, TheBossIsBeatenByBoxAndNeedleAndTakesEveryShotAndEnemyWithIt) {
  LoadTestSounds();
  ASSERT_GT(SeHandles[SeDefeat], 0);
  w.BossPoses[0].boxLeft = -30;
  w.BossPoses[0].boxTop = -100;
  w.BossPoses[0].boxRight = 30;
  w.BossPoses[0].boxBottom = 0;
  // The boss box spans x 770..830 and y 300..400, overlapping attack box 3. The box's 50 and the
  // needle's 50 take hp 100 to 0, which clears the far enemy, the bullet and the beam and starts
  // the clear counter.
  InitBoss(w.boss, w.BossPoses, 800, 400);
  w.boss.hp = 100;
  AddBox(3, 760, 350, 780, 370);
  w.EnemyTypes[2].radius = 5;
  w.needle.state = 1;
  w.needle.sprite = &w.EnemyTypes[2];
  w.needle.damage = 50;
  w.needle.x = 820;  // within 5 + 20 of the boss's position
  w.needle.y = 410;
  w.EnemyTypes[1].radius = 10;
  Enemy& far = AddEnemy(7, 1, 100, 100, 100);
  AddBullet(11, 50, 50);
  w.beams[4].active = 1;
  TakePlayedSounds();
  ResolveCombat(w);
  EXPECT_EQ(w.boss.hp, 0);
  EXPECT_EQ(w.boss.active, 0);
  EXPECT_EQ(w.needle.state, 2);
  EXPECT_EQ(far.active, 0);
  EXPECT_EQ(w.bullets[11].state, 0);
  EXPECT_EQ(w.beams[4].active, 0);
  EXPECT_EQ(w.bossBeaten, 1);
  EXPECT_EQ(w.clearCounter, 1);
  EXPECT_EQ(w.attackBoxes[3].kind, 1) << "the attack boxes are left as they are";
  EXPECT_EQ(TakePlayedSounds(), (std::vector<int>{SeDefeat, SeDamage}));
}

TEST_F(CombatTest, ANeedleThatHitsAnEnemyDoesNotAlsoHitTheBoss) {
  w.BossPoses[0].boxLeft = -30;
  w.BossPoses[0].boxTop = -100;
  w.BossPoses[0].boxRight = 30;
  w.BossPoses[0].boxBottom = 0;
  InitBoss(w.boss, w.BossPoses, 800, 400);
  w.EnemyTypes[1].radius = 10;
  // The needle is spent on the enemy 5 px away, so the boss keeps the hp of 2300 it has after
  // InitBoss.
  FlyNeedle(800, 400);
  Enemy& e = AddEnemy(0, 1, 805, 400, 100);
  ResolveCombat(w);
  EXPECT_EQ(e.hp, 50);
  EXPECT_EQ(w.boss.hp, 2300);
}

// The needle meets an enemy that a sword or blast box has just killed in this
// frame: it is spent on that enemy (which is hit again and sounds its defeat
// a second time) and flies on to neither the next enemy nor the boss.
TEST_F(CombatTest, TheNeedleIsSpentOnAnEnemyABoxKilledInTheSameFrame) {
  MakeSounds();
  w.BossPoses[0].boxLeft = -30;
  w.BossPoses[0].boxTop = -100;
  w.BossPoses[0].boxRight = -10;  // its box clear of the sword box
  w.BossPoses[0].boxBottom = 0;
  InitBoss(w.boss, w.BossPoses, 800, 400);
  const int bossHp = w.boss.hp;
  w.EnemyTypes[1].radius = 10;
  FlyNeedle(800, 400);
  Enemy& killed = AddEnemy(3, 1, 805, 400, 50);
  Enemy& next = AddEnemy(7, 1, 795, 400, 100);
  // The box kills the first enemy (50 to 0). The needle then hits that freed enemy again, reaching
  // -50, and the defeat sound starts twice; the enemy at 795 and the boss are untouched.
  AddBox(0, 810, 390, 830, 410);  // touches the first enemy only
  SoundStartScope sounds;
  ResolveCombat(w);
  EXPECT_EQ(killed.active, 0);
  EXPECT_EQ(killed.hp, -50) << "the box and the needle";
  EXPECT_EQ(w.needle.state, 2);
  EXPECT_EQ(next.hp, 100);
  EXPECT_EQ(w.boss.hp, bossHp);
  EXPECT_EQ(sounds.SeStarts(SeDefeat), 2);
  EXPECT_EQ(sounds.SeStarts(SeDamage), 0);
}

TEST_F(CombatTest, CheckpointsPlayTheirSoundAndTheDoorIsSilent) {
  LoadTestSounds();
  ASSERT_GT(SeHandles[SeCheckpoint], 0);
  // Both checkpoints lie inside the player's window, 10 and 10.75 px away across. Both open, yet
  // the checkpoint sound is heard once, and the save comes from slot 6, with 310.75 truncated to
  // 310.
  w.checkpoints[1].state = 1;
  w.checkpoints[1].x = 290;
  w.checkpoints[1].y = 200;
  w.checkpoints[6].state = 1;
  w.checkpoints[6].x = 310.75f;
  w.checkpoints[6].y = 190;
  TakePlayedSounds();
  ResolveCombat(w);
  EXPECT_EQ(TakePlayedSounds(), std::vector<int>{SeCheckpoint});
  EXPECT_EQ(w.checkpoints[1].state, 2);
  EXPECT_EQ(w.checkpoints[6].state, 2);
  EXPECT_EQ(w.checkpointX, 310) << "the last in slot order is saved";
  EXPECT_EQ(w.checkpointY, 190);

  w.doors[0].state = 1;
  w.doors[0].x = 300;
  w.doors[0].y = 200;
  w.HeldKeys = HeldUp;
  // Opening the door with up held adds no sound to the list.
  ResolveCombat(w);
  EXPECT_EQ(w.doors[0].state, 2);
  EXPECT_TRUE(TakePlayedSounds().empty());
}

TEST(CircleHitsBoxTest, EdgesCornersAndSide) {
  AttackBox box;
  box.left = 0;
  box.top = 0;
  box.right = 20;
  box.bottom = 10;
  struct Case {
    float cx, cy, r;
    int32_t expected;
  } cases[] = {
      {5, -5, 5, 1},        // above, touching the top within r (border included)
      {5, -5.01f, 5, -1},   // just out of reach above
      {15, 15, 5, 0},       // below, centre right of the box's middle: side 0
      {-5, 5, 5, 1},        // left of the box, touching
      {25, 5, 5, 0},        // right of the box
      {-3, -4, 5, 1},       // top-left corner at distance 5: border included
      {-3, -4.01f, 5, -1},  // just beyond the corner
      {23, 14, 5, 0},       // bottom-right corner at distance 5
      {10, 5, 1, 0},        // centre exactly at the middle: not strictly right, side 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(CircleHitsBox(box, c.cx, c.cy, c.r), c.expected) << c.cx << "," << c.cy << " r " << c.r;
}

}  // namespace
