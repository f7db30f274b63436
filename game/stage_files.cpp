#include "game/stage_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/objects.h"
#include "game/placements.h"
#include "game/sound.h"
#include "platform/platform.h"

namespace {

constexpr int TableLineCapacity = 256;
constexpr int AreaLineCapacity = 1024;

// A map bigger than this many cells is not a map we can hold; such an area
// file is refused like a missing one.
constexpr int64_t MaxMapCells = 4'000'000;
// Small maps are padded with empty cells up to the view (18 by 14 tiles), so
// that the camera limits never go negative.
constexpr int ViewColumns = (ViewWidth + TileSize - 1) / TileSize;   // 18
constexpr int ViewRows = (ViewHeight + TileSize - 1) / TileSize;     // 14

bool lastAreaLoadFailed = false;

// A picture with its size. A picture that cannot be loaded leaves the
// handle -1 and the size as it was.
void LoadSprite(SpriteRecord& record, const char* path) {
  record.handle = LoadImageFile(path, 0);
  QueryImageSize(record.handle, &record.width, &record.height);
}

template <typename... Values>
void LoadSpritef(SpriteRecord& record, const char* format, Values... values) {
  char path[PathCapacity];
  FormatPath(path, format, values...);
  LoadSprite(record, path);
}

template <typename... Values>
int LoadImagef(const char* format, Values... values) {
  char path[PathCapacity];
  FormatPath(path, format, values...);
  return LoadImageFile(path, 0);
}

// Table lines that define nothing: empty, starting with a line feed, or a
// "//" comment.
bool IsSkippedTableLine(const char* line) {
  return line[0] == '\0' || line[0] == '\n' || (line[0] == '/' && line[1] == '/');
}

bool IsComment(const char* line) { return line[0] == '/' && line[1] == '/'; }

void ReadEnemyTable(GameWorld& world) {
  int file = OpenDataFile("Stage/enemy.txt", 0);
  if (file == 0) return;
  char line[TableLineCapacity];
  while (ReadTextLine(line, TableLineCapacity, file) != -1) {
    if (IsSkippedTableLine(line)) continue;
    int v[9] = {};
    int n = std::sscanf(line, "%d,%d,%d,%d,%d,%d,%d,%d,%d\n", &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7], &v[8]);
    if (n < 1) continue;  // no type id on the line
    const int type = v[0];
    if (type < 0 || type >= EnemyTypeCount) continue;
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
  CloseDataFile(file);
}

void ReadBossTable(GameWorld& world) {
  int file = OpenDataFile("Stage/boss.txt", 0);
  if (file == 0) return;
  char line[TableLineCapacity];
  while (ReadTextLine(line, TableLineCapacity, file) != -1) {
    if (IsSkippedTableLine(line)) continue;
    int boss = 0, poses = 0;
    if (std::sscanf(line, "%d,%d\n", &boss, &poses) < 1) continue;
    // The pose lines follow directly, without the skip rule. Poses beyond the
    // table are read and dropped.
    for (int i = 0; i < poses; ++i) {
      if (ReadTextLine(line, TableLineCapacity, file) == -1) break;
      if (i >= BossPoseCapacity) continue;
      int box[4] = {};
      std::sscanf(line, "%d,%d,%d,%d\n", &box[0], &box[1], &box[2], &box[3]);
      SpriteRecord& p = world.BossPoses[i];
      p.id = 100 + i;
      LoadSpritef(p, "Image/boss%d_%d.PNG", boss, i);
      p.boxLeft = box[0];
      p.boxTop = box[1];
      p.boxRight = box[2];
      p.boxBottom = box[3];
    }
  }
  CloseDataFile(file);
}

void ReadObjectTable(GameWorld& world) {
  int file = OpenDataFile("Stage/object.txt", 0);
  if (file == 0) return;
  char line[TableLineCapacity];
  while (ReadTextLine(line, TableLineCapacity, file) != -1) {
    if (IsSkippedTableLine(line)) continue;
    int v[5] = {};
    if (std::sscanf(line, "%d,%d,%d,%d,%d\n", &v[0], &v[1], &v[2], &v[3], &v[4]) < 1) continue;
    const int type = v[0];
    if (type < 0 || type >= ObjectTypeCount) continue;
    SpriteRecord& t = world.ObjectTypes[type];
    LoadSpritef(t, "Image/Object%02d.png", type);
    t.boxLeft = v[1];
    t.boxTop = v[2];
    t.boxRight = v[3];
    t.boxBottom = v[4];
  }
  CloseDataFile(file);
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

// Releases the pictures and the grid of the area that was loaded.
void ReleaseArea(StageMap& map) {
  if (map.background.handle > 0) ReleaseImage(map.background.handle);
  if (map.frontBackground.handle > 0) ReleaseImage(map.frontBackground.handle);
  map.background = SpriteRecord{};
  map.frontBackground = SpriteRecord{};
  delete[] map.grid;
  map.grid = nullptr;
}

// What an area that cannot be loaded leaves: an empty room the size of the
// view with a floor, the player on it, nothing else. The scene machine asks
// LastAreaLoadFailed() and leaves play; until then nothing reads outside a
// table or the grid.
void MakeFallbackArea(GameWorld& world) {
  StageMap& map = world.map;
  ReleaseArea(map);
  map.background.handle = -1;
  map.frontBackground.handle = -1;
  map.width = ViewColumns;
  map.height = ViewRows;
  map.grid = new int32_t[static_cast<size_t>(ViewColumns) * ViewRows]();
  int floorTile = 0;
  for (int id = 1; id <= TileKindCount && floorTile == 0; ++id) {
    const TileDef& t = map.tiles[id - 1];
    if (t.top > 0 && t.top % 2 == 1) floorTile = id;
  }
  for (int c = 0; c < ViewColumns; ++c) map.grid[(ViewRows - 1) * ViewColumns + c] = floorTile;
  map.startColumn = 1;
  map.startRow = ViewRows - 3;  // the player lands on the floor two rows below
  map.hasGate = 0;
  map.gateColumn = -200;
  map.gateRow = -200;
  map.backgroundWidth = 0;
  map.backgroundHeight = 0;
  map.cameraX = 0;
  map.cameraY = 0;
  map.mapCounter = 0;
  world.placementCount = 0;
}

// One value of the value part. Once a value cannot be read (end of the file,
// or text that is not a number) no further value is read and each reads as 0.
struct ValueReader {
  int file;
  bool failed = false;
  int32_t Next() {
    if (failed) return 0;
    int value = 0;
    if (ReadFormatted(file, "%d", &value) != 1) {
      failed = true;
      return 0;
    }
    return value;
  }
};

// The count line of a section; 0 when the file has ended.
int ReadCount(int file, char* line) {
  if (ReadTextLine(line, AreaLineCapacity, file) == -1) return 0;
  return std::atoi(line);
}

// Reads the counted lines of one section and hands each entry line (not a
// comment) to fill. Stops early at the end of the file.
template <typename Fill>
void ReadSection(int file, char* line, Fill fill) {
  const int count = ReadCount(file, line);
  for (int i = 0; i < count; ++i) {
    if (ReadTextLine(line, AreaLineCapacity, file) == -1) return;
    if (IsComment(line)) continue;
    fill(line);
  }
}

void FillPlacement(GameWorld& world, const char* line) {
  int v[21] = {};
  int n = std::sscanf(line, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
                      &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                      &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18],
                      &v[19], &v[20]);
  if (n < 1) return;                                       // no value at all
  if (world.placementCount >= PlacementCapacity) return;  // no room
  // An enemy type outside its table cannot be spawned. The bullet number is
  // kept as read: only a shot uses it, and a shot refuses a number without a
  // bullet picture.
  if (v[6] < 0 || v[6] >= EnemyTypeCount) return;
  EnemyPlacement& p = world.placements[world.placementCount++];
  p.spawnState = v[0];
  p.removal = v[1];
  p.hp = v[2];
  p.x = static_cast<float>(v[3]);
  p.y = static_cast<float>(v[4]);
  p.rotation = v[5];
  p.typeId = v[6];
  p.moveType = v[7];
  p.moveParam1 = v[8];
  p.moveParam2 = v[9];
  p.moveParam3 = v[10];
  p.moveParam4 = v[11];
  p.speed = v[12];
  p.shotType = v[13];
  p.bulletType = v[14];
  p.shotSpeed = v[15];
  p.shotAngle = v[16];
  p.interval = v[17];
  const float turned = static_cast<float>(static_cast<double>(v[20]) * 3.141592653589793);
  p.spin = turned / 180.0f;
}

void FillObject(GameWorld& world, const char* line) {
  int type = 0, x = 0, y = 0;
  if (std::sscanf(line, "%d %d %d", &type, &x, &y) < 1) return;
  if (world.objectCount < 0 || world.objectCount >= ObjectCapacity) return;
  if (type < 0 || type >= ObjectTypeCount) return;
  StageObject& o = world.objects[world.objectCount++];
  o.x = static_cast<float>(x);
  o.y = static_cast<float>(y);
  o.active = 1;
  o.typeSprite = &world.ObjectTypes[type];
  o.vx = 0;
  o.vy = 0;
}

void FillCheckpoint(GameWorld& world, const char* line) {
  int x = 0, y = 0;
  if (std::sscanf(line, "%d %d", &x, &y) < 1) return;
  if (world.checkpointCount < 0 || world.checkpointCount >= CheckpointCapacity) return;
  Checkpoint& c = world.checkpoints[world.checkpointCount++];
  c.x = static_cast<float>(x);
  c.y = static_cast<float>(y);
  c.state = 1;
  c.closedImage = &world.FlowerSprites[0];
  for (int k = 0; k < 5; ++k) c.openingFrames[k] = &world.FlowerSprites[k + 1];
}

void FillDoor(GameWorld& world, const char* line) {
  int x = 0, y = 0;
  if (std::sscanf(line, "%d %d", &x, &y) < 1) return;
  SetUpDoor(world, static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

int FormatPath(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, PathCapacity, format, args);
  va_end(args);
  if (n < 0 || n >= PathCapacity) {
    buffer[0] = '\0';  // a cut name would open the wrong file
    return -1;
  }
  return n;
}

void LoadStageAssets(GameWorld& world) {
  ReadEnemyTable(world);
  ReadBossTable(world);
  ReadObjectTable(world);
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
  world.missBanner = LoadImageFile("Image/font_miss.png", 0);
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
  int file = OpenDataFile("Stage/map.txt", 0);
  if (file != 0) {
    char line[TableLineCapacity];
    while (ReadTextLine(line, TableLineCapacity, file) != -1) {
      if (IsSkippedTableLine(line)) continue;
      int v[5] = {};
      if (std::sscanf(line, "%d,%d,%d,%d,%d\n", &v[0], &v[1], &v[2], &v[3], &v[4]) < 1) continue;
      const int id = v[0];
      if (id < 1 || id > TileKindCount) continue;
      TileDef& t = map.tiles[id - 1];
      t.image = LoadImagef("Image/map%02d.png", id);
      t.top = v[1];
      t.left = v[2];
      t.right = v[3];
      t.bottom = v[4];
    }
    CloseDataFile(file);
  }
  for (int s = 0; s < 3; ++s) {
    for (int k = 1; k <= 8; ++k) {
      map.gateFrameSets[s][k - 1] = LoadImagef("Image/cleargate/clear%d_%d.png", s + 1, k);
    }
  }
  map.mapCounter = 0;
}

bool LastAreaLoadFailed() { return lastAreaLoadFailed; }

bool LoadStageFile(GameWorld& world, int stage, int area) {
  StageMap& map = world.map;
  map.loadedStage = stage;
  map.loadedArea = area;
  lastAreaLoadFailed = true;
  world.placementCount = 0;

  char path[PathCapacity];
  FormatPath(path, "Stage/stage%d%d.txt", stage, area);
  const int file = path[0] != '\0' ? OpenDataFile(path, 0) : 0;
  if (file == 0) {
    MakeFallbackArea(world);
    return false;
  }

  ValueReader values{file};
  const int32_t width = values.Next();
  const int32_t height = values.Next();
  // The cap holds for the grid as it is kept, padded up to the view.
  const int64_t keptColumns = width < ViewColumns ? ViewColumns : width;
  const int64_t keptRows = height < ViewRows ? ViewRows : height;
  if (width <= 0 || height <= 0 || keptColumns * keptRows > MaxMapCells) {
    CloseDataFile(file);
    MakeFallbackArea(world);
    return false;
  }
  map.width = width;
  map.height = height;
  map.startColumn = values.Next();
  map.startRow = values.Next();
  map.hasGate = values.Next();
  if (map.hasGate == 1) {
    map.gateColumn = values.Next();
    map.gateRow = values.Next();
    if (map.loadedStage >= 1 && map.loadedStage <= 3) {
      for (int k = 0; k < 8; ++k) map.gateFrames[k] = map.gateFrameSets[map.loadedStage - 1][k];
    }
  } else {
    map.gateColumn = -200;
    map.gateRow = -200;
  }
  map.backgroundWidth = values.Next();
  map.backgroundHeight = values.Next();

  ReleaseArea(map);
  LoadSpritef(map.background, "Image/BG%d_%d.png", map.loadedStage, map.loadedArea);
  LoadSpritef(map.frontBackground, "Image/BGFront%d_%d.png", map.loadedStage, map.loadedArea);

  // The grid, padded with empty cells up to the size of the view.
  const int32_t columns = static_cast<int32_t>(keptColumns);
  const int32_t rows = static_cast<int32_t>(keptRows);
  map.grid = new int32_t[static_cast<size_t>(columns) * static_cast<size_t>(rows)]();
  map.width = columns;
  map.height = rows;
  for (int32_t r = 0; r < height && !values.failed; ++r) {
    for (int32_t c = 0; c < width && !values.failed; ++c) {
      const int32_t id = values.Next();
      // Only 0 (empty) and the tile ids 1-50 may stand in the grid.
      map.grid[static_cast<size_t>(r) * columns + c] = (id >= 0 && id <= TileKindCount) ? id : 0;
    }
  }

  char line[AreaLineCapacity];
  ReadTextLine(line, AreaLineCapacity, file);  // the rest of the last grid line
  ReadSection(file, line, [&](const char* l) { FillPlacement(world, l); });
  ReadSection(file, line, [&](const char* l) { FillObject(world, l); });
  ReadSection(file, line, [&](const char* l) { FillCheckpoint(world, l); });
  ReadSection(file, line, [&](const char* l) { FillDoor(world, l); });
  CloseDataFile(file);

  map.cameraX = 0;
  map.cameraY = 0;
  map.mapCounter = 0;
  lastAreaLoadFailed = false;
  return true;
}

void StartArea(int stage, int area, const Settings& settings, bool fromCheckpoint, bool keepLife) {
  GameWorld& world = World;
  for (int i = 0; i < SettingsSlots; ++i) world.areaSettings[i] = settings.slot[i];

  for (StageObject& o : world.objects) o.active = 0;
  world.objectCount = 0;

  world.doors[0].state = 0;
  for (Checkpoint& c : world.checkpoints) c.state = 0;
  world.checkpointCount = 0;

  world.musicIndex = (stage >= 1 && stage <= 3) ? stage - 1 : static_cast<int>(BgmBoss);

  world.doorCount = 0;
  world.missCounter = 0;
  world.clearCounter = 0;

  if (!keepLife) {
    world.maxLife = MaxLife;
    world.life = MaxLife;
  }

  world.needle.state = 0;
  // A blast is cleared with the bomb: the bomb's own step, which lowers the
  // flag, no longer runs once its state is 0.
  world.bomb.state = 0;
  world.bomb.blast = 0;
  for (Bullet& b : world.bullets) b.state = 0;
  for (Beam& b : world.beams) b.active = 0;
  for (Enemy& e : world.enemies) e.active = 0;
  for (AttackBox& a : world.attackBoxes) a.kind = 0;
  world.bulletCursor = 0;
  world.beamCursor = 0;
  world.enemyCursor = 0;
  world.attackBoxCursor = 0;
  world.boss.active = 0;

  const bool atCheckpoint = fromCheckpoint && world.checkpointStage == stage;
  int areaToLoad = 1;
  if (atCheckpoint) areaToLoad = world.checkpointArea;
  else if (keepLife) areaToLoad = area;
  world.area = areaToLoad;
  world.stage = stage;

  const bool loaded = LoadStageFile(world, stage, areaToLoad);

  PlayerState& player = world.player;
  // The middle of the start cell, on its bottom edge.
  player.x = static_cast<float>(static_cast<int64_t>(world.map.startColumn) * TileSize + TileSize / 2);
  player.y = static_cast<float>((static_cast<int64_t>(world.map.startRow) + 1) * TileSize);
  if (atCheckpoint && loaded) {
    player.x = static_cast<float>(world.checkpointX);
    player.y = static_cast<float>(static_cast<int64_t>(world.checkpointY) - 16);
    // The first checkpoint of the area shows opened; an area without one has
    // nothing to open.
    if (world.checkpoints[0].state != 0) world.checkpoints[0].state = 2;
  }
  player.alive = 1;
  player.action = ActIdle;
  player.facing = 0;
  player.frameCount = 0;
  player.vx = 0;
  player.vy = 0;
  player.walking = 0;
  player.inAir = 0;
  player.jumping = 0;
  player.invincibility = 0;
  player.bodySprite = &world.PlayerSprites[0];
  for (int i = 0; i < PlayerSpriteCount; ++i) player.images[i] = &world.PlayerSprites[i];

  int explosionFrames = world.EnemyTypes[10].frameCount;
  if (explosionFrames > MaxEnemyFrames) explosionFrames = MaxEnemyFrames;
  for (int k = 0; k < explosionFrames; ++k) {
    world.bomb.explosionImages[k].handle = world.EnemyFrames[10][k].handle;
  }

  world.areaFrames = 0;

  const int music = BgmHandles[world.musicIndex];
  SetSoundLevel(VolumeLevel(settings.slot[SlotBgmVolume]), music);
  if (IsSoundPlaying(music) != 1) StartSound(music, PlayLooped, 1);

  world.pauseAllowed = 1;
  world.bossBeaten = 0;

  SpawnAreaStartEnemies(world);
}
