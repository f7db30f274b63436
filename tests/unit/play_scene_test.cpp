// The play scene's transitions (door, pause, the miss-and-clear result), the
// retry, and the frame loop's quit path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/area.h"
#include "game/enemies.h"
#include "game/input.h"
#include "game/scenes.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr float CameraMark = 300;  // right of where the camera would follow the player

class PlaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tindrelle-play-scene-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Stage");
    fs::current_path(dir_);
    WriteArea(1, 1);
    WriteArea(1, 2, {"300 100"});
    WriteArea(2, 1);
    WriteArea(4, 1);
    Reset();
  }
  void Reset() {
    delete[] World.map.grid;
    World = GameWorld{};
    World.map.tiles[0] = TileDef{0, 1, 1, 1, 1};  // tile 1: solid on every side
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
    CurrentScene = ScenePlay;
    SceneTimer = 0;
    FadeTimer = -1;
    PictureIndex = 5;
    MenuCursor = 2;
    World.stage = 1;
    World.area = 1;
    StartArea(1, 1, GameSettings, false, false);
  }
  void TearDown() override {
    SetScriptedKeys(nullptr);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // One frame of the current scene with these keys pressed. Before a play
  // frame the camera is put far from the player, so that the frame shows
  // whether it moved the camera.
  int Frame(std::initializer_list<KeySlot> pressed = {}) {
    for (uint8_t& p : Keys.pressed) p = 0;
    for (KeySlot k : pressed) Keys.pressed[k] = 1;
    switch (CurrentScene) {
      case ScenePlay:
        World.map.cameraX = CameraMark;
        frames_ = World.areaFrames;
        return RunPlayScene();
      case ScenePause: return RunPauseScene();
      default: ADD_FAILURE() << "unexpected scene " << CurrentScene; return 0;
    }
  }
  bool CameraMoved() const { return World.map.cameraX != CameraMark; }
  bool FrameCounted() const { return World.areaFrames == frames_ + 1; }

 public:
  // The first door, at the player, opened by the trigger.
  void OpenDoor(int32_t frameCount, int32_t count) {
    ExitDoor& d = World.doors[0];
    d.x = World.player.x;
    d.y = World.player.y;
    d.state = 2;
    d.frameCount = frameCount;
    d.count = count;
  }

 protected:
  fs::path old_, dir_;
  int32_t frames_ = 0;
};

constexpr int32_t NotRead = INT32_MIN;

// ---- the play scene's rows of the scene table -----------------------------------------

// What a play frame does with the camera and the area's frame count.
enum CameraRule {
  Kept,       // neither moved nor counted
  Followed,   // the camera followed the player and the frame was counted
  AreaStart,  // an area start reset both (camera 0, count 0)
};

struct PlayCase {
  const char* name;
  void (*setUp)(PlaySceneTest&);
  bool esc;
  int32_t to, firstTimer, fade, cursor, picture;
  CameraRule camera;
};

TEST_F(PlaySceneTest, SceneTableRows) {
  const PlayCase cases[] = {
      {"nothing happens", [](PlaySceneTest&) {}, false, ScenePlay, 0, -1, 2, 5, Followed},
      {"the first door opened", [](PlaySceneTest& t) { t.OpenDoor(0, 0); }, false, SceneAreaOut, -1, -1, 2, 0, Followed},
      {"Esc while pausing is allowed", [](PlaySceneTest&) { FadeTimer = 61; }, true, ScenePause, NotRead, 61, 0, 5, Kept},
      {"the miss is over", [](PlaySceneTest&) { World.missCounter = 119; }, false, SceneReady, 0, -1, 2, 0, AreaStart},
      {"the gate was reached", [](PlaySceneTest&) { World.clearCounter = 1; }, false, SceneStageClear, -1, -1, 2, 0, Kept},
      {"the boss count ran out", [](PlaySceneTest&) { World.clearCounter = 60; World.bossBeaten = 1; }, false, SceneBossBeaten, -1, -1, 2, 0, Kept},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.setUp(*this);
    if (c.esc) Frame({KeyEsc}); else Frame();
    EXPECT_EQ(CurrentScene, c.to);
    if (c.firstTimer != NotRead) {
      EXPECT_EQ(SceneTimer, c.firstTimer);
    }
    EXPECT_EQ(FadeTimer, c.fade);
    EXPECT_EQ(MenuCursor, c.cursor);
    EXPECT_EQ(PictureIndex, c.picture);
    switch (c.camera) {
      case Kept:
        EXPECT_FALSE(CameraMoved());
        EXPECT_FALSE(FrameCounted());
        break;
      case Followed:
        EXPECT_TRUE(CameraMoved());
        EXPECT_TRUE(FrameCounted());
        break;
      case AreaStart:
        EXPECT_EQ(World.map.cameraX, 0.0f) << "the new area's camera is not moved in this frame";
        EXPECT_EQ(World.areaFrames, 0);
        break;
    }
  }
}

