// The four stage tables, the built-in bullet table and the pictures of play
// loaded at start-up.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/area.h"
#include "game/picture_files.h"
#include "game/stage_tables.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Pictures need the renderer: the platform runs headless for these tests.
const auto* const platformEnvironment = ::testing::AddGlobalTestEnvironment(new HeadlessPlatform);

// A 3 by 2 RGBA picture.
const unsigned char TinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d,
    0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0,
    0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Each test runs in a fresh empty working directory and loads into a fresh
// world on the heap.
class StageTablesTest : public ::testing::Test {
 protected:
  // Records the working directory so TearDown can return to it. The scratch directory's name joins
  // the process id and the test name, so concurrent test processes and separate tests never share
  // files. The world is built anew for each test, so every test starts from GameWorld's default
  // values.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("tindrelle-stage-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left under the same name by an earlier run that stopped before TearDown, so
    // stale tables or pictures cannot be loaded.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The loaders open relative paths such as "Stage/map.txt" and "Image/...", so after this
    // switch they see only the files the test writes.
    fs::current_path(dir_);
    world_ = std::make_unique<GameWorld>();
  }
  // Moves back out before deleting, so the process is not left inside a removed directory and
  // later tests resolve paths from where they started.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Writes text as it stands (the callers spell out CR LF).
  static void Write(const std::string& path, const std::string& text) {
    // Makes the parent folders first, so callers can name nested paths such as
    // "Image/enemyanime/Unit05_1.png" directly.
    fs::create_directories(fs::path(path).parent_path());
    // Binary mode writes each byte as given, so the CR LF pairs and lone LFs the tests depend on
    // reach the parser unchanged.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  // Writes the fixed 3 by 2 picture, the size ExpectPicture checks for.
  static void Png(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(TinyPng), sizeof TinyPng);
  }
  GameWorld& W() { return *world_; }

  // old_ is the directory to return to; dir_ is the per-test scratch directory.
  fs::path old_, dir_;
  std::unique_ptr<GameWorld> world_;
};

// A loaded picture has a positive handle and the test picture's 3 by 2 size; `what` labels the
// failure message.
void ExpectPicture(const SpriteRecord& r, const char* what) {
  EXPECT_GT(r.handle, 0) << what;
  EXPECT_EQ(r.width, 3) << what;
  EXPECT_EQ(r.height, 2) << what;
}
// An attempted load whose file was absent leaves handle -1 and a zero size. The tests use this to
// tell such entries apart from handle 0, which marks an entry no loader tried.
void ExpectMissingPicture(const SpriteRecord& r, const char* what) {
  EXPECT_EQ(r.handle, -1) << what;
  EXPECT_EQ(r.width, 0) << what;
  EXPECT_EQ(r.height, 0) << what;
}

// ---- FormatPath -----------------------------------------------------------------

TEST(FormatPathTest, FormatsAndRefusesNamesThatDoNotFit) {
  // FormatPath returns the length it wrote, or -1 with an empty string when the result would not
  // fit. For example, "Stage/stage%d%d.txt" with 1 and 12 gives "Stage/stage112.txt", which is 18
  // characters.
  char buffer[PathCapacity];
  EXPECT_EQ(FormatPath(buffer, "Stage/stage%d%d.txt", 1, 12), 18);
  EXPECT_STREQ(buffer, "Stage/stage112.txt");
  EXPECT_EQ(FormatPath(buffer, "Image/map%02d.png", 7), 15);
  EXPECT_STREQ(buffer, "Image/map07.png");
  const std::string longName(300, 'a');
  // A 300-character name does not fit, while a 255-character one still does, so PathCapacity
  // leaves room for at least 255 characters plus the terminator.
  EXPECT_EQ(FormatPath(buffer, "%s", longName.c_str()), -1);
  EXPECT_STREQ(buffer, "");
  const std::string fits(255, 'b');
  EXPECT_EQ(FormatPath(buffer, "%s", fits.c_str()), 255);
}

// ---- Stage/map.txt ----------------------------------------------------------------

