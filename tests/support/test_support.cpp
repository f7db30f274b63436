/*
 * Lends the platform's draw, sound-start and sound-level logs a vector for as long as a scope
 * object lives, and detaches it when the object ends. Builds a short WAV in memory, loads it into
 * each effect slot, and reports which slots played. Writes small area files in the stage text
 * format. Fills a world with one of each drawn thing under made-up picture handles, so that a draw
 * log can be read back as a sequence of layers.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/enemies.h"
#include "game/sound.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"

DrawLogScope::DrawLogScope() {
  // Blend mode and tint are reset before the log is attached, so an earlier test's drawing state
  // never shows in the calls recorded here.
  SelectBlendMode(0, 0);
  SetDrawTint(255, 255, 255);
  SetDrawLog(&calls);
}

// Detaching stops the platform from writing into `calls` after this object is destroyed.
DrawLogScope::~DrawLogScope() { SetDrawLog(nullptr); }

SoundStartScope::SoundStartScope() { SetSoundStartLog(&handles); }

SoundStartScope::~SoundStartScope() { SetSoundStartLog(nullptr); }

int SoundStartScope::Starts(int handle) const {
  int n = 0;
  for (int h : handles) n += h == handle;
  return n;
}

// Reads SeHandles, so the slot must be below SeSlotCount, and LoadTestSounds or MakeSounds must
// have filled the handles first.
int SoundStartScope::SeStarts(int slot) const { return Starts(SeHandles[slot]); }

SoundLevelScope::SoundLevelScope() { SetSoundLevelLog(&calls); }

SoundLevelScope::~SoundLevelScope() { SetSoundLevelLog(nullptr); }

std::vector<int> SoundLevelScope::TakeLevels(int handle) {
  std::vector<int> levels;
  for (const SoundLevelCall& c : calls) {
    if (c.sound == handle) levels.push_back(c.level);
  }
  // Calls for every handle are cleared, not just this one, so the next TakeLevels sees only newer
  // calls.
  calls.clear();
  return levels;
}

void LoadTestSounds() {
  // The flag is set before loading, so a failed first load is never retried within the process.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  std::vector<uint8_t> wav;
  auto put = [&wav](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  };
  // 4410 frames at 44100 Hz make a tenth of a second. At 4 bytes per frame, dataSize is 17640, and
  // the RIFF size is 36 + 17640 = 17676.
  const uint32_t frames = 4410, dataSize = frames * 4;
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  put(36 + dataSize, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);  // stereo
  put(44100, 4);
  // The byte rate is 44100 × 4, followed by a block align of 4 bytes and 16 bits per sample.
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  put(dataSize, 4);
  // Every sample of both channels is 1000.
  for (uint32_t i = 0; i < frames * 2; ++i) put(1000, 2);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tindrelle_se_" + std::to_string(getpid()) + ".wav");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  for (int slot = 0; slot < SeSlotCount; ++slot) {
    // Each slot loads the file separately, so each slot gets its own handle and SeStarts can tell
    // the slots apart.
    SeHandles[slot] = LoadSoundFile(path.string().c_str(), 3, -1);
  }
  std::filesystem::remove(path);
}

std::vector<int> TakePlayedSounds() {
  std::vector<int> played;
  for (int slot = 0; slot < SeSlotCount; ++slot) {
    if (IsSoundPlaying(SeHandles[slot]) == 1) played.push_back(slot);
    // Each slot is halted after it is checked, so the next call reports only sounds started since
    // this one.
    HaltSound(SeHandles[slot]);
  }
  return played;
}

// Stage 2, area 3 gives column 23. The value stays unique only for areas 0–9, and stays inside the
// 40 columns only up to stage 3, area 9.
int StartColumnOf(int stage, int area) { return stage * 10 + area; }

float StartXOf(int stage, int area) {
  // This is the centre of the start column: column × TileSize + TileSize / 2.
  return static_cast<float>(StartColumnOf(stage, area) * TileSize + TileSize / 2);
}

void WriteArea(int stage, int area, const std::vector<std::string>& checkpoints) {
  // The header line holds the columns, the rows, the start column, the start row and 0, followed
  // by a line "0 0". Every line ends in CRLF.
  std::string text = std::to_string(TestAreaColumns) + " " + std::to_string(TestAreaRows) + " " +
                     std::to_string(StartColumnOf(stage, area)) + " " + std::to_string(TestStartRow) +
                     " 0\r\n0 0\r\n";
  for (int r = 0; r < TestAreaRows; ++r) {
    for (int c = 0; c < TestAreaColumns; ++c) {
      // Only the last row is 1, which forms the floor under the start row.
      text += r == TestAreaRows - 1 ? "1" : "0";
      if (c + 1 < TestAreaColumns) text += " ";
    }
    text += "\r\n";
  }
  // Two "0" lines come next, then the checkpoint count, then each checkpoint line, and a closing
  // "0".
  text += "0\r\n0\r\n" + std::to_string(checkpoints.size()) + "\r\n";
  for (const std::string& line : checkpoints) text += line + "\r\n";
  text += "0\r\n";
  // The stage and area digits are joined, so stage 1, area 2 writes Stage/stage12.txt.
  std::ofstream out("Stage/stage" + std::to_string(stage) + std::to_string(area) + ".txt",
                    std::ios::binary);
  out << text;
}

void MakeSounds() {
  // Sounds are kept across tests and remade only when there are none yet or the mixer answers -1
  // for the first music handle.
  if (BgmHandles[0] > 0 && IsSoundPlaying(BgmHandles[0]) != -1) return;
  // 4800 stereo frames, each sample TestSoundSample.
  for (int32_t& h : BgmHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 4800, TestSoundSample), 1);
  for (int32_t& h : SeHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 4800, TestSoundSample), 3);
}

void HaltAllSounds() {
  for (int32_t h : BgmHandles) HaltSound(h);
  for (int32_t h : SeHandles) HaltSound(h);
}

// ---- one of everything the stage draws -------------------------------------------

namespace {

// Made-up pictures, one per layer; the draw log records a call before it
// looks at the handle.
struct LayerPicture {
  int32_t handle;
  const char* layer;
};
// Each handle appears once, so LayerOf maps a handle to exactly one layer.
constexpr LayerPicture LayerPictures[] = {
    {8001, "background"}, {8002, "front"}, {8003, "tile"},   {8004, "object"},
    {8005, "checkpoint"}, {8006, "door"},  {8007, "enemy"},  {8008, "boss"},
    {8009, "bullet"},     {8010, "flash"}, {8011, "gauge"},  {8012, "black"},
    {8013, "banner"},
};
// Player pictures run from 8100 to 8100 + PlayerSpriteCount − 1.
constexpr int32_t FirstPlayerPicture = 8100;

// The made-up picture of a layer, or 0 for a layer not in the table.
int32_t PictureOf(const char* layer) {
  for (const LayerPicture& p : LayerPictures) {
    // Compares text, not pointers, so an equal layer name stored elsewhere still matches.
    if (std::string(p.layer) == layer) return p.handle;
  }
  return 0;
}

// The layer a picture handle stands for: "player" for the player's own
// pictures, "other" for any picture not made up here.
const char* LayerOf(int32_t handle) {
  for (const LayerPicture& p : LayerPictures) {
    if (p.handle == handle) return p.layer;
  }
  if (handle >= FirstPlayerPicture && handle < FirstPlayerPicture + PlayerSpriteCount) return "player";
  return "other";
}

// A square picture of this size, centred on its position.
SpriteRecord Square(const char* layer, int32_t size) {
  SpriteRecord s;
  s.handle = PictureOf(layer);
  s.width = s.height = size;
  s.radius = size / 2;
  // A size of 20 gives a box from -10 to 10. An odd size truncates: 21 also gives -10 to 10.
  s.boxLeft = s.boxTop = -size / 2;
  s.boxRight = s.boxBottom = size / 2;
  return s;
}

}  // namespace

void DressStage(GameWorld& world) {
  StageMap& map = world.map;
  map.background.handle = PictureOf("background");
  map.frontBackground.handle = PictureOf("front");
  map.backgroundWidth = ViewWidth;
  map.backgroundHeight = ViewHeight;
  for (int i = 0; i < PlayerSpriteCount; ++i) world.PlayerSprites[i].handle = FirstPlayerPicture + i;

  const float px = world.player.x, py = world.player.y;
  // The floor, and a tile with no solid side in front of the player's body.
  map.tiles[0].image = PictureOf("tile");
  map.tiles[1] = TileDef{PictureOf("tile"), 0, 0, 0, 0};
  // The row of the player's body, taken half a tile above his y. With a TileSize of 32 and py 80,
  // this is 64 / 32 = row 2.
  const int row = static_cast<int>(py - TileSize / 2) / TileSize;
  map.grid[row * map.width + static_cast<int>(px) / TileSize] = 2;

  world.ObjectTypes[0] = Square("object", 20);
  world.objects[0].active = 1;
  world.objects[0].typeSprite = &world.ObjectTypes[0];
  world.objects[0].x = px - 100;
  world.objects[0].y = py;

  world.FlowerSprites[0] = Square("checkpoint", 32);
  Checkpoint& flower = world.checkpoints[0];
  flower.state = 1;
  flower.x = px - 160;
  flower.y = py;
  flower.closedImage = &world.FlowerSprites[0];
  // Every opening frame shares the closed picture, so any frame drawn is logged as "checkpoint".
  for (const SpriteRecord*& frame : flower.openingFrames) frame = &world.FlowerSprites[0];

  world.DoorSprites[0][0] = Square("door", 36);
  ExitDoor& door = world.doors[0];
  door.state = 1;
  door.frameCount = 0;
  door.x = px + 160;
  door.y = py;
  door.closedImage = &world.DoorSprites[0][0];

  // An enemy that stands where it is, on the player.
  world.EnemyTypes[30] = Square("enemy", 20);
  Enemy& enemy = world.enemies[0];
  InitEnemy(enemy, 1000, px, py, 0, 0.0f, 0.0f, &world.EnemyTypes[30], 0);
  // typeId is set after InitEnemy to match the EnemyTypes[30] picture passed in.
  enemy.typeId = 30;
  enemy.moveType = MoveStraight;
  enemy.p1 = 3;  // neither falls nor collides
  enemy.shotType = 0;

  world.BossPoses[0] = Square("boss", 60);
  Boss& boss = world.boss;
  boss.active = 1;
  boss.hp = 1000;
  boss.x = px + 100;
  boss.y = py;
  boss.poseSprite = &world.BossPoses[0];

  world.BulletSprites[1] = Square("bullet", 8);
  Bullet& bullet = world.bullets[0];
  bullet.state = 1;
  bullet.x = px - 30;
  bullet.y = py - 40;
  bullet.sprite = &world.BulletSprites[1];
  bullet.canHit = 0;

  world.hitFlashSprite = Square("flash", 14);
  Effect& flash = world.effects[0];
  flash.active = 1;
  flash.sprite = &world.hitFlashSprite;
  flash.x = px;
  flash.y = py - 50;
  flash.size = 10;
  flash.alpha = 200;
  flash.alphaStep = 1;
  flash.lifetime = 1000;

  for (auto& row : world.GaugeSprites) {
    // Every gauge sprite shares one handle, so the whole gauge logs as a single layer.
    for (SpriteRecord& s : row) s.handle = PictureOf("gauge");
  }
  world.blackOverlay.handle = PictureOf("black");
  world.missBanner = PictureOf("banner");
}

std::vector<std::string> LayersDrawn(const std::vector<DrawCall>& calls) {
  std::vector<std::string> layers;
  for (const DrawCall& c : calls) {
    const std::string layer = LayerOf(c.image);
    // Only a change of layer adds a name: background, background, tile, background gives
    // background, tile, background.
    if (layers.empty() || layers.back() != layer) layers.push_back(layer);
  }
  return layers;
}
