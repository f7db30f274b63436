// The scenes that show the stage: ready, play, pause, area change, stage
// clear and the boss's defeat.
#include "game/stage_scenes.h"

#include "game/area.h"
#include "game/camera.h"
#include "game/input.h"
#include "game/scene_kit.h"
#include "game/sequences.h"
#include "game/sound.h"
#include "game/stage_pass.h"
#include "game/world.h"
#include "platform/platform.h"

namespace {

constexpr int WithAlpha = 1;  // transparency flag of the draws
constexpr int NotMirrored = 0;

// The banners are two 512x64 halves, one above the other, centred on the view.
constexpr int BannerWidth = 512;
constexpr int BannerHalfHeight = 64;
constexpr int BannerX = (ViewWidth - BannerWidth) / 2;
constexpr int BannerTopY = (ViewHeight - 2 * BannerHalfHeight) / 2;
constexpr int BannerBottomY = BannerTopY + BannerHalfHeight;
// How far each half slides to its rest: the top half comes from x -312 on
// the left, the bottom half from x 540 on the right.
constexpr double TopHalfTravel = 376.0;
constexpr double BottomHalfTravel = 476.0;

// The ready scene moves the stage once at count 2, slides its banner in
// until 30 and shows it at rest until 60, when play begins.
constexpr int32_t ReadyPassCount = 2;
constexpr int32_t ReadySlideFrames = 30;
constexpr int32_t ReadyFrames = 60;

// The stage-clear banner slides in until 20 and rests; from 60 the screen
// fades out, and after the fade the next stage begins.
constexpr int32_t StageClearSlideFrames = 20;
constexpr int32_t StageClearFadeStart = 60;
constexpr int32_t StageClearFrames = StageClearFadeStart + FadeFrames;

// The pause menu's items, and the stage at half brightness under it.
enum PauseItem { PauseResume = 0, PauseRetry = 1, PauseToTitle = 2, PauseItemCount = 3 };
constexpr int PauseDimOpacity = 128;

// A door leads on once it is opened and its opening has run: a door without
// opening frames at once, else from count 12 (the count stops at 13 and also
// runs under the pause, so any count from 12 on counts).
constexpr int32_t DoorOpened = 2;
constexpr int32_t DoorOpeningRunCount = 12;

// The boss music fades with the picture from the player's music volume; the
// volume is bounded so that the product stays in range.
constexpr int64_t FadedVolumeBound = 1000;
constexpr int64_t MaxSoundLevel = 255;

// A banner's two halves sliding in: they meet at rest when t reaches span.
void DrawBannerHalves(int32_t banner, int32_t t, int32_t span) {
  float topX = static_cast<float>(t * TopHalfTravel / span - (TopHalfTravel - BannerX));
  float bottomX = static_cast<float>((span - t) * BottomHalfTravel / span + BannerX);
  DrawImagePart(topX, BannerTopY, 0, 0, BannerWidth, BannerHalfHeight, banner, WithAlpha,
                NotMirrored);
  DrawImagePart(bottomX, BannerBottomY, 0, BannerHalfHeight, BannerWidth, BannerHalfHeight,
                banner, WithAlpha, NotMirrored);
}

// A banner whole, at rest.
void DrawBannerAtRest(int32_t banner) { DrawImageFloat(BannerX, BannerTopY, banner, WithAlpha); }

// The ready, area-out and area-in scenes end every frame by following the
// player with the camera and counting the frame.
void FollowPlayerAndCount() {
  UpdateCamera(World.map, World.player.x, World.player.y);
  SceneTimer += 1;
}

// Stops the stage music and starts the current area again, from the last
// checkpoint or from the stage's first area; then the ready banner, its
// count starting at readyTimer (unless the area file was unusable).
void RestartArea(bool fromCheckpoint, int32_t readyTimer) {
  HaltSound(StageMusic(World));
  StartArea(World.stage, World.area, GameSettings, fromCheckpoint, false);
  if (BackToTitleIfAreaFailed()) return;
  EnterScene(SceneReady, readyTimer);
}

// After a miss: restart by the retry mode. Mode 1 restarts the stage's first
// area; every other value restarts at the last checkpoint of the stage, as 0
// does, so an unknown mode never leaves the game in the miss overlay.
void RetryAfterMiss() {
  bool fromCheckpoint = GameSettings.slot[SlotRetryMode] != RetryAtFirstArea;
  RestartArea(fromCheckpoint, 0);
}

// Changes scene on a result of the miss-and-clear step; answers false when
// the step asks for nothing.
bool ActOnStepResult(int32_t result) {
  switch (result) {
    case StepMissOver:
      RetryAfterMiss();
      return true;
    case StepStageClear:
      HaltSound(StageMusic(World));
      EnterScene(SceneStageClear, -1);
      return true;
    case StepBossBeaten:
      EnterScene(SceneBossBeaten, -1);
      return true;
    default:
      return false;
  }
}

// After the pause's fade: the chosen item's scene change.
void LeavePause() {
  if (MenuCursor == PauseRetry) {
    RestartArea(true, -1);
  } else if (MenuCursor == PauseToTitle) {
    HaltSound(StageMusic(World));
    ReturnToTitle(-1);
  }
}

// The pause menu's keys: confirm resumes on the first item and starts the
// leaving fade on the others; Esc resumes; Up and Down move the cursor
// without wrapping, Up winning.
void PauseInput() {
  if (Keys.pressed[KeyEsc]) CurrentScene = ScenePlay;
  if (Keys.pressed[KeyEnter] || Keys.pressed[KeyZ]) {
    if (MenuCursor == PauseResume) {
      CurrentScene = ScenePlay;
    } else {
      FadeTimer = 1;
    }
    PlaySe(SeConfirm);
  } else if (Keys.pressed[KeyUp]) {
    if (MenuCursor > 0) {
      MenuCursor -= 1;
      PlaySe(SeSelect);
    }
  } else if (Keys.pressed[KeyDown] && MenuCursor < PauseItemCount - 1) {
    MenuCursor += 1;
    PlaySe(SeSelect);
  }
}

}  // namespace

