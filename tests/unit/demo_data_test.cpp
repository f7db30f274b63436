// The generated demo data set against the readers: every picture the tables
// name loads, every area file parses and names only what the tables define.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/area.h"
#include "game/stage_tables.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* DemoData = TINDRELLE_TEST_DATA;

// Registers the headless platform with googletest, which takes ownership, before any test runs.
// The variable exists only to run this call during static initialisation.
const auto* const platformEnvironment = ::testing::AddGlobalTestEnvironment(new HeadlessPlatform);

// The table lines as the game sees them: split at CR LF, without empty and
// "//" lines.
std::vector<std::string> TableLines(const std::string& path) {
  // Lines are split only at CR LF, so a lone LF stays inside a line. "a\r\nb" gives "a" and "b",
  // and a final line without CR LF is still kept.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
// A line starting with LF is what an LF after a CR LF leaves behind.
bool Skipped(const std::string& line) {
  return line.empty() || line[0] == '\n' || line.rfind("//", 0) == 0;
}

// First numbers of the entry lines of a table: the ids it defines.
std::set<int> DefinedIds(const std::string& path) {
  std::set<int> ids;
  for (const std::string& line : TableLines(path)) {
    int id = 0;
    // Only a leading integer is read; lines that do not start with a number are ignored, and a
    // repeated id is stored once.
    if (!Skipped(line) && std::sscanf(line.c_str(), "%d", &id) == 1) ids.insert(id);
  }
  return ids;
}

// "stageSA.txt" with S and A from 1 to 9: an area file of stage S.
bool AreaFileName(const std::string& file, int& stage, int& area) {
  // The name must be exactly 11 characters, "stage", two digits and ".txt". "stage31.txt" gives
  // stage 3, area 1, and "stage30.txt" is rejected because 0 is outside 1 to 9.
  if (file.size() != 11 || file.rfind("stage", 0) != 0 || file.substr(7) != ".txt") return false;
  if (file[5] < '1' || file[5] > '9' || file[6] < '1' || file[6] > '9') return false;
  stage = file[5] - '0';
  area = file[6] - '0';
  return true;
}

class DemoDataTest : public ::testing::Test {
 protected:
  // Without a Stage folder, world_ stays null and each test skips in SetUp. Otherwise the working
  // directory moves to the data set so the relative "Stage/..." and picture paths resolve. The
  // assets are loaded once and shared by every test of the suite.
  static void SetUpTestSuite() {
    if (!fs::is_directory(fs::path(DemoData) / "Stage")) return;
    old_ = fs::current_path();
    fs::current_path(DemoData);
    world_ = new GameWorld();
    LoadStageAssets(*world_);
  }
  static void TearDownTestSuite() {
    if (world_ == nullptr) return;
    // The map grid is freed with delete[] before the world itself.
    delete[] world_->map.grid;
    delete world_;
    world_ = nullptr;
    fs::current_path(old_);
  }
  void SetUp() override {
    if (world_ == nullptr) GTEST_SKIP() << "no demo data at " << DemoData;
  }
  static GameWorld& W() { return *world_; }

  static inline fs::path old_;
  static inline GameWorld* world_ = nullptr;
};

void ExpectLoaded(const SpriteRecord& r, const std::string& what) {
  EXPECT_GT(r.handle, 0) << what;
  EXPECT_GT(r.width, 0) << what;
  EXPECT_GT(r.height, 0) << what;
}

TEST_F(DemoDataTest, EveryPictureTheTablesNameLoads) {
  const std::set<int> enemyTypes = DefinedIds("Stage/enemy.txt");
  ASSERT_FALSE(enemyTypes.empty());
  EXPECT_TRUE(enemyTypes.count(2)) << "type 2 is the needle";
  EXPECT_TRUE(enemyTypes.count(10)) << "type 10 is the bomb";
  for (int t : enemyTypes) {
    // ASSERT stops the test before an out-of-range id could be used to index the arrays.
    ASSERT_TRUE(t >= 0 && t < EnemyTypeCount) << "enemy type " << t;
    ExpectLoaded(W().EnemyTypes[t], "enemy type " + std::to_string(t));
    for (int k = 0; k < W().EnemyTypes[t].frameCount; ++k) {
      ExpectLoaded(W().EnemyFrames[t][k], "frame " + std::to_string(k + 1) + " of type " + std::to_string(t));
    }
  }
  EXPECT_GT(W().EnemyTypes[10].frameCount, 0) << "the bomb's explosion frames";

  const std::set<int> objectTypes = DefinedIds("Stage/object.txt");
  for (int t : objectTypes) {
    ASSERT_TRUE(t >= 0 && t < ObjectTypeCount) << "object type " << t;
    ExpectLoaded(W().ObjectTypes[t], "object type " + std::to_string(t));
  }

  // The boss: its pose count and the poses that follow.
  int poses = 0;
  for (const std::string& line : TableLines("Stage/boss.txt")) {
    int boss = 0, count = 0;
    if (!Skipped(line) && std::sscanf(line.c_str(), "%d,%d", &boss, &count) == 2) {
      poses = count;
      break;
    }
  }
  ASSERT_GE(poses, 2) << "the boss uses poses 0 and 1";
  ASSERT_LE(poses, BossPoseCapacity);
  for (int i = 0; i < poses; ++i) ExpectLoaded(W().BossPoses[i], "boss pose " + std::to_string(i));

  const std::set<int> tiles = DefinedIds("Stage/map.txt");
  for (int id : tiles) {
    // Tile ids start at 1, so id n is stored in tiles[n - 1].
    ASSERT_TRUE(id >= 1 && id <= TileKindCount) << "tile " << id;
    EXPECT_GT(W().map.tiles[id - 1].image, 0) << "tile " << id;
  }

  int bullets = 0;
  for (int n = 0; n < BulletSpriteCount; ++n) {
    // A handle of 0 marks a bullet number without a picture; all the others are counted and
    // checked.
    if (W().BulletSprites[n].handle == 0) continue;
    ++bullets;
    ExpectLoaded(W().BulletSprites[n], "bullet " + std::to_string(n));
  }
  // 61 is the number of bullet numbers that BulletTable in datagen_test.cpp lists.
  EXPECT_EQ(bullets, 61);

  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < GaugeSteps; ++k) {
      ExpectLoaded(W().GaugeSprites[s][k], "gauge " + std::to_string(s) + "/" + std::to_string(k));
    }
    for (int k = 0; k < 8; ++k) EXPECT_GT(W().map.gateFrameSets[s][k], 0) << "gate " << s << "/" << k;
  }
  for (int k = 0; k < FlowerSpriteCount; ++k) ExpectLoaded(W().FlowerSprites[k], "flower " + std::to_string(k));
  // The same door counts per stage as in FixedFamilies.
  const int doorPictures[3] = {1, 4, 5};
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < doorPictures[s]; ++k) {
      ExpectLoaded(W().DoorSprites[s][k], "door " + std::to_string(s) + "/" + std::to_string(k));
    }
  }
  for (int i = 0; i < PlayerSpriteCount; ++i) ExpectLoaded(W().PlayerSprites[i], "player " + std::to_string(i));
  EXPECT_GT(W().missBanner, 0);
  ExpectLoaded(W().blackOverlay, "black overlay");
}

