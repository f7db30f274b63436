// Settings file and the volume rule.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "game/sound.h"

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

}  // namespace
