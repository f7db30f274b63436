#include "tests/support/test_support.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/sound.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"

DrawLogScope::DrawLogScope() {
  SelectBlendMode(0, 0);
  SetDrawTint(255, 255, 255);
  SetDrawLog(&calls);
}

DrawLogScope::~DrawLogScope() { SetDrawLog(nullptr); }

SoundStartScope::SoundStartScope() { SetSoundStartLog(&handles); }

SoundStartScope::~SoundStartScope() { SetSoundStartLog(nullptr); }

int SoundStartScope::Starts(int handle) const {
  int n = 0;
  for (int h : handles) n += h == handle;
  return n;
}

int SoundStartScope::SeStarts(int slot) const { return Starts(SeHandles[slot]); }

SoundLevelScope::SoundLevelScope() { SetSoundLevelLog(&calls); }

SoundLevelScope::~SoundLevelScope() { SetSoundLevelLog(nullptr); }

std::vector<int> SoundLevelScope::TakeLevels(int handle) {
  std::vector<int> levels;
  for (const SoundLevelCall& c : calls) {
    if (c.sound == handle) levels.push_back(c.level);
  }
  calls.clear();
  return levels;
}

void LoadTestSounds() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  std::vector<uint8_t> wav;
  auto put = [&wav](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  };
  const uint32_t frames = 4410, dataSize = frames * 4;
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  put(36 + dataSize, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);  // stereo
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  put(dataSize, 4);
  for (uint32_t i = 0; i < frames * 2; ++i) put(1000, 2);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tindrelle_se_" + std::to_string(getpid()) + ".wav");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  for (int slot = 0; slot < SeSlotCount; ++slot) {
    SeHandles[slot] = LoadSoundFile(path.string().c_str(), 3, -1);
  }
  std::filesystem::remove(path);
}

std::vector<int> TakePlayedSounds() {
  std::vector<int> played;
  for (int slot = 0; slot < SeSlotCount; ++slot) {
    if (IsSoundPlaying(SeHandles[slot]) == 1) played.push_back(slot);
    HaltSound(SeHandles[slot]);
  }
  return played;
}

int StartColumnOf(int stage, int area) { return stage * 10 + area; }

float StartXOf(int stage, int area) {
  return static_cast<float>(StartColumnOf(stage, area) * TileSize + TileSize / 2);
}

void WriteArea(int stage, int area, const std::vector<std::string>& checkpoints) {
  std::string text = std::to_string(TestAreaColumns) + " " + std::to_string(TestAreaRows) + " " +
                     std::to_string(StartColumnOf(stage, area)) + " " + std::to_string(TestStartRow) +
                     " 0\r\n0 0\r\n";
  for (int r = 0; r < TestAreaRows; ++r) {
    for (int c = 0; c < TestAreaColumns; ++c) {
      text += r == TestAreaRows - 1 ? "1" : "0";
      if (c + 1 < TestAreaColumns) text += " ";
    }
    text += "\r\n";
  }
  text += "0\r\n0\r\n" + std::to_string(checkpoints.size()) + "\r\n";
  for (const std::string& line : checkpoints) text += line + "\r\n";
  text += "0\r\n";
  std::ofstream out("Stage/stage" + std::to_string(stage) + std::to_string(area) + ".txt",
                    std::ios::binary);
  out << text;
}

void MakeSounds() {
  if (BgmHandles[0] > 0 && IsSoundPlaying(BgmHandles[0]) != -1) return;
  for (int32_t& h : BgmHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 4800, TestSoundSample), 1);
  for (int32_t& h : SeHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 4800, TestSoundSample), 3);
}

void HaltAllSounds() {
  for (int32_t h : BgmHandles) HaltSound(h);
  for (int32_t h : SeHandles) HaltSound(h);
}