TEST_F(DemoDataTest, EveryAreaParsesAndNamesOnlyDefinedThings) {
  const std::set<int> tiles = DefinedIds("Stage/map.txt");
  const std::set<int> enemyTypes = DefinedIds("Stage/enemy.txt");
  const std::set<int> objectTypes = DefinedIds("Stage/object.txt");
  std::set<std::pair<int, int>> areas;
  // "Stage" is relative and resolves inside the data set, where the fixture set the working
  // directory.
  for (const auto& entry : fs::directory_iterator("Stage")) {
    int stage = 0, area = 0;
    if (AreaFileName(entry.path().filename().string(), stage, area)) areas.insert({stage, area});
  }
  for (int s = 1; s <= 4; ++s) EXPECT_TRUE(areas.count({s, 1})) << "stage " << s << " area 1";

  for (const auto& [stage, area] : areas) {
    SCOPED_TRACE(testing::Message() << "stage " << stage << " area " << area);
    // The world is shared by all areas, so these fields are reset before each load; values left
    // from the previous area are then never read below.
    W().stage = stage;
    W().objectCount = 0;
    W().checkpointCount = 0;
    W().doorCount = 0;
    W().doors[0] = ExitDoor{};
    ASSERT_TRUE(LoadStageFile(W(), stage, area));
    const StageMap& map = W().map;
    EXPECT_GT(map.background.handle, 0) << "the area's background picture";
    EXPECT_GE(map.backgroundWidth, ViewWidth);
    EXPECT_GE(map.backgroundHeight, ViewHeight);
    EXPECT_TRUE(map.startColumn >= 0 && map.startColumn < map.width);
    EXPECT_TRUE(map.startRow >= 0 && map.startRow < map.height);
    for (int i = 0; i < map.width * map.height; ++i) {
      const int id = map.grid[i];
      EXPECT_TRUE(id == 0 || tiles.count(id)) << "cell " << i << " holds tile " << id;
    }
    // Only stage 4 may have no enemy placements.
    EXPECT_GT(W().placementCount + (stage == 4 ? 1 : 0), 0);
    for (int i = 0; i < W().placementCount; ++i) {
      const EnemyPlacement& p = W().placements[i];
      EXPECT_TRUE(enemyTypes.count(p.typeId)) << "placement " << i << " type " << p.typeId;
      EXPECT_NE(W().BulletSprites[p.bulletType].handle, 0)
          << "placement " << i << " bullet " << p.bulletType;
    }
    for (int i = 0; i < W().objectCount; ++i) {
      // The object type is recovered as the offset of typeSprite within the ObjectTypes array.
      const int type = static_cast<int>(W().objects[i].typeSprite - W().ObjectTypes);
      EXPECT_TRUE(objectTypes.count(type)) << "object " << i << " type " << type;
    }
    // Every area of stages 1-3 leads on: a door to the next area, or the gate.
    if (stage <= 3) {
      // A first door in state 1 leads on to area + 1, which must exist.
      if (W().doors[0].state == 1) {
        EXPECT_TRUE(areas.count({stage, area + 1})) << "the door leads to a missing area";
      } else {
        EXPECT_EQ(map.hasGate, 1) << "an area without a door needs the clear gate";
      }
    }
  }
}

}  // namespace