TEST_F(PlaySceneTest, StageClearStopsTheStageMusicAndTheBossMusicPlaysOn) {
  PlayBgmLooped(BgmStage1);
  World.clearCounter = 1;
  Frame();
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 0);

  Reset();
  StartArea(4, 1, GameSettings, false, false);
  ASSERT_EQ(IsSoundPlaying(BgmHandles[BgmBoss]), 1);
  World.clearCounter = 60;
  World.bossBeaten = 1;
  Frame();
  EXPECT_EQ(CurrentScene, SceneBossBeaten);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmBoss]), 1);
}

// ---- the order of work in a play frame -------------------------------------------------------

// What lies over what: the characters over the stage objects, the checkpoint
// and the door, the player over the enemies, the front background and the map
// over the characters (the tile in the player's cell over both the enemy and
// the player), the shots and flashes over the map, and the gauge over all.
TEST_F(PlaySceneTest, FrameDrawsItsLayersInTheGameOrder) {
  DressStage(World);
  DrawLogScope log;
  Frame();
  const std::vector<std::string> order = {"background", "object", "checkpoint", "door",
                                          "enemy",      "boss",   "player",     "front",
                                          "tile",       "bullet", "flash",      "gauge"};
  EXPECT_EQ(LayersDrawn(log.calls), order);
}

// The enemies take the player where the frame found him: with the player
// walking, a shot aimed from straight above him, and a homing enemy there,
// still head straight down.
TEST_F(PlaySceneTest, EnemiesAimAtThePlayerAsHeStoodBeforeThisFramesMove) {
  constexpr int32_t Type = 30;
  constexpr float StraightDown = 180;
  const struct {
    const char* name;
    int32_t moveType, shotType;
    float speed;
  } cases[] = {
      {"a shot aimed at the player", MoveStraight, ShotAtAngle, 0.0f},
      {"a homing enemy", MoveHoming, 0, 2.0f},
  };
  uint8_t right[256] = {};
  right[ScanRight] = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Frame();  // the player comes to stand on the floor
    World.EnemyTypes[Type] = SpriteRecord{Type, 0, 20, 20, 10, 0, -10, -10, 10, 10, 0};
    const float x = World.player.x;
    const int32_t slot = SpawnEnemy(1000, x, World.player.y - 60, 0, c.speed, StraightDown, Type, 0);
    ASSERT_GE(slot, 0);
    // No fall and no tiles; a shot of 1 px a frame every frame, at the player.
    SetEnemyBehaviour(slot, c.moveType, 3, 0, 0, 0, c.shotType, 0, 100, AimAtPlayer, 1, 0.0f);
    SetScriptedKeys(right);
    PumpWindowMessages();
    Frame();
    ASSERT_EQ(World.player.x, x + 4) << "the player walked in this frame";

    float vx = World.enemies[slot].vx, vy = World.enemies[slot].vy;
    if (c.shotType == ShotAtAngle) {
      int shots = 0;
      for (const Bullet& b : World.bullets) {
        if (b.state == 0) continue;
        ++shots;
        vx = b.vx;
        vy = b.vy;
      }
      ASSERT_EQ(shots, 1);
    }
    EXPECT_NEAR(vx, 0.0f, 1e-5f);
    EXPECT_GT(vy, 0.0f);
  }
}

