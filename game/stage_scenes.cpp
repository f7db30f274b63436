// The scenes that show the stage without playing it: ready, pause, area
// change, stage clear and boss beaten, and the full-screen fades.
#include "game/camera.h"
#include "game/effects.h"
#include "game/input.h"
#include "game/objects.h"
#include "game/placements.h"
#include "game/player.h"
#include "game/projectiles.h"
#include "game/scenes.h"
#include "game/sequences.h"
#include "game/sound.h"
#include "game/stage_files.h"
#include "game/world.h"
#include "platform/platform.h"

namespace {

int32_t CurrentMusic() {
  int index = World.musicIndex;
  if (index < 0 || index >= BgmSlotCount) return -1;
  return BgmHandles[index];
}

// A banner's two 512x64 halves sliding in: the top half from the left at
// y 176, the bottom half from the right at y 240; they meet at x 64 when t
// reaches span.
void DrawBannerHalves(int32_t banner, int32_t t, int32_t span) {
  float topX = static_cast<float>(t * 376.0 / span - 312.0);
  float bottomX = static_cast<float>((span - t) * 476.0 / span + 64.0);
  DrawImagePart(topX, 176.0f, 0, 0, 512, 64, banner, 1, 0);
  DrawImagePart(bottomX, 240.0f, 0, 64, 512, 64, banner, 1, 0);
}

// The ready, area-out and area-in scenes end every frame by following the
// player with the camera and counting the frame.
void CommonTail() {
  UpdateCamera(World.map, World.player.x, World.player.y);
  SceneTimer += 1;
}

}  // namespace

bool FadeOutStep(int32_t t) {
  if (t < 1 || t > 60) return false;
  SelectBlendMode(1, t * 255 / 60);
  DrawImageInt(0, 0, BlackImage, 0);
  SelectBlendMode(0, 0);
  return true;
}

bool FadeInStep(int32_t t) {
  if (t > 60) return false;
  SelectBlendMode(1, (60 - t) * 255 / 60);
  DrawImageInt(0, 0, BlackImage, 0);
  SelectBlendMode(0, 0);
  return true;
}

void DrawFrozenStage() {
  GameWorld& world = World;
  DrawBackground(world.map);
  DrawFrozenObjects(world);
  DrawEnemies(world);
  if (world.player.alive) DrawPlayer(world.player, world.map.cameraX, world.map.cameraY);
  DrawFrontBackground(world.map);
  DrawMap(world.map);
  StepMissAndClear(world);
}

int RunReadyScene() {
  GameWorld& world = World;
  int32_t t = SceneTimer;
  if (t == 2) {
    // One pass of the stage without held keys, damage or the miss step.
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
  }
  if (t > 2) DrawFrozenStage();
  if (t <= 30) {
    DrawBannerHalves(ReadyBanner, t, 30);
  } else if (t <= 60) {
    DrawImageFloat(64.0f, 176.0f, ReadyBanner, 1);
    if (t == 60) CurrentScene = ScenePlay;
  }
  CommonTail();
  return 0;
}

int RunPauseScene() {
  DrawFrozenStage();
  SelectBlendMode(1, 128);
  DrawImageInt(0, 0, BlackImage, 0);
  SelectBlendMode(0, 0);
  int cursor = MenuCursor >= 0 && MenuCursor < 3 ? MenuCursor : 0;
  DrawImageInt(0, 0, PauseMenuImages[cursor], 1);

  if (FadeOutStep(FadeTimer)) {
    FadeTimer += 1;
    if (FadeTimer == 60) {
      if (MenuCursor == 1) {
        HaltSound(CurrentMusic());
        StartArea(World.stage, World.area, GameSettings, true, false);
        if (BackToTitleIfAreaFailed()) return 0;
        PictureIndex = 0;
        CurrentScene = SceneReady;
        SceneTimer = -1;
        FadeTimer = -1;
      } else if (MenuCursor == 2) {
        HaltSound(CurrentMusic());
        PlayBgmLooped(BgmTitle);
        MenuCursor = 0;
        PictureIndex = 0;
        CurrentScene = SceneTitle;
        SceneTimer = -1;
        FadeTimer = -1;
      }
    }
    return 0;
  }

  if (Keys.pressed[KeyEsc]) CurrentScene = ScenePlay;
  if (Keys.pressed[KeyEnter] || Keys.pressed[KeyZ]) {
    if (MenuCursor == 0) {
      CurrentScene = ScenePlay;
      PlaySe(SeConfirm);
    } else {
      FadeTimer = 1;
      PlaySe(SeConfirm);
    }
  } else if (Keys.pressed[KeyUp]) {
    if (MenuCursor > 0) {
      MenuCursor -= 1;
      PlaySe(SeSelect);
    }
  } else if (Keys.pressed[KeyDown] && MenuCursor < 2) {
    MenuCursor += 1;
    PlaySe(SeSelect);
  }
  return 0;
}

int RunAreaOutScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage();
  FadeOutStep(t);
  if (t == 60) {
    World.area += 1;
    StartArea(World.stage, World.area, GameSettings, false, true);
    if (BackToTitleIfAreaFailed()) return 0;
    SceneTimer = -1;
    PictureIndex = 0;
    FadeTimer = -1;
    CurrentScene = SceneAreaIn;
  }
  CommonTail();
  return 0;
}

int RunAreaInScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage();
  FadeInStep(t);
  if (t == 60) {
    SceneTimer = -1;
    PictureIndex = 0;
    FadeTimer = -1;
    CurrentScene = ScenePlay;
  }
  CommonTail();
  return 0;
}

int RunStageClearScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage();
  if (t > 120) {
    World.stage += 1;
    World.area = 1;
    StartArea(World.stage, World.area, GameSettings, false, false);
    if (BackToTitleIfAreaFailed()) return 0;
    SceneTimer = 0;
    PictureIndex = 0;
    FadeTimer = -1;
    CurrentScene = ScenePlay;
    return 0;
  }
  if (t <= 20) {
    DrawBannerHalves(StageClearBanner, t, 20);
  } else if (t <= 60) {
    DrawImageFloat(64.0f, 176.0f, StageClearBanner, 1);
  } else {
    DrawImageFloat(64.0f, 176.0f, StageClearBanner, 1);
    FadeOutStep(t - 60);
  }
  SceneTimer += 1;
  return 0;
}

int RunBossBeatenScene() {
  int32_t t = SceneTimer;
  DrawFrozenStage();
  if (t >= 0) {
    // The boss music fades with the picture: (60 - t) * v * v * 200 / 6000,
    // with the volume bounded so that the product stays in range.
    int64_t v = GameSettings.slot[SlotBgmVolume];
    if (v > 1000) v = 1000;
    if (v < -1000) v = -1000;
    int64_t level = (60 - t) * v * v * 200 / 6000;
    SetSoundLevel(static_cast<int>(level > 255 ? 255 : level), BgmHandles[BgmBoss]);
  }
  FadeOutStep(t);
  if (t == 60) {
    HaltSound(BgmHandles[BgmBoss]);
    PlayBgmLooped(BgmEnding);
    PictureIndex = 0;
    FadeTimer = -1;
    CurrentScene = SceneEnding;
    SceneTimer = -1;
  }
  SceneTimer += 1;
  return 0;
}
