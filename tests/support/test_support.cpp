#include "tests/support/test_support.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/sound.h"
#include "platform/platform.h"

DrawLogScope::DrawLogScope() {
  SelectBlendMode(0, 0);
  SetDrawTint(255, 255, 255);
  SetDrawLog(&calls);
}

DrawLogScope::~DrawLogScope() { SetDrawLog(nullptr); }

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
