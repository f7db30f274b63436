// Start-up, the frame loop, and the play scene with its transitions.
#include "game/scenes.h"

#include <cstdio>

#include "game/camera.h"
#include "game/combat.h"
#include "game/effects.h"
#include "game/input.h"
#include "game/objects.h"
#include "game/placements.h"
#include "game/player.h"
#include "game/projectiles.h"
#include "game/sequences.h"
#include "game/sound.h"
#include "game/stage_files.h"
#include "game/world.h"
#include "platform/platform.h"

int32_t CurrentScene, SceneTimer, FadeTimer, PictureIndex, MenuCursor;
uint8_t OptionsCancelled;
int32_t TitleImages[5], PauseMenuImages[3], BgmLevelImages[11], SeLevelImages[11];
int32_t PrologueImages[12], EndingImages[8];
int32_t ReadyBanner, StageClearBanner, BlackImage;

namespace {

void LoadNumberedImages(int32_t* table, int count, const char* format, int first) {
  char path[PathCapacity];
  for (int i = 0; i < count; ++i) {
    FormatPath(path, format, first + i);
    table[i] = LoadImageFile(path, 0);
  }
}

// The music piece of the current stage.
int32_t CurrentMusic() {
  int index = World.musicIndex;
  if (index < 0 || index >= BgmSlotCount) return -1;
  return BgmHandles[index];
}

// After a miss: restart by the retry mode. Mode 1 restarts the stage's first
// area; every other value restarts at the last checkpoint of the stage, as 0
// does, so an unknown mode never leaves the game in the miss overlay.
void RetryAfterMiss() {
  HaltSound(CurrentMusic());
  bool fromCheckpoint = GameSettings.slot[SlotRetryMode] != RetryAtFirstArea;
  StartArea(World.stage, World.area, GameSettings, fromCheckpoint, false);
  if (BackToTitleIfAreaFailed()) return;
  PictureIndex = 0;
  CurrentScene = SceneReady;
  SceneTimer = 0;
  FadeTimer = -1;
}

}  // namespace

bool BackToTitleIfAreaFailed() {
  if (!LastAreaLoadFailed()) return false;
  char path[PathCapacity];
  FormatPath(path, "Stage/stage%d%d.txt", World.stage, World.area);
  std::fprintf(stderr, "Tindrelle: the area file \"%s\" is missing or cannot be used; back to the title.\n",
               path);
  for (int32_t handle : BgmHandles) HaltSound(handle);
  PlayBgmLooped(BgmTitle);
  MenuCursor = 0;
  PictureIndex = 0;
  FadeTimer = -1;
  SceneTimer = 0;
  CurrentScene = SceneTitle;
  return true;
}

int WinMain() {
  if (InitGame() == -1) {
    // Closed while loading: the sounds and pictures loaded so far are let go
    // before the program ends, so the audio thread stops mixing them first.
    ShutdownPlatform();
    return -1;
  }
  PresentFrame();
  for (;;) {
    if (PumpWindowMessages() == -1) break;
    if (RunFrame() != 0) break;
  }
  ShutdownPlatform();
  return 0;
}

