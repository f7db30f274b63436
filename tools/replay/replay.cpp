/*
 * Runs the game headless for a set number of frames, feeding it the keys a script holds and
 * optionally saving chosen frames as PNG pictures and writing one trace line of state per frame.
 * ParseReplayArguments fills ReplayOptions using the flag table that also produces the usage text.
 * RunReplay then parses the key script, opens its outputs, moves into the data folder, starts the
 * platform and steps frames. Before each RunFrame it writes the held keys into a scan-code array,
 * and it turns drawing on only for frames that need a picture. After it enters the data folder,
 * every return restores the previous working folder.
 */
#include "tools/replay/replay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/area.h"
#include "game/scenes.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Links a script key name to its bit in the held-key mask and to the scan code set in the array
// passed to the platform.
struct KeyName {
  const char* name;
  uint32_t bit;
  int scanCode;
};
// Shared by the script parser, the usage text and the per-frame key array; names match
// case-sensitively.
constexpr KeyName KeyNames[] = {
    {"Up", RkUp, ScanUp},         {"Down", RkDown, ScanDown},   {"Left", RkLeft, ScanLeft},
    {"Right", RkRight, ScanRight}, {"Enter", RkEnter, ScanEnter}, {"Esc", RkEsc, ScanEsc},
    {"Z", RkZ, ScanZ},            {"X", RkX, ScanX},            {"Space", RkSpace, ScanSpace},
    {"C", RkC, ScanC},
};

// Whole-string base-10 parse: empty text, trailing characters such as "12x", or an out-of-range
// value fail.
bool ParseLong(const std::string& text, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  value = v;
  return true;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  return fs::absolute(path).string();
}

// The harness's own start: stage S, area A, straight into play.
void StartDirectly(int stage, int area) {
  HaltSound(BgmHandles[BgmTitle]);
  World.checkpointX = -1;
  World.checkpointY = -1;
  World.checkpointArea = -1;
  World.checkpointStage = -1;
  World.stage = stage;
  World.area = area;
  // Area 1 starts without touching life; any later area first sets life and its maximum to MaxLife
  // and passes true as StartArea's last argument.
  if (area == 1) {
    StartArea(stage, area, GameSettings, false, false);
  } else {
    World.life = MaxLife;
    World.maxLife = MaxLife;
    StartArea(stage, area, GameSettings, false, true);
  }
  // When BackToTitleIfAreaFailed returns true, none of the play-scene fields below are set.
  if (BackToTitleIfAreaFailed()) return;
  CurrentScene = ScenePlay;
  SceneTimer = 0;
  FadeTimer = -1;
  PictureIndex = 0;
  MenuCursor = 0;
}

int LiveEnemies() {
  int live = 0;
  for (const Enemy& e : World.enemies) live += e.active ? 1 : 0;
  return live;
}

// The command line's flags, in the usage's order. A name not here is refused
// before any flag is handled, so the usage lists all the parser knows.
constexpr ReplayFlag Flags[] = {
    {"--data", "DIR", "the data folder the game runs in (required)"},
    {"--frames", "N", "how many frames to run (0 by default)"},
    {"--keys", "FILE", "the key script: which keys are held from which frame"},
    {"--start", "S:A", "start in stage S, area A, straight into play (else at the title)"},
    {"--shot", "N:PATH", "write frame N as a PNG picture; may be given more than once"},
    {"--trace", "PATH", "write one tab-separated line of the game's state per frame"},
    {"--draw-all", "", "draw every frame (else only the frames of --shot are drawn)"},
    {"--help", "", "print this usage and exit"},
};

// The table's entry for a name, or null.
const ReplayFlag* FindFlag(const std::string& name) {
  for (const ReplayFlag& flag : Flags) {
    if (name == flag.name) return &flag;
  }
  return nullptr;
}

}  // namespace

std::vector<ReplayFlag> ReplayFlags() { return {std::begin(Flags), std::end(Flags)}; }

std::string ReplayUsage() {
  std::string usage = "usage: tindrelle-replay --data DIR [FLAG]...\n"
                      "Runs the game headless on the data in DIR, with keys from a script.\n\n";
  for (const ReplayFlag& flag : Flags) {
    // A flag with no value gets no trailing space; the left column is padded to 20 characters, or
    // 2 past its length if longer, so "  --data DIR" (12 characters) gets 8 spaces before its
    // meaning.
    std::string left = std::string("  ") + flag.name + (flag.value[0] ? " " : "") + flag.value;
    left.resize(std::max<size_t>(left.size() + 2, 20), ' ');
    usage += left + flag.meaning + "\n";
  }
  std::string keys;
  // Built from KeyNames, so the usage lists exactly the names the script parser accepts.
  for (const KeyName& k : KeyNames) keys += std::string(keys.empty() ? "" : " ") + k.name;
  usage += "\nA key script has one 'FRAME KEYS' line per change, frames increasing. KEYS are\n"
           "held from that frame on: names joined by commas, or - for none. '#' starts a\n"
           "comment. The keys: " + keys + ".\n";
  return usage;
}

