// Settings file and the volume rule.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/sound.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh empty working directory.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("tindrelle-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Write(const std::string& text) {
    std::ofstream out("config.cfg", std::ios::binary);
    out << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path old_, dir_;
};

Settings Filled(int32_t value) {
  Settings s;
  for (auto& v : s.slot) v = value;
  return s;
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndLeavesSlot4) {
  Settings s = Filled(77);
  LoadSettings(s);
  const int32_t expected[10] = {30, 31, 32, 33, 77, 5, 5, 1, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.slot[i], expected[i]) << "slot " << i;
  EXPECT_FALSE(fs::exists("config.cfg")) << "loading must not create the file";
}

TEST_F(SettingsFileTest, ReadsNineLinesIntoTheirSlots) {
  Write("1\r\n2\r\n3\r\n4\r\n9\r\n8\r\n0\r\n-3\r\n1\r\n");
  Settings s = Filled(55);
  LoadSettings(s);
  const int32_t expected[10] = {1, 2, 3, 4, 55, 9, 8, 0, -3, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.slot[i], expected[i]) << "slot " << i;
}

TEST_F(SettingsFileTest, MissingLinesTakeTheirDefaults) {
  Write("40\r\n41\r\n42\r\n");
  Settings s;
  LoadSettings(s);
  const int32_t expected[10] = {40, 41, 42, 33, 0, 5, 5, 1, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.slot[i], expected[i]) << "slot " << i;
}

TEST_F(SettingsFileTest, TextAndEmptyLinesReadAsZero) {
  Write("abc\r\n\r\n7x\r\n 12\r\n3\r\n4\r\n1\r\n0\r\n1\r\n");
  Settings s;
  LoadSettings(s);
  EXPECT_EQ(s.slot[0], 0);
  EXPECT_EQ(s.slot[1], 0);
  EXPECT_EQ(s.slot[2], 7);
  EXPECT_EQ(s.slot[3], 12);
  EXPECT_EQ(s.slot[SlotRetryMode], 1);
}

TEST_F(SettingsFileTest, SaveWritesNineCrLfLinesAndReadsBack) {
  Settings s;
  const int32_t values[10] = {30, 31, 32, 33, 99, 7, 2, 1, 0, 1};
  for (int i = 0; i < 10; ++i) s.slot[i] = values[i];
  SaveSettings(s);
  EXPECT_EQ(Read("config.cfg"), "30\r\n31\r\n32\r\n33\r\n7\r\n2\r\n1\r\n0\r\n1\r\n");
  EXPECT_FALSE(fs::exists("config.cfg.tmp"));
  Settings back;
  LoadSettings(back);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(back.slot[i], i == 4 ? 0 : values[i]) << "slot " << i;
}

TEST_F(SettingsFileTest, FailedSaveLeavesNoTemporaryAndChangesNothing) {
  // config.cfg is a folder here: the new file cannot replace it.
  fs::create_directory("config.cfg");
  SaveSettings(Filled(3));
  EXPECT_TRUE(fs::is_directory("config.cfg"));
  EXPECT_FALSE(fs::exists("config.cfg.tmp"));
}

