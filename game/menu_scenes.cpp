// The scenes that show only pictures of their own: title, options, prologue
// and ending, and the cursor handling of the two menus.
#include "game/input.h"
#include "game/scenes.h"
#include "game/sound.h"
#include "game/stage_files.h"
#include "game/world.h"
#include "platform/platform.h"

namespace {

int32_t Clamped(int32_t index, int32_t count) {
  if (index < 0) return 0;
  if (index >= count) return count - 1;
  return index;
}

// The shared part of the prologue and the ending. steppedWhileWaiting: the
// prologue keeps stepping SceneTimer by 2 while a picture waits; the ending
// leaves it. Answers true when the last picture has faded out.
bool RunPictureScene(const int32_t* pictures, int32_t count, bool steppedWhileWaiting) {
  int32_t t = SceneTimer;
  int32_t p = Clamped(PictureIndex, count);
  DrawImageInt(0, 0, pictures[p], 1);
  if (t <= 10) {
    DrawImageInt(0, 0, BlackImage, 0);
    SceneTimer += 2;
    return false;
  }
  if (t <= 70) {
    FadeInStep(t - 10);
    SceneTimer += 2;
    return false;
  }
  if (FadeTimer == -1 && (Keys.pressed[KeyEnter] || Keys.pressed[KeyZ])) FadeTimer = 1;
  bool finished = false;
  if (FadeOutStep(FadeTimer)) {
    FadeTimer += 2;
    if (FadeTimer == 59 || FadeTimer == 60) {
      if (p == count - 1) {
        finished = true;
      } else {
        PictureIndex = p + 1;
      }
      FadeTimer = -1;
      SceneTimer = -1;
      if (!steppedWhileWaiting) return finished;
    }
  }
  if (steppedWhileWaiting) SceneTimer += 2;
  return finished;
}

}  // namespace

void MenuInput(int32_t itemCount) {
  if (Keys.pressed[KeyEnter] || Keys.pressed[KeyZ]) {
    StartSound(SeHandles[SeConfirm], PlayOnce, 1);
    SceneTimer = 1;
    OptionsCancelled = 0;
  } else if (Keys.pressed[KeyEsc]) {
    SceneTimer = 1;
    OptionsCancelled = 1;
  }
  if (Keys.pressed[KeyUp]) {
    if (MenuCursor > 0) {
      MenuCursor -= 1;
      StartSound(SeHandles[SeSelect], PlayOnce, 1);
    }
  } else if (Keys.pressed[KeyDown] && MenuCursor < itemCount - 1) {
    MenuCursor += 1;
    StartSound(SeHandles[SeSelect], PlayOnce, 1);
  }
}

int RunTitleScene() {
  int32_t t = SceneTimer;
  DrawImageInt(0, 0, TitleImages[Clamped(MenuCursor, 3)], 0);
  if (FadeOutStep(t)) {
    if (t == 60) {
      switch (MenuCursor) {
        case 0:
          HaltSound(BgmHandles[BgmTitle]);
          PlayBgmLooped(BgmPrologue);
          CurrentScene = ScenePrologue;
          FadeTimer = -1;
          PictureIndex = 0;
          SceneTimer = -1;
          break;
        case 1:
          MenuCursor = 0;
          CopySettings(GameSettings, EditSettings);
          CurrentScene = SceneOptions;
          FadeTimer = -1;
          PictureIndex = 0;
          SceneTimer = -1;
          break;
        default:
          HaltSound(BgmHandles[BgmTitle]);
          return 1;
      }
    }
    SceneTimer += 1;
    return 0;
  }
  MenuInput(3);
  return 0;
}

int RunOptionsScene() {
  int32_t t = SceneTimer;
  DrawImageInt(0, 0, MenuCursor == 0 ? TitleImages[3] : TitleImages[4], 0);
  // The sliders show the edited values; a value outside 0..10 (from a
  // hand-edited config.cfg) shows the nearest end of the slider.
  DrawImageInt(0, 0, BgmLevelImages[Clamped(EditSettings.slot[SlotBgmVolume], 11)], 1);
  DrawImageInt(0, 0, SeLevelImages[Clamped(EditSettings.slot[SlotSeVolume], 11)], 1);
  if (FadeOutStep(t)) {
    if (t == 60) {
      if (!OptionsCancelled) {
        CopySettings(EditSettings, GameSettings);
        SaveSettings(GameSettings);
        ApplyVolumes(GameSettings);
      }
      PlayBgmLooped(BgmTitle);
      MenuCursor = 0;
      PictureIndex = 0;
      FadeTimer = -1;
      CurrentScene = SceneTitle;
      SceneTimer = -1;
    }
    SceneTimer += 1;
  } else {
    MenuInput(2);
  }
  int32_t& value = EditSettings.slot[MenuCursor == 0 ? SlotBgmVolume : SlotSeVolume];
  bool changed = false;
  if (Keys.pressed[KeyRight] && value < 10) {
    value += 1;
    changed = true;
  } else if (Keys.pressed[KeyLeft] && value > 0) {
    value -= 1;
    changed = true;
  }
  if (changed) {
    ApplyVolumes(EditSettings);
    PlaySe(SeSelect);
  }
  return 0;
}

int RunPrologueScene() {
  if (RunPictureScene(PrologueImages, 12, true)) {
    World.checkpointX = -1;
    World.checkpointY = -1;
    World.checkpointArea = -1;
    World.checkpointStage = -1;
    World.stage = 1;
    World.area = 1;
    HaltSound(BgmHandles[BgmPrologue]);
    StartArea(1, 1, GameSettings, false, false);
    if (BackToTitleIfAreaFailed()) return 0;
    PictureIndex = 0;
    CurrentScene = SceneReady;
  }
  return 0;
}

int RunEndingScene() {
  if (RunPictureScene(EndingImages, 8, false)) {
    HaltSound(BgmHandles[BgmEnding]);
    PlayBgmLooped(BgmTitle);
    MenuCursor = 0;
    PictureIndex = 0;
    CurrentScene = SceneTitle;
    SceneTimer = -1;
    FadeTimer = -1;
  }
  return 0;
}
