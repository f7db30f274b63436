// The scenes that show the stage without playing it: ready, pause, area change,
// stage clear and boss beaten, and their fades and banners.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/area.h"
#include "game/input.h"
#include "game/player.h"
#include "game/scenes.h"
#include "game/sound.h"
#include "game/stage_pass.h"
#include "game/sequences.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Made-up image handles: the draw log records every call before it looks at
// the handle, so a scene's pictures can be told apart by them.
constexpr int32_t ReadyPicture = 7001;
constexpr int32_t ClearPicture = 7002;
constexpr int32_t BlackPicture = 7003;
constexpr int32_t GaugePicture = 7004;
constexpr int32_t PausePictures[3] = {7010, 7011, 7012};

constexpr int16_t SampleValue = TestSoundSample;

// The first mixed sample of what plays now (one sound at a time).
int MixedSample() {
  int16_t out[2] = {};
  MixSoundOutput(out, 1);
  return out[0];
}
int SampleAtLevel(int level) { return (SampleValue * SoundLevelGain(level) + 32768) >> 16; }

class StageScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tindrelle-stage-scenes-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Stage");
    fs::current_path(dir_);
    WriteArea(1, 1);
    WriteArea(1, 2, {"300 100"});
    WriteArea(2, 1);
    // No stage13.txt and no stage 3: the missing-file cases.
    Reset();
  }
  // Everything but the folder: the world in stage 1, area 1, the scene
  // globals, the sounds and the keys.
  void Reset() {
    delete[] World.map.grid;
    World = GameWorld{};
    World.map.tiles[0] = TileDef{0, 1, 1, 1, 1};  // tile 1: solid on every side
    for (auto& row : World.GaugeSprites) {
      for (SpriteRecord& s : row) s.handle = GaugePicture;
    }
    World.checkpointX = World.checkpointY = World.checkpointArea = World.checkpointStage = -1;

    for (int i = 0; i < SettingsSlots; ++i) GameSettings.slot[i] = 0;
    GameSettings.slot[SlotBgmVolume] = 10;
    GameSettings.slot[SlotSeVolume] = 10;
    MakeSounds();
    HaltAllSounds();

    static const uint8_t none[256] = {};
    SetScriptedKeys(none);
    PumpWindowMessages();
    Keys = KeyInput{};

    ReadyBanner = ReadyPicture;
    StageClearBanner = ClearPicture;
    BlackImage = BlackPicture;
    for (int i = 0; i < 3; ++i) PauseMenuImages[i] = PausePictures[i];
    CurrentScene = SceneTitle;
    SceneTimer = FadeTimer = -1;
    PictureIndex = MenuCursor = 0;
    World.stage = 1;
    World.area = 1;
    StartArea(1, 1, GameSettings, false, false);
    SetDrawLog(&log_);
  }
  void TearDown() override {
    SetDrawLog(nullptr);
    SetScriptedKeys(nullptr);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // One frame of the current scene with these keys pressed, as RunFrame
  // dispatches it (the frame head's key poll is replaced by the keys given).
  int Frame(std::initializer_list<KeySlot> pressed = {}) {
    log_.clear();
    for (uint8_t& p : Keys.pressed) p = 0;
    for (KeySlot k : pressed) Keys.pressed[k] = 1;
    switch (CurrentScene) {
      case SceneReady: return RunReadyScene();
      case ScenePlay: return RunPlayScene();
      case ScenePause: return RunPauseScene();
      case SceneAreaOut: return RunAreaOutScene();
      case SceneAreaIn: return RunAreaInScene();
      case SceneStageClear: return RunStageClearScene();
      case SceneBossBeaten: return RunBossBeatenScene();
      case SceneTitle: return RunTitleScene();
      default: ADD_FAILURE() << "unexpected scene " << CurrentScene; return 0;
    }
  }
  std::vector<DrawCall> Calls(int image) const {
    std::vector<DrawCall> found;
    for (const DrawCall& c : log_) {
      if (c.image == image) found.push_back(c);
    }
    return found;
  }
  // The full-screen fade of this frame: the opacity of the black drawn with
  // blending, apart from the pause's dimming at 128; -1 when none was drawn.
  int FadeOpacity(bool skipDimming = false) const {
    bool dimmingSeen = false;
    for (const DrawCall& c : log_) {
      if (c.image != BlackPicture || c.blendMode != 1) continue;
      if (skipDimming && !dimmingSeen) {
        dimmingSeen = true;
        continue;
      }
      return c.blendParam;
    }
    return -1;
  }

  fs::path old_, dir_;
  std::vector<DrawCall> log_;
};