TEST(VolumeRule, LevelsOfTheOptionScale) {
  struct Case {
    int32_t option, level;
  } cases[] = {
      {0, 0}, {1, 2}, {5, 50}, {10, 200}, {11, 242}, {12, 255}, {-5, 50},
      {100000, 255}, {INT_MAX, 255}, {INT_MIN, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(VolumeLevel(c.option), c.level) << "option " << c.option;
}

TEST(CopySettingsTest, CopiesAllTenSlots) {
  Settings a, b = Filled(-1);
  for (int i = 0; i < 10; ++i) a.slot[i] = i * 3;
  CopySettings(a, b);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b.slot[i], i * 3);
}


// ---- the sound tables --------------------------------------------------------------------

// A small stereo WAV whose every sample is `value`.
void WriteWav(const fs::path& path, int16_t value) {
  std::vector<uint8_t> wav;
  auto put = [&wav](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  };
  const uint32_t frames = 441, dataSize = frames * 4;
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  put(36 + dataSize, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  put(dataSize, 4);
  for (uint32_t i = 0; i < frames * 2; ++i) put(static_cast<uint16_t>(value), 2);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
}

// The first mixed sample of whatever plays now.
int MixedSample() {
  int16_t out[2] = {};
  MixSoundOutput(out, 1);
  return out[0];
}
int SampleAtLevel(int value, int level) { return (value * SoundLevelGain(level) + 32768) >> 16; }

TEST_F(SettingsFileTest, LoadSoundsLoadsTheEffectsThenTheMusicInTheirOrderWithItsLoopStarts) {
  const char* effects[] = {"hair.wav",     "kettei.mp3", "select.mp3",   "jump.mp3",
                           "tekisibou.mp3", "hari.mp3",   "pdamage.mp3",  "bomb.mp3",
                           "bombnage.mp3",  "middlegate.mp3"};
  const char* music[] = {"stage01.ogg", "stage02.ogg", "stage03.ogg", "title.ogg",
                         "prologue.ogg", "boss.ogg", "ending.ogg"};
  for (const char* name : effects) WriteWav(fs::path("Sound/se") / name, 1000);
  for (const char* name : music) WriteWav(fs::path("Sound") / name, 1000);
  ReleaseAllSounds();  // handles are handed out from 1 in the order of loading
  for (int32_t& h : SeHandles) h = 0;
  for (int32_t& h : BgmHandles) h = 0;
  EXPECT_EQ(LoadSounds(), 0);
  const int effectOrder[] = {1, 0, 4, 2, 3, 6, 7, 8, 9, 10};
  int next = 1;
  for (int slot : effectOrder) EXPECT_EQ(SeHandles[slot], next++) << "effect slot " << slot;
  EXPECT_EQ(SeHandles[5], 0) << "slot 5 has no sound";
  for (int slot = 0; slot < BgmSlotCount; ++slot) EXPECT_EQ(BgmHandles[slot], next++) << "music slot " << slot;

  // Where each piece goes on when it reaches its end, in ms from its start:
  // stage 1, 2, 3, title, prologue, boss, ending.
  const int loopStartMs[BgmSlotCount] = {35, 0, 26116, 669, 50, 1658, 128622};
  for (int slot = 0; slot < BgmSlotCount; ++slot) {
    EXPECT_EQ(SoundLoopStart(BgmHandles[slot]), loopStartMs[slot]) << "music slot " << slot;
  }
  ReleaseAllSounds();
}

TEST(SoundOperations, ApplyVolumesSetsEffectsFromSlot5AndMusicFromSlot6) {
  ReleaseAllSounds();
  constexpr int16_t Value = 16000;
  for (int32_t& h : SeHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 100, Value), 3);
  for (int32_t& h : BgmHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 100, Value), 3);
  Settings s;
  for (auto& v : s.slot) v = 0;
  s.slot[SlotSeVolume] = 3;   // level 18
  s.slot[SlotBgmVolume] = 7;  // level 98
  ApplyVolumes(s);
  for (int slot = 0; slot < SeSlotCount; ++slot) {
    SCOPED_TRACE(testing::Message() << "effect " << slot);
    PlaySe(slot);
    EXPECT_EQ(MixedSample(), SampleAtLevel(Value, 18));
    HaltSound(SeHandles[slot]);
  }
  for (int slot = 0; slot < BgmSlotCount; ++slot) {
    SCOPED_TRACE(testing::Message() << "music " << slot);
    PlayBgmLooped(slot);
    EXPECT_EQ(MixedSample(), SampleAtLevel(Value, 98));
    HaltSound(BgmHandles[slot]);
  }
  ReleaseAllSounds();
}

TEST(SoundOperations, PlayBgmLoopedLoopsAndDoesNotRestartAPiecePlaying) {
  ReleaseAllSounds();
  std::vector<int16_t> ramp;
  for (int i = 0; i < 200; ++i) {
    ramp.push_back(static_cast<int16_t>(100 * i));
    ramp.push_back(static_cast<int16_t>(100 * i));
  }
  for (int32_t& h : BgmHandles) h = AddSoundFrames(std::vector<int16_t>(ramp), 3);
  PlayBgmLooped(BgmTitle);
  int16_t skip[2 * 50];
  MixSoundOutput(skip, 50);
  PlayBgmLooped(BgmTitle);  // already playing: goes on undisturbed
  EXPECT_EQ(MixedSample(), 100 * 50);
  int16_t rest[2 * 300];
  MixSoundOutput(rest, 300);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1) << "it loops";
  HaltSound(BgmHandles[BgmTitle]);
  PlayBgmLooped(BgmTitle);  // stopped: starts again from the beginning
  EXPECT_EQ(MixedSample(), 0);
  EXPECT_EQ(MixedSample(), 100);
  HaltSound(BgmHandles[BgmTitle]);
  ReleaseAllSounds();
}

TEST(SoundOperations, PlaySeRestartsTheEffectEachTime) {
  ReleaseAllSounds();
  std::vector<int16_t> ramp;
  for (int i = 0; i < 200; ++i) {
    ramp.push_back(static_cast<int16_t>(10 * i));
    ramp.push_back(static_cast<int16_t>(10 * i));
  }
  for (int32_t& h : SeHandles) h = AddSoundFrames(std::vector<int16_t>(ramp), 3);
  PlaySe(SeJump);
  int16_t skip[2 * 50];
  MixSoundOutput(skip, 50);
  PlaySe(SeJump);  // a second play from the beginning overlaps the first
  EXPECT_EQ(MixedSample(), 10 * 50 + 0);
  EXPECT_EQ(MixedSample(), 10 * 51 + 10);
  int16_t rest[2 * 300];
  MixSoundOutput(rest, 300);
  EXPECT_EQ(IsSoundPlaying(SeHandles[SeJump]), 0) << "played once";
  ReleaseAllSounds();
}

}  // namespace