// The effects are stepped before the damage pass: the flash of a sword hit is
// first drawn in the next frame, and then in nine frames, fading from its
// first step on.
TEST_F(PlaySceneTest, HitFlashShowsFromTheFrameAfterTheHitForItsWholeCount) {
  constexpr int32_t Type = 30;
  constexpr int32_t FlashPicture = 7301;
  Frame();  // the player comes to stand on the floor
  World.hitFlashSprite.handle = FlashPicture;
  World.EnemyTypes[Type] = SpriteRecord{Type, 0, 10, 10, 5, 0, -5, -5, 5, 5, 0};
  // Standing in reach of the sword, out of touch with the player.
  const int32_t slot = SpawnEnemy(1000, World.player.x + 35, World.player.y, 0, 0, 0, Type, 0);
  ASSERT_GE(slot, 0);
  SetEnemyBehaviour(slot, MoveStraight, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f);
  const Enemy& enemy = World.enemies[slot];

  DrawLogScope log;
  Frame({KeyZ});
  int frames = 1;
  while (enemy.hp == 1000 && frames < 30) {
    log.calls.clear();
    Frame();
    ++frames;
  }
  ASSERT_LT(enemy.hp, 1000) << "the sword never hit";
  std::vector<int> drawn;  // the flash's opacity frame by frame from the hit, 0: not drawn
  for (int k = 0; k <= 10; ++k) {
    if (k > 0) {
      log.calls.clear();
      Frame();
    }
    int opacity = 0, draws = 0;
    for (const DrawCall& c : log.calls) {
      if (c.image != FlashPicture) continue;
      ++draws;
      opacity = c.blendParam;
    }
    EXPECT_LE(draws, 1) << "frame " << k;
    drawn.push_back(opacity);
  }
  EXPECT_EQ(drawn, (std::vector<int>{0, 115, 103, 91, 79, 67, 55, 43, 31, 19, 0}));
}

// ---- door, pause and result in one frame ---------------------------------------------------

// Esc in the frame the door is taken: the area change wins, and the frame ends
// there, with or without a result to act on: the camera stays and the frame
// is not counted.
TEST_F(PlaySceneTest, DoorWinsOverThePauseAndTheFrameEndsThere) {
  struct Case {
    const char* name;
    int32_t clearCounter;
  } cases[] = {
      {"nothing to act on", 0},
      {"the gate reached in the same frame", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    OpenDoor(0, 0);
    World.clearCounter = c.clearCounter;
    PlayBgmLooped(BgmStage1);
    Frame({KeyEsc});
    EXPECT_EQ(CurrentScene, SceneAreaOut);
    EXPECT_EQ(SceneTimer, -1);
    EXPECT_EQ(FadeTimer, -1);
    EXPECT_EQ(MenuCursor, 2) << "the pause did not open";
    EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 1) << "no result was acted on";
    EXPECT_FALSE(CameraMoved());
    EXPECT_FALSE(FrameCounted());
  }
}

TEST_F(PlaySceneTest, NoPauseInTheFrameAMissBegins) {
  World.life = 0;  // the damage pass finds no life left
  Frame({KeyEsc});
  EXPECT_EQ(World.missCounter, 2) << "the miss began in this frame";
  EXPECT_EQ(CurrentScene, ScenePlay);
  EXPECT_TRUE(CameraMoved());
  EXPECT_TRUE(FrameCounted());
  // Nor later in the sequence; at its end comes the retry.
  int frames = 1;
  while (CurrentScene == ScenePlay && frames < 200) {
    Frame({KeyEsc});
    ++frames;
  }
  EXPECT_EQ(frames, 119);
  EXPECT_EQ(CurrentScene, SceneReady);
}