TEST_F(StageTablesTest, TileTableSkipRuleAndLaterLines) {
  // Each line reads id,top,left,right,bottom, and id n fills tiles[n-1] and loads Image/mapNN.png
  // with a two-digit number. Lines end in CR LF, and the trailing comments name the rule each line
  // checks.
  Write("Stage/map.txt",
        "1,1,2,3,4\r\n"
        "//2,1,1,1,1\r\n"         // a comment defines nothing, numbers or not
        "\r\n"                    // empty line
        "\n3,1,1,1,1\r\n"         // begins with a line feed
        "4, 5, 6, 7, 8\r\n"       // spaces before numbers are fine
        "1,9,9,9,9\r\n"           // a later line replaces the earlier one
        "6,1,1\r\n"               // missing values read as 0
        "0,1,1,1,1\r\n"           // ids outside 1-50 are ignored
        "51,1,1,1,1\r\n"
        "-4,1,1,1,1\r\n"
        "tile,1,1,1,1\r\n"        // no id at all
        "50,3,0,0,3\r\n");
  // Only map01 and map50 exist, so entries for other named ids get handle -1.
  Png("Image/map01.png");
  Png("Image/map50.png");
  // Preset so the test can show that a line defining nothing leaves its entry untouched.
  W().map.tiles[1].top = 77;  // untouched entries keep what they hold
  LoadTileTable(W().map);
  const TileDef* t = W().map.tiles;
  // Id 1 appears twice: the later "1,9,9,9,9" sets all four sides to 9, and the picture is still
  // loaded.
  EXPECT_GT(t[0].image, 0);
  EXPECT_EQ(t[0].top, 9);
  EXPECT_EQ(t[0].left, 9);
  EXPECT_EQ(t[0].right, 9);
  EXPECT_EQ(t[0].bottom, 9);
  EXPECT_EQ(t[1].image, 0);
  EXPECT_EQ(t[1].top, 77);
  EXPECT_EQ(t[2].image, 0) << "a line beginning with a line feed is skipped";
  EXPECT_EQ(t[3].image, -1) << "map04.png is missing";
  EXPECT_EQ(t[3].top, 5);
  EXPECT_EQ(t[3].left, 6);
  EXPECT_EQ(t[3].right, 7);
  EXPECT_EQ(t[3].bottom, 8);
  // "6,1,1" sets top and left to 1, reads the missing right and bottom as 0, and still attempts
  // map06.png, which gives -1.
  EXPECT_EQ(t[5].image, -1);
  EXPECT_EQ(t[5].top, 1);
  EXPECT_EQ(t[5].left, 1);
  EXPECT_EQ(t[5].right, 0);
  EXPECT_EQ(t[5].bottom, 0);
  EXPECT_GT(t[49].image, 0);
  EXPECT_EQ(t[49].top, 3);
  EXPECT_EQ(t[49].bottom, 3);
  // Index i is tile id i+1. Ids 5, 7, 8, 9 and 49 are never named, and the lines with ids 0, 51,
  // -4 and "tile" touch nothing, so these entries keep handle 0.
  for (int i : {4, 6, 7, 8, 48}) EXPECT_EQ(t[i].image, 0) << "tile id " << i + 1;
}

// With LF alone there is no line break the parser honours, so only the first id is defined. Its
// picture is missing (-1), and ids 2 and 3 stay untouched.
TEST_F(StageTablesTest, TileTableWithLfOnlyLinesIsOneLine) {
  Write("Stage/map.txt", "1,1,1,1,1\n2,3,3,3,3\n3,1,1,1,1\n");
  LoadTileTable(W().map);
  EXPECT_EQ(W().map.tiles[0].image, -1) << "the first entry is parsed from the one long line";
  EXPECT_EQ(W().map.tiles[0].top, 1);
  EXPECT_EQ(W().map.tiles[1].image, 0);
  EXPECT_EQ(W().map.tiles[2].image, 0);
}

// There is no map.txt, yet the gate pictures Image/cleargate/clear{s}_{k}.png still load into
// gateFrameSets[s-1][k-1]. Missing frames get -1, and mapCounter is reset to 0 either way.
TEST_F(StageTablesTest, TileTableLoadsTheGateSetsAndResetsTheCounter) {
  Png("Image/cleargate/clear1_1.png");
  Png("Image/cleargate/clear2_5.png");
  Png("Image/cleargate/clear3_8.png");
  W().map.mapCounter = 41;
  W().map.tiles[0].top = 5;
  LoadTileTable(W().map);  // no map.txt: the tiles stay as they are
  EXPECT_EQ(W().map.tiles[0].top, 5);
  EXPECT_EQ(W().map.tiles[0].image, 0);
  EXPECT_GT(W().map.gateFrameSets[0][0], 0);
  EXPECT_GT(W().map.gateFrameSets[1][4], 0);
  EXPECT_GT(W().map.gateFrameSets[2][7], 0);
  EXPECT_EQ(W().map.gateFrameSets[0][1], -1);
  EXPECT_EQ(W().map.gateFrameSets[2][0], -1);
  EXPECT_EQ(W().map.mapCounter, 0);
}

