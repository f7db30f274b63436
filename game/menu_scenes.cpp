// The scenes that show only pictures of their own: title, options, prologue
// and ending, and the cursor handling of the two menus.
#include "game/menu_scenes.h"

#include "game/area.h"
#include "game/input.h"
#include "game/scene_kit.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/platform.h"

namespace {

constexpr int Overwrite = 0;  // transparency flag: the picture covers what is below
constexpr int WithAlpha = 1;
constexpr int FromTheStart = 1;  // each menu sound plays from its beginning

enum TitleItem { TitleStart = 0, TitleOptions = 1, TitleQuit = 2, TitleItemCount = 3 };
enum OptionsItem { OptionsMusic = 0, OptionsSound = 1, OptionsItemCount = 2 };
// Where the options screen's two pictures stand in TitleImages.
constexpr int OptionsMusicPicture = 3;
constexpr int OptionsSoundPicture = 4;
constexpr int32_t MaxVolume = VolumeLevelCount - 1;

// A picture scene shows black until count 10, fades its picture in until 70,
// then waits for a key; its count and its fade out step by 2 a frame, and the
// fade out ends at its step 59 (60 when it began on an even step).
constexpr int32_t PictureBlackFrames = 10;
constexpr int32_t PictureFadeInEnd = PictureBlackFrames + FadeFrames;
constexpr int32_t PictureStep = 2;

// A new game begins in the first area of the first stage.
constexpr int FirstStage = 1;
constexpr int FirstArea = 1;

// index within 0..count-1, an index outside taking the nearest end.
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
  DrawImageInt(0, 0, pictures[p], WithAlpha);
  if (t <= PictureBlackFrames) {
    DrawImageInt(0, 0, BlackImage, Overwrite);
    SceneTimer += PictureStep;
    return false;
  }
  if (t <= PictureFadeInEnd) {
    FadeInStep(t - PictureBlackFrames);
    SceneTimer += PictureStep;
    return false;
  }
  if (FadeTimer == -1 && (Keys.pressed[KeyEnter] || Keys.pressed[KeyZ])) FadeTimer = 1;
  bool finished = false;
  if (FadeOutStep(FadeTimer)) {
    FadeTimer += PictureStep;
    if (FadeTimer == FadeFrames - 1 || FadeTimer == FadeFrames) {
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
  if (steppedWhileWaiting) SceneTimer += PictureStep;
  return finished;
}

// After the title's fade: the chosen item's scene change. Answers 1 for Quit.
int LeaveTitle() {
  switch (MenuCursor) {
    case TitleStart:
      HaltSound(BgmHandles[BgmTitle]);
      PlayBgmLooped(BgmPrologue);
      EnterScene(ScenePrologue, -1);
      return 0;
    case TitleOptions:
      MenuCursor = 0;
      CopySettings(GameSettings, EditSettings);
      EnterScene(SceneOptions, -1);
      return 0;
    default:
      HaltSound(BgmHandles[BgmTitle]);
      return 1;
  }
}

// Right and Left move the chosen slider by one level within 0..10, and the
// edited volumes sound at once.
void SliderInput() {
  int32_t& value = EditSettings.slot[MenuCursor == OptionsMusic ? SlotBgmVolume : SlotSeVolume];
  bool changed = false;
  if (Keys.pressed[KeyRight] && value < MaxVolume) {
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
}

}  // namespace

void MenuInput(int32_t itemCount) {
  if (Keys.pressed[KeyEnter] || Keys.pressed[KeyZ]) {
    StartSound(SeHandles[SeConfirm], PlayOnce, FromTheStart);
    SceneTimer = 1;
    OptionsCancelled = 0;
  } else if (Keys.pressed[KeyEsc]) {
    SceneTimer = 1;
    OptionsCancelled = 1;
  }
  if (Keys.pressed[KeyUp]) {
    if (MenuCursor > 0) {
      MenuCursor -= 1;
      StartSound(SeHandles[SeSelect], PlayOnce, FromTheStart);
    }
  } else if (Keys.pressed[KeyDown] && MenuCursor < itemCount - 1) {
    MenuCursor += 1;
    StartSound(SeHandles[SeSelect], PlayOnce, FromTheStart);
  }
}

int RunTitleScene() {
  int32_t t = SceneTimer;
  DrawImageInt(0, 0, TitleImages[Clamped(MenuCursor, TitleItemCount)], Overwrite);
  if (FadeOutStep(t)) {
    if (t == FadeFrames && LeaveTitle() != 0) return 1;
    SceneTimer += 1;
    return 0;
  }
  MenuInput(TitleItemCount);
  return 0;
}

int RunOptionsScene() {
  int32_t t = SceneTimer;
  int picture = MenuCursor == OptionsMusic ? OptionsMusicPicture : OptionsSoundPicture;
  DrawImageInt(0, 0, TitleImages[picture], Overwrite);
  // The sliders show the edited values; a value outside 0..10 (from a
  // hand-edited config.cfg) shows the nearest end of the slider.
  DrawImageInt(0, 0, BgmLevelImages[Clamped(EditSettings.slot[SlotBgmVolume], VolumeLevelCount)],
               WithAlpha);
  DrawImageInt(0, 0, SeLevelImages[Clamped(EditSettings.slot[SlotSeVolume], VolumeLevelCount)],
               WithAlpha);
  if (FadeOutStep(t)) {
    if (t == FadeFrames) {
      if (!OptionsCancelled) {
        CopySettings(EditSettings, GameSettings);
        SaveSettings(GameSettings);
        ApplyVolumes(GameSettings);
      }
      ReturnToTitle(-1);
    }
    SceneTimer += 1;
  } else {
    MenuInput(OptionsItemCount);
  }
  SliderInput();
  return 0;
}

int RunPrologueScene() {
  if (RunPictureScene(PrologueImages, ProloguePictureCount, true)) {
    World.checkpointX = -1;
    World.checkpointY = -1;
    World.checkpointArea = -1;
    World.checkpointStage = -1;
    World.stage = FirstStage;
    World.area = FirstArea;
    HaltSound(BgmHandles[BgmPrologue]);
    StartArea(FirstStage, FirstArea, GameSettings, false, false);
    if (BackToTitleIfAreaFailed()) return 0;
    // The ready count goes on from the picture scene's last step, which left it at 1.
    EnterScene(SceneReady, 1);
  }
  return 0;
}

int RunEndingScene() {
  if (RunPictureScene(EndingImages, EndingPictureCount, false)) {
    HaltSound(BgmHandles[BgmEnding]);
    ReturnToTitle(-1);
  }
  return 0;
}