// ---- the scene table ------------------------------------------------------------------

// One row of the scene table: the scene and its timer before the frame that
// makes the transition, what to set up, the keys of that frame, and what the
// new scene sees in its first frame.
struct TransitionCase {
  const char* name;
  int32_t from, timer, fade, cursor;
  void (*setUp)();
  std::vector<KeySlot> keys;
  int32_t to, firstTimer, fadeAfter;  // fadeAfter: FadeTimer in the new scene's first frame
  int32_t cursorAfter;                // -2: not looked at
};

constexpr int32_t NotRead = INT32_MIN;
void NoSetUp() {}
void PauseOnRetry() { GameSettings.slot[SlotRetryMode] = 1; }

TEST_F(StageScenesTest, SceneTableRows) {
  const TransitionCase cases[] = {
      {"ready at 60 to play (FadeTimer left)", SceneReady, 60, 7, 0, NoSetUp, {}, ScenePlay, NotRead, 7, -2},
      {"pause Esc resumes (FadeTimer left)", ScenePause, 0, 61, 2, NoSetUp, {KeyEsc}, ScenePlay, NotRead, 61, 2},
      {"pause confirm on item 0 resumes", ScenePause, 0, -1, 0, NoSetUp, {KeyEnter}, ScenePlay, NotRead, -1, 0},
      {"pause Z on item 0 resumes", ScenePause, 0, -1, 0, NoSetUp, {KeyZ}, ScenePlay, NotRead, -1, 0},
      {"pause fade done on retry", ScenePause, 0, 59, 1, PauseOnRetry, {}, SceneReady, -1, -1, 1},
      {"pause fade done on title", ScenePause, 0, 59, 2, NoSetUp, {}, SceneTitle, -1, -1, 0},
      {"area out at 60", SceneAreaOut, 60, 5, 0, NoSetUp, {}, SceneAreaIn, 0, -1, -2},
      {"area in at 60", SceneAreaIn, 60, 5, 0, NoSetUp, {}, ScenePlay, NotRead, -1, -2},
      {"stage clear at 121", SceneStageClear, 121, 5, 0, NoSetUp, {}, ScenePlay, NotRead, -1, -2},
      {"boss beaten at 60", SceneBossBeaten, 60, 5, 0, NoSetUp, {}, SceneEnding, 0, -1, -2},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.setUp();
    CurrentScene = c.from;
    SceneTimer = c.timer;
    FadeTimer = c.fade;
    MenuCursor = c.cursor;
    PictureIndex = 3;
    log_.clear();
    for (uint8_t& p : Keys.pressed) p = 0;
    for (KeySlot k : c.keys) Keys.pressed[k] = 1;
    switch (c.from) {
      case SceneReady: RunReadyScene(); break;
      case ScenePause: RunPauseScene(); break;
      case SceneAreaOut: RunAreaOutScene(); break;
      case SceneAreaIn: RunAreaInScene(); break;
      case SceneStageClear: RunStageClearScene(); break;
      case SceneBossBeaten: RunBossBeatenScene(); break;
    }
    EXPECT_EQ(CurrentScene, c.to);
    if (c.firstTimer != NotRead) {
      EXPECT_EQ(SceneTimer, c.firstTimer);
    }
    EXPECT_EQ(FadeTimer, c.fadeAfter);
    if (c.cursorAfter != -2) {
      EXPECT_EQ(MenuCursor, c.cursorAfter);
    }
    // Every transition but the two into play without actions (ready, and
    // resuming from the pause) stores PictureIndex 0.
    if (c.from != ScenePause || c.to != ScenePlay) {
      if (c.from != SceneReady) {
        EXPECT_EQ(PictureIndex, 0);
      } else {
        EXPECT_EQ(PictureIndex, 3);
      }
    } else {
      EXPECT_EQ(PictureIndex, 3);
    }
  }
}

// ---- ready ---------------------------------------------------------------------------------

