// The boss of stage 4: it stands still, summons minions while it is strong and
// sweeps a growing beam to its left once it is weakened.
#include "game/boss.h"

#include "game/projectiles.h"
#include "platform/platform.h"

int32_t BossBeamSlot = -1;

namespace {

constexpr int32_t WeakHp = 600;     // at or below: second pose and the beam phases
constexpr int32_t CycleLength = 210;
constexpr int32_t BeamStart = 33;   // the beam appears
constexpr int32_t BeamLastGrowth = 190;
constexpr int32_t PhaseEnd = 205;   // beam removed, next state

void ChangeState(Boss& boss, int32_t state) {
  boss.state = state;
  boss.count = -1;  // the next step brings it to 0
}

Beam* HeldBeam(GameWorld& world) {
  if (BossBeamSlot < 0 || BossBeamSlot >= BeamCapacity) return nullptr;
  return &world.beams[BossBeamSlot];
}

// The beam's length k steps of two frames into its phase: it grows out to
// 246 F at its longest and falls back.
float BeamLength(double factor, int32_t k) {
  const double n = k + 1;
  return static_cast<float>(factor * (n * static_cast<double>(12.3f) -
                                      static_cast<double>(0.15f) * n * (k + 2)));
}

void RunBeamPhase(Boss& boss, GameWorld& world, int32_t t) {
  const bool strong = boss.state == BossBeamStrong;
  const double factor = strong ? 1.6 : 1.3;
  if (t == BeamStart) {
    // Points left from just in front of the boss; a full beam ring leaves the
    // phase without a beam.
    BossBeamSlot = SpawnBeam(boss.x - 21, boss.y + 10, 1.0f, 0.0f, 0.0f, 16.0f, 0.0f, 0.0f, 90.0f,
                             90.0f, 0.0f, 40.0f, 3);
    if (BossBeamSlot < 0 || BossBeamSlot >= BeamCapacity) BossBeamSlot = -1;
  }
  if (t >= BeamStart && t <= BeamLastGrowth) {
    Beam* beam = HeldBeam(world);
    if (beam != nullptr && beam->active != 0) beam->length = BeamLength(factor, (t - BeamStart) / 2);
  }
  if (t == PhaseEnd) {
    if (Beam* beam = HeldBeam(world)) beam->active = 0;
    BossBeamSlot = -1;
    ChangeState(boss, strong ? BossSummon : BossBeamStrong);
  }
}

}  // namespace

void ResetBoss(Boss& boss) {
  boss.count = 0;
  boss.state = BossWait;
  boss.poseIndex = 0;
  boss.active = 1;
}

void InitBoss(Boss& boss, const SpriteRecord* poseTable, float x, float y) {
  ResetBoss(boss);
  boss.x = x;
  boss.y = y;
  boss.poseSprite = poseTable != nullptr ? &poseTable[0] : nullptr;
  boss.hp = 2300;
  boss.poseTable = poseTable;
  boss.think = BossThink;
  BossBeamSlot = -1;
}

void UpdateBoss(Boss& boss) {
  ++boss.count;
  if (boss.poseTable != nullptr) boss.poseSprite = &boss.poseTable[boss.poseIndex];
}

void BossThink(ThinkContext& context) {
  context.summon = 0;
  if (context.boss == nullptr || context.world == nullptr) return;
  Boss& boss = *context.boss;
  GameWorld& world = *context.world;

  const bool weak = boss.hp <= WeakHp;
  boss.poseIndex = weak ? 1 : 0;
  const int32_t t = boss.count % CycleLength;

  switch (boss.state) {
    case BossWait:
      if (boss.count == 90) ChangeState(boss, weak ? BossBeam : BossSummon);
      break;
    case BossSummon:
      if (weak) {
        if (t == 20) context.summon = 1;
        if (t == 60) ChangeState(boss, BossBeam);
      } else {
        if (t == 10) context.summon = 1;
        if (t == PhaseEnd) ChangeState(boss, BossWait);
      }
      break;
    case BossBeam:
    case BossBeamStrong:
      RunBeamPhase(boss, world, t);
      break;
    default:
      break;
  }
}

void DrawBoss(const Boss& boss, float cameraX, float cameraY) {
  if (boss.poseSprite == nullptr) return;
  const SpriteRecord& pose = *boss.poseSprite;
  const float hw = static_cast<float>(pose.width) / 2.0f;
  const float hh = static_cast<float>(pose.height) / 2.0f;
  // The picture is centred 80 px above the boss's position and spans one
  // pixel more than the image each way.
  const float cy = boss.y - 80;
  const float left = boss.x - hw - cameraX;
  const float right = boss.x + hw + 1 - cameraX;
  const float top = cy - hh - cameraY;
  const float bottom = cy + hh + 1 - cameraY;
  DrawImageQuad(left, top, right, top, right, bottom, left, bottom, pose.handle, 1);
}

bool BossBoxOverlaps(const Boss& boss, float left, float top, float right, float bottom) {
  if (boss.poseTable == nullptr) return false;
  const SpriteRecord& pose = boss.poseTable[boss.poseIndex];
  const float boxLeft = boss.x + static_cast<float>(pose.boxLeft);
  const float boxRight = boss.x + static_cast<float>(pose.boxRight);
  const float boxTop = boss.y + static_cast<float>(pose.boxTop);
  const float boxBottom = boss.y + static_cast<float>(pose.boxBottom);
  return boxLeft < right && boxRight > left && boxBottom > top && boxTop < bottom;
}
