// The long soak: runs the game headless for many frames with seeded random
// key presses that mostly play (walk right, jump, swing), with the odd pause,
// Enter and retreat, so that it cycles through the title, the prologue, play,
// pauses, misses and retries. Reports the peak and current resident set size
// at a checkpoint frame and at the end, and fails when the peak grew by the
// limit or more between the two.
//
//   tindrelle-soak --data DIR [--frames N] [--check N] [--seed S]
//                  [--draw-every K] [--limit-kb KB]
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "game/scenes.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string dataDir;
  long frames = 200000;
  long check = 10000;
  uint32_t seed = 1;
  long drawEvery = 16;  // 0: never draw
  long limitKb = 5 * 1024;
};

bool ParseLong(const char* text, long& value) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return false;
  value = v;
  return true;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tindrelle-soak: %s needs a value\n", arg.c_str());
      return false;
    }
    const char* v = argv[++i];
    long n = 0;
    if (arg == "--data") {
      o.dataDir = v;
      continue;
    }
    if (!ParseLong(v, n) || n < 0) {
      std::fprintf(stderr, "tindrelle-soak: %s takes a whole number of 0 or more, not '%s'\n",
                   arg.c_str(), v);
      return false;
    }
    if (arg == "--frames") o.frames = n;
    else if (arg == "--check") o.check = n;
    else if (arg == "--seed") o.seed = static_cast<uint32_t>(n);
    else if (arg == "--draw-every") o.drawEvery = n;
    else if (arg == "--limit-kb") o.limitKb = n;
    else {
      std::fprintf(stderr, "tindrelle-soak: unknown argument '%s'\n", arg.c_str());
      return false;
    }
  }
  if (o.dataDir.empty()) {
    std::fprintf(stderr, "tindrelle-soak: --data DIR is required\n");
    return false;
  }
  return true;
}

// VmHWM (peak) and VmRSS (current) of this process, in B.
struct Memory {
  long peakKb = -1, currentKb = -1;
};