int InitGame() {
  MenuCursor = 0;
  ConfigureScreen(640, 480, 32, 60);
  SetRunWhenInactive(1);
  ChangeWindowMode(1);
  EnableLogFile(0);
  SetWindowIconResource(103);
  SetWindowCaption("Tindrelle");
  if (InitPlatform() == -1) return -1;
  SelectDrawTarget(-2);

  LoadSettings(GameSettings);
  LoadSounds();
  ApplyVolumes(GameSettings);

  for (int i = 0; i < 3; ++i) {
    char path[PathCapacity];
    FormatPath(path, "Image/menu%d.png", i + 1);
    PauseMenuImages[i] = LoadImageFile(path, 0);
  }
  TitleImages[0] = LoadImageFile("Image/title1.png", 0);
  TitleImages[1] = LoadImageFile("Image/title2.png", 0);
  TitleImages[2] = LoadImageFile("Image/title3.png", 0);
  TitleImages[3] = LoadImageFile("Image/option_bgm.png", 0);
  TitleImages[4] = LoadImageFile("Image/option_se.png", 0);
  if (PumpWindowMessages() == -1) return -1;

  LoadNumberedImages(BgmLevelImages, 11, "Image/option/option_bgm%02d.png", 0);
  LoadNumberedImages(SeLevelImages, 11, "Image/option/option_se%02d.png", 0);
  if (PumpWindowMessages() == -1) return -1;

  LoadNumberedImages(EndingImages, 8, "Image/ending%02d.png", 1);
  LoadNumberedImages(PrologueImages, 12, "Image/prologue%02d.png", 1);
  ReadyBanner = LoadImageFile("Image/font_ready.png", 0);
  StageClearBanner = LoadImageFile("Image/font_stageclear.png", 0);
  BlackImage = LoadImageFile("Image/Black.png", 0);
  if (PumpWindowMessages() == -1) return -1;

  LoadStageAssets(World);
  if (PumpWindowMessages() == -1) return -1;

  CurrentScene = SceneTitle;
  PlayBgmLooped(BgmTitle);
  MenuCursor = 0;
  SceneTimer = -1;
  return 0;
}

int RunFrame() {
  PresentFrame();
  ClearDrawTarget();
  PollKeyPresses(Keys);
  switch (CurrentScene) {
    case SceneTitle: return RunTitleScene();
    case SceneReady: return RunReadyScene();
    case ScenePlay: return RunPlayScene();
    case ScenePause: return RunPauseScene();
    case SceneAreaOut: return RunAreaOutScene();
    case SceneAreaIn: return RunAreaInScene();
    case SceneStageClear: return RunStageClearScene();
    case SceneOptions: return RunOptionsScene();
    case ScenePrologue: return RunPrologueScene();
    case SceneEnding: return RunEndingScene();
    case SceneBossBeaten: return RunBossBeatenScene();
    default: return 0;
  }
}

int RunPlayScene() {
  GameWorld& world = World;
  PollHeldKeys(world);
  DrawBackground(world.map);
  AgeAttackBoxes(world);
  UpdateStageObjects(world);
  DrawCheckpointsAndDoors(world);
  UpdateEnemies(world);
  UpdateAndDrawPlayer(world, Keys);
  DrawFrontBackground(world.map);
  DrawMap(world.map);
  UpdateProjectiles();
  UpdateEffects(world);
  ResolveCombat(world);
  int32_t result = StepMissAndClear(world);

  // The door leads on once it is entered and its opening has run. The count
  // stops at 13 and also runs under the pause, so any count from 12 on counts.
  const ExitDoor& door = world.doors[0];
  bool doorTaken = false;
  if (door.state == 2 && (door.frameCount == 0 || door.count >= 12)) {
    CurrentScene = SceneAreaOut;
    FadeTimer = -1;
    PictureIndex = 0;
    SceneTimer = -1;
    doorTaken = true;
  }

  // Esc, while the miss step of this frame still allows pausing, opens the
  // pause unless the door was taken; either way the result waits (the step
  // keeps reporting it), and only a door frame with nothing to act on still
  // follows the player and counts.
  if (Keys.pressed[KeyEsc] && world.pauseAllowed) {
    if (!doorTaken) {
      CurrentScene = ScenePause;
      MenuCursor = 0;
      return 0;
    }
    if (result != StepContinue) return 0;
  }

  switch (result) {
    case StepMissOver:
      RetryAfterMiss();
      return 0;
    case StepStageClear:
      HaltSound(CurrentMusic());
      PictureIndex = 0;
      CurrentScene = SceneStageClear;
      SceneTimer = -1;
      FadeTimer = -1;
      return 0;
    case StepBossBeaten:
      PictureIndex = 0;
      CurrentScene = SceneBossBeaten;
      SceneTimer = -1;
      FadeTimer = -1;
      return 0;
    default:
      break;
  }

  UpdateCamera(world.map, world.player.x, world.player.y);
  world.areaFrames += 1;
  return 0;
}
