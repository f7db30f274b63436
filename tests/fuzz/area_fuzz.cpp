// An area file through StartArea (stage 1, area 1), then 30 frames of play
// with a fixed key script, all on the headless platform. The four stage
// tables of tests/fuzz/tables and a picture for every name of play are in
// place, as in a real data set.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "game/area.h"
#include "game/input.h"
#include "game/scenes.h"
#include "game/sound.h"
#include "game/stage_tables.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int PlayFrames = 30;

// Pixel work is the bulk of a frame's time on the software renderer (and
// more so under the sanitizers), so only the last frame really draws; the
// others make every draw call and skip the pixels. That keeps the runs fast
// and still puts the positions and sizes the area file leads to through the
// renderer.
bool DrawsPixels(int frame) { return frame == PlayFrames - 1; }

// The world as LoadStageAssets left it, before any area.
GameWorld* pristine = nullptr;

// Keys held in each frame: walk right throughout, jump, strike, throw the
// needle and the bomb, and press Up where doors open.
void HoldKeysOfFrame(int frame) {
  static uint8_t down[256];
  std::memset(down, 0, sizeof down);
  down[ScanRight] = frame < 24 ? 1 : 0;
  down[ScanLeft] = frame >= 24 ? 1 : 0;
  down[ScanSpace] = (frame >= 2 && frame < 8) || (frame >= 16 && frame < 19) ? 1 : 0;
  down[ScanZ] = frame == 9 || frame == 26 ? 1 : 0;
  down[ScanX] = frame == 12 ? 1 : 0;
  down[ScanC] = frame == 20 ? 1 : 0;
  down[ScanUp] = frame >= 21 && frame < 24 ? 1 : 0;
  SetScriptedKeys(down);
}

// Back to the world before the previous input: release what that area held
// (its grid and background pictures) so nothing piles up across runs.
void ResetWorld() {
  StageMap& map = World.map;
  if (map.background.handle > 0) ReleaseImage(map.background.handle);
  if (map.frontBackground.handle > 0) ReleaseImage(map.frontBackground.handle);
  delete[] map.grid;
  map.grid = nullptr;
  World = *pristine;
  Keys = KeyInput{};
  CurrentScene = ScenePlay;
  SceneTimer = 0;
  FadeTimer = -1;
  PictureIndex = 0;
  MenuCursor = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::EnterPrivateWorkDir(argc, argv);
  for (const char* table : {"map.txt", "enemy.txt", "boss.txt", "object.txt"}) {
    fuzz::WriteFile(std::string("Stage/") + table,
                    fuzz::ReadFile(std::string(TINDRELLE_FUZZ_TABLES "/") + table));
  }
  fuzz::WritePicturesOfPlay();
  fuzz::StartHeadlessPlatform();
  LoadSettings(GameSettings);
  LoadStageAssets(World);
  pristine = new GameWorld(World);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetWorld();
  fuzz::WriteFile("Stage/stage11.txt", data, size);
  // As the end of the prologue starts the first area.
  World.checkpointX = World.checkpointY = World.checkpointArea = World.checkpointStage = -1;
  World.stage = 1;
  World.area = 1;
  StartArea(1, 1, GameSettings, false, false);
  CurrentScene = ScenePlay;
  for (int frame = 0; frame < PlayFrames; ++frame) {
    HoldKeysOfFrame(frame);
    SetDrawingEnabled(DrawsPixels(frame));
    PumpWindowMessages();
    RunFrame();
  }
  return 0;
}