Memory ReadMemory() {
  Memory m;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::strtol(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmRSS:", 0) == 0) m.currentKb = std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return m;
}

// Scan codes of the ten keys the game reads.
enum : int { KUp = 200, KDown = 208, KLeft = 203, KRight = 205, KEnter = 28, KEsc = 1,
             KZ = 44, KX = 45, KSpace = 57, KC = 46 };

// The key generator: picks a chord and holds it for a while. Mostly playing
// (Right, Space, Z), now and then a menu key.
class KeyPlayer {
 public:
  explicit KeyPlayer(uint32_t seed) : rng_(seed) {}

  void Next(uint8_t* down) {
    if (left_ <= 0) {
      if (tapped_) {
        // A tap is followed by two frames with nothing held, so that the
        // next tap of the same key is a new press.
        tapped_ = false;
        count_ = 0;
        left_ = 2;
      } else if (CurrentScene == ScenePause) {
        ChooseInPause();
      } else {
        Choose();
      }
    }
    --left_;
    std::memset(down, 0, 256);
    for (int i = 0; i < count_; ++i) down[chord_[i]] = 1;
    // The title's quit item would end the run: no Down on the title, so its
    // cursor stays on start.
    if (CurrentScene == SceneTitle) down[KDown] = 0;
  }

 private:
  // In the pause menu: move the cursor and confirm, so that resume, retry and
  // back-to-the-title all come up.
  void ChooseInPause() {
    const int roll = Uniform(0, 99);
    count_ = 0;
    if (roll < 40) Tap(KDown);
    else if (roll < 55) Tap(KUp);
    else if (roll < 85) Tap(KEnter);
    else Tap(KEsc);
  }
  void Tap(int key) {
    Hold(key, 1, 3);
    tapped_ = true;
  }
  void Choose() {
    const int roll = Uniform(0, 99);
    count_ = 0;
    if (roll < 30) {
      Hold(KRight, 10, 60);
    } else if (roll < 50) {
      Hold(KRight, 4, 30);
      Add(KSpace);
    } else if (roll < 62) {
      Hold(KRight, 4, 20);
      Add(KZ);
    } else if (roll < 70) {
      Hold(KZ, 2, 6);
    } else if (roll < 76) {
      Hold(KSpace, 2, 10);
    } else if (roll < 80) {
      Hold(KLeft, 5, 40);
    } else if (roll < 84) {
      Tap(KEnter);
    } else if (roll < 86) {
      Tap(KEsc);
    } else if (roll < 88) {
      Hold(KUp, 5, 40);
    } else if (roll < 90) {
      Tap(KDown);
    } else if (roll < 92) {
      Tap(KX);
    } else if (roll < 94) {
      Tap(KC);
    } else {
      Hold(-1, 1, 10);  // nothing held: releases every key
    }
  }
  void Hold(int key, int shortest, int longest) {
    left_ = Uniform(shortest, longest);
    if (key >= 0) Add(key);
  }
  void Add(int key) { chord_[count_++] = key; }
  int Uniform(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

  std::mt19937 rng_;
  int chord_[4] = {};
  int count_ = 0;
  int left_ = 0;
  bool tapped_ = false;
};

void Report(const char* label, long frame, const Memory& m) {
  std::printf("%s frame %ld: peak RSS (VmHWM) %ld B, RSS (VmRSS) %ld B\n", label, frame,
              m.peakKb, m.currentKb);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  std::error_code ec;
  if (!fs::is_directory(o.dataDir, ec)) {
    std::fprintf(stderr, "tindrelle-soak: data folder '%s' does not exist or is not a folder\n",
                 o.dataDir.c_str());
    return 2;
  }
  fs::current_path(o.dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "tindrelle-soak: cannot enter data folder '%s'\n", o.dataDir.c_str());
    return 2;
  }
  SetHeadless(true);
  uint8_t down[256] = {};
  SetScriptedKeys(down);
  if (InitGame() == -1) {
    std::fprintf(stderr, "tindrelle-soak: the platform could not start\n");
    return 3;
  }
  PresentFrame();

  KeyPlayer keys(o.seed);
  long scenesSeen[256] = {};
  long plays = 0, misses = 0, pauses = 0, titles = 0;
  int previousScene = CurrentScene;
  Memory atCheck;
  bool checked = false;
  int status = 0;
  long frame = 0;
  for (; frame < o.frames; ++frame) {
    keys.Next(down);
    SetScriptedKeys(down);
    if (PumpWindowMessages() == -1) break;
    SetDrawingEnabled(o.drawEvery > 0 && frame % o.drawEvery == 0);
    if (RunFrame() != 0) {
      std::fprintf(stderr, "tindrelle-soak: the game ended at frame %ld (quit chosen)\n", frame);
      status = 1;
      break;
    }
    if (CurrentScene != previousScene) {
      if (CurrentScene == ScenePlay) ++plays;
      if (CurrentScene == ScenePause) ++pauses;
      if (CurrentScene == SceneTitle) ++titles;
      if (previousScene == ScenePlay && CurrentScene == SceneReady) ++misses;
      previousScene = CurrentScene;
    }
    ++scenesSeen[static_cast<uint8_t>(CurrentScene)];
    if (frame + 1 == o.check) {
      atCheck = ReadMemory();
      checked = true;
      Report("after", frame + 1, atCheck);
    }
  }
  Memory atEnd = ReadMemory();
  Report("after", frame, atEnd);
  std::printf("entered play %ld times, pause %ld, title %ld; misses and retries %ld\n", plays,
              pauses, titles, misses);
  std::printf("frames per scene:");
  for (int s = 0; s < 256; ++s) {
    if (scenesSeen[s] > 0) std::printf(" %d:%ld", s, scenesSeen[s]);
  }
  std::printf("\nlast stage %d area %d\n", World.stage, World.area);
  ShutdownPlatform();
  SetScriptedKeys(nullptr);
  if (checked) {
    const long growth = atEnd.peakKb - atCheck.peakKb;
    std::printf("peak RSS growth from frame %ld to %ld: %ld B (limit %ld B)\n", o.check, frame,
                growth, o.limitKb);
    if (growth >= o.limitKb) {
      std::fprintf(stderr, "tindrelle-soak: peak RSS grew by %ld B (limit %ld B)\n", growth,
                   o.limitKb);
      status = 1;
    }
  }
  return status;
}
