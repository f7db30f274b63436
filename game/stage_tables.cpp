// The stage tables and every picture of play, read once at start-up.
#include "game/stage_tables.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "game/picture_files.h"
#include "platform/platform.h"

namespace {

constexpr int TableLineCapacity = 256;

// Table lines that define nothing: empty, starting with a line feed, or a
// "//" comment.
bool IsSkippedTableLine(const char* line) {
  return line[0] == '\0' || line[0] == '\n' || (line[0] == '/' && line[1] == '/');
}

// The scan format of a table line of N values: "%d,%d,...,%d\n".
template <std::size_t N>
constexpr std::array<char, 3 * N + 1> CommaFormat() {
  std::array<char, 3 * N + 1> format{};
  std::size_t i = 0;
  for (std::size_t k = 0; k < N; ++k) {
    if (k > 0) format[i++] = ',';
    format[i++] = '%';
    format[i++] = 'd';
  }
  format[i++] = '\n';
  format[i] = '\0';
  return format;
}

template <std::size_t N, std::size_t... I>
int ScanValues(const char* line, int (&v)[N], std::index_sequence<I...>) {
  static constexpr std::array<char, 3 * N + 1> Format = CommaFormat<N>();
  return std::sscanf(line, Format.data(), &v[I]...);
}

// Scans up to N comma-separated whole numbers from the start of a line; the
// ones not read keep their value. Answers how many were read (-1 on an empty
// line).
template <std::size_t N>
int ScanTableLine(const char* line, int (&v)[N]) {
  return ScanValues(line, v, std::make_index_sequence<N>());
}

// Reads a table file: each line that defines something, scanned as up to N
// comma-separated whole numbers (the missing ones 0), goes to use together
// with the open file; a line without its first number is passed over. A
// missing file reads as an empty table.
template <std::size_t N, typename Use>
void ReadTable(const char* path, Use use) {
  const int file = OpenDataFile(path, 0);
  if (file == 0) return;
  char line[TableLineCapacity];
  while (ReadTextLine(line, TableLineCapacity, file) != -1) {
    if (IsSkippedTableLine(line)) continue;
    int v[N] = {};
    if (ScanTableLine(line, v) < 1) continue;
    use(v, file);
  }
  CloseDataFile(file);
}

// A line of Stage/enemy.txt: type, radius, box (4), unused, weight, frames.
void ReadEnemyType(GameWorld& world, const int (&v)[9]) {
  const int type = v[0];
  if (type < 0 || type >= EnemyTypeCount) return;
  SpriteRecord& t = world.EnemyTypes[type];
  t.id = type;
  LoadSpritef(t, "Image/Unit%02d.PNG", type);
  t.radius = v[1];
  t.boxLeft = v[2];
  t.boxTop = v[3];
  t.boxRight = v[4];
  t.boxBottom = v[5];
  t.knockback = v[7];
  // Only types 0-19 have animation frames, at most 5 of them.
  int frames = v[8];
  if (type >= AnimatedTypeCount || frames < 0) frames = 0;
  if (frames > MaxEnemyFrames) frames = MaxEnemyFrames;
  t.frameCount = frames;
  for (int k = 1; k <= frames; ++k) {
    LoadSpritef(world.EnemyFrames[type][k - 1], "Image/enemyanime/Unit%02d_%d.png", type, k);
  }
}

// A boss line of Stage/boss.txt (boss number, pose count) and its pose lines,
// which follow directly, without the skip rule. Poses beyond the table are
// read and dropped.
void ReadBossPoses(GameWorld& world, const int (&v)[2], int file) {
  const int boss = v[0];
  const int poses = v[1];
  char line[TableLineCapacity];
  for (int i = 0; i < poses; ++i) {
    if (ReadTextLine(line, TableLineCapacity, file) == -1) break;
    if (i >= BossPoseCapacity) continue;
    int box[4] = {};
    ScanTableLine(line, box);
    SpriteRecord& p = world.BossPoses[i];
    p.id = 100 + i;
    LoadSpritef(p, "Image/boss%d_%d.PNG", boss, i);
    p.boxLeft = box[0];
    p.boxTop = box[1];
    p.boxRight = box[2];
    p.boxBottom = box[3];
  }
}

// A line of Stage/object.txt: type and box (4).
void ReadObjectType(GameWorld& world, const int (&v)[5]) {
  const int type = v[0];
  if (type < 0 || type >= ObjectTypeCount) return;
  SpriteRecord& t = world.ObjectTypes[type];
  LoadSpritef(t, "Image/Object%02d.png", type);
  t.boxLeft = v[1];
  t.boxTop = v[2];
  t.boxRight = v[3];
  t.boxBottom = v[4];
}

// A line of Stage/map.txt: tile id and the attributes of its four sides.
void ReadTileKind(StageMap& map, const int (&v)[5]) {
  const int id = v[0];
  if (id < 1 || id > TileKindCount) return;
  TileDef& t = map.tiles[id - 1];
  t.image = LoadImagef("Image/map%02d.png", id);
  t.top = v[1];
  t.left = v[2];
  t.right = v[3];
  t.bottom = v[4];
}

// Hit radius of each bullet number; -1 marks a number without a picture.
struct BulletRange {
  int first, last, radius;
};
constexpr BulletRange BulletTable[] = {
    {0, 0, 7},     {1, 1, 2},     {2, 2, 15},    {3, 4, 2},     {5, 5, 3},     {6, 6, 32},
    {7, 11, 10},   {12, 13, 32},  {14, 14, 16},  {15, 15, 12},  {16, 16, 16},  {17, 18, 1},
    {19, 22, 0},   {23, 23, 16},  {24, 24, 32},  {26, 26, 128}, {27, 28, 32},  {30, 30, 16},
    {31, 37, 7},   {38, 38, 1},   {39, 39, 4},   {40, 40, 35},  {41, 42, 32},  {44, 44, 8},
    {46, 46, 8},   {53, 53, 10},  {55, 55, 12},  {60, 63, 2},   {66, 66, 2},   {70, 70, 4},
    {71, 72, 0},   {73, 73, 5},   {74, 75, 10},  {80, 83, 8},   {86, 86, 2},
};

void LoadBullets(GameWorld& world) {
  for (const BulletRange& r : BulletTable) {
    for (int n = r.first; n <= r.last; ++n) {
      SpriteRecord& b = world.BulletSprites[n];
      LoadSpritef(b, "Image/Bullet%d.png", n);
      b.radius = r.radius;
      b.knockback = 3;
    }
  }
  world.BulletSprites[3].knockback = 13;
}

// The player's pictures in the order of PlayerSprites: a numbered family, or
// one picture when count is 0.
struct PictureFamily {
  const char* format;
  int count;
};
constexpr PictureFamily PlayerPictures[] = {
    {"Image/player_stand%d.png", 3},  {"Image/player_run%d.png", 6},
    {"Image/player_jump%d.png", 3},   {"Image/player_attack%d.png", 11},
    {"Image/player_throw%d.png", 7},  {"Image/player_knockback.png", 0},
    {"Image/player_bomb%d.png", 8},
};

constexpr int CountPlayerPictures() {
  int n = 0;
  for (const PictureFamily& family : PlayerPictures) n += family.count == 0 ? 1 : family.count;
  return n;
}
static_assert(CountPlayerPictures() == PlayerSpriteCount);

void LoadPlayerPictures(GameWorld& world) {
  int index = 0;
  for (const PictureFamily& family : PlayerPictures) {
    if (family.count == 0) {
      LoadSprite(world.PlayerSprites[index++], family.format);
      continue;
    }
    for (int k = 1; k <= family.count; ++k) LoadSpritef(world.PlayerSprites[index++], family.format, k);
  }
}

}  // namespace