// ---- Stage/enemy.txt ----------------------------------------------------------------

TEST_F(StageTablesTest, EnemyTypesAndTheirFrames) {
  // Fields are type,radius,box left,top,right,bottom, an ignored value, weight and frame count.
  // The weight lands in knockback. Each type loads Image/UnitNN.PNG, and each frame k from 1 to
  // the count loads Image/enemyanime/UnitNN_k.png into EnemyFrames[type][k-1].
  Write("Stage/enemy.txt",
        "// type,radius,box l,t,r,b,unused,weight,frames\r\n"
        "2,10,-8,-9,8,9,77,1,0\r\n"
        "5,20,-16,-17,16,18,0,6,2\r\n"
        "10,-1,-4,-4,4,4,0,5,9\r\n"    // more than 5 frames: 5
        "25,12,-1,-1,1,1,0,0,3\r\n"    // frames only for types 0-19
        "7,3,0,0,0,0,0,0,-2\r\n"       // a negative frame count loads none
        "70,1,1,1,1,1,1,1,1\r\n"       // outside 0-69
        "-1,1,1,1,1,1,1,1,1\r\n"
        "69,4\r\n");                   // missing values 0
  Png("Image/Unit02.PNG");
  Png("Image/Unit05.PNG");
  Png("Image/enemyanime/Unit05_1.png");
  Png("Image/enemyanime/Unit05_2.png");
  // This third frame exists on disk, but type 5 asks for two frames, so EnemyFrames[5][2] stays 0.
  Png("Image/enemyanime/Unit05_3.png");  // not named by the frame count
  LoadStageAssets(W());

  const SpriteRecord& two = W().EnemyTypes[2];
  ExpectPicture(two, "type 2");
  EXPECT_EQ(two.id, 2);
  EXPECT_EQ(two.radius, 10);
  EXPECT_EQ(two.boxLeft, -8);
  EXPECT_EQ(two.boxTop, -9);
  EXPECT_EQ(two.boxRight, 8);
  EXPECT_EQ(two.boxBottom, 9);
  EXPECT_EQ(two.knockback, 1);
  // A frame count of 0 attempts no frame pictures, so every frame slot keeps handle 0.
  EXPECT_EQ(two.frameCount, 0);
  for (int k = 0; k < MaxEnemyFrames; ++k) EXPECT_EQ(W().EnemyFrames[2][k].handle, 0) << k;

  const SpriteRecord& five = W().EnemyTypes[5];
  EXPECT_EQ(five.id, 5);
  EXPECT_EQ(five.knockback, 6);
  EXPECT_EQ(five.frameCount, 2);
  ExpectPicture(W().EnemyFrames[5][0], "frame 1 of type 5");
  ExpectPicture(W().EnemyFrames[5][1], "frame 2 of type 5");
  EXPECT_EQ(W().EnemyFrames[5][2].handle, 0);

  // The count 9 is capped at MaxEnemyFrames, and none of those frame files exist, so every slot is
  // -1.
  EXPECT_EQ(W().EnemyTypes[10].frameCount, MaxEnemyFrames);
  EXPECT_EQ(W().EnemyTypes[10].radius, -1);
  for (int k = 0; k < MaxEnemyFrames; ++k) EXPECT_EQ(W().EnemyFrames[10][k].handle, -1) << k;

  // Type 25 keeps its id and radius, but its frame count is stored as 0 because frames apply only
  // to types 0-19.
  EXPECT_EQ(W().EnemyTypes[25].id, 25);
  EXPECT_EQ(W().EnemyTypes[25].radius, 12);
  EXPECT_EQ(W().EnemyTypes[25].frameCount, 0);
  EXPECT_EQ(W().EnemyTypes[7].frameCount, 0);
  for (int k = 0; k < MaxEnemyFrames; ++k) EXPECT_EQ(W().EnemyFrames[7][k].handle, 0) << k;

  // "69,4" sets the radius to 4, reads the missing fields as 0 and attempts Unit69.PNG, which is
  // missing.
  const SpriteRecord& last = W().EnemyTypes[69];
  EXPECT_EQ(last.id, 69);
  EXPECT_EQ(last.handle, -1);
  EXPECT_EQ(last.radius, 4);
  EXPECT_EQ(last.boxLeft, 0);
  EXPECT_EQ(last.frameCount, 0);
  // Types never named keep handle 0; the lines for types 70 and -1 changed nothing.
  for (int t : {0, 1, 3, 68}) EXPECT_EQ(W().EnemyTypes[t].handle, 0) << "type " << t;
}

