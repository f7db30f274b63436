// Title, options, prologue and ending: timings and transitions.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "game/input.h"
#include "game/menu_scenes.h"
#include "game/scene_kit.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in its own temporary directory named after the process id, so the config.cfg that
// the options scene writes lands there. The scene globals are shared by all tests, so SetUp resets
// every one of them.
class MenuScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tindrelle-menus-" + std::to_string(::getpid()));
    // Removing the directory before creating it clears anything left by an earlier run that had
    // the same process id.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    Keys = KeyInput{};
    CurrentScene = SceneTitle;
    SceneTimer = -1;
    FadeTimer = -1;
    MenuCursor = 0;
    PictureIndex = 0;
    OptionsCancelled = 0;
    // All ten setting slots start at zero, and then both volumes are set to 5, which the later
    // volume arithmetic relies on.
    for (int i = 0; i < 10; ++i) GameSettings.slot[i] = 0;
    GameSettings.slot[SlotSeVolume] = 5;
    GameSettings.slot[SlotBgmVolume] = 5;
  }
  void TearDown() override {
    // The test goes back to the old working directory before the temporary one is removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // One frame of the current scene with these keys pressed; the title's and
  // options' SceneTimer starts at -1 as the scene table gives it.
  int Frame(std::initializer_list<KeySlot> pressed = {}) {
    // Keys is rebuilt each frame, so a press lasts exactly one frame, as edge-triggered input
    // would give it.
    Keys = KeyInput{};
    for (KeySlot k : pressed) Keys.pressed[k] = 1;
    // Whatever the scene returns is passed on; the quit test relies on the title returning 1 in
    // its last fade frame.
    switch (CurrentScene) {
      case SceneTitle: return RunTitleScene();
      case SceneOptions: return RunOptionsScene();
      case ScenePrologue: return RunPrologueScene();
      case SceneEnding: return RunEndingScene();
      default: ADD_FAILURE() << "unexpected scene " << CurrentScene; return 0;
    }
  }
  // The options screen entered with both volumes at 5 and heard so, nothing
  // playing.
  static void EnterOptionsAtVolumeFive() {
    GameSettings.slot[SlotSeVolume] = 5;
    GameSettings.slot[SlotBgmVolume] = 5;
    // The mixer is made to hear level 5 before any edit, so a later sample shows only the edited
    // level.
    ApplyVolumes(GameSettings);
    CurrentScene = SceneOptions;
    SceneTimer = 0;
    MenuCursor = 0;
    // The options scene edits this copy, and GameSettings changes only on a confirmed way out.
    CopySettings(GameSettings, EditSettings);
    // Halting everything means a later mixed sample holds only the sounds the test starts itself.
    HaltAllSounds();
  }
  fs::path old_, dir_;
};

TEST_F(MenuScenesTest, ConfirmWithDownOnTheTitleActsOnTheMovedCursorAfterTheFade) {
  // At t = -1 the title draws no fade; setting the timer to 0 afterwards makes the next confirm
  // start one.
  Frame();  // t = -1: no fade
  SceneTimer = 0;
  // Down and Enter in the same frame: the cursor moves to 1 and the fade begins with SceneTimer at
  // 1.
  Frame({KeyEnter, KeyDown});
  EXPECT_EQ(MenuCursor, 1);
  EXPECT_EQ(SceneTimer, 1);
  int frames = 0;
  while (CurrentScene == SceneTitle && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 60) << "the fade draws 1..60 and acts in the frame that drew 60";
  EXPECT_EQ(CurrentScene, SceneOptions);
  EXPECT_EQ(SceneTimer, 0);
  // Entering options resets the cursor to 0 and the timer to 0.
  EXPECT_EQ(MenuCursor, 0);
}