// The miss fades the stage music over its 119 frames from the level of the
// music volume, one level a frame, and the retry's area start sets the full
// level again.
TEST_F(PlaySceneTest, MissFadesTheMusicFrameByFrame) {
  const struct {
    int32_t volume, first, middle, full;  // middle: the 59th frame
  } cases[] = {{10, 196, 100, 200}, {5, 49, 25, 50}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume);
    Reset();
    GameSettings.slot[SlotBgmVolume] = c.volume;
    StartArea(1, 1, GameSettings, false, false);
    const int32_t music = BgmHandles[BgmStage1];
    ASSERT_EQ(IsSoundPlaying(music), 1);
    World.life = 0;  // the damage pass finds no life left
    SoundLevelScope levels;
    std::vector<int> fade;
    for (int frame = 1; frame <= 119; ++frame) {
      ASSERT_EQ(CurrentScene, ScenePlay) << "frame " << frame;
      Frame();
      const std::vector<int> set = levels.TakeLevels(music);
      ASSERT_FALSE(set.empty()) << "frame " << frame;
      fade.push_back(set[0]);
      if (frame < 119) {
        EXPECT_EQ(set.size(), 1u) << "frame " << frame;
      } else {
        EXPECT_EQ(set, (std::vector<int>{0, c.full})) << "the fade's last level, then the area start's";
      }
    }
    EXPECT_EQ(CurrentScene, SceneReady);
    EXPECT_EQ(fade.front(), c.first);
    EXPECT_EQ(fade[58], c.middle);
    for (size_t i = 0; i < fade.size(); ++i) {
      const int n = static_cast<int>(i) + 2;  // the miss counter after the frame's step
      EXPECT_EQ(fade[i], (120 - n) * c.volume * c.volume * 200 / 12000) << "frame " << i + 1;
    }
  }
}