// ---- Stage/boss.txt ----------------------------------------------------------------

TEST_F(StageTablesTest, SecondBossLineReplacesThePosesFromPoseZero) {
  // A "boss,poses" line is followed by that many "left,top,right,bottom" pose lines. Each boss
  // writes its poses into BossPoses from index 0, with id 100+index and picture
  // Image/boss{b}_{i}.PNG. Boss 2's single pose therefore overwrites pose 0, while poses 1 and 2
  // of boss 1 remain.
  Write("Stage/boss.txt",
        "// boss,poses\r\n"
        "1,3\r\n"
        "-10,-11,12,13\r\n"
        "//-1,-1,1,1\r\n"      // pose lines take no skip rule: this is pose 1
        "-30,-31,32,33\r\n"
        "\r\n"
        "2,1\r\n"
        "-50,-51,52,53\r\n");
  Png("Image/boss1_0.PNG");
  Png("Image/boss1_2.PNG");
  Png("Image/boss2_0.PNG");
  LoadStageAssets(W());
  const SpriteRecord* p = W().BossPoses;
  ExpectPicture(p[0], "pose 0 of boss 2");
  EXPECT_EQ(p[0].id, 100);
  EXPECT_EQ(p[0].boxLeft, -50);
  EXPECT_EQ(p[0].boxTop, -51);
  EXPECT_EQ(p[0].boxRight, 52);
  EXPECT_EQ(p[0].boxBottom, 53);
  EXPECT_EQ(p[1].id, 101);
  // The "//" pose line is read as a pose: its box comes out 0, and boss1_1.PNG is missing.
  EXPECT_EQ(p[1].handle, -1);
  EXPECT_EQ(p[1].boxLeft, 0);
  ExpectPicture(p[2], "pose 2 of boss 1");
  EXPECT_EQ(p[2].id, 102);
  EXPECT_EQ(p[2].boxBottom, 33);
  // Pose 3 was never written.
  EXPECT_EQ(p[3].id, 0);
}

// Pose i is "-i,0,0,i". All 170 lines are consumed as poses even where they fall past the table,
// so the reader stays in step. "3,1" is then taken as a boss line, and its single pose replaces
// pose 0.
TEST_F(StageTablesTest, BossPosesBeyondTheTableAreReadAndDropped) {
  std::string text = "1,170\r\n";
  for (int i = 0; i < 170; ++i) text += std::to_string(-i) + ",0,0," + std::to_string(i) + "\r\n";
  text += "3,1\r\n7,7,7,7\r\n";  // read as a boss line, not as a pose
  Write("Stage/boss.txt", text);
  LoadStageAssets(W());
  // Index 161 holds id 100+161 = 261 and box bottom 161.
  EXPECT_EQ(W().BossPoses[161].id, 261);
  EXPECT_EQ(W().BossPoses[161].boxBottom, 161);
  EXPECT_EQ(W().BossPoses[1].boxBottom, 1);
  EXPECT_EQ(W().BossPoses[0].boxLeft, 7) << "the boss line after the dropped poses replaces pose 0";
}

// A pose count far larger than the file holds stops cleanly at end of file: pose 0 is read and
// pose 1 is never written.
TEST_F(StageTablesTest, BossFileEndingInsideItsPoses) {
  Write("Stage/boss.txt", "1,2000000000\r\n1,2,3,4\r\n");
  LoadStageAssets(W());
  EXPECT_EQ(W().BossPoses[0].boxLeft, 1);
  EXPECT_EQ(W().BossPoses[1].id, 0);
}