TEST_F(MenuScenesTest, QuitReturnsOneAfterTheFadeAndEscActsLikeConfirm) {
  SceneTimer = 0;
  MenuCursor = 2;
  // Esc with the cursor on the third entry starts the same fade, and Frame returns 0 until that
  // fade ends.
  EXPECT_EQ(Frame({KeyEsc}), 0);
  int result = 0, frames = 0;
  while (result == 0 && frames < 100) {
    result = Frame();
    ++frames;
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(frames, 60);
}

TEST_F(MenuScenesTest, CursorDoesNotWrapAndUpWinsOverDown) {
  SceneTimer = 0;
  // The cursor clamps at 0 going up and at 2 going down; with both keys pressed, the single step
  // is upward, from 2 to 1.
  Frame({KeyUp});
  EXPECT_EQ(MenuCursor, 0);
  Frame({KeyDown});
  Frame({KeyDown});
  Frame({KeyDown});
  EXPECT_EQ(MenuCursor, 2);
  Frame({KeyUp, KeyDown});
  EXPECT_EQ(MenuCursor, 1);
  EXPECT_EQ(SceneTimer, 0) << "moving the cursor starts no fade";
}

TEST_F(MenuScenesTest, OptionsConfirmSavesTheEditedVolumes) {
  CurrentScene = SceneOptions;
  SceneTimer = 0;
  CopySettings(GameSettings, EditSettings);
  Frame({KeyRight});  // music 5 -> 6
  Frame({KeyDown});
  Frame({KeyLeft});   // effects 5 -> 4
  Frame({KeyEnter});
  // The slider still takes edits during the fade-out, so the saved effects level is 3, not 4.
  Frame({KeyLeft});   // still edits during the fade: effects 4 -> 3
  while (CurrentScene == SceneOptions) Frame();
  EXPECT_EQ(CurrentScene, SceneTitle);
  EXPECT_EQ(GameSettings.slot[SlotBgmVolume], 6);
  EXPECT_EQ(GameSettings.slot[SlotSeVolume], 3);
  // The file is read in binary so the CRLF endings survive. It holds nine lines, with the effects
  // level fifth and the music level sixth.
  std::ifstream in("config.cfg", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0\r\n0\r\n0\r\n0\r\n3\r\n6\r\n0\r\n0\r\n0\r\n");
}

TEST_F(MenuScenesTest, OptionsCancelLeavesSettingsAndFileAlone) {
  CurrentScene = SceneOptions;
  SceneTimer = 0;
  CopySettings(GameSettings, EditSettings);
  Frame({KeyRight});
  Frame({KeyEsc});
  while (CurrentScene == SceneOptions) Frame();
  EXPECT_EQ(GameSettings.slot[SlotBgmVolume], 5);
  // Cancelling writes no file at all.
  EXPECT_FALSE(fs::exists("config.cfg"));
}

TEST_F(MenuScenesTest, OptionsSliderStopsAtItsEnds) {
  MakeSounds();
  CurrentScene = SceneOptions;
  SceneTimer = 0;
  GameSettings.slot[SlotBgmVolume] = 10;
  GameSettings.slot[SlotSeVolume] = 0;
  CopySettings(GameSettings, EditSettings);
  SoundStartScope sounds;
  // The music slider is already at its top of 10, so Right changes nothing and plays no select
  // sound.
  Frame({KeyRight});
  EXPECT_EQ(EditSettings.slot[SlotBgmVolume], 10);
  EXPECT_EQ(sounds.SeStarts(SeSelect), 0) << "no sound at the top end";
  // At 10, Right does nothing and Left lowers the level to 9, so exactly one select sound starts.
  Frame({KeyRight, KeyLeft});
  EXPECT_EQ(EditSettings.slot[SlotBgmVolume], 9);
  EXPECT_EQ(sounds.SeStarts(SeSelect), 1);
  Frame({KeyDown});
  // Moving the cursor down may start a select sound of its own, so the count is taken after it.
  const int afterDown = sounds.SeStarts(SeSelect);
  Frame({KeyLeft});
  EXPECT_EQ(EditSettings.slot[SlotSeVolume], 0);
  EXPECT_EQ(sounds.SeStarts(SeSelect), afterDown) << "no sound at the bottom end";
}

// The mixed sample of the one sound that plays alone now.
int SampleAlone(int handle) {
  // The one sound is played once on its own and one stereo frame is mixed; the left sample is
  // returned, and the sound is halted so it does not leak into the next check.
  HaltAllSounds();
  StartSound(handle, PlayOnce, 1);
  int16_t out[2] = {};
  MixSoundOutput(out, 1);
  HaltSound(handle);
  return out[0];
}
int SampleAtVolume(int volume) {
  // The expected mixed value treats the gain as a fraction of 65536, and adding 32768 before the
  // shift rounds to nearest instead of truncating.
  return (TestSoundSample * SoundLevelGain(VolumeLevel(volume)) + 32768) >> 16;
}

// A change is heard at once: the title music and the effects take the edited
// level in the frame of the press. Leaving with a confirm plays the confirm
// sound and keeps the edit; leaving with Esc plays nothing and keeps the
// settings and config.cfg as they were, while the previewed levels stay.
TEST_F(MenuScenesTest, OptionsPreviewAtOnceAndHowEachWayOutKeepsIt) {
  const struct {
    KeySlot key;
    int confirmSounds;
    bool saved;
  } cases[] = {{KeyEnter, 1, true}, {KeyZ, 1, true}, {KeyEsc, 0, false}};
  MakeSounds();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key);
    // Removing the file first makes the exists check reflect only this pass.
    fs::remove("config.cfg");
    EnterOptionsAtVolumeFive();
    PlayBgmLooped(BgmTitle);

    Frame({KeyRight});  // music 5 -> 6
    // The select sound from the press is halted, so the mixed frame holds only the title music.
    HaltSound(SeHandles[SeSelect]);
    int16_t out[2] = {};
    MixSoundOutput(out, 1);
    EXPECT_EQ(out[0], SampleAtVolume(6)) << "the title music takes the new level in that frame";
    Frame({KeyDown});
    Frame({KeyLeft});  // effects 5 -> 4
    SoundStartScope sounds;
    Frame({c.key});
    EXPECT_EQ(sounds.SeStarts(SeConfirm), c.confirmSounds);
    // The loop is bounded, so a scene that never leaves fails the ASSERT below instead of hanging.
    for (int f = 0; f < 100 && CurrentScene == SceneOptions; ++f) Frame();
    ASSERT_EQ(CurrentScene, SceneTitle);

    EXPECT_EQ(GameSettings.slot[SlotBgmVolume], c.saved ? 6 : 5);
    EXPECT_EQ(GameSettings.slot[SlotSeVolume], c.saved ? 4 : 5);
    EXPECT_EQ(fs::exists("config.cfg"), c.saved);
    // The previewed levels, 6 and 4, stay even after Esc restores the saved settings.
    EXPECT_EQ(SampleAlone(BgmHandles[BgmTitle]), SampleAtVolume(6));
    EXPECT_EQ(SampleAlone(SeHandles[SeJump]), SampleAtVolume(4));
  }
  HaltAllSounds();
}