TEST_F(StageScenesTest, ReadyLastsByItsStartValueAndPassesTheStageOnceAtTwo) {
  struct Case {
    int32_t start, frames;
  } cases[] = {{1, 60}, {0, 61}, {-1, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    StartArea(1, 1, GameSettings, false, false);
    World.HeldKeys = HeldRight;  // as the last play frame left it
    CurrentScene = SceneReady;
    SceneTimer = c.start;
    int frames = 0, moves = 0, moveFrame = -1;
    while (CurrentScene == SceneReady && frames < 100) {
      const float x = World.player.x;
      Frame();
      if (World.player.x != x) {
        ++moves;
        moveFrame = frames;
        EXPECT_EQ(World.player.x, x + 4) << "the held Right of the last play frame walks the player";
      }
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(moves, 1) << "one stage pass only";
    EXPECT_EQ(moveFrame, 2 - c.start) << "the pass falls on t = 2";
    EXPECT_EQ(World.HeldKeys, static_cast<uint32_t>(HeldRight)) << "the held keys are not read";
  }
}

// The ready scene's pass of the stage is a play frame without reading the
// held keys, without damage and without the miss step.
TEST_F(StageScenesTest, ReadyPassLeavesOutHeldKeysDamageAndTheMissStep) {
  struct Case {
    const char* name;
    StagePass pass;
    uint32_t heldAfter;
    int32_t lifeAfter, missCounterAfter, result;
  } cases[] = {
      {"play", StagePass::Play, 0, 11, 120, StepMissOver},
      {"ready", StagePass::Ready, HeldRight, 12, 119, StepContinue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    World.life = World.maxLife = 12;
    World.HeldKeys = HeldRight;  // no key is down now
    World.missCounter = 119;     // the miss sequence's last step is due
    // A still bullet on the player, wide enough to reach them wherever the
    // frame's move puts them.
    World.PlayerSprites[0].radius = 26;
    World.player.bodySprite = &World.PlayerSprites[0];
    World.BulletSprites[0].radius = 60;
    Bullet& b = World.bullets[0];
    b.state = 1;
    b.x = World.player.x;
    b.y = World.player.y;
    b.sprite = &World.BulletSprites[0];
    b.canHit = 1;
    b.vanishOnHit = 1;
    EXPECT_EQ(RunStagePass(World, c.pass), c.result);
    EXPECT_EQ(World.HeldKeys, c.heldAfter);
    EXPECT_EQ(World.life, c.lifeAfter);
    EXPECT_EQ(World.missCounter, c.missCounterAfter);
  }
}

TEST_F(StageScenesTest, ReadyPassTakesTheKeysPressedAtTwoOnly) {
  CurrentScene = SceneReady;
  SceneTimer = 0;
  Frame({KeyZ});
  Frame({KeyZ});
  EXPECT_EQ(World.player.action, ActIdle) << "t = 0 and 1 step nothing";
  Frame({KeyZ});
  EXPECT_EQ(World.player.action, ActSword) << "an attack pressed at t = 2 starts";
  StartArea(1, 1, GameSettings, false, false);
  SceneTimer = 3;
  Frame({KeyZ});
  EXPECT_EQ(World.player.action, ActIdle) << "the frozen frames take no keys";
}

TEST_F(StageScenesTest, ReadyDrawsOnlyItsBannerBelowTwoAndNoGaugeInThePass) {
  World.life = 12;
  World.maxLife = 12;
  CurrentScene = SceneReady;
  for (int32_t t = -1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    SceneTimer = t;
    Frame();
    if (t < 2) {
      ASSERT_FALSE(log_.empty());
      for (const DrawCall& c : log_) EXPECT_EQ(c.image, ReadyPicture) << c.op;
    } else {
      EXPECT_GT(log_.size(), Calls(ReadyPicture).size()) << "the stage is drawn";
    }
    EXPECT_EQ(Calls(GaugePicture).size(), t >= 3 ? 1u : 0u) << "the gauge comes with the frozen stage";
  }
}

TEST_F(StageScenesTest, ReadyBannerPositions) {
  CurrentScene = SceneReady;
  for (int32_t t = -1; t <= 60; ++t) {
    SCOPED_TRACE(t);
    SceneTimer = t;
    Frame();
    const std::vector<DrawCall> calls = Calls(ReadyPicture);
    if (t <= 30) {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0].op, "DrawImagePart");
      EXPECT_FLOAT_EQ(calls[0].args[0], static_cast<float>(t * 376.0 / 30 - 312));
      EXPECT_EQ(calls[0].args[1], 176.0f);
      EXPECT_EQ(calls[0].args[3], 0.0f);  // source y: top half
      EXPECT_FLOAT_EQ(calls[1].args[0], static_cast<float>((30 - t) * 476.0 / 30 + 64));
      EXPECT_EQ(calls[1].args[1], 240.0f);
      EXPECT_EQ(calls[1].args[3], 64.0f);  // source y: bottom half
      for (const DrawCall& c : calls) {
        EXPECT_EQ(c.args[4], 512.0f);
        EXPECT_EQ(c.args[5], 64.0f);
        EXPECT_EQ(c.transparent, 1);
        EXPECT_EQ(c.mirror, 0);
      }
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].op, "DrawImageFloat");
      EXPECT_EQ(calls[0].args[0], 64.0f);
      EXPECT_EQ(calls[0].args[1], 176.0f);
    }
  }
  EXPECT_EQ(CurrentScene, ScenePlay);
}

