// The game's own rules on a fuzzed area: the input is an area file, then
// optionally stage tables of its own, then a key script, in sections:
//
//   @@ area 4 1          (stage 1-4, area 1-9; without this line 1 1)
//   @@ frames 1400       (frames to run, 1-1500; without this line 240)
//   ...the area file...
//   @@ enemy.txt         (or map.txt, boss.txt, object.txt)
//   ...the table...
//   @@ keys
//   0 Right              (the replay harness's key script: FRAME KEYS)
//   60 Right,Space
//
// Text before the first section line is the area file. The area is started
// through StartArea as the game starts it, then 240 frames (or as many as the
// input asks) run through RunFrame headless, with the keys held as the script
// says (a script that stops making sense is used up to that line; without
// one, a fixed script walks, jumps, strikes, throws and opens doors). Frames
// make every draw call without the pixel work, except the last, which draws.
// The demo tables and areas and a picture under every name of play are in
// place, so doors, misses and clears lead on into the demo areas; every file
// the input replaces (and a config.cfg the options screen saves) is put back
// afterwards. After every frame no count, cursor or id of the play state may
// point outside its table.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/input.h"
#include "game/scenes.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/play_setup.h"
#include "tools/replay/replay.h"

namespace {

// Long enough for a miss (120 frames of its sequence) and the ready banner
// after it, or a door and the next area.
constexpr int PlayFrames = 240;
// The most an input may ask for: the boss stage played from its start through
// the boss's beam phases and its defeat into the ending takes some 1,360.
constexpr int MostPlayFrames = 1500;

constexpr const char* TableNames[] = {"map.txt", "enemy.txt", "boss.txt", "object.txt"};

struct PlayInput {
  int stage = 1, area = 1;
  int frames = PlayFrames;
  std::string areaFile;
  std::vector<std::pair<std::string, std::string>> tables;  // path, text
  std::vector<KeyScriptEntry> keys;
  bool hasKeys = false;
};

// The keys held in the fixed script: walk right, jump, strike, throw the
// needle, throw the bomb (each after the last action has ended), press Up
// where doors open, walk back left and strike, pause and resume, jump on.
const std::vector<KeyScriptEntry>& FixedKeys() {
  static const std::vector<KeyScriptEntry> keys = {
      {0, RkRight},           {2, RkRight | RkSpace}, {8, RkRight},         {30, RkRight | RkZ},
      {31, RkRight},          {55, RkX},              {56, RkRight},        {80, RkC},
      {81, RkRight},          {115, RkRight | RkSpace}, {125, RkUp},        {135, RkLeft},
      {150, RkLeft | RkZ},    {151, RkLeft},          {170, RkEsc},         {171, 0},
      {175, RkEnter},         {176, RkRight},         {200, RkRight | RkSpace}, {215, RkRight | RkX},
      {216, RkRight},
  };
  return keys;
}

struct KeyBit {
  uint32_t bit;
  int scanCode;
};
constexpr KeyBit KeyBits[] = {
    {RkUp, ScanUp},       {RkDown, ScanDown}, {RkLeft, ScanLeft}, {RkRight, ScanRight},
    {RkEnter, ScanEnter}, {RkEsc, ScanEsc},   {RkZ, ScanZ},       {RkX, ScanX},
    {RkSpace, ScanSpace}, {RkC, ScanC},
};

// A value brought into first..last by wrapping, so every number names one.
int Wrap(long value, int first, int last) {
  const long span = last - first + 1;
  return first + static_cast<int>((((value - first) % span) + span) % span);
}

PlayInput Parse(const uint8_t* data, size_t size) {
  PlayInput input;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string* current = &input.areaFile;
  std::string keyText;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(pos, end - pos);
    pos = end;
    if (line.compare(0, 3, "@@ ") != 0) {
      current->append(line);
      continue;
    }
    const std::string what = line.substr(3, line.find_first_of("\r\n") - 3);
    long stage = 0, area = 0, frames = 0;
    std::string* section = nullptr;
    if (std::sscanf(what.c_str(), "area %ld %ld", &stage, &area) == 2) {
      input.stage = Wrap(stage, 1, 4);
      input.area = Wrap(area, 1, 9);
      section = &input.areaFile;
    } else if (std::sscanf(what.c_str(), "frames %ld", &frames) == 1) {
      input.frames = static_cast<int>(std::min<long>(std::max<long>(frames, 1), MostPlayFrames));
      section = current;  // a line of its own: the text goes on where it was
    } else if (what == "keys") {
      input.hasKeys = true;
      section = &keyText;
    }
    for (const char* table : TableNames) {
      if (what != table) continue;
      input.tables.emplace_back(std::string("Stage/") + table, "");
      section = &input.tables.back().second;
    }
    if (section == nullptr) {
      current->append(line);  // not a section line: text of the current section
    } else {
      current = section;
    }
  }
  if (input.hasKeys) {
    std::string message;
    ParseKeyScript(keyText, input.keys, message);  // the lines before a bad one count
  }
  return input;
}

void HoldKeys(const std::vector<KeyScriptEntry>& script, int frame, size_t& next, uint32_t& held) {
  while (next < script.size() && script[next].frame <= frame) held = script[next++].keys;
  uint8_t down[256] = {};
  for (const KeyBit& k : KeyBits) down[k.scanCode] = (held & k.bit) ? 1 : 0;
  SetScriptedKeys(down);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::EnterPrivateWorkDir(argc, argv);
  fuzz::SetUpPlay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PlayInput input = Parse(data, size);
  char areaPath[64];
  std::snprintf(areaPath, sizeof areaPath, "Stage/stage%d%d.txt", input.stage, input.area);

  for (const auto& [path, table] : input.tables) fuzz::WriteFile(path, table);
  fuzz::WriteFile(areaPath, input.areaFile);
  fuzz::ResetPlay(!input.tables.empty());

  fuzz::StartPlayAt(input.stage, input.area);
  fuzz::CheckPlayState("after the area start");
  const std::vector<KeyScriptEntry>& script = input.hasKeys ? input.keys : FixedKeys();
  size_t next = 0;
  uint32_t held = 0;
  for (int frame = 0; frame < input.frames; ++frame) {
    HoldKeys(script, frame, next, held);
    SetDrawingEnabled(frame == input.frames - 1);
    PumpWindowMessages();
    if (RunFrame() != 0) break;  // quit chosen on the title
    fuzz::CheckPlayState("after a frame");
  }

  fuzz::EndPlay();
  // Put back what the input replaced, so every input starts from the demo data.
  fuzz::PutBackDemoFile(areaPath);
  for (const auto& [path, table] : input.tables) fuzz::PutBackDemoFile(path);
  fuzz::PutBackDemoFile("config.cfg");  // confirmed options write it
  return 0;
}