// ---- Stage/object.txt ----------------------------------------------------------------

TEST_F(StageTablesTest, ObjectTypes) {
  // Lines read type,left,top,right,bottom for types 0-49, loading Image/ObjectNN.png. The
  // commented line, 50 and -1 are skipped.
  Write("Stage/object.txt",
        "0,-18,-18,18,18\r\n"
        "// 1,1,1,1,1\r\n"
        "49,-2,-3,4,5\r\n"
        "50,1,1,1,1\r\n"
        "-1,1,1,1,1\r\n");
  Png("Image/Object00.png");
  LoadStageAssets(W());
  ExpectPicture(W().ObjectTypes[0], "object type 0");
  EXPECT_EQ(W().ObjectTypes[0].id, 0);
  EXPECT_EQ(W().ObjectTypes[0].boxLeft, -18);
  EXPECT_EQ(W().ObjectTypes[0].boxBottom, 18);
  EXPECT_EQ(W().ObjectTypes[1].handle, 0);
  // Object49.png is missing, so the handle is -1 but the box is still stored.
  EXPECT_EQ(W().ObjectTypes[49].handle, -1);
  EXPECT_EQ(W().ObjectTypes[49].boxTop, -3);
  EXPECT_EQ(W().ObjectTypes[49].boxRight, 4);
}

// None of the four table files exists. The preset fields survive, and no picture is attempted for
// these entries, which stay at handle 0.
TEST_F(StageTablesTest, MissingTablesLeaveTheirTablesAsTheyAre) {
  W().ObjectTypes[3].boxLeft = -5;
  W().EnemyTypes[4].radius = 9;
  W().BossPoses[0].boxTop = -2;
  W().map.tiles[0].left = 1;
  LoadStageAssets(W());
  EXPECT_EQ(W().ObjectTypes[3].boxLeft, -5);
  EXPECT_EQ(W().ObjectTypes[3].handle, 0);
  EXPECT_EQ(W().EnemyTypes[4].radius, 9);
  EXPECT_EQ(W().EnemyTypes[4].handle, 0);
  EXPECT_EQ(W().BossPoses[0].boxTop, -2);
  EXPECT_EQ(W().BossPoses[0].handle, 0);
  EXPECT_EQ(W().map.tiles[0].left, 1);
  for (const SpriteRecord& r : W().ObjectTypes) EXPECT_EQ(r.handle, 0);
}

// ---- the built-in bullet table -------------------------------------------------------

struct BulletCase {
  int number;
  bool listed;
  int radius;
  int knockback;
};

TEST_F(StageTablesTest, BuiltInBulletTable) {
  // Files exist for listed numbers 0, 3, 19, 26, 72 and 86, and also for unlisted 25 and 99, which
  // must still not load.
  for (int n : {0, 3, 19, 25, 26, 72, 86, 99}) Png("Image/Bullet" + std::to_string(n) + ".png");
  LoadStageAssets(W());
  const BulletCase cases[] = {
      {0, true, 7, 3},    {1, true, 2, 3},    {2, true, 15, 3},   {3, true, 2, 13},
      {4, true, 2, 3},    {6, true, 32, 3},   {11, true, 10, 3},  {18, true, 1, 3},
      {19, true, 0, 3},   {22, true, 0, 3},   {24, true, 32, 3},  {25, false, 0, 0},
      {26, true, 128, 3}, {29, false, 0, 0},  {37, true, 7, 3},   {43, false, 0, 0},
      {44, true, 8, 3},   {45, false, 0, 0},  {46, true, 8, 3},   {53, true, 10, 3},
      {63, true, 2, 3},   {64, false, 0, 0},  {66, true, 2, 3},   {71, true, 0, 3},
      {72, true, 0, 3},   {75, true, 10, 3},  {83, true, 8, 3},   {86, true, 2, 3},
      {87, false, 0, 0},  {99, false, 0, 0},
  };
  for (const BulletCase& c : cases) {
    const SpriteRecord& b = W().BulletSprites[c.number];
    SCOPED_TRACE("bullet " + std::to_string(c.number));
    // A listed number is always attempted, so its handle is positive with a file or -1 without
    // one.
    if (c.listed) EXPECT_NE(b.handle, 0);
    else EXPECT_EQ(b.handle, 0);
    EXPECT_EQ(b.radius, c.radius);
    EXPECT_EQ(b.knockback, c.knockback);
  }
  ExpectPicture(W().BulletSprites[19], "bullet 19");
  ExpectPicture(W().BulletSprites[86], "bullet 86");
  // A file on disk does not matter for an unlisted number: no load was made, so the width stays 0.
  EXPECT_EQ(W().BulletSprites[25].width, 0) << "25 has a file but is not in the table";
  ExpectMissingPicture(W().BulletSprites[1], "bullet 1");
  int listed = 0;
  for (const SpriteRecord& b : W().BulletSprites) listed += b.handle != 0;
  // The built-in table names 61 bullet numbers.
  EXPECT_EQ(listed, 61);
}