// A confirm whose save fails (config.cfg is a folder here) plays the confirm
// sound, keeps the edited settings and their levels for the run, draws
// exactly what a saved confirm draws, and says why in one line on stderr.
TEST_F(MenuScenesTest, OptionsConfirmThatCannotBeSavedKeepsTheEditForTheRun) {
  MakeSounds();
  std::vector<DrawCall> drawn[2];
  std::string err[2];
  for (int unsaved = 0; unsaved < 2; ++unsaved) {
    SCOPED_TRACE(unsaved ? "config.cfg is a folder" : "config.cfg is saved");
    fs::remove_all("config.cfg");
    // A folder named config.cfg makes the save fail with EISDIR, while everything else stays the
    // same as in the saving pass.
    if (unsaved) fs::create_directory("config.cfg");
    EnterOptionsAtVolumeFive();
    Frame({KeyRight});  // music 5 -> 6
    Frame({KeyDown});
    Frame({KeyLeft});  // effects 5 -> 4
    SoundStartScope sounds;
    // The draw log covers the confirm frame and the whole fade, so the two passes can be compared
    // call by call.
    DrawLogScope log;
    testing::internal::CaptureStderr();
    Frame({KeyEnter});
    for (int f = 0; f < 100 && CurrentScene == SceneOptions; ++f) Frame();
    err[unsaved] = testing::internal::GetCapturedStderr();
    drawn[unsaved] = log.calls;
    ASSERT_EQ(CurrentScene, SceneTitle);
    EXPECT_EQ(sounds.SeStarts(SeConfirm), 1);
    EXPECT_EQ(GameSettings.slot[SlotBgmVolume], 6);
    EXPECT_EQ(GameSettings.slot[SlotSeVolume], 4);
    EXPECT_EQ(SampleAlone(BgmHandles[BgmTitle]), SampleAtVolume(6));
    EXPECT_EQ(SampleAlone(SeHandles[SeJump]), SampleAtVolume(4));
  }
  EXPECT_TRUE(fs::is_directory("config.cfg"));
  EXPECT_EQ(err[0], "");
  EXPECT_EQ(err[1], "Tindrelle: the settings could not be saved to config.cfg in " + fs::current_path().string() +
                        " (" + std::strerror(EISDIR) + "); they hold for this run only.\n");
  ASSERT_GT(drawn[0].size(), 60u) << "the fade-out draws in each of its frames";
  ASSERT_EQ(drawn[0].size(), drawn[1].size());
  // Every logged field of every call must match, so a failed save changes nothing on screen.
  for (size_t i = 0; i < drawn[0].size(); ++i) {
    const DrawCall &saved = drawn[0][i], &unsaved = drawn[1][i];
    EXPECT_EQ(saved.op, unsaved.op) << "draw " << i;
    EXPECT_EQ(saved.image, unsaved.image) << "draw " << i;
    EXPECT_EQ(saved.blendParam, unsaved.blendParam) << "draw " << i;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(saved.args[k], unsaved.args[k]) << "draw " << i << " argument " << k;
  }
  HaltAllSounds();
}

