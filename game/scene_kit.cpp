// What every scene shares: the scene state, the fades and the changes of scene.
#include "game/scene_kit.h"

#include <cstdio>

#include "game/area.h"
#include "game/picture_files.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/platform.h"

// These are the definitions of the scene state and the picture handles declared in scene_kit.h.
int32_t CurrentScene, SceneTimer, FadeTimer, PictureIndex, MenuCursor;
uint8_t OptionsCancelled;
int32_t TitleImages[TitlePictureCount], PauseMenuImages[PauseMenuPictureCount];
int32_t BgmLevelImages[VolumeLevelCount], SeLevelImages[VolumeLevelCount];
int32_t PrologueImages[ProloguePictureCount], EndingImages[EndingPictureCount];
int32_t ReadyBanner, StageClearBanner, BlackImage;

namespace {

constexpr int PlainDrawing = 0;
constexpr int AlphaBlending = 1;
constexpr int FullOpacity = 255;
constexpr int Overwrite = 0;  // the black picture covers the screen whatever its alpha

}  // namespace

// Plain drawing is restored afterwards, so whatever is drawn next is not blended.
void DrawBlackOver(int opacity) {
  SelectBlendMode(AlphaBlending, opacity);
  DrawImageInt(0, 0, BlackImage, Overwrite);
  SelectBlendMode(PlainDrawing, 0);
}

bool FadeOutStep(int32_t t) {
  if (t < 1 || t > FadeFrames) return false;
  // The opacity grows linearly with t. For example, step 30 gives 30 * 255 / 60 = 127, and step 60
  // gives 255.
  DrawBlackOver(t * FullOpacity / FadeFrames);
  return true;
}

bool FadeInStep(int32_t t) {
  if (t > FadeFrames) return false;
  // Step 0 draws full black at 255, and step 60 draws opacity 0.
  DrawBlackOver((FadeFrames - t) * FullOpacity / FadeFrames);
  return true;
}

void EnterScene(Scene next, int32_t firstTimer) {
  CurrentScene = next;
  SceneTimer = firstTimer;
  // A fade from the previous scene is cancelled, so the new scene starts with no fade running.
  FadeTimer = -1;
  PictureIndex = 0;
}

void ReturnToTitle(int32_t firstTimer) {
  // The title music starts before the scene changes. PlayBgmLooped does not restart it if it is
  // already playing.
  PlayBgmLooped(BgmTitle);
  MenuCursor = 0;
  EnterScene(SceneTitle, firstTimer);
}

bool BackToTitleIfAreaFailed() {
  if (!LastAreaLoadFailed()) return false;
  char path[PathCapacity];
  // The path is rebuilt from the world's stage and area numbers, only for the message.
  FormatPath(path, "Stage/stage%d%d.txt", World.stage, World.area);
  std::fprintf(stderr, "Tindrelle: the area file \"%s\" is missing or cannot be used; back to the title.\n",
               path);
  // Every music handle is halted, since nothing here records which piece is playing.
  for (int32_t handle : BgmHandles) HaltSound(handle);
  ReturnToTitle(0);
  return true;
}