TEST_F(PlaySceneTest, EscWithAResultPausesAndTheFirstFrameAfterResumingActsOnIt) {
  struct Case {
    const char* name;
    int32_t clearCounter;
    uint8_t bossBeaten;
    int32_t to;
  } cases[] = {
      {"stage clear", 1, 0, SceneStageClear},
      {"boss beaten", 60, 1, SceneBossBeaten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    World.clearCounter = c.clearCounter;
    World.bossBeaten = c.bossBeaten;
    Frame({KeyEsc});
    EXPECT_EQ(CurrentScene, ScenePause);
    EXPECT_FALSE(CameraMoved());
    EXPECT_FALSE(FrameCounted());
    Frame();
    Frame({KeyEsc});  // resume
    ASSERT_EQ(CurrentScene, ScenePlay);
    Frame();
    EXPECT_EQ(CurrentScene, c.to);
    EXPECT_EQ(SceneTimer, -1);
  }
}

TEST_F(PlaySceneTest, BossCountRunsOutUnderThePause) {
  World.clearCounter = 50;
  World.bossBeaten = 1;
  Frame({KeyEsc});
  ASSERT_EQ(CurrentScene, ScenePause);
  for (int i = 0; i < 20; ++i) Frame();
  Frame({KeyEsc});
  Frame();
  EXPECT_EQ(CurrentScene, SceneBossBeaten);
}

// ---- the door with opening frames ------------------------------------------------------------

TEST_F(PlaySceneTest, DoorWithOpeningFramesLeadsOnFromTwelve) {
  struct Case {
    int32_t frameCount, countBefore;
    bool leads;
  } cases[] = {
      {3, 10, false}, {3, 11, true}, {3, 13, true}, {4, 11, true}, {4, 13, true}, {4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frames " << c.frameCount << " count " << c.countBefore);
    Reset();
    OpenDoor(c.frameCount, c.countBefore);
    Frame();
    EXPECT_EQ(CurrentScene, c.leads ? SceneAreaOut : ScenePlay);
  }
}

TEST_F(PlaySceneTest, DoorWhoseOpeningRanOnUnderThePauseStillLeadsOn) {
  StartArea(2, 1, GameSettings, false, false);
  OpenDoor(3, 5);
  Frame({KeyEsc});
  ASSERT_EQ(CurrentScene, ScenePause);
  for (int i = 0; i < 20; ++i) Frame();  // the frozen drawing runs the count to 13
  EXPECT_EQ(World.doors[0].count, 13);
  Frame({KeyEsc});
  Frame();
  EXPECT_EQ(CurrentScene, SceneAreaOut);
}

// ---- the retry after a miss -------------------------------------------------------------------

TEST_F(PlaySceneTest, RetryAfterAMissByTheRetryMode) {
  struct Case {
    int32_t mode;
    bool checkpointInStage;
    int32_t area;
    float x;
  } cases[] = {
      {0, true, 2, 300.0f},       {1, true, 1, StartXOf(1, 1)},  {0, false, 1, StartXOf(1, 1)},
      {7, true, 2, 300.0f},       {-1, true, 2, 300.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " checkpoint " << c.checkpointInStage);
    Reset();
    GameSettings.slot[SlotRetryMode] = c.mode;
    World.area = 2;
    World.checkpointStage = c.checkpointInStage ? 1 : 2;
    World.checkpointArea = 2;
    World.checkpointX = 300;
    World.checkpointY = 100;
    World.life = 0;
    World.missCounter = 119;
    Frame();
    EXPECT_EQ(CurrentScene, SceneReady);
    EXPECT_EQ(SceneTimer, 0);
    EXPECT_EQ(World.area, c.area);
    EXPECT_EQ(World.player.x, c.x);
    EXPECT_EQ(World.missCounter, 0) << "never stuck in the miss overlay";
    EXPECT_EQ(World.life, 12);
    EXPECT_EQ(World.pauseAllowed, 1);
  }
}

TEST_F(PlaySceneTest, RetryIntoAMissingAreaGoesBackToTheTitle) {
  World.stage = 3;  // there is no stage 3 file
  World.missCounter = 119;
  PlayBgmLooped(BgmStage1);
  testing::internal::CaptureStderr();
  Frame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Stage/stage31.txt"), std::string::npos) << err;
  EXPECT_EQ(CurrentScene, SceneTitle);
  EXPECT_EQ(SceneTimer, 0);
  EXPECT_EQ(FadeTimer, -1);
  EXPECT_EQ(MenuCursor, 0);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1);
}

// ---- the frame loop ---------------------------------------------------------------------------

// Start-up in an empty folder, then the title's quit item chosen with keys
// pumped frame by frame, as WinMain's loop runs them.
TEST_F(PlaySceneTest, QuitOnTheTitleEndsTheLoop) {
  SetHeadless(true);
  ASSERT_EQ(InitGame(), 0);
  EXPECT_EQ(CurrentScene, SceneTitle);
  EXPECT_EQ(SceneTimer, -1);
  // The data folder has no music: give the title a sound of our own.
  BgmHandles[BgmTitle] = AddSoundFrames(std::vector<int16_t>(2 * 4800, 16000), 1);
  PlayBgmLooped(BgmTitle);
  EXPECT_EQ(PresentFrame(), 0);

  uint8_t keys[256] = {};
  const int script[] = {ScanDown, 0, ScanDown, 0, ScanEnter};
  int frame = 0, result = 0;
  while (result == 0 && frame < 200) {
    for (uint8_t& k : keys) k = 0;
    if (frame < 5 && script[frame] != 0) keys[script[frame]] = 1;
    SetScriptedKeys(keys);
    ASSERT_NE(PumpWindowMessages(), -1);
    result = RunFrame();
    ++frame;
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(frame, 5 + 60) << "the fade runs 60 frames after the confirm";
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 0) << "the title music stops";
  EXPECT_EQ(ShutdownPlatform(), 0);
  SetHeadless(false);
}


// Start-up over the tests' data set: every picture and sound is there, and the kit
// hands out handles from 1 in the order of loading, so the handles show the
// order in which the start-up loaded them.
TEST_F(PlaySceneTest, StartUpLoadsSoundsAndPicturesInItsOrder) {
  fs::current_path(TINDRELLE_TEST_DATA);
  ASSERT_FALSE(fs::exists("config.cfg"));
  ReleaseAllSounds();
  SetHeadless(true);
  ASSERT_EQ(InitGame(), 0);
  fs::current_path(dir_);

  // The effects (slot 1, 0, 4, 2, 3, 6 to 10), then the music, slot 0 to 6.
  const int effectOrder[] = {1, 0, 4, 2, 3, 6, 7, 8, 9, 10};
  int next = 1;
  for (int slot : effectOrder) EXPECT_EQ(SeHandles[slot], next++) << "effect slot " << slot;
  for (int slot = 0; slot < BgmSlotCount; ++slot) EXPECT_EQ(BgmHandles[slot], next++) << "music slot " << slot;

  // The menu, title and option pictures, the sliders, then the ending,
  // prologue, banners and black.
  std::vector<int32_t> pictures;
  auto add = [&pictures](const int32_t* table, int count) { pictures.insert(pictures.end(), table, table + count); };
  add(PauseMenuImages, 3);
  add(TitleImages, 5);
  add(BgmLevelImages, 11);
  add(SeLevelImages, 11);
  add(EndingImages, 8);
  add(PrologueImages, 12);
  pictures.push_back(ReadyBanner);
  pictures.push_back(StageClearBanner);
  pictures.push_back(BlackImage);
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], static_cast<int32_t>(i) + 1) << "picture " << i;

  EXPECT_EQ(CurrentScene, SceneTitle);
  EXPECT_EQ(SceneTimer, -1);
  EXPECT_EQ(MenuCursor, 0);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1) << "the title music starts";
  EXPECT_EQ(GameSettings.slot[SlotBgmVolume], 5) << "no config.cfg: the defaults";
  EXPECT_EQ(ShutdownPlatform(), 0);
  SetHeadless(false);
  for (int32_t& h : BgmHandles) h = 0;
  for (int32_t& h : SeHandles) h = 0;
}

