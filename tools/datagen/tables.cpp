/*
 * Builds a Tables value from a stage folder by reading four comma-separated tables (enemy, boss,
 * object and map) and every stage*.txt area file found there. Each reader takes the shared Tables
 * by reference and fills its own members. When a file is absent, or a line will not parse, a
 * reader adds a note or skips the line instead of failing. Text is loaded whole and split into
 * lines with CR LF removed, and lines that are empty or start with // are passed over. Area files
 * are read in sorted name order, each adding an AreaInfo and any beam bullet numbers its
 * placements use.
 */
#include "tables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace datagen {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR bytes, which SplitLines strips later; the result is false only when the
// file cannot be opened.
bool ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Lines with their CR LF (or a lone LF) removed.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char ch : text) {
    if (ch == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(ch);
    }
  }
  // Text ending in a newline yields no extra empty line, while a final line without one is still
  // kept, so "a", newline, newline, "b" gives three lines.
  if (!cur.empty()) {
    if (cur.back() == '\r') cur.pop_back();
    lines.push_back(cur);
  }
  return lines;
}

bool Skipped(const std::string& line) {
  return line.empty() || line[0] == '\n' || line.rfind("//", 0) == 0;
}

// Comma-separated integers; false when fewer than n are found.
bool ParseInts(const std::string& line, int n, int* out) {
  const char* p = line.c_str();
  for (int i = 0; i < n; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) return false;
    // Each value is clamped to plus or minus 100000 before narrowing, so a huge number cannot
    // overflow an int; text after the n-th value is ignored.
    out[i] = static_cast<int>(std::clamp(v, -100000L, 100000L));
    p = end;
    // A comma must follow every value but the last: "1, 2" passes because blanks are skipped
    // before each number, while "1 2" fails at the space.
    if (i + 1 < n) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return true;
}

void ReadEnemies(const std::string& dir, Tables& t) {
  std::string text;
  if (!ReadText(dir + "/enemy.txt", text)) {
    t.notes.push_back("Stage/enemy.txt not found: no enemy pictures");
    return;
  }
  for (const auto& line : SplitLines(text)) {
    if (Skipped(line)) continue;
    int v[9];
    if (!ParseInts(line, 9, v)) {
      t.notes.push_back("enemy.txt: skipped line \"" + line + "\"");
      continue;
    }
    // Only type ids 0 to 69 are kept; a later line with the same id replaces the earlier entry in
    // the map.
    if (v[0] < 0 || v[0] > 69) {
      t.notes.push_back("enemy.txt: type out of range in \"" + line + "\"");
      continue;
    }
    EnemyType e;
    e.id = v[0];
    e.radius = v[1];
    e.box = Box{v[2], v[3], v[4], v[5]};
    e.weight = v[7];
    e.frames = std::clamp(v[8], 0, 5);
    t.enemies[e.id] = e;
  }
}

void ReadBoss(const std::string& dir, Tables& t) {
  std::string text;
  if (!ReadText(dir + "/boss.txt", text)) {
    t.notes.push_back("Stage/boss.txt not found: no boss pictures");
    return;
  }
  auto lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Skipped(lines[i])) continue;
    int v[2];
    // A line of two integers starts a boss block: the boss number and the pose count; lines that
    // fail this are dropped without a note.
    if (!ParseInts(lines[i], 2, v)) continue;
    t.bossNumber = v[0];
    t.bossPoses.clear();
    int poses = std::clamp(v[1], 0, 162);
    // The next pose-count lines are taken as boxes even if blank or commented, and an unparsable
    // one gets the fixed default box; for "7,3" the following three lines become poses, fewer if
    // the file ends first. A later header clears the poses, so the last block wins.
    for (int k = 0; k < poses && i + 1 < lines.size(); ++k) {
      int b[4];
      ++i;
      if (ParseInts(lines[i], 4, b)) t.bossPoses.push_back(Box{b[0], b[1], b[2], b[3]});
      else t.bossPoses.push_back(Box{-64, -144, 64, -16});
    }
  }
}

void ReadObjects(const std::string& dir, Tables& t) {
  std::string text;
  if (!ReadText(dir + "/object.txt", text)) {
    t.notes.push_back("Stage/object.txt not found: no object pictures");
    return;
  }
  for (const auto& line : SplitLines(text)) {
    if (Skipped(line)) continue;
    int v[5];
    // Object types 0–49 are kept; out-of-range or unparsable lines are dropped silently and a
    // repeated type overwrites the earlier one.
    if (!ParseInts(line, 5, v) || v[0] < 0 || v[0] > 49) continue;
    t.objects[v[0]] = Box{v[1], v[2], v[3], v[4]};
  }
}