bool ParseReplayArguments(int argc, char** argv, ReplayOptions& options, std::string& message) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Only flag names are looked up: a flag's value is consumed by the lambda below, which
    // advances i past it.
    if (FindFlag(arg) == nullptr) {
      message = "unknown argument '" + arg + "'";
      return false;
    }
    // Fails, with a message, when the flag is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        message = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--data") {
      if (!value(options.dataDir)) return false;
    } else if (arg == "--frames") {
      if (!value(v)) return false;
      if (!ParseLong(v, options.frames) || options.frames < 0) {
        message = "--frames takes a whole number of 0 or more, not '" + v + "'";
        return false;
      }
    } else if (arg == "--keys") {
      if (!value(options.keysFile)) return false;
    } else if (arg == "--start") {
      if (!value(v)) return false;
      size_t colon = v.find(':');
      long s = 0, a = 0;
      // Both halves must be whole numbers in range: "2:3" gives stage 2, area 3, while "2:" or
      // "10:1" is refused.
      if (colon == std::string::npos || !ParseLong(v.substr(0, colon), s) ||
          !ParseLong(v.substr(colon + 1), a) || s < 1 || s > 9 || a < 1 || a > 99) {
        message = "--start takes STAGE:AREA (stage 1-9, area 1-99), not '" + v + "'";
        return false;
      }
      options.startStage = static_cast<int>(s);
      options.startArea = static_cast<int>(a);
    } else if (arg == "--shot") {
      if (!value(v)) return false;
      size_t colon = v.find(':');
      long n = 0;
      // The path is everything after the first colon, so "120:a:b.png" writes frame 120 to
      // "a:b.png"; an empty path is refused, and repeated frames are all kept here.
      if (colon == std::string::npos || !ParseLong(v.substr(0, colon), n) || n < 0 ||
          colon + 1 >= v.size()) {
        message = "--shot takes FRAME:PATH, not '" + v + "'";
        return false;
      }
      options.shots.emplace_back(n, v.substr(colon + 1));
    } else if (arg == "--trace") {
      if (!value(options.tracePath)) return false;
    } else if (arg == "--draw-all") {
      options.drawEveryFrame = true;
    } else if (arg == "--help") {
      // Returns at once, so later arguments go unchecked and --data is not required.
      options.help = true;
      return true;
    } else {
      message = "'" + arg + "' is listed but not handled";
      return false;
    }
  }
  if (options.dataDir.empty()) {
    message = "--data DIR is required";
    return false;
  }
  return true;
}

bool ParseKeyScript(const std::string& text, std::vector<KeyScriptEntry>& entries,
                    std::string& message) {
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  long lastFrame = -1;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Text from # on is dropped before trimming, so a line holding only a comment is skipped.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string frameText, keysText, extra;
    // Exactly two fields are allowed: a third field, or a missing KEYS field, fails the line.
    fields >> frameText >> keysText >> extra;
    long frame = 0;
    if (!ParseLong(frameText, frame) || frame < 0 || keysText.empty() || !extra.empty()) {
      message = "line " + std::to_string(lineNumber) + ": expected 'FRAME KEYS', got '" + line + "'";
      return false;
    }
    // Frames must strictly increase, so repeating the previous frame is also refused.
    if (frame <= lastFrame) {
      message = "line " + std::to_string(lineNumber) + ": frames must increase";
      return false;
    }
    lastFrame = frame;
    KeyScriptEntry entry;
    entry.frame = static_cast<int>(frame);
    if (keysText != "-") {
      std::istringstream names(keysText);
      std::string name;
      // Names are split on commas with no blanks allowed: "Right,Z" sets both bits, while "Z,,X"
      // fails on its empty middle name.
      while (std::getline(names, name, ',')) {
        bool found = false;
        for (const KeyName& k : KeyNames) {
          if (name == k.name) {
            entry.keys |= k.bit;
            found = true;
          }
        }
        if (!found) {
          message = "line " + std::to_string(lineNumber) + ": unknown key '" + name +
                    "' (keys: Up Down Left Right Enter Esc Z X Space C, or -)";
          return false;
        }
      }
    }
    entries.push_back(entry);
  }
  return true;
}

std::string TraceHeader() {
  return "frame\tscene\tsceneTimer\tstage\tarea\tareaFrames\tlife\tplayerX\tplayerY\taction\talive"
         "\tfacing\tcameraX\tcameraY\tliveEnemies\tbossActive\tbossHp\tmissCounter\tclearCounter"
         "\tcheckpointStage\tcheckpointArea\tcheckpointX\tcheckpointY";
}