TEST_F(MenuScenesTest, ProloguePictureTimings) {
  CurrentScene = ScenePrologue;
  SceneTimer = 0;
  // The first picture: hidden 6 frames, fades in over 30, then waits.
  for (int i = 0; i < 36; ++i) Frame();
  EXPECT_EQ(SceneTimer, 72);
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(PictureIndex, 0) << "a picture waits for a key";
  // The key frame is the first frame of the fade-out. The fade draws at 1, 3, …, 57, which is 29
  // frames counting this one, and the loop below counts the other 28.
  Frame({KeyEnter});  // f = 1, drawn at 1: fade-out frames 1, 3, ..., 57
  int frames = 1;
  while (PictureIndex == 0 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 29);
  EXPECT_EQ(SceneTimer, 1) << "each later picture starts at 1";
  // FadeTimer is back at -1, so the next picture starts without a fade-out running.
  EXPECT_EQ(FadeTimer, -1);
}

TEST_F(MenuScenesTest, EndingWaitsWithoutSteppingAndReturnsToTheTitle) {
  CurrentScene = SceneEnding;
  SceneTimer = 0;
  PictureIndex = 7;
  for (int i = 0; i < 36; ++i) Frame();
  // Thirty-six frames reach the waiting state; the ten frames after it must leave the timer
  // exactly here.
  int waiting = SceneTimer;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(SceneTimer, waiting) << "the ending does not step its timer while waiting";
  Frame({KeyZ});
  while (CurrentScene == SceneEnding) Frame();
  EXPECT_EQ(CurrentScene, SceneTitle);
  // The title comes back with SceneTimer at -1, the value its first frame gives without a fade.
  EXPECT_EQ(SceneTimer, -1);
  EXPECT_EQ(MenuCursor, 0);
}

// ---- the rows of the scene table that these scenes make --------------------------------

// Sounds of our own in the mixer, so that a test can see which music plays.
void MakeSounds() {
  // The sounds are not added again if the first music handle is positive and the mixer still
  // answers for it with something other than -1.
  if (BgmHandles[0] > 0 && IsSoundPlaying(BgmHandles[0]) != -1) return;
  // Each buffer is a constant 16000 in all 2 * 4800 values, so a mixed sample does not depend on
  // where playback is.
  for (int32_t& h : BgmHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 4800, 16000), 1);
  for (int32_t& h : SeHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 4800, 16000), 3);
}