void ReadTiles(const std::string& dir, Tables& t) {
  std::string text;
  if (!ReadText(dir + "/map.txt", text)) {
    t.notes.push_back("Stage/map.txt not found: no tile pictures");
    return;
  }
  for (const auto& line : SplitLines(text)) {
    if (Skipped(line)) continue;
    int v[5];
    if (!ParseInts(line, 5, v) || v[0] < 1 || v[0] > 50) continue;
    // After the id the file order is top, left, right, bottom, matching TileKind's members,
    // whereas Box takes left, top, right, bottom.
    t.tiles[v[0]] = TileKind{v[0], v[1], v[2], v[3], v[4]};
  }
}

// "stage12.txt" is stage 1, area 2; with more digits the first is the stage.
bool AreaName(const std::string& name, int& stage, int& area) {
  // The minimum length of 11 is "stage", two digits and ".txt".
  if (name.size() < 11 || name.rfind("stage", 0) != 0 || name.substr(name.size() - 4) != ".txt")
    return false;
  std::string digits = name.substr(5, name.size() - 9);
  if (digits.size() < 2 || digits.size() > 4) return false;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // "stage305.txt" gives stage 3, area 5 (atoi reads "05"), and "stage1234.txt" gives stage 1,
  // area 234.
  stage = digits[0] - '0';
  area = std::atoi(digits.c_str() + 1);
  return true;
}

void ReadArea(const std::string& path, int stage, int area, Tables& t) {
  std::string text;
  if (!ReadText(path, text)) return;
  // The value part: whitespace-separated integers.
  size_t pos = 0;
  // Reads the next integer after skipping spaces, CR and LF; on failure pos is not moved past the
  // bad text.
  auto next = [&](long& v) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\r' || text[pos] == '\n')) ++pos;
    const char* start = text.c_str() + pos;
    char* end = nullptr;
    v = std::strtol(start, &end, 10);
    if (end == start) return false;
    pos += static_cast<size_t>(end - start);
    return true;
  };
  long w, h, sc, sr, gate, gc, gr, bw, bh;
  // Five header values come first, then two more only when the gate value is 1, then the
  // background width and height.
  if (!next(w) || !next(h) || !next(sc) || !next(sr) || !next(gate)) {
    t.notes.push_back(path + ": unreadable header");
    return;
  }
  // A short gate or background entry drops the whole area without a note.
  if (gate == 1 && (!next(gc) || !next(gr))) return;
  if (!next(bw) || !next(bh)) return;
  AreaInfo info;
  info.stage = stage;
  info.area = area;
  info.backgroundWidth = static_cast<int>(std::clamp(bw, 1L, 8192L));
  info.backgroundHeight = static_cast<int>(std::clamp(bh, 1L, 8192L));
  // The area is recorded as soon as its background size is known, even if the grid or placements
  // that follow are cut short.
  t.areas.push_back(info);
  // Skip the grid, then look through the placements for beam shots.
  if (w <= 0 || h <= 0 || w * h > 4000000) return;
  for (long i = 0; i < w * h; ++i) {
    long v;
    if (!next(v)) return;
  }
  // lines[0] is the rest of the line where the grid ended, usually empty, so lines[1] holds the
  // placement count and placements start at lines[2]; a count that is not a number reads as 0.
  auto lines = SplitLines(text.substr(pos));
  if (lines.size() < 2) return;
  int count = std::atoi(lines[1].c_str());
  for (int i = 0; i < count && static_cast<size_t>(2 + i) < lines.size(); ++i) {
    const std::string& l = lines[2 + i];
    // A comment line still uses up one of the counted placements.
    if (l.rfind("//", 0) == 0) continue;
    int c[21];
    std::istringstream ss(l);
    int n = 0;
    while (n < 21 && (ss >> c[n])) ++n;
    // Up to 21 integers are read; when field 13 is 4, field 14 in 0–99 joins beamBullets, so a
    // line whose 14th and 15th values are 4 and 12 adds 12.
    if (n >= 15 && c[13] == 4 && c[14] >= 0 && c[14] <= 99) t.beamBullets.insert(c[14]);
  }
}

}  // namespace

Tables ReadTables(const std::string& dir) {
  Tables t;
  ReadEnemies(dir, t);
  ReadBoss(dir, t);
  ReadObjects(dir, t);
  ReadTiles(dir, t);
  std::error_code ec;
  std::vector<std::string> names;
  // A missing or unreadable folder sets ec instead of throwing, leaving no area files to read.
  if (fs::is_directory(dir, ec)) {
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());  // a fixed order keeps the output stable
  for (const auto& name : names) {
    int stage, area;
    // Names sort as text, so "stage110.txt" (stage 1, area 10) is read before "stage12.txt" (stage
    // 1, area 2), and the areas follow that order.
    if (AreaName(name, stage, area)) ReadArea(dir + "/" + name, stage, area, t);
  }
  if (t.areas.empty()) t.notes.push_back("no Stage/stage*.txt area files: no backgrounds");
  return t;
}

}  // namespace datagen