// Columns follow TraceHeader's order; positions are printed with nine significant digits.
std::string TraceLine(long frame) {
  const GameWorld& w = World;
  char line[512];
  std::snprintf(line, sizeof line,
                "%ld\t%d\t%d\t%d\t%d\t%d\t%d\t%.9g\t%.9g\t%d\t%d\t%d\t%.9g\t%.9g\t%d\t%d\t%d\t%d\t%d"
                "\t%d\t%d\t%d\t%d",
                frame, CurrentScene, SceneTimer, w.stage, w.area, w.areaFrames, w.life,
                static_cast<double>(w.player.x), static_cast<double>(w.player.y), w.player.action,
                w.player.alive, w.player.facing, static_cast<double>(w.map.cameraX),
                static_cast<double>(w.map.cameraY), LiveEnemies(), w.boss.active, w.boss.hp,
                w.missCounter, w.clearCounter, w.checkpointStage, w.checkpointArea, w.checkpointX,
                w.checkpointY);
  return line;
}

int RunReplay(const ReplayOptions& options) {
  std::error_code ec;
  // Exit status 2 means bad input or an unwritable output; 3 means the platform would not start.
  if (!fs::is_directory(options.dataDir, ec)) {
    std::fprintf(stderr, "tindrelle-replay: data folder '%s' does not exist or is not a folder\n",
                 options.dataDir.c_str());
    return 2;
  }
  std::vector<KeyScriptEntry> script;
  if (!options.keysFile.empty()) {
    std::ifstream in(options.keysFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "tindrelle-replay: cannot read key script '%s'\n",
                   options.keysFile.c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string message;
    if (!ParseKeyScript(text.str(), script, message)) {
      std::fprintf(stderr, "tindrelle-replay: key script '%s': %s\n", options.keysFile.c_str(),
                   message.c_str());
      return 2;
    }
  }
  // Output paths are taken relative to where the harness was started.
  std::map<long, std::string> shots;
  // Paths are made absolute before the folder change below, which would otherwise redirect
  // relative ones; for a repeated frame the last path wins.
  for (const auto& [frame, path] : options.shots) shots[frame] = Absolute(path);
  std::string tracePath = Absolute(options.tracePath);

  FILE* trace = nullptr;
  // The trace is opened and its header written before the game starts, so a bad path fails early.
  if (!tracePath.empty()) {
    trace = std::fopen(tracePath.c_str(), "wb");
    if (!trace) {
      std::fprintf(stderr, "tindrelle-replay: cannot write trace '%s'\n", tracePath.c_str());
      return 2;
    }
    std::fprintf(trace, "%s\n", TraceHeader().c_str());
  }

  // The game runs with the data folder as its working folder; each later return restores the
  // previous one.
  fs::path previous = fs::current_path();
  fs::current_path(options.dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "tindrelle-replay: cannot enter data folder '%s'\n",
                 options.dataDir.c_str());
    if (trace) std::fclose(trace);
    return 2;
  }

  // Headless mode and the key array, with every key released, are set before InitGame.
  SetHeadless(true);
  uint8_t down[256] = {};
  SetScriptedKeys(down);
  if (InitGame() == -1) {
    std::fprintf(stderr, "tindrelle-replay: the platform could not start\n");
    if (trace) std::fclose(trace);
    fs::current_path(previous, ec);
    return 3;
  }
  if (options.startStage > 0) StartDirectly(options.startStage, options.startArea);
  PresentFrame();

  int status = 0;
  size_t next = 0;
  uint32_t held = 0;
  for (long frame = 0; frame < options.frames; ++frame) {
    while (next < script.size() && script[next].frame <= frame) held = script[next++].keys;
    // The whole array is rewritten each frame, so any key not in held reads as released.
    for (const KeyName& k : KeyNames) down[k.scanCode] = (held & k.bit) ? 1 : 0;
    SetScriptedKeys(down);
    if (PumpWindowMessages() == -1) break;
    auto shot = shots.find(frame);
    // Only frames with a picture to save are drawn, unless --draw-all is given; the picture is
    // taken after RunFrame.
    SetDrawingEnabled(options.drawEveryFrame || shot != shots.end());
    int result = RunFrame();
    // A failed save sets exit status 2 but the run continues.
    if (shot != shots.end() && !SaveDrawTargetPng(shot->second)) {
      std::fprintf(stderr, "tindrelle-replay: cannot write screenshot '%s'\n",
                   shot->second.c_str());
      status = 2;
    }
    // The line records the state after this frame's RunFrame.
    if (trace) std::fprintf(trace, "%s\n", TraceLine(frame).c_str());
    if (result != 0) break;  // quit chosen on the title
  }
  ShutdownPlatform();
  SetScriptedKeys(nullptr);
  if (trace && std::fclose(trace) != 0) {
    std::fprintf(stderr, "tindrelle-replay: cannot write trace '%s'\n", tracePath.c_str());
    status = 2;
  }
  fs::current_path(previous, ec);
  return status;
}