TEST_F(StageScenesTest, ReadyAndAreaScenesFollowThePlayerWithTheCamera) {
  for (int32_t scene : {SceneReady, SceneAreaOut, SceneAreaIn}) {
    SCOPED_TRACE(scene);
    CurrentScene = scene;
    SceneTimer = 10;
    World.map.cameraX = 500;
    Frame();
    EXPECT_LT(World.map.cameraX, 500.0f);
    EXPECT_EQ(SceneTimer, 11);
  }
  for (int32_t scene : {ScenePause, SceneStageClear, SceneBossBeaten}) {
    SCOPED_TRACE(scene);
    CurrentScene = scene;
    SceneTimer = 10;
    World.map.cameraX = 500;
    Frame();
    EXPECT_EQ(World.map.cameraX, 500.0f) << "the other scenes leave the camera";
  }
}

// ---- pause ----------------------------------------------------------------------------------

TEST_F(StageScenesTest, PauseFadeDrawsOneToFiftyNineAndActsOnFiftyNine) {
  CurrentScene = ScenePause;
  MenuCursor = 2;
  PlayBgmLooped(BgmStage1);
  Frame({KeyEnter});
  EXPECT_EQ(FadeTimer, 1);
  EXPECT_EQ(FadeOpacity(true), -1) << "the confirming frame draws no fade";
  EXPECT_EQ(IsSoundPlaying(SeHandles[SeConfirm]), 1);
  std::vector<int> drawn;
  while (CurrentScene == ScenePause && drawn.size() < 100) {
    Frame({KeyUp, KeyEsc});  // no key is read while the fade runs
    drawn.push_back(FadeOpacity(true));
  }
  ASSERT_EQ(drawn.size(), 59u);
  for (int i = 0; i < 59; ++i) EXPECT_EQ(drawn[i], (i + 1) * 255 / 60) << "frame " << i;
  EXPECT_EQ(CurrentScene, SceneTitle);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 0);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1);
  EXPECT_EQ(SceneTimer, -1);
  EXPECT_EQ(MenuCursor, 0);
}

TEST_F(StageScenesTest, PauseDrawsStageDimmingAndMenu) {
  CurrentScene = ScenePause;
  MenuCursor = 1;
  World.life = 12;
  World.maxLife = 12;
  Frame();
  ASSERT_EQ(Calls(PausePictures[1]).size(), 1u);
  EXPECT_EQ(Calls(GaugePicture).size(), 1u);
  EXPECT_EQ(FadeOpacity(false), 128);
  EXPECT_EQ(Calls(PausePictures[0]).size() + Calls(PausePictures[2]).size(), 0u);
}

TEST_F(StageScenesTest, PauseCursorLimitsAndUpWinsOverDown) {
  CurrentScene = ScenePause;
  struct Step {
    std::vector<KeySlot> keys;
    int32_t cursor;
    bool sound;
  } steps[] = {
      {{KeyUp}, 0, false}, {{KeyDown}, 1, true}, {{KeyDown}, 2, true}, {{KeyDown}, 2, false},
      {{KeyUp, KeyDown}, 1, true}, {{KeyUp}, 0, true}, {{KeyUp, KeyDown}, 0, false},
  };
  for (const Step& s : steps) {
    HaltAllSounds();
    for (uint8_t& p : Keys.pressed) p = 0;
    for (KeySlot k : s.keys) Keys.pressed[k] = 1;
    log_.clear();
    RunPauseScene();
    EXPECT_EQ(MenuCursor, s.cursor);
    EXPECT_EQ(IsSoundPlaying(SeHandles[SeSelect]), s.sound ? 1 : 0) << "cursor " << s.cursor;
    EXPECT_EQ(CurrentScene, ScenePause);
  }
}