void LoadStageAssets(GameWorld& world) {
  ReadTable<9>("Stage/enemy.txt", [&](const int(&v)[9], int) { ReadEnemyType(world, v); });
  ReadTable<2>("Stage/boss.txt", [&](const int(&v)[2], int file) { ReadBossPoses(world, v, file); });
  ReadTable<5>("Stage/object.txt", [&](const int(&v)[5], int) { ReadObjectType(world, v); });
  LoadBullets(world);
  for (int k = 1; k <= GaugeSteps; ++k) {
    LoadSpritef(world.GaugeSprites[0][k - 1], "Image/lifegage/korekara/1gage-%02d.png", k);
    LoadSpritef(world.GaugeSprites[1][k - 1], "Image/lifegage/horobita/2gage-%02d.png", k);
    LoadSpritef(world.GaugeSprites[2][k - 1], "Image/lifegage/mirai/3gage-%02d.png", k);
  }
  world.PlayerSprites[0].radius = 26;
  for (int k = 1; k <= FlowerSpriteCount; ++k) {
    LoadSpritef(world.FlowerSprites[k - 1], "Image/mgflower_%d.png", k);
  }
  LoadSpritef(world.DoorSprites[0][0], "Image/door1_%d.png", 1);
  for (int k = 1; k <= 4; ++k) LoadSpritef(world.DoorSprites[1][k - 1], "Image/door2_%d.png", k);
  for (int k = 1; k <= 5; ++k) LoadSpritef(world.DoorSprites[2][k - 1], "Image/door3_%d.png", k);
  LoadPlayerPictures(world);
  world.missBanner = LoadPicture("Image/font_miss.png");
  LoadSprite(world.blackOverlay, "Image/Black.png");
  world.stage = 1;
  world.area = 1;
  world.checkpointX = -1;
  world.checkpointY = -1;
  world.checkpointArea = -1;
  world.checkpointStage = -1;
  LoadTileTable(world.map);
}

void LoadTileTable(StageMap& map) {
  ReadTable<5>("Stage/map.txt", [&](const int(&v)[5], int) { ReadTileKind(map, v); });
  for (int s = 0; s < 3; ++s) {
    for (int k = 1; k <= 8; ++k) {
      map.gateFrameSets[s][k - 1] = LoadImagef("Image/cleargate/clear%d_%d.png", s + 1, k);
    }
  }
  map.mapCounter = 0;
}
