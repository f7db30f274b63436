/*
 * Support for the benchmarks. It starts the game headless in a data folder and drives it with
 * scripted keys. It can take the game straight into stage 1 area 1, walk it there, or fill every
 * table in view for a worst-case frame. Game state is copied into numbered snapshot slots and
 * back. Link-time wrappers around image loading and release record each path by handle and in load
 * order. StartGameHeadless has to run before the area and table builders, and a slot has to be
 * filled with TakeSnapshot before RestoreSnapshot reads it.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "game/area.h"
#include "game/enemies.h"
#include "game/effects.h"
#include "game/input.h"
#include "game/player.h"
#include "game/projectiles.h"
#include "game/scenes.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

// Indexed by image handle and grown on demand. An entry is cleared when that handle is released,
// so only images still loaded keep a path.
std::vector<std::string> PathsByHandle;
// Every successful load in order, repeats included, and never trimmed by releases.
std::vector<std::string> LoadOrder;

// A snapshot holds the whole World plus the scene globals a frame reads.
struct Snapshot {
  GameWorld world;
  KeyInput keys;
  int32_t scene = 0, sceneTimer = 0, fadeTimer = 0, pictureIndex = 0, menuCursor = 0;
};
Snapshot Snapshots[SnapshotSlots];

void HoldKeys(bool right, bool z) {
  // The same static buffer is passed on every call. All keys are cleared first, then only right
  // and Z are set.
  static uint8_t down[256];
  std::fill(std::begin(down), std::end(down), 0);
  down[ScanRight] = right ? 1 : 0;
  down[ScanZ] = z ? 1 : 0;
  SetScriptedKeys(down);
}

// Straight into play, as the replay harness's --start 1:1 does.
void StartStageOneDirectly() {
  // The title music is halted because the title scene is skipped.
  HaltSound(BgmHandles[BgmTitle]);
  World.checkpointX = World.checkpointY = -1;
  World.checkpointArea = World.checkpointStage = -1;
  World.stage = 1;
  World.area = 1;
  StartArea(1, 1, GameSettings, false, false);
  CurrentScene = ScenePlay;
  SceneTimer = 0;
  FadeTimer = -1;
  PictureIndex = 0;
  MenuCursor = 0;
}

}  // namespace

// ---- image loads, wrapped at link time ---------------------------------------------

extern "C" int __real__Z13LoadImageFilePKci(const char* path, int flags);
extern "C" int __real__Z12ReleaseImagei(int image);

// Only a positive handle with a path is recorded. Handle 7 with a table of size 3 grows the table
// to 8.
extern "C" int __wrap__Z13LoadImageFilePKci(const char* path, int flags) {
  int handle = __real__Z13LoadImageFilePKci(path, flags);
  if (handle > 0 && path != nullptr) {
    if (PathsByHandle.size() <= static_cast<size_t>(handle)) PathsByHandle.resize(handle + 1);
    PathsByHandle[handle] = path;
    LoadOrder.emplace_back(path);
  }
  return handle;
}

extern "C" int __wrap__Z12ReleaseImagei(int image) {
  int result = __real__Z12ReleaseImagei(image);
  // The path is cleared only when the release reports 0 and the handle lies in the table.
  if (result == 0 && image > 0 && static_cast<size_t>(image) < PathsByHandle.size()) {
    PathsByHandle[image].clear();
  }
  return result;
}

const std::vector<std::string>& LoadedImagePaths() { return PathsByHandle; }
const std::vector<std::string>& ImageLoadOrder() { return LoadOrder; }
void ClearImageLoadLog() {
  PathsByHandle.clear();
  LoadOrder.clear();
}

// ---- data and start-up ------------------------------------------------------------------

std::string DemoDataDir() {
  // The environment variable overrides the build-time folder.
  if (const char* env = std::getenv("TINDRELLE_BENCH_DATA")) return env;
  return TINDRELLE_DEMO_DATA;
}

std::string LongEndingDataDir() {
  if (const char* env = std::getenv("TINDRELLE_BENCH_LONG_DATA")) return env;
  return TINDRELLE_LONG_ENDING_DATA;
}

bool StartGameHeadless(const std::string& dir) {
  std::filesystem::current_path(dir);
  SetHeadless(true);
  // No keys are held during start-up.
  HoldKeys(false, false);
  return InitGame() == 0;
}

void EnterTypicalArea(int walkFrames) {
  StartStageOneDirectly();
  SetDrawingEnabled(false);
  // Right is held every frame and Z pressed on frames 0, 40, 80 and so on. A walk of 240 frames
  // gives six presses.
  for (int frame = 0; frame < walkFrames; ++frame) {
    HoldKeys(true, frame % 40 == 0);
    PumpWindowMessages();
    RunFrame();
  }
  // Right stays held after the walk, and the window messages are pumped once more.
  HoldKeys(true, false);
  PumpWindowMessages();
}

std::string BuildFullTables() {
  EnterTypicalArea(30);
  GameWorld& w = World;
  // Everything below is placed relative to the camera, so it all lies in view.
  const float cx = w.map.cameraX, cy = w.map.cameraY;

  // Enemy types with a picture and a box, colliding move types (0 walker,
  // 2 patrol) that fire every frame: even slots shoot bullets at the player,
  // odd ones beams.
  std::vector<int> types;
  for (int t = 0; t < EnemyTypeCount; ++t) {
    const SpriteRecord& s = w.EnemyTypes[t];
    if (t == 2 || t == 10) continue;  // the needle and the bomb pictures
    if (s.handle > 0 && s.boxRight > s.boxLeft && s.boxBottom > s.boxTop) types.push_back(t);
  }
  std::vector<int> bulletRows;
  for (int b = 0; b < BulletSpriteCount; ++b) {
    if (w.BulletSprites[b].handle > 0) bulletRows.push_back(b);
  }
  if (types.empty() || bulletRows.empty()) return "no enemy types or bullet pictures";

  for (Enemy& e : w.enemies) e = Enemy{};
  w.enemyCursor = 0;
  int enemies = 0;
  // Enemies sit on a grid 11 columns wide, 56 px apart, with rows 44 px apart. i = 12 lands in
  // column 1, row 1, at cx + 86, cy + 74.
  for (int i = 0; i < EnemyRingLast + 1; ++i) {
    float x = cx + 30.0f + static_cast<float>(i % 11) * 56.0f;
    float y = cy + 30.0f + static_cast<float>(i / 11) * 44.0f;
    int type = types[i % types.size()];
    int slot = SpawnEnemy(500, x, y, 0.0f, 1.0f, (i % 2) ? 90.0f : 270.0f, type, 0);
    // A failed spawn is skipped and not counted.
    if (slot < 0) continue;
    int move = (i % 3 == 0) ? 0 : 2;
    int bullet = bulletRows[i % bulletRows.size()];
    SetEnemyBehaviour(slot, move, 0, 0, static_cast<int>(x + 80.0f), 0, (i % 2) ? 4 : 2, bullet, 150,
                      666, 1, 0.0f);
    w.enemies[slot].count = 7;
    ++enemies;
  }

  for (Bullet& b : w.bullets) b = Bullet{};
  w.bulletCursor = 0;
  int bullets = 0;
  for (int i = 0; i < BulletCapacity; ++i) {
    float x = cx + 20.0f + static_cast<float>(i % 10) * 62.0f;
    float y = cy + 20.0f + static_cast<float>(i / 10) * 46.0f;
    int row = bulletRows[i % bulletRows.size()];
    // Direction (i * 37) % 360 spreads the bullets over many angles. i = 10 gives 10 degrees.
    SpawnBullet(row, x, y, 0.5f, static_cast<float>((i * 37) % 360), (i * 37) % 360);
  }
  // Bullets are counted by state after spawning, not by calls made.
  for (const Bullet& b : w.bullets) bullets += b.state == 1 ? 1 : 0;

  for (Beam& b : w.beams) b = Beam{};
  w.beamCursor = 0;
  int beams = 0;
  for (int i = 0; i <= BeamRingLast; ++i) {
    float x = cx + 40.0f + static_cast<float>(i % 9) * 64.0f;
    float y = cy + 36.0f + static_cast<float>(i / 9) * 38.0f;
    float dir = static_cast<float>((i * 53) % 360);
    if (SpawnBeam(x, y, 1.0f, 16.0f, 0.0f, 2.0f, 0.0f, 0.5f, dir, dir, 0.0f, 25.0f,
                  bulletRows[i % bulletRows.size()]) >= 0) {
      ++beams;
    }
  }

  // Stage objects of every type, spread over the view.
  int objectTypes = 0;
  for (int t = 0; t < ObjectTypeCount; ++t) objectTypes += w.ObjectTypes[t].handle > 0 ? 1 : 0;
  // Guards the modulo below against a division by zero when no object type has a picture.
  if (objectTypes == 0) objectTypes = 1;
  for (int i = 0; i < ObjectCapacity; ++i) {
    StageObject& o = w.objects[i];
    o = StageObject{};
    o.x = cx + 40.0f + static_cast<float>(i % 10) * 60.0f;
    o.y = cy + 20.0f + static_cast<float>(i / 10) * 50.0f;
    o.active = 1;
    // Types cycle through the first objectTypes entries of the table.
    o.typeSprite = &w.ObjectTypes[i % objectTypes];
  }
  w.objectCount = ObjectCapacity;

  // Attack boxes around the player that stay for the frame.
  for (AttackBox& a : w.attackBoxes) a = AttackBox{};
  w.attackBoxCursor = 0;
  for (int i = 0; i < AttackBoxCapacity; ++i) {
    float left = w.player.x - 120.0f + static_cast<float>(i % 5) * 50.0f;
    float top = w.player.y - 60.0f + static_cast<float>(i / 5) * 30.0f;
    SpawnAttackBox(w, left, top, left + 40.0f, top + 24.0f);
  }
  // Only slots with a nonzero kind are counted and given life 1000. That life lets each box
  // outlast AgeAttackBoxes during the timed frame.
  int boxes = 0;
  for (AttackBox& a : w.attackBoxes) {
    if (a.kind != 0) {
      a.life = 1000;
      ++boxes;
    }
  }

  for (Effect& e : w.effects) e = Effect{};
  w.effectCursor = 0;
  for (int i = 0; i < EffectCapacity; ++i) {
    float x = cx + 30.0f + static_cast<float>(i % 10) * 60.0f;
    float y = cy + 30.0f + static_cast<float>(i / 10) * 44.0f;
    SpawnHitFlash(w, x, y, 1.0f, 0.05f, 0.5f, -0.5f);
  }
  int effects = 0;
  for (const Effect& e : w.effects) effects += e.active ? 1 : 0;

  int objects = 0;
  for (const StageObject& o : w.objects) objects += o.active ? 1 : 0;
  return std::to_string(enemies) + " enemies, " + std::to_string(bullets) + " bullets, " +
         std::to_string(beams) + " beams, " + std::to_string(objects) + " objects, " +
         std::to_string(boxes) + " attack boxes, " + std::to_string(effects) + " effects";
}

void TakeSnapshot(int slot) {
  Snapshot& snapshot = Snapshots[slot];
  snapshot.world = World;
  snapshot.keys = Keys;
  snapshot.scene = CurrentScene;
  snapshot.sceneTimer = SceneTimer;
  snapshot.fadeTimer = FadeTimer;
  snapshot.pictureIndex = PictureIndex;
  snapshot.menuCursor = MenuCursor;
}

void RestoreSnapshot(int slot) {
  const Snapshot& snapshot = Snapshots[slot];
  // A plain assignment copies the world as it stands. Restores always read the same saved state,
  // so repeated restores give identical starts.
  World = snapshot.world;  // the grid pointer is shared, never freed here
  Keys = snapshot.keys;
  CurrentScene = snapshot.scene;
  SceneTimer = snapshot.sceneTimer;
  FadeTimer = snapshot.fadeTimer;
  PictureIndex = snapshot.pictureIndex;
  MenuCursor = snapshot.menuCursor;
}

double NowSeconds() {
  // Only differences between two calls are meaningful, since the steady clock's epoch is
  // unspecified.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sorts the caller's vector in place. An even count averages the two middle values, so {1,3,5,9}
// gives 4, and an empty vector gives 0.
double Median(std::vector<double>& values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
