#include "game/scenes.h"

int WinMain() { return 0; }
int InitGame() { return 0; }
int RunFrame() { return 0; }
int RunTitleScene() { return 0; }
int RunOptionsScene() { return 0; }
int RunPrologueScene() { return 0; }
int RunEndingScene() { return 0; }
int RunReadyScene() { return 0; }
int RunPlayScene() { return 0; }
int RunPauseScene() { return 0; }
int RunAreaOutScene() { return 0; }
int RunAreaInScene() { return 0; }
int RunStageClearScene() { return 0; }
int RunBossBeatenScene() { return 0; }
bool FadeOutStep(int32_t t) { return false; }
bool FadeInStep(int32_t t) { return false; }
void DrawFrozenStage() {}
void MenuInput(int32_t itemCount) {}

int32_t CurrentScene, SceneTimer, FadeTimer, PictureIndex, MenuCursor;
uint8_t OptionsCancelled;
int32_t TitleImages[5], PauseMenuImages[3], BgmLevelImages[11], SeLevelImages[11];
int32_t PrologueImages[12], EndingImages[8];
int32_t ReadyBanner, StageClearBanner, BlackImage;