TEST_F(StageScenesTest, EscWithConfirmResumesAndLeavesTheFadeForTheNextPause) {
  CurrentScene = ScenePause;
  MenuCursor = 1;
  Frame({KeyEsc, KeyEnter});
  EXPECT_EQ(CurrentScene, ScenePlay);
  EXPECT_EQ(FadeTimer, 1);
  EXPECT_EQ(IsSoundPlaying(SeHandles[SeConfirm]), 1);
  // The next pause (entered from play with the cursor at 0) fades to black
  // over 60 frames without acting, then takes keys again.
  CurrentScene = ScenePause;
  MenuCursor = 0;
  int faded = 0;
  for (int i = 0; i < 60; ++i) {
    Frame({KeyEsc});
    if (FadeOpacity(true) != -1) ++faded;
    EXPECT_EQ(CurrentScene, ScenePause);
  }
  EXPECT_EQ(faded, 60);
  Frame({KeyEsc});
  EXPECT_EQ(FadeOpacity(true), -1);
  EXPECT_EQ(CurrentScene, ScenePlay);
}

TEST_F(StageScenesTest, PauseRetryStartsFromTheCheckpointWhateverTheRetryMode) {
  for (int32_t mode : {0, 1, 7}) {
    SCOPED_TRACE(mode);
    GameSettings.slot[SlotRetryMode] = mode;
    World.checkpointStage = 1;
    World.checkpointArea = 2;
    World.checkpointX = 300;
    World.checkpointY = 100;
    World.life = 3;
    PlayBgmLooped(BgmStage1);
    CurrentScene = ScenePause;
    MenuCursor = 1;
    FadeTimer = 59;
    Frame();
    EXPECT_EQ(CurrentScene, SceneReady);
    EXPECT_EQ(World.area, 2);
    EXPECT_EQ(World.player.x, 300.0f);
    EXPECT_EQ(World.life, 12) << "the retry refills the life";
    EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 1) << "the stage music starts again";
  }
}

// Both retries start the area's music again from its beginning: the pause's
// stops the piece before the area starts again, the miss has stopped it.
TEST_F(StageScenesTest, RetryStartsTheStageMusicAgain) {
  const struct {
    const char* name;
    int32_t scene, cursor, fade, missCounter;
  } cases[] = {
      {"retry from the pause", ScenePause, 1, 59, 0},
      {"retry after a miss", ScenePlay, 0, -1, 119},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const int32_t music = BgmHandles[BgmStage1];
    ASSERT_EQ(IsSoundPlaying(music), 1);
    CurrentScene = c.scene;
    MenuCursor = c.cursor;
    FadeTimer = c.fade;
    World.missCounter = c.missCounter;
    SoundStartScope starts;
    Frame();
    EXPECT_EQ(CurrentScene, SceneReady);
    EXPECT_EQ(starts.Starts(music), 1);
    EXPECT_EQ(IsSoundPlaying(music), 1);
  }
}

// A bomb thrown, Esc pressed in the frame its blast rises, then Retry: the new
// area starts without a blast, so the player makes no blast box while playing.
TEST_F(StageScenesTest, RetryInTheFrameOfABlastLeavesNoBlastBehind) {
  // The first run finds the frame in which the blast rises.
  CurrentScene = ScenePlay;
  Frame({KeyC});
  int blastFrame = 1;
  while (World.bomb.blast == 0 && blastFrame < 200) {
    Frame();
    ++blastFrame;
  }
  ASSERT_EQ(World.bomb.blast, 1) << "the bomb never went off";

  Reset();
  CurrentScene = ScenePlay;
  Frame({KeyC});
  for (int f = 2; f < blastFrame; ++f) Frame();
  Frame({KeyEsc});
  ASSERT_EQ(World.bomb.blast, 1);
  ASSERT_EQ(CurrentScene, ScenePause);
  Frame({KeyDown});
  Frame({KeyEnter});
  for (int f = 0; f < 100 && CurrentScene == ScenePause; ++f) Frame();
  ASSERT_EQ(CurrentScene, SceneReady);
  EXPECT_EQ(World.bomb.state, 0);
  EXPECT_EQ(World.bomb.blast, 0);
  for (int f = 0; f < 200 && CurrentScene == SceneReady; ++f) Frame();
  ASSERT_EQ(CurrentScene, ScenePlay);
  for (int f = 0; f < 30; ++f) {
    Frame();
    for (const AttackBox& box : World.attackBoxes) ASSERT_EQ(box.kind, 0) << "play frame " << f;
  }
}