// A one-row area with the start cell at column 2.
void WriteFirstArea() {
  // The file is written in binary so the area loader sees CRLF line endings.
  fs::create_directories("Stage");
  std::ofstream out("Stage/stage11.txt", std::ios::binary);
  out << "4 1 2 0 0\r\n0 0\r\n0 0 0 0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// One row of the scene table holds the state set before a single frame and what must hold after
// that frame.
struct MenuRow {
  const char* name;
  int32_t scene, timer, fade, picture, cursor;
  int playing;                                // music playing before the frame
  // The fields from to through cursorAfter are the state expected after the frame; PictureIndex is
  // always expected back at 0.
  int32_t to, firstTimer, fadeAfter, cursorAfter;
  int startedMusic, stoppedMusic;             // -1: none
};

TEST_F(MenuScenesTest, SceneTableRowsOfTheMenuScenes) {
  // Each row's timer, fade and picture values put its scene in the frame where the last step acts.
  const MenuRow rows[] = {
      {"title start", SceneTitle, 60, 9, 3, 0, BgmTitle, ScenePrologue, 0, -1, 0, BgmPrologue, BgmTitle},
      {"title options", SceneTitle, 60, 9, 3, 1, BgmTitle, SceneOptions, 0, -1, 0, BgmTitle, -1},
      {"options back", SceneOptions, 60, 9, 3, 1, BgmTitle, SceneTitle, 0, -1, 0, BgmTitle, -1},
      {"prologue's last picture", ScenePrologue, 80, 57, 11, 2, BgmPrologue, SceneReady, 1, -1, 2, BgmStage1,
       BgmPrologue},
      {"ending's last picture", SceneEnding, 80, 57, 7, 2, BgmEnding, SceneTitle, -1, -1, 0, BgmTitle, BgmEnding},
  };
  MakeSounds();
  WriteFirstArea();
  for (const MenuRow& r : rows) {
    SCOPED_TRACE(r.name);
    // All music is halted and only the row's music is started, so the started and stopped checks
    // see only what this frame changed.
    for (int32_t h : BgmHandles) HaltSound(h);
    StartSound(BgmHandles[r.playing], PlayLooped, 1);
    // The checkpoint fields, stage and area are given values of 4, 3 and 2, so the prologue row
    // can show that starting the game resets them.
    World.checkpointX = World.checkpointY = World.checkpointArea = World.checkpointStage = 4;
    World.stage = 3;
    World.area = 2;
    CurrentScene = r.scene;
    SceneTimer = r.timer;
    FadeTimer = r.fade;
    PictureIndex = r.picture;
    MenuCursor = r.cursor;
    Frame();
    EXPECT_EQ(CurrentScene, r.to);
    EXPECT_EQ(SceneTimer, r.firstTimer);
    EXPECT_EQ(FadeTimer, r.fadeAfter);
    EXPECT_EQ(PictureIndex, 0);
    EXPECT_EQ(MenuCursor, r.cursorAfter);
    EXPECT_EQ(IsSoundPlaying(BgmHandles[r.startedMusic]), 1);
    if (r.stoppedMusic >= 0) {
      EXPECT_EQ(IsSoundPlaying(BgmHandles[r.stoppedMusic]), 0);
    }
    if (r.to == SceneReady) {
      EXPECT_EQ(World.stage, 1);
      EXPECT_EQ(World.area, 1);
      EXPECT_EQ(World.checkpointStage, -1);
      EXPECT_EQ(World.checkpointArea, -1);
      EXPECT_EQ(World.checkpointX, -1);
      EXPECT_EQ(World.checkpointY, -1);
      // The player starts at the centre of column 2, the start cell that WriteFirstArea writes.
      EXPECT_EQ(World.player.x, static_cast<float>(2 * TileSize + TileSize / 2));
      EXPECT_EQ(World.life, 12);
    }
  }
}

TEST_F(MenuScenesTest, PrologueIntoAMissingFirstAreaGoesBackToTheTitle) {
  // WriteFirstArea is not called and the directory is fresh, so Stage/stage11.txt is missing and
  // the load fails.
  MakeSounds();
  for (int32_t h : BgmHandles) HaltSound(h);
  CurrentScene = ScenePrologue;
  SceneTimer = 80;
  FadeTimer = 57;
  PictureIndex = 11;
  testing::internal::CaptureStderr();
  Frame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Stage/stage11.txt"), std::string::npos) << err;
  EXPECT_EQ(CurrentScene, SceneTitle);
  EXPECT_EQ(SceneTimer, 0);
  EXPECT_EQ(FadeTimer, -1);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1);
}

}  // namespace