int RunReadyScene() {
  GameWorld& world = World;
  int32_t t = SceneTimer;
  if (t == ReadyPassCount) RunStagePass(world, StagePass::Ready);
  if (t > ReadyPassCount) DrawFrozenStage(world);
  if (t <= ReadySlideFrames) {
    DrawBannerHalves(ReadyBanner, t, ReadySlideFrames);
  } else if (t <= ReadyFrames) {
    DrawBannerAtRest(ReadyBanner);
    if (t == ReadyFrames) CurrentScene = ScenePlay;
  }
  FollowPlayerAndCount();
  return 0;
}

int RunPlayScene() {
  GameWorld& world = World;
  int32_t result = RunStagePass(world, StagePass::Play);

  const ExitDoor& door = world.doors[0];
  bool doorTaken = door.state == DoorOpened &&
                   (door.frameCount == 0 || door.count >= DoorOpeningRunCount);
  if (doorTaken) EnterScene(SceneAreaOut, -1);

  // Esc, while the miss step of this frame still allows pausing, opens the
  // pause unless the door was taken. Either way the frame ends here: the
  // result waits (the step keeps reporting it), the camera stays and the
  // frame is not counted.
  if (Keys.pressed[KeyEsc] && world.pauseAllowed) {
    if (!doorTaken) {
      CurrentScene = ScenePause;
      MenuCursor = 0;
    }
    return 0;
  }
  if (ActOnStepResult(result)) return 0;

  UpdateCamera(world.map, world.player.x, world.player.y);
  world.areaFrames += 1;
  return 0;
}

int RunPauseScene() {
  DrawFrozenStage(World);
  DrawBlackOver(PauseDimOpacity);
  int cursor = MenuCursor >= 0 && MenuCursor < PauseItemCount ? MenuCursor : 0;
  DrawImageInt(0, 0, PauseMenuImages[cursor], WithAlpha);

  // The leaving fade acts at its 59th step.
  if (FadeOutStep(FadeTimer)) {
    FadeTimer += 1;
    if (FadeTimer == FadeFrames) LeavePause();
    return 0;
  }
  PauseInput();
  return 0;
}

int RunAreaOutScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage(World);
  FadeOutStep(t);
  if (t == FadeFrames) {
    World.area += 1;
    StartArea(World.stage, World.area, GameSettings, false, true);
    if (BackToTitleIfAreaFailed()) return 0;
    EnterScene(SceneAreaIn, -1);
  }
  FollowPlayerAndCount();
  return 0;
}

int RunAreaInScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage(World);
  FadeInStep(t);
  if (t == FadeFrames) EnterScene(ScenePlay, -1);
  FollowPlayerAndCount();
  return 0;
}

int RunStageClearScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage(World);
  if (t > StageClearFrames) {
    World.stage += 1;
    World.area = 1;
    StartArea(World.stage, World.area, GameSettings, false, false);
    if (BackToTitleIfAreaFailed()) return 0;
    EnterScene(ScenePlay, 0);
    return 0;
  }
  if (t <= StageClearSlideFrames) {
    DrawBannerHalves(StageClearBanner, t, StageClearSlideFrames);
  } else {
    DrawBannerAtRest(StageClearBanner);
    if (t > StageClearFadeStart) FadeOutStep(t - StageClearFadeStart);
  }
  SceneTimer += 1;
  return 0;
}

int RunBossBeatenScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage(World);
  if (t >= 0) {
    // The volume rule v * v * 200 / 100, scaled by what is left of the fade.
    int64_t v = GameSettings.slot[SlotBgmVolume];
    if (v > FadedVolumeBound) v = FadedVolumeBound;
    if (v < -FadedVolumeBound) v = -FadedVolumeBound;
    int64_t level = (FadeFrames - t) * v * v * 200 / (100 * FadeFrames);
    SetSoundLevel(static_cast<int>(level > MaxSoundLevel ? MaxSoundLevel : level),
                  BgmHandles[BgmBoss]);
  }
  FadeOutStep(t);
  if (t == FadeFrames) {
    HaltSound(BgmHandles[BgmBoss]);
    PlayBgmLooped(BgmEnding);
    EnterScene(SceneEnding, -1);
  }
  SceneTimer += 1;
  return 0;
}
