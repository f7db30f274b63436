// The replay harness: runs the game's own start-up and frame function
// headless, with keys from a script, writing screenshots and a trace.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KeyScriptEntry {
  int frame = 0;
  uint32_t keys = 0;  // bits by ReplayKey
};

enum ReplayKey : uint32_t {
  RkUp = 1u << 0, RkDown = 1u << 1, RkLeft = 1u << 2, RkRight = 1u << 3, RkEnter = 1u << 4,
  RkEsc = 1u << 5, RkZ = 1u << 6, RkX = 1u << 7, RkSpace = 1u << 8, RkC = 1u << 9,
};

struct ReplayOptions {
  std::string dataDir;
  long frames = 0;
  std::string keysFile;
  int startStage = 0, startArea = 0;  // 0: begin at the title
  std::vector<std::pair<long, std::string>> shots;
  std::string tracePath;
  bool drawEveryFrame = false;
  bool help = false;  // --help: print the usage and run nothing
};

// One flag of the command line: its name, the placeholder of its value (empty
// for a flag without one), and what it does.
struct ReplayFlag {
  const char* name;
  const char* value;
  const char* meaning;
};

// Every flag the command line accepts, in the order the usage lists them. The
// parser knows no other.
std::vector<ReplayFlag> ReplayFlags();
// The usage: a synopsis line, then one line per flag and the key script's form.
std::string ReplayUsage();
// Parses the command line. On error, fills message and answers false. With
// --help it sets options.help and stops there: nothing else is required.
bool ParseReplayArguments(int argc, char** argv, ReplayOptions& options, std::string& message);
// Parses a key script ("FRAME KEYS" lines, '#' comments). false with a message
// naming the line on error.
bool ParseKeyScript(const std::string& text, std::vector<KeyScriptEntry>& entries,
                    std::string& message);
// Runs the replay. Answers the exit status: 0 when the run completed, non-zero
// with a message on stderr when it could not be run.
int RunReplay(const ReplayOptions& options);
// The trace's header line (without the newline) and one frame's line.
std::string TraceHeader();
std::string TraceLine(long frame);