// ---- the fixed families, the start values and the load order -----------------------------

TEST_F(StageTablesTest, FixedFamiliesFillTheirEntries) {
  // Gauge pictures {set}gage-{step:02}.png go to GaugeSprites[set-1][step-1] for sets 1-3 and
  // steps 1-12. The flowers are mgflower_1 to mgflower_6, and door{s}_{k} goes to
  // DoorSprites[s-1][k-1]. Player pictures fill PlayerSprites in the order of the name list used
  // in PicturesLoadInTheirOrder.
  Png("Image/lifegage/korekara/1gage-01.png");
  Png("Image/lifegage/horobita/2gage-07.png");
  Png("Image/lifegage/mirai/3gage-12.png");
  Png("Image/mgflower_1.png");
  Png("Image/mgflower_6.png");
  Png("Image/door1_1.png");
  Png("Image/door2_4.png");
  Png("Image/door3_5.png");
  Png("Image/player_stand1.png");
  Png("Image/player_run6.png");
  Png("Image/player_jump1.png");
  Png("Image/player_attack11.png");
  Png("Image/player_throw1.png");
  Png("Image/player_knockback.png");
  Png("Image/player_bomb1.png");
  Png("Image/player_bomb8.png");
  Png("Image/font_miss.png");
  Png("Image/Black.png");
  // Preset so the test can show that LoadStageAssets resets the checkpoint stage and the map
  // counter.
  W().checkpointStage = 3;
  W().map.mapCounter = 5;
  LoadStageAssets(W());

  ExpectPicture(W().GaugeSprites[0][0], "gauge set 0 step 1");
  ExpectPicture(W().GaugeSprites[1][6], "gauge set 1 step 7");
  ExpectPicture(W().GaugeSprites[2][11], "gauge set 2 step 12");
  ExpectMissingPicture(W().GaugeSprites[0][1], "gauge set 0 step 2");
  ExpectPicture(W().FlowerSprites[0], "closed flower");
  ExpectPicture(W().FlowerSprites[5], "last flower");
  ExpectMissingPicture(W().FlowerSprites[3], "flower 4");
  ExpectPicture(W().DoorSprites[0][0], "stage 1 door");
  EXPECT_EQ(W().DoorSprites[0][1].handle, 0) << "stage 1 has one door picture";
  ExpectPicture(W().DoorSprites[1][3], "stage 2 door 4");
  EXPECT_EQ(W().DoorSprites[1][4].handle, 0) << "stage 2 has four door pictures";
  ExpectPicture(W().DoorSprites[2][4], "stage 3 door 5");
  // Following that list, index 0 is stand1, 8 is run6, 9 jump1, 22 attack11, 23 throw1, 30
  // knockback, 31 bomb1 and 38 bomb8.
  const int players[] = {0, 8, 9, 22, 23, 30, 31, 38};
  for (int i : players) ExpectPicture(W().PlayerSprites[i], ("player " + std::to_string(i)).c_str());
  for (int i : {1, 2, 3, 7, 10, 12, 29, 32, 37}) {
    ExpectMissingPicture(W().PlayerSprites[i], ("player " + std::to_string(i)).c_str());
  }
  // Only player entry 0 gets a radius, 26; the others stay 0.
  EXPECT_EQ(W().PlayerSprites[0].radius, 26);
  EXPECT_EQ(W().PlayerSprites[1].radius, 0);
  EXPECT_GT(W().missBanner, 0);
  ExpectPicture(W().blackOverlay, "black overlay");
  // After loading, the game starts at stage 1 area 1, with every checkpoint field at -1.
  EXPECT_EQ(W().stage, 1);
  EXPECT_EQ(W().area, 1);
  EXPECT_EQ(W().checkpointX, -1);
  EXPECT_EQ(W().checkpointY, -1);
  EXPECT_EQ(W().checkpointArea, -1);
  EXPECT_EQ(W().checkpointStage, -1);
  EXPECT_EQ(W().map.mapCounter, 0);
  EXPECT_EQ(W().hitFlashSprite.handle, 0) << "no loader fills the hit flash";
}