// The frozen scenes leave the hit flashes where they are, undrawn, and draw the
// player only while he is alive (a miss may be running under the pause).
TEST_F(StageScenesTest, FrozenScenesNeitherStepNorDrawFlashesNorADeadPlayer) {
  constexpr int32_t FlashPicture = 7050;
  constexpr int32_t FirstPlayerPicture = 7100;
  const struct {
    const char* name;
    int32_t scene, timer;
    bool alive;
  } cases[] = {
      {"pause", ScenePause, 0, true},         {"pause in a miss", ScenePause, 0, false},
      {"ready banner", SceneReady, 10, true}, {"area change", SceneAreaOut, 5, false},
      {"stage clear", SceneStageClear, 30, false}, {"boss beaten", SceneBossBeaten, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    SpriteRecord flash;
    flash.handle = FlashPicture;
    Effect& e = World.effects[3];
    e.active = 1;
    e.sprite = &flash;
    e.x = 200;
    e.y = 100;
    e.vx = 2;
    e.size = 10;
    e.alpha = 200;
    e.alphaStep = 5;
    e.lifetime = 50;
    const Effect before = e;
    for (int i = 0; i < PlayerSpriteCount; ++i) World.PlayerSprites[i].handle = FirstPlayerPicture + i;
    World.player.alive = c.alive ? 1 : 0;
    if (!c.alive) World.missCounter = 10;
    CurrentScene = c.scene;
    SceneTimer = c.timer;
    FadeTimer = -1;
    MenuCursor = 0;
    for (int f = 0; f < 3; ++f) {
      Frame();
      ASSERT_EQ(CurrentScene, c.scene);
      EXPECT_TRUE(Calls(FlashPicture).empty()) << "frame " << f;
      size_t playerCalls = 0;
      for (int i = 0; i < PlayerSpriteCount; ++i) playerCalls += Calls(FirstPlayerPicture + i).size();
      EXPECT_EQ(playerCalls, c.alive ? 1u : 0u) << "frame " << f;
    }
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.x, before.x);
    EXPECT_EQ(e.age, before.age);
    EXPECT_EQ(e.alpha, before.alpha);
    EXPECT_EQ(e.size, before.size);
  }
}

