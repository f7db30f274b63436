// Start-up, the frame loop and the dispatch to the current scene.
#include "game/scenes.h"

#include "game/input.h"
#include "game/load_report.h"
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

// Loads count pictures whose file names carry the numbers first, first + 1, ...

void LoadNumberedImages(int32_t* table, int count, const char* format, int first) {
  char path[PathCapacity];
  for (int i = 0; i < count; ++i) {
    FormatPath(path, format, first + i);
    table[i] = LoadPicture(path);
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
  BeginLoadReport();
  LoadSounds();
  ApplyVolumes(GameSettings);

  LoadNumberedImages(PauseMenuImages, PauseMenuPictureCount, "Image/menu%d.png", 1);
  TitleImages[0] = LoadPicture("Image/title1.png");
  TitleImages[1] = LoadPicture("Image/title2.png");
  TitleImages[2] = LoadPicture("Image/title3.png");
  TitleImages[3] = LoadPicture("Image/option_bgm.png");
  TitleImages[4] = LoadPicture("Image/option_se.png");
  if (PumpWindowMessages() == -1) return -1;

  LoadNumberedImages(BgmLevelImages, VolumeLevelCount, "Image/option/option_bgm%02d.png", 0);
  LoadNumberedImages(SeLevelImages, VolumeLevelCount, "Image/option/option_se%02d.png", 0);
  if (PumpWindowMessages() == -1) return -1;

  LoadNumberedImages(EndingImages, EndingPictureCount, "Image/ending%02d.png", 1);
  LoadNumberedImages(PrologueImages, ProloguePictureCount, "Image/prologue%02d.png", 1);
  ReadyBanner = LoadPicture("Image/font_ready.png");
  StageClearBanner = LoadPicture("Image/font_stageclear.png");
  BlackImage = LoadPicture("Image/Black.png");
  if (PumpWindowMessages() == -1) return -1;

  LoadStageAssets(World);
  EndLoadReport();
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