// The two background pictures belong to the area: the next area load
// releases them (their handles become free and are handed out again) and
// loads its own with their sizes; an area without pictures has none.
TEST_F(StageTablesTest, AreaLoadReleasesThePicturesOfThePreviousArea) {
  // A 20 by 14 grid holds 280 cells, written with single spaces between them and none after the
  // last.
  std::string grid;
  for (int i = 0; i < 280; ++i) grid += i + 1 < 280 ? "0 " : "0";
  const std::string text = "20 14 0 0 0\r\n640 480\r\n" + grid + "\r\n0\r\n0\r\n0\r\n0\r\n";
  // Stage/stage{stage}{area}.txt names each area; stage11 and stage12 are areas 1 and 2 of stage
  // 1, and only area 1 has BG and BGFront pictures.
  Write("Stage/stage11.txt", text);
  Write("Stage/stage12.txt", text);
  Png("Image/BG1_1.png");
  Png("Image/BGFront1_1.png");
  StageMap& map = W().map;

  ASSERT_TRUE(LoadStageFile(W(), 1, 1));
  ExpectPicture(map.background, "background");
  ExpectPicture(map.frontBackground, "front background");
  const int first = map.background.handle, front = map.frontBackground.handle;
  int width = 0, height = 0;
  // QueryImageSize returns 0 while the handle is live.
  ASSERT_EQ(QueryImageSize(first, &width, &height), 0);

  // Reloading gives the same handles, which shows the old pictures were released before the new
  // ones were loaded, so their handles were handed out again.
  ASSERT_TRUE(LoadStageFile(W(), 1, 1));  // the same area again
  EXPECT_EQ(map.background.handle, first) << "the old picture's handle was freed first";
  EXPECT_EQ(map.frontBackground.handle, front);

  // Area 2 has no picture files, so both handles are -1, and the earlier handles now report -1
  // from QueryImageSize.
  ASSERT_TRUE(LoadStageFile(W(), 1, 2));  // an area without pictures
  EXPECT_EQ(map.background.handle, -1);
  EXPECT_EQ(map.frontBackground.handle, -1);
  EXPECT_EQ(QueryImageSize(first, &width, &height), -1) << "released";
  EXPECT_EQ(QueryImageSize(front, &width, &height), -1) << "released";
  // Frees the grid array the last load left with delete[], and nulls the pointer.
  delete[] map.grid;
  map.grid = nullptr;
}

