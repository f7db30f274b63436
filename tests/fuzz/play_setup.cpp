/*
 * Sets up a work folder from the demo stage folder, starts the game headless once, and keeps
 * copies of the world, settings and boss beam slot that InitGame left. Each input then runs
 * ResetPlay (restore those copies, or reload the tables into a fresh world), StartPlayAt,
 * CheckPlayState after each step, EndPlay to free the area, and PutBackDemoFile for every file it
 * replaced. SetUpPlay must come first, because ResetPlay dereferences startWorld.
 */
#include "tests/fuzz/play_setup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "game/area.h"
#include "game/boss.h"
#include "game/input.h"
#include "game/scenes.h"
#include "game/sound.h"
#include "game/stage_tables.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

#ifndef TINDRELLE_DEMO_STAGE
#error "TINDRELLE_DEMO_STAGE names the folder of the demo stage tables and areas"
#endif

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// The view is 18 by 14 tiles; smaller maps are padded up to it.
constexpr int ViewColumns = 18;
constexpr int ViewRows = 14;

// Demo file contents keyed by their "Stage/<name>" path, read once in SetUpPlay; PutBackDemoFile
// uses them to decide between rewriting and removing a file.
std::map<std::string, std::string> demoFiles;
GameWorld* startWorld = nullptr;
Settings startSettings;
int32_t startBossBeamSlot = -1;

// The abort ends the process, so libFuzzer records the input as a crash together with this
// message.
[[noreturn]] void Fail(const char* when, const char* what, long value) {
  std::fprintf(stderr, "play state %s: %s (%ld)\n", when, what, value);
  std::abort();
}

// Both bounds are inclusive, so a capacity of 8 allows cursors 0 to 7.
void CheckRange(const char* when, const char* what, long value, long low, long high) {
  if (value < low || value > high) Fail(when, what, value);
}

}  // namespace

void SetUpPlay() {
  for (const auto& entry : fs::directory_iterator(TINDRELLE_DEMO_STAGE)) {
    const std::string path = "Stage/" + entry.path().filename().string();
    demoFiles[path] = ReadFile(entry.path().string());
    WriteFile(path, demoFiles[path]);
  }
  WritePicturesOfPlay();
  SetHeadless(true);
  uint8_t none[256] = {};
  SetScriptedKeys(none);
  // If start-up fails, no input could run, so the whole target stops here.
  if (InitGame() == -1) {
    std::fprintf(stderr, "tindrelle fuzz: the game does not start headless\n");
    std::abort();
  }
  // The copy is taken after InitGame, so each input begins from the started game without running
  // start-up again.
  startWorld = new GameWorld(World);
  startSettings = GameSettings;
  startBossBeamSlot = BossBeamSlot;
}

void ResetPlay(bool reloadTables) {
  // Sounds from the previous input are halted so they do not carry over.
  for (int32_t handle : BgmHandles) HaltSound(handle);
  for (int32_t handle : SeHandles) HaltSound(handle);
  // The input has replaced tables in the folder, so a blank world reads them again; otherwise the
  // start copy is enough.
  if (reloadTables) {
    World = GameWorld{};
    LoadStageAssets(World);
  } else {
    World = *startWorld;
  }
  GameSettings = startSettings;
  EditSettings = startSettings;
  BossBeamSlot = startBossBeamSlot;
  Keys = KeyInput{};
  CurrentScene = ScenePlay;
  SceneTimer = 0;
  FadeTimer = -1;
  PictureIndex = 0;
  MenuCursor = 0;
  OptionsCancelled = 0;
}

void EndPlay() {
  StageMap& map = World.map;
  // Only positive handles are released; setting them to -1 afterwards means a second EndPlay
  // releases nothing.
  if (map.background.handle > 0) ReleaseImage(map.background.handle);
  if (map.frontBackground.handle > 0) ReleaseImage(map.frontBackground.handle);
  map.background.handle = map.frontBackground.handle = -1;
  delete[] map.grid;
  map.grid = nullptr;
}

bool StartPlayAt(int stage, int area) {
  HaltSound(BgmHandles[BgmTitle]);
  // A value of -1 means no checkpoint, so one saved by an earlier input cannot place the restart.
  World.checkpointX = World.checkpointY = -1;
  World.checkpointArea = World.checkpointStage = -1;
  World.stage = stage;
  World.area = area;
  if (area == 1) {
    StartArea(stage, area, GameSettings, false, false);
  } else {
    // Later areas first set life and max life to MaxLife before StartArea.
    World.life = World.maxLife = MaxLife;
    StartArea(stage, area, GameSettings, false, true);
  }
  if (BackToTitleIfAreaFailed()) return false;
  CurrentScene = ScenePlay;
  SceneTimer = 0;
  FadeTimer = -1;
  PictureIndex = 0;
  MenuCursor = 0;
  return true;
}

void PutBackDemoFile(const std::string& path) {
  const auto found = demoFiles.find(path);
  if (found == demoFiles.end()) {
    // A table the demo folder lacks is removed, so it cannot affect the next input.
    RemoveFile(path);
  } else {
    WriteFile(path, found->second);
  }
}

void CheckPlayState(const char* when) {
  const GameWorld& w = World;
  if (w.map.grid == nullptr) Fail(when, "no tile grid", 0);
  // An upper bound of 1L << 31 leaves only the lower bound, the view size, to check.
  CheckRange(when, "map width below the view", w.map.width, ViewColumns, 1L << 31);
  CheckRange(when, "map height below the view", w.map.height, ViewRows, 1L << 31);
  CheckRange(when, "bullet cursor", w.bulletCursor, 0, BulletCapacity - 1);
  CheckRange(when, "beam cursor", w.beamCursor, 0, BeamCapacity - 1);
  CheckRange(when, "enemy cursor", w.enemyCursor, 0, EnemyCapacity - 1);
  CheckRange(when, "effect cursor", w.effectCursor, 0, EffectCapacity - 1);
  CheckRange(when, "attack box cursor", w.attackBoxCursor, 0, AttackBoxCapacity - 1);
  CheckRange(when, "object count", w.objectCount, 0, ObjectCapacity);
  CheckRange(when, "checkpoint count", w.checkpointCount, 0, CheckpointCapacity);
  CheckRange(when, "placement count", w.placementCount, 0, PlacementCapacity);
  for (int i = 0; i < w.placementCount; ++i) {
    CheckRange(when, "placement enemy type", w.placements[i].typeId, 0, EnemyTypeCount - 1);
    // A placement's bullet number is kept as read: only a shot uses it, and
    // a shot refuses a number outside the bullet table.
  }
  for (int t = 0; t < EnemyTypeCount; ++t) {
    // Types from AnimatedTypeCount onward must have zero frames.
    CheckRange(when, "enemy frame count", w.EnemyTypes[t].frameCount, 0,
               t < AnimatedTypeCount ? MaxEnemyFrames : 0);
  }
}

}  // namespace fuzz
