// The area file ("Stage/stage%d%d.txt": map size, start cell, gate, background
// size, the grid, then four counted sections: enemy placements, objects,
// checkpoints, doors) and the start of an area.
#include "game/area.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/angles.h"
#include "game/objects.h"
#include "game/picture_files.h"
#include "game/placements.h"
#include "game/sound.h"
#include "platform/platform.h"

namespace {

constexpr int AreaLineCapacity = 1024;

// A map bigger than this many cells is not a map we can hold; such an area
// file is refused like a missing one.
constexpr int64_t MaxMapCells = 4'000'000;
// Small maps are padded with empty cells up to the view (18 by 14 tiles), so
// that the camera limits never go negative.
constexpr int ViewColumns = (ViewWidth + TileSize - 1) / TileSize;   // 18
constexpr int ViewRows = (ViewHeight + TileSize - 1) / TileSize;     // 14

bool LastLoadFailed = false;

bool IsComment(const char* line) { return line[0] == '/' && line[1] == '/'; }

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
  const float turned = static_cast<float>(static_cast<double>(v[20]) * Pi);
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

// A map size the game can hold: positive, and no more than MaxMapCells
// cells once padded up to the view.
bool UsableMapSize(int32_t width, int32_t height) {
  const int64_t keptColumns = width < ViewColumns ? ViewColumns : width;
  const int64_t keptRows = height < ViewRows ? ViewRows : height;
  return width > 0 && height > 0 && keptColumns * keptRows <= MaxMapCells;
}

// The values after the map size: the start cell, the gate (its cell when the
// flag is 1, with the stage's gate frames) and the background's size.
void ReadAreaHeader(StageMap& map, ValueReader& values) {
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
}

// The grid of width by height ids, kept padded with empty cells up to the
// size of the view; the map's size becomes the padded one.
void ReadGrid(StageMap& map, ValueReader& values, int32_t width, int32_t height) {
  const int32_t columns = width < ViewColumns ? ViewColumns : width;
  const int32_t rows = height < ViewRows ? ViewRows : height;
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
}

// The tables an area file fills, emptied before it is read: objects,
// checkpoints, doors.
void ClearAreaTables(GameWorld& world) {
  for (StageObject& o : world.objects) o.active = 0;
  world.objectCount = 0;
  world.doors[0].state = 0;
  world.doorCount = 0;
  for (Checkpoint& c : world.checkpoints) c.state = 0;
  world.checkpointCount = 0;
}

// Frees every slot of the play tables and puts their ring cursors on 0: the
// needle, the bomb, bullets, beams, enemies, attack boxes, and the boss.
// Effects stay.
void ClearPlayTables(GameWorld& world) {
  world.needle.state = 0;
  // A blast is cleared with the bomb: the bomb's own step, which lowers the
  // flag, no longer runs once its state is 0.
  world.bomb.state = 0;
  world.bomb.blast = 0;
  ClearEnemiesAndShots(world);
  for (AttackBox& a : world.attackBoxes) a.kind = 0;
  world.bulletCursor = 0;
  world.beamCursor = 0;
  world.enemyCursor = 0;
  world.attackBoxCursor = 0;
  world.boss.active = 0;
}

// The player standing at the area's start: the middle of the start cell on
// its bottom edge, or 16 px above the checkpoint when restarting there.
void SetUpPlayer(GameWorld& world, bool atCheckpoint) {
  PlayerState& player = world.player;
  player.x = static_cast<float>(static_cast<int64_t>(world.map.startColumn) * TileSize + TileSize / 2);
  player.y = static_cast<float>((static_cast<int64_t>(world.map.startRow) + 1) * TileSize);
  if (atCheckpoint) {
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
}

// The bomb's explosion borrows the frames of enemy type 10.
void SetUpBombExplosion(GameWorld& world) {
  int explosionFrames = world.EnemyTypes[10].frameCount;
  if (explosionFrames > MaxEnemyFrames) explosionFrames = MaxEnemyFrames;
  for (int k = 0; k < explosionFrames; ++k) {
    world.bomb.explosionImages[k].handle = world.EnemyFrames[10][k].handle;
  }
}

// The area's piece at the music level of the settings; a piece already
// playing goes on without restarting.
void StartAreaMusic(const GameWorld& world, const Settings& settings) {
  const int music = StageMusic(world);
  SetSoundLevel(VolumeLevel(settings.slot[SlotBgmVolume]), music);
  if (IsSoundPlaying(music) != 1) StartSound(music, PlayLooped, 1);
}

}  // namespace

bool LastAreaLoadFailed() { return LastLoadFailed; }

bool LoadStageFile(GameWorld& world, int stage, int area) {
  StageMap& map = world.map;
  map.loadedStage = stage;
  map.loadedArea = area;
  LastLoadFailed = true;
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
  if (!UsableMapSize(width, height)) {
    CloseDataFile(file);
    MakeFallbackArea(world);
    return false;
  }
  ReadAreaHeader(map, values);
  ReleaseArea(map);
  LoadSpritef(map.background, "Image/BG%d_%d.png", map.loadedStage, map.loadedArea);
  LoadSpritef(map.frontBackground, "Image/BGFront%d_%d.png", map.loadedStage, map.loadedArea);
  ReadGrid(map, values, width, height);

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
  LastLoadFailed = false;
  return true;
}

void StartArea(int stage, int area, const Settings& settings, bool fromCheckpoint, bool keepLife) {
  GameWorld& world = World;
  for (int i = 0; i < SettingsSlots; ++i) world.areaSettings[i] = settings.slot[i];
  ClearAreaTables(world);
  world.musicIndex = (stage >= 1 && stage <= 3) ? stage - 1 : static_cast<int>(BgmBoss);
  world.missCounter = 0;
  world.clearCounter = 0;
  if (!keepLife) {
    world.maxLife = MaxLife;
    world.life = MaxLife;
  }
  ClearPlayTables(world);

  // A restart at a checkpoint of this stage loads the checkpoint's area; an
  // exit door (life kept) the given one; anything else the stage's first.
  const bool atCheckpoint = fromCheckpoint && world.checkpointStage == stage;
  int areaToLoad = 1;
  if (atCheckpoint) areaToLoad = world.checkpointArea;
  else if (keepLife) areaToLoad = area;
  world.area = areaToLoad;
  world.stage = stage;
  const bool loaded = LoadStageFile(world, stage, areaToLoad);

  SetUpPlayer(world, atCheckpoint && loaded);
  SetUpBombExplosion(world);
  world.areaFrames = 0;
  StartAreaMusic(world, settings);
  world.pauseAllowed = 1;
  world.bossBeaten = 0;
  SpawnAreaStartEnemies(world);
}