// The frozen stage is drawn in the order of play, but for the stage objects
// over the checkpoint and the door; the miss step's gauge or overlay comes
// last, over the map.
TEST_F(StageScenesTest, FrozenStageDrawsTheGaugeOrTheMissOverlayOverTheMap) {
  const struct {
    const char* name;
    bool inAMiss;
    std::vector<std::string> order;
  } cases[] = {
      {"the gauge", false,
       {"background", "checkpoint", "door", "object", "enemy", "boss", "player", "front", "tile",
        "gauge"}},
      {"the miss overlay", true,
       {"background", "checkpoint", "door", "object", "enemy", "boss", "front", "tile", "black",
        "banner"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    DressStage(World);
    if (c.inAMiss) {
      World.player.alive = 0;
      World.life = 0;
      World.missCounter = 10;
    }
    log_.clear();
    DrawFrozenStage(World);
    EXPECT_EQ(LayersDrawn(log_), c.order);
  }
}

// ---- area change ---------------------------------------------------------------------------

TEST_F(StageScenesTest, AreaOutFadesOverSixtyFramesAndStartsTheNextAreaKeepingTheLife) {
  World.life = 5;
  CurrentScene = SceneAreaOut;
  SceneTimer = -1;
  std::vector<int> opacity;
  while (CurrentScene == SceneAreaOut && opacity.size() < 100) {
    Frame();
    opacity.push_back(FadeOpacity());
  }
  ASSERT_EQ(opacity.size(), 62u);
  EXPECT_EQ(opacity[0], -1);
  EXPECT_EQ(opacity[1], -1);
  for (int t = 1; t <= 60; ++t) EXPECT_EQ(opacity[t + 1], t * 255 / 60) << t;
  EXPECT_EQ(World.area, 2);
  EXPECT_EQ(World.player.x, StartXOf(1, 2));
  EXPECT_EQ(World.life, 5);
  EXPECT_EQ(SceneTimer, 0);
  EXPECT_EQ(FadeTimer, -1);

  opacity.clear();
  while (CurrentScene == SceneAreaIn && opacity.size() < 100) {
    Frame();
    opacity.push_back(FadeOpacity());
  }
  ASSERT_EQ(opacity.size(), 61u);
  for (int t = 0; t <= 60; ++t) EXPECT_EQ(opacity[t], (60 - t) * 255 / 60) << t;
  EXPECT_EQ(CurrentScene, ScenePlay);
}

// ---- stage clear ---------------------------------------------------------------------------

TEST_F(StageScenesTest, StageClearBannerFadeAndNextStage) {
  World.clearCounter = 1;  // the gate was reached: no gauge in the frozen stage
  World.life = 12;
  World.maxLife = 12;
  CurrentScene = SceneStageClear;
  SceneTimer = -1;
  int frames = 0;
  for (int32_t t = -1; t <= 120; ++t, ++frames) {
    SCOPED_TRACE(t);
    Frame();
    ASSERT_EQ(CurrentScene, SceneStageClear);
    EXPECT_EQ(Calls(GaugePicture).size(), 0u);
    const std::vector<DrawCall> calls = Calls(ClearPicture);
    if (t <= 20) {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0].op, "DrawImagePart");
      EXPECT_FLOAT_EQ(calls[0].args[0], static_cast<float>(t * 376.0 / 20 - 312));
      EXPECT_EQ(calls[0].args[1], 176.0f);
      EXPECT_FLOAT_EQ(calls[1].args[0], static_cast<float>((20 - t) * 476.0 / 20 + 64));
      EXPECT_EQ(calls[1].args[1], 240.0f);
      EXPECT_EQ(calls[1].args[3], 64.0f);
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].args[0], 64.0f);
      EXPECT_EQ(calls[0].args[1], 176.0f);
    }
    EXPECT_EQ(FadeOpacity(), t > 60 ? (t - 60) * 255 / 60 : -1);
  }
  EXPECT_EQ(SceneTimer, 121);
  Frame();
  EXPECT_TRUE(Calls(ClearPicture).empty());
  EXPECT_EQ(FadeOpacity(), -1) << "the last frame shows the old stage unfaded";
  EXPECT_EQ(CurrentScene, ScenePlay);
  EXPECT_EQ(World.stage, 2);
  EXPECT_EQ(World.area, 1);
  EXPECT_EQ(World.player.x, StartXOf(2, 1));
  EXPECT_EQ(World.clearCounter, 0);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage2]), 1);
}

// ---- boss beaten -----------------------------------------------------------------------------

TEST_F(StageScenesTest, BossBeatenFadesMusicAndPictureThenStartsTheEnding) {
  for (int32_t v : {10, 7, 3}) {
    SCOPED_TRACE(v);
    GameSettings.slot[SlotBgmVolume] = v;
    HaltAllSounds();
    const int32_t boss = BgmHandles[BgmBoss];
    SetSoundLevel(255, boss);
    StartSound(boss, PlayLooped, 1);
    CurrentScene = SceneBossBeaten;
    SceneTimer = -1;
    Frame();
    EXPECT_EQ(MixedSample(), SampleAtLevel(255)) << "t = -1 leaves the level";
    EXPECT_EQ(FadeOpacity(), -1);
    for (int32_t t = 0; t <= 59; ++t) {
      Frame();
      EXPECT_EQ(MixedSample(), SampleAtLevel((60 - t) * v * v * 200 / 6000)) << t;
      EXPECT_EQ(FadeOpacity(), t >= 1 ? t * 255 / 60 : -1) << t;
      ASSERT_EQ(CurrentScene, SceneBossBeaten);
    }
    Frame();
    EXPECT_EQ(FadeOpacity(), 255);
    EXPECT_EQ(CurrentScene, SceneEnding);
    EXPECT_EQ(IsSoundPlaying(boss), 0);
    EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmEnding]), 1);
    EXPECT_EQ(SceneTimer, 0);
    EXPECT_EQ(FadeTimer, -1);
  }
}

