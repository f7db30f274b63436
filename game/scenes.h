// Start-up, the frame loop and the scene machine.
#pragma once
#include <cstdint>

enum Scene {
  SceneTitle = 1, SceneReady = 9, ScenePlay = 10, ScenePause = 20, SceneAreaOut = 23,
  SceneAreaIn = 24, SceneStageClear = 40, SceneOptions = 50, ScenePrologue = 100,
  SceneEnding = 110, SceneBossBeaten = 140,
};

extern int32_t CurrentScene;
extern int32_t SceneTimer;
extern int32_t FadeTimer;
extern int32_t PictureIndex;
extern int32_t MenuCursor;
extern uint8_t OptionsCancelled;

extern int32_t TitleImages[5];
extern int32_t PauseMenuImages[3];
extern int32_t BgmLevelImages[11];
extern int32_t SeLevelImages[11];
extern int32_t PrologueImages[12];
extern int32_t EndingImages[8];
extern int32_t ReadyBanner;
extern int32_t StageClearBanner;
extern int32_t BlackImage;

int WinMain();
int InitGame();
int RunFrame();

// The scene handlers RunFrame dispatches to; each answers RunFrame's result.
int RunTitleScene();
int RunOptionsScene();
int RunPrologueScene();
int RunEndingScene();
int RunReadyScene();
int RunPlayScene();
int RunPauseScene();
int RunAreaOutScene();
int RunAreaInScene();
int RunStageClearScene();
int RunBossBeatenScene();

// After a StartArea: when the area file could not be used, says so on the
// standard error, stops the stage music and goes back to the title; answers
// true then, and the caller leaves its scene change undone.
bool BackToTitleIfAreaFailed();

bool FadeOutStep(int32_t t);
bool FadeInStep(int32_t t);
void DrawFrozenStage();
void MenuInput(int32_t itemCount);
