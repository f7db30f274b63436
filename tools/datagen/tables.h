// Reading the authored stage tables and area files: just enough to know
// which pictures the game will ask for.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace datagen {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct EnemyType {
  int id = 0;
  int radius = 0;
  Box box;
  int weight = 0;
  int frames = 0;
};

struct TileKind {
  int id = 0;
  int top = 0, left = 0, right = 0, bottom = 0;  // side attributes
};

struct AreaInfo {
  int stage = 0, area = 0;
  int backgroundWidth = 0, backgroundHeight = 0;
};

struct Tables {
  std::map<int, EnemyType> enemies;   // by type id
  int bossNumber = -1;
  std::vector<Box> bossPoses;
  std::map<int, Box> objects;         // by type
  std::map<int, TileKind> tiles;      // by tile id
  std::vector<AreaInfo> areas;
  std::set<int> beamBullets;          // bullet numbers that some placement fires as a beam
  std::vector<std::string> notes;     // what was missing or skipped, for the log
};

// Reads whatever of stageDir exists; missing or partial files are noted, never fatal.
Tables ReadTables(const std::string& stageDir);

}  // namespace datagen
