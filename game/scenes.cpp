// Start-up, the frame loop and the dispatch to the current scene.
#include "game/scenes.h"

#include "game/input.h"
#include "game/menu_scenes.h"
#include "game/picture_files.h"
#include "game/scene_kit.h"
#include "game/sound.h"
#include "game/stage_scenes.h"
#include "game/stage_tables.h"
#include "game/world.h"
#include "platform/platform.h"

namespace {

// The window: the view's size in 32-bit colour at 60 frames a second, kept
// running when it loses the focus, with the game's icon and caption.
constexpr int ColourDepth = 32;
constexpr int FramesPerSecond = 60;
constexpr int GameIconResource = 103;
constexpr int BackScreen = -2;
constexpr int NoImageFlags = 0;

// Loads count pictures whose file names carry the numbers first, first + 1, ...

void LoadNumberedImages(int32_t* table, int count, const char* format, int first) {
  char path[PathCapacity];
  for (int i = 0; i < count; ++i) {
    FormatPath(path, format, first + i);
    table[i] = LoadImageFile(path, NoImageFlags);
  }
}

}  // namespace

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
  ConfigureScreen(ViewWidth, ViewHeight, ColourDepth, FramesPerSecond);
  SetRunWhenInactive(1);
  ChangeWindowMode(1);
  EnableLogFile(0);
  SetWindowIconResource(GameIconResource);
  SetWindowCaption("Tindrelle");
  if (InitPlatform() == -1) return -1;
  SelectDrawTarget(BackScreen);

  LoadSettings(GameSettings);
  LoadSounds();
  ApplyVolumes(GameSettings);

  LoadNumberedImages(PauseMenuImages, PauseMenuPictureCount, "Image/menu%d.png", 1);
  TitleImages[0] = LoadImageFile("Image/title1.png", NoImageFlags);
  TitleImages[1] = LoadImageFile("Image/title2.png", NoImageFlags);
  TitleImages[2] = LoadImageFile("Image/title3.png", NoImageFlags);
  TitleImages[3] = LoadImageFile("Image/option_bgm.png", NoImageFlags);
  TitleImages[4] = LoadImageFile("Image/option_se.png", NoImageFlags);
  if (PumpWindowMessages() == -1) return -1;

  LoadNumberedImages(BgmLevelImages, VolumeLevelCount, "Image/option/option_bgm%02d.png", 0);
  LoadNumberedImages(SeLevelImages, VolumeLevelCount, "Image/option/option_se%02d.png", 0);
  if (PumpWindowMessages() == -1) return -1;

  LoadNumberedImages(EndingImages, EndingPictureCount, "Image/ending%02d.png", 1);
  LoadNumberedImages(PrologueImages, ProloguePictureCount, "Image/prologue%02d.png", 1);
  ReadyBanner = LoadImageFile("Image/font_ready.png", NoImageFlags);
  StageClearBanner = LoadImageFile("Image/font_stageclear.png", NoImageFlags);
  BlackImage = LoadImageFile("Image/Black.png", NoImageFlags);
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