// With every picture present, handles are handed out in load order, which
// shows the order of the loads.
TEST_F(StageTablesTest, PicturesLoadInTheirOrder) {
  // A fresh platform hands out handles from 1, which the check at the end relies on.
  ShutdownPlatform();  // start again with no image loaded
  ASSERT_EQ(InitPlatform(), 0);
  // The table lines run type 1 (with two frames) and then type 0, so Unit01, its two frames and
  // then Unit00 load in line order rather than in type order.
  Write("Stage/enemy.txt", "1,0,0,0,0,0,0,0,2\r\n0,0,0,0,0,0,0,0,0\r\n");
  Write("Stage/boss.txt", "1,2\r\n0,0,0,0\r\n0,0,0,0\r\n");
  Write("Stage/object.txt", "3,0,0,0,0\r\n");
  // Id 2 comes before id 1, so map02 loads before map01.
  Write("Stage/map.txt", "2,1,1,1,1\r\n1,1,1,1,1\r\n");
  std::vector<std::string> names = {
      "Image/Unit01.PNG", "Image/enemyanime/Unit01_1.png", "Image/enemyanime/Unit01_2.png",
      "Image/Unit00.PNG", "Image/boss1_0.PNG", "Image/boss1_1.PNG", "Image/Object03.png"};
  // All 100 bullet files exist, but only the 61 listed numbers load, and only their handles are
  // collected.
  for (int n = 0; n < 100; ++n) names.push_back("Image/Bullet" + std::to_string(n) + ".png");
  char path[PathCapacity];
  // Gauge names are built step by step across the three sets, matching how the handles are
  // gathered below.
  for (int k = 1; k <= 12; ++k) {
    FormatPath(path, "Image/lifegage/korekara/1gage-%02d.png", k);
    names.push_back(path);
    FormatPath(path, "Image/lifegage/horobita/2gage-%02d.png", k);
    names.push_back(path);
    FormatPath(path, "Image/lifegage/mirai/3gage-%02d.png", k);
    names.push_back(path);
  }
  for (int k = 1; k <= 6; ++k) names.push_back("Image/mgflower_" + std::to_string(k) + ".png");
  names.push_back("Image/door1_1.png");
  for (int k = 1; k <= 4; ++k) names.push_back("Image/door2_" + std::to_string(k) + ".png");
  for (int k = 1; k <= 5; ++k) names.push_back("Image/door3_" + std::to_string(k) + ".png");
  const char* player[] = {"stand1", "stand2", "stand3", "run1", "run2", "run3", "run4", "run5",
                          "run6", "jump1", "jump2", "jump3", "attack1", "attack2", "attack3",
                          "attack4", "attack5", "attack6", "attack7", "attack8", "attack9",
                          "attack10", "attack11", "throw1", "throw2", "throw3", "throw4",
                          "throw5", "throw6", "throw7", "knockback", "bomb1", "bomb2", "bomb3",
                          "bomb4", "bomb5", "bomb6", "bomb7", "bomb8"};
  for (const char* p : player) names.push_back(std::string("Image/player_") + p + ".png");
  names.push_back("Image/font_miss.png");
  names.push_back("Image/Black.png");
  names.push_back("Image/map02.png");
  names.push_back("Image/map01.png");
  for (int s = 1; s <= 3; ++s) {
    for (int k = 1; k <= 8; ++k) {
      names.push_back("Image/cleargate/clear" + std::to_string(s) + "_" + std::to_string(k) + ".png");
    }
  }
  for (const std::string& n : names) Png(n);
  LoadStageAssets(W());

  std::vector<int> handles = {W().EnemyTypes[1].handle, W().EnemyFrames[1][0].handle,
                              W().EnemyFrames[1][1].handle, W().EnemyTypes[0].handle,
                              W().BossPoses[0].handle, W().BossPoses[1].handle,
                              W().ObjectTypes[3].handle};
  for (int n = 0; n < 100; ++n) {
    if (W().BulletSprites[n].handle != 0) handles.push_back(W().BulletSprites[n].handle);
  }
  for (int k = 0; k < 12; ++k) {
    for (int s = 0; s < 3; ++s) handles.push_back(W().GaugeSprites[s][k].handle);
  }
  for (const SpriteRecord& f : W().FlowerSprites) handles.push_back(f.handle);
  handles.push_back(W().DoorSprites[0][0].handle);
  for (int k = 0; k < 4; ++k) handles.push_back(W().DoorSprites[1][k].handle);
  for (int k = 0; k < 5; ++k) handles.push_back(W().DoorSprites[2][k].handle);
  for (const SpriteRecord& p : W().PlayerSprites) handles.push_back(p.handle);
  handles.push_back(W().missBanner);
  handles.push_back(W().blackOverlay.handle);
  handles.push_back(W().map.tiles[1].image);
  handles.push_back(W().map.tiles[0].image);
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < 8; ++k) handles.push_back(W().map.gateFrameSets[s][k]);
  }
  // The counts are 7 table pictures, 61 bullets, 36 gauge steps, 6 flowers, 10 doors, 39 player
  // pictures, the banner and overlay, 2 tiles and 24 gate frames, 186 in all.
  ASSERT_EQ(handles.size(), 7u + 61u + 36u + 6u + 10u + 39u + 2u + 2u + 24u);
  // Handle i+1 means the i-th load. The expected order is tables, bullets, gauges, flowers, doors,
  // player, banner, overlay, tiles and then gate frames.
  for (size_t i = 0; i < handles.size(); ++i) {
    EXPECT_EQ(handles[i], static_cast<int>(i) + 1) << "load " << i;
  }
}

}  // namespace
