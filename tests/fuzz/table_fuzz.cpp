// One stage table through the game's loader, the other tables empty:
// Stage/map.txt through LoadTileTable, or one of Stage/enemy.txt,
// Stage/boss.txt and Stage/object.txt through LoadStageAssets. The table's
// path comes from the build (TABLE_PATH).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/stage_tables.h"
#include "game/world.h"
#include "tests/fuzz/fuzz_support.h"

#ifndef TABLE_PATH
#error "TABLE_PATH names the table this target reads"
#endif

namespace {

bool IsTileTable() { return std::string(TABLE_PATH) == "Stage/map.txt"; }

[[noreturn]] void Fail(const char* what, int index, int value) {
  std::fprintf(stderr, "%s: %s (entry %d, value %d)\n", TABLE_PATH, what, index, value);
  std::abort();
}

// What later code indexes by: a loaded table must not leave a value that
// points outside the game's tables.
void CheckWorld(const GameWorld& w) {
  for (int t = 0; t < EnemyTypeCount; ++t) {
    const int frames = w.EnemyTypes[t].frameCount;
    if (frames < 0 || frames > MaxEnemyFrames) Fail("enemy frame count out of range", t, frames);
    if (t >= AnimatedTypeCount && frames != 0) Fail("frames on a type without animation", t, frames);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::EnterPrivateWorkDir(argc, argv);
  fuzz::WritePicturesOfPlay();
  // The other tables are there and empty: they define nothing, as when they
  // are missing, but the loader finds them without searching the folder for
  // another spelling of the name.
  for (const char* table : {"Stage/map.txt", "Stage/enemy.txt", "Stage/boss.txt", "Stage/object.txt"}) {
    fuzz::WriteFile(table, "");
  }
  fuzz::StartHeadlessPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(TABLE_PATH, data, size);
  if (IsTileTable()) {
    auto map = std::make_unique<StageMap>();
    LoadTileTable(*map);
  } else {
    // One world for all runs, blanked before each (a fresh allocation of
    // this size costs more than the table reader).
    static GameWorld* const blank = new GameWorld();
    static GameWorld* const world = new GameWorld();
    *world = *blank;
    LoadStageAssets(*world);
    CheckWorld(*world);
  }
  return 0;
}