// ---- fades ------------------------------------------------------------------------------------

TEST_F(StageScenesTest, FadeStepsAnswerAndOpacity) {
  struct Case {
    int32_t t;
    bool outDrawn;
    int outOpacity;
    bool inDrawn;
    int inOpacity;
  } cases[] = {
      {0, false, -1, true, 255}, {1, true, 4, true, 250},
      {30, true, 127, true, 127}, {60, true, 255, true, 0},  {61, false, -1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    log_.clear();
    EXPECT_EQ(FadeOutStep(c.t), c.outDrawn);
    EXPECT_EQ(FadeOpacity(), c.outOpacity);
    log_.clear();
    EXPECT_EQ(FadeInStep(c.t), c.inDrawn);
    EXPECT_EQ(FadeOpacity(), c.inOpacity);
    for (const DrawCall& call : log_) {
      EXPECT_EQ(call.transparent, 0);
      EXPECT_EQ(call.args[0], 0.0f);
      EXPECT_EQ(call.args[1], 0.0f);
    }
  }
}

// The black overlay blends, and drawing is plain again right after it: the
// pause menu's picture over the dimming and the frozen stage of the next
// frame keep their colours. Each case draws one kind of overlay in its first
// frame, then one more frame.
TEST_F(StageScenesTest, DrawsAfterTheBlackOverlayArePlain) {
  const struct {
    const char* name;
    int32_t scene, timer, fade;
    int opacity;  // of the overlay in the first frame
  } cases[] = {
      {"the pause dimming", ScenePause, -1, -1, 128},
      {"the fade out of an area change", SceneAreaOut, 1, -1, 1 * 255 / 60},
      {"the fade in of an area change", SceneAreaIn, 0, -1, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    World.life = World.maxLife = 12;  // the frozen stage draws the gauge
    CurrentScene = c.scene;
    SceneTimer = c.timer;
    FadeTimer = c.fade;
    Frame();
    ASSERT_EQ(FadeOpacity(), c.opacity);
    std::vector<DrawCall> drawn = log_;
    Frame();
    ASSERT_EQ(CurrentScene, c.scene);
    drawn.insert(drawn.end(), log_.begin(), log_.end());

    bool overlaid = false;
    int plainAfter = 0;
    for (const DrawCall& call : drawn) {
      if (call.image == BlackPicture) {
        overlaid = true;
        continue;
      }
      if (!overlaid) continue;
      EXPECT_EQ(call.blendMode, 0) << call.op << " of picture " << call.image << " after the overlay";
      EXPECT_EQ(call.blendParam, 0) << call.op << " of picture " << call.image << " after the overlay";
      plainAfter += 1;
    }
    EXPECT_GE(plainAfter, 1) << "something is drawn after the overlay";
    EXPECT_GE(Calls(GaugePicture).size(), 1u) << "the next frame draws the frozen stage";
  }
}

// ---- a missing area file -------------------------------------------------------------------

TEST_F(StageScenesTest, MissingAreaFileGoesBackToTheTitle) {
  struct Case {
    const char* name;
    int32_t scene, timer, fade, cursor, stage, area;
  } cases[] = {
      {"area out to a missing area", SceneAreaOut, 60, -1, 0, 1, 2},  // area 3 is missing
      {"stage clear into a missing stage", SceneStageClear, 121, -1, 0, 2, 1},
      {"pause retry in a missing stage", ScenePause, 0, 59, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World.stage = c.stage;
    World.area = c.area;
    World.checkpointStage = -1;
    HaltAllSounds();
    PlayBgmLooped(BgmStage1);
    CurrentScene = c.scene;
    SceneTimer = c.timer;
    FadeTimer = c.fade;
    MenuCursor = c.cursor;
    testing::internal::CaptureStderr();
    Frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Stage/stage"), std::string::npos) << err;
    EXPECT_EQ(CurrentScene, SceneTitle);
    EXPECT_EQ(SceneTimer, 0);
    EXPECT_EQ(FadeTimer, -1);
    EXPECT_EQ(MenuCursor, 0);
    EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 0);
    EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1);
    // The title then runs as usual.
    Frame();
    EXPECT_EQ(CurrentScene, SceneTitle);
  }
}

}  // namespace