// A copy of the tests' data set made of links, so that a case can take files
// out of it or spoil them without touching the set.
void LinkDataSet(const fs::path& to) {
  const fs::path from = TINDRELLE_TEST_DATA;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      fs::create_symlink(entry.path(), target);
    }
  }
}

// Start-up with some of its pictures or sounds missing says so in one line:
// how many of each the whole start-up could not load, from which folder, and
// the first file in the order of loading (the sounds load first). The game
// goes on to the title as without the line.
TEST_F(PlaySceneTest, StartUpSaysInOneLineWhatItCouldNotLoad) {
  const struct {
    const char* name;
    std::vector<const char*> removed;
    const char* spoiled;  // a file that is there but is no picture
    const char* counts;   // nullptr: no line
    const char* first;
  } cases[] = {
      {"everything there", {}, nullptr, nullptr, nullptr},
      {"a title picture and a stage picture gone", {"Image/title2.png", "Image/enemyanime/Unit01_2.png"},
       nullptr, "2 pictures and 0 sounds", "Image/title2.png"},
      {"a picture and a piece of music gone", {"Image/door2_3.png", "Sound/boss.ogg"}, nullptr,
       "1 picture and 1 sound", "Sound/boss.ogg"},
      {"a picture that is no picture", {}, "Image/menu1.png", "1 picture and 0 sounds", "Image/menu1.png"},
      // The start-up loads the black picture twice: one file is missing.
      {"only the black picture gone", {"Image/Black.png"}, nullptr, "1 picture and 0 sounds",
       "Image/Black.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir_ / "data";
    fs::remove_all(data);
    LinkDataSet(data);
    for (const char* path : c.removed) ASSERT_TRUE(fs::remove(data / path)) << path;
    if (c.spoiled != nullptr) {
      fs::remove(data / c.spoiled);
      std::ofstream(data / c.spoiled) << "not a picture";
    }
    fs::current_path(data);
    ReleaseAllSounds();
    SetHeadless(true);
    testing::internal::CaptureStderr();
    ASSERT_EQ(InitGame(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string folder = fs::current_path().string();
    fs::current_path(dir_);
    if (c.counts == nullptr) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, std::string("Tindrelle: ") + c.counts + " could not be loaded from " + folder +
                         " (the first: \"" + c.first + "\"); the game goes on without them.\n");
    }
    EXPECT_EQ(CurrentScene, SceneTitle);
    EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1) << "the title music starts";
    EXPECT_EQ(ShutdownPlatform(), 0);
    SetHeadless(false);
  }
  for (int32_t& h : BgmHandles) h = 0;
  for (int32_t& h : SeHandles) h = 0;
}

}  // namespace
