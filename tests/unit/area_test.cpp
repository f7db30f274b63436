// The area file and the start of an area.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "game/sound.h"
#include "game/area.h"
#include "game/stage_tables.h"
#include "game/world.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// The stage fixture folder. Both fixtures make it the working directory for each test and put the
// old one back in TearDown, so any relative path the loader opens resolves inside it.
constexpr const char* FixtureDir = TINDRELLE_FIXTURES "/stage";

// The two placements that the fixtures use most.
struct PlacementLine {
  // The 21 columns of one placement line in file order. ExpectPlacement compares columns 0 to 17
  // and 20 with fields; columns 18 and 19 are never compared.
  int v[21];
};
// Its spin column is 2, so the expected spin is Spin(2): 2 times pi rounded to float, then divided
// by 180 in float.
constexpr PlacementLine PlacementA = {
    {1, 1, 3, 100, 200, 90, 5, 0, 1, 250, 180, 0, 0, 2, 4, 150, 666, 250, 7, 8, 2}};
// A negative spin column (-3), so the conversion is also checked below zero.
constexpr PlacementLine PlacementB = {
    {2, 2, 1, 300, 50, 0, 6, 1, 10, 20, 30, 40, 300, 1, 0, 200, 45, 60, 0, 0, -3}};

// The spin column in radians: the column times pi rounded to float, then
// divided by 180 in float.
float Spin(int degrees) {
  // The product is formed in double and rounded to float once, and only the division is done in
  // float. Because ExpectPlacement compares spin with exact float equality, the expected value has
  // to go through the same order of rounding.
  const float turned = static_cast<float>(degrees * 3.141592653589793);
  return turned / 180.0f;
}

// Every comparison is exact. x and y are the integer columns turned into floats, rotation is
// compared as the raw column, and spin is the only value that goes through a conversion.
void ExpectPlacement(const EnemyPlacement& p, const PlacementLine& line) {
  const int* v = line.v;
  EXPECT_EQ(p.spawnState, v[0]);
  EXPECT_EQ(p.removal, v[1]);
  EXPECT_EQ(p.hp, v[2]);
  EXPECT_EQ(p.x, static_cast<float>(v[3]));
  EXPECT_EQ(p.y, static_cast<float>(v[4]));
  EXPECT_EQ(p.rotation, v[5]);
  EXPECT_EQ(p.typeId, v[6]);
  EXPECT_EQ(p.moveType, v[7]);
  EXPECT_EQ(p.moveParam1, v[8]);
  EXPECT_EQ(p.moveParam2, v[9]);
  EXPECT_EQ(p.moveParam3, v[10]);
  EXPECT_EQ(p.moveParam4, v[11]);
  EXPECT_EQ(p.speed, v[12]);
  EXPECT_EQ(p.shotType, v[13]);
  EXPECT_EQ(p.bulletType, v[14]);
  EXPECT_EQ(p.shotSpeed, v[15]);
  EXPECT_EQ(p.shotAngle, v[16]);
  EXPECT_EQ(p.interval, v[17]);
  EXPECT_EQ(p.spin, Spin(v[20]));
}

// Loads area files of the fixture folder into a fresh world on the heap.
class AreaFileTest : public ::testing::Test {
 protected:
  // A fresh world is built on the heap for each test. The gate frame sets are filled with markers
  // 100*(stage)+k for stages 1 to 3, and gateFrames with 900+k. This lets a test tell which set
  // the loader copied (for example 300..307 for stage 3) or that it copied none. mapCounter and
  // the camera are set nonzero so a test can see the loader reset them.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(FixtureDir);
    world_ = std::make_unique<GameWorld>();
    for (int s = 0; s < 3; ++s) {
      for (int k = 0; k < 8; ++k) W().map.gateFrameSets[s][k] = 100 * (s + 1) + k;
    }
    for (int k = 0; k < 8; ++k) W().map.gateFrames[k] = 900 + k;
    W().map.mapCounter = 33;
    W().map.cameraX = 50;
    W().map.cameraY = 60;
    W().stage = 1;
  }
  // The grid is released with delete[], to match the array the loader leaves in map.grid. delete[]
  // on a null grid does nothing, so a test that loaded nothing is fine here.
  void TearDown() override {
    delete[] W().map.grid;
    fs::current_path(old_);
  }
  GameWorld& W() { return *world_; }
  const StageMap& M() { return world_->map; }
  // Row-major lookup with the padded width as stride: with width 18, Cell(2, 1) reads grid[20].
  int Cell(int column, int row) { return M().grid[row * M().width + column]; }
  bool Load(int stage, int area) { return LoadStageFile(W(), stage, area); }

  fs::path old_;
  std::unique_ptr<GameWorld> world_;
};

// Stage 1 area 1 is the full fixture. The other tests compare their sections with its placements
// and its gate set.
TEST_F(AreaFileTest, FullAreaWithCommentsInEverySection) {
  ASSERT_TRUE(Load(1, 1));
  EXPECT_FALSE(LastAreaLoadFailed());
  EXPECT_EQ(M().loadedStage, 1);
  EXPECT_EQ(M().loadedArea, 1);
  EXPECT_EQ(M().startColumn, 1);
  EXPECT_EQ(M().startRow, 0);
  EXPECT_EQ(M().hasGate, 1);
  EXPECT_EQ(M().gateColumn, 2);
  EXPECT_EQ(M().gateRow, 0);
  // A gate flag of 1 in stage 1 copies the first marker set from SetUp, not the 900+k default.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(M().gateFrames[k], 100 + k) << "stage 1's gate set";
  EXPECT_EQ(M().backgroundWidth, 700);
  EXPECT_EQ(M().backgroundHeight, 500);
  EXPECT_EQ(M().background.handle, -1) << "no picture in the fixture folder";
  EXPECT_EQ(M().frontBackground.handle, -1);
  // SetUp left 50, 60 and 33 here, so zeros show that the load resets the camera and the map
  // counter.
  EXPECT_EQ(M().cameraX, 0);
  EXPECT_EQ(M().cameraY, 0);
  EXPECT_EQ(M().mapCounter, 0);

  // A 3 by 2 map, padded with empty cells to the size of the view.
  ASSERT_EQ(M().width, 18);
  // The file's 3 by 2 map, padded out: the width is 18 and the height 14.
  ASSERT_EQ(M().height, 14);
  const int rows[2][3] = {{1, 0, 5}, {0, 50, 2}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(c, r), rows[r][c]) << c << "," << r;
  }
  // Counts nonzero cells outside the top-left 3 by 2 corner. Any value there would mean the
  // padding copied or kept stale data.
  int padded = 0;
  for (int r = 0; r < 14; ++r) {
    for (int c = 0; c < 18; ++c) padded += (r >= 2 || c >= 3) && Cell(c, r) != 0;
  }
  EXPECT_EQ(padded, 0);

  // The "9 9" after the last tile id is the ignored rest of its line.
  ASSERT_EQ(W().placementCount, 2);
  ExpectPlacement(W().placements[0], PlacementA);
  ExpectPlacement(W().placements[1], PlacementB);

  ASSERT_EQ(W().objectCount, 2);
  // typeSprite is checked by address, so the loader has to point into World's ObjectTypes table at
  // the type id from the file.
  const StageObject& o = W().objects[0];
  EXPECT_EQ(o.x, 72.0f);
  EXPECT_EQ(o.y, 36.0f);
  EXPECT_EQ(o.active, 1);
  EXPECT_EQ(o.typeSprite, &W().ObjectTypes[4]);
  EXPECT_EQ(o.vx, 0.0f);
  EXPECT_EQ(o.vy, 0.0f);
  EXPECT_EQ(W().objects[1].typeSprite, &W().ObjectTypes[7]);
  EXPECT_EQ(W().objects[1].x, 108.0f);
  // One slot past objectCount stays inactive, so the loader touches only as many slots as it
  // counted.
  EXPECT_EQ(W().objects[2].active, 0);

  ASSERT_EQ(W().checkpointCount, 2);
  const Checkpoint& c = W().checkpoints[1];
  EXPECT_EQ(c.x, 250.0f);
  EXPECT_EQ(c.y, 300.0f);
  EXPECT_EQ(c.state, 1);
  // The closed picture is the first flower sprite, and the five opening frames are the next five
  // in order.
  EXPECT_EQ(c.closedImage, &W().FlowerSprites[0]);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(c.openingFrames[k], &W().FlowerSprites[k + 1]);
  EXPECT_EQ(W().checkpoints[0].x, 100.0f);
  EXPECT_EQ(W().checkpoints[2].state, 0);

  EXPECT_EQ(W().doorCount, 1);
  EXPECT_EQ(W().doors[0].x, 360.0f);
  EXPECT_EQ(W().doors[0].y, 432.0f);
  EXPECT_EQ(W().doors[0].state, 1);
  EXPECT_EQ(W().doors[0].closedImage, &W().DoorSprites[0][0]);
}

// A gate flag of 0 leaves the gate cell at the -200 sentinel. The value after the flag is then the
// background width, and the 900+k markers show that no gate set was copied.
TEST_F(AreaFileTest, ValuesSpreadOverLinesAndNoGate) {
  ASSERT_TRUE(Load(1, 2));
  EXPECT_EQ(M().startColumn, 1);
  EXPECT_EQ(M().startRow, 0);
  EXPECT_EQ(M().hasGate, 0);
  EXPECT_EQ(M().gateColumn, -200);
  EXPECT_EQ(M().gateRow, -200);
  EXPECT_EQ(M().backgroundWidth, 640) << "the gate flag 0 reads no gate cell";
  EXPECT_EQ(M().backgroundHeight, 480);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(M().gateFrames[k], 900 + k);
  const int rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(c, r), rows[r][c]) << c << "," << r;
  }
  // A placement count of 0 reads no entry lines, and the object count is read from the line right
  // after it.
  EXPECT_EQ(W().placementCount, 0) << "a count of 0 is followed by the next count line";
  ASSERT_EQ(W().objectCount, 1);
  EXPECT_EQ(W().objects[0].typeSprite, &W().ObjectTypes[3]);
  EXPECT_EQ(W().objects[0].y, 400.0f);
  EXPECT_EQ(W().checkpointCount, 2);
  EXPECT_EQ(W().doors[0].x, 600.0f);
}

// Only a gate flag of 1 reads a gate cell; any other flag is kept as read and
// the next value is the background width.
TEST_F(AreaFileTest, GateFlagsOtherThanOneReadNoGateCell) {
  // Stage 5, areas 3 and 4, with gate flags 7 and -1. Each flag is kept as read in hasGate, but
  // neither reads a gate cell or copies a set.
  const struct {
    int area, flag;
  } cases[] = {{3, 7}, {4, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    ASSERT_TRUE(Load(5, c.area));
    EXPECT_EQ(M().hasGate, c.flag);
    EXPECT_EQ(M().gateColumn, -200);
    EXPECT_EQ(M().gateRow, -200);
    EXPECT_EQ(M().backgroundWidth, 640);
    EXPECT_EQ(M().backgroundHeight, 480);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(M().gateFrames[k], 900 + k) << "no gate set copied";
    const int rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int r = 0; r < 2; ++r) {
      for (int col = 0; col < 3; ++col) EXPECT_EQ(Cell(col, r), rows[r][col]) << col << "," << r;
    }
  }
}

// World.stage stays 1 for both loads. So the difference in gate frames (900+k for stage 11, 100+k
// for stage 1) comes from the stage passed to Load, and loadedStage and loadedArea record what was
// asked for.
TEST_F(AreaFileTest, StageOneAreaTwelveAndStageElevenAreaTwoShareAFile) {
  ASSERT_TRUE(Load(11, 2));
  EXPECT_EQ(M().loadedStage, 11);
  EXPECT_EQ(M().loadedArea, 2);
  EXPECT_EQ(Cell(0, 0), 7);
  EXPECT_EQ(Cell(1, 0), 8);
  EXPECT_EQ(M().gateColumn, 1);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(M().gateFrames[k], 900 + k) << "no gate set for stage 11";

  ASSERT_TRUE(Load(1, 12));
  EXPECT_EQ(M().loadedStage, 1);
  EXPECT_EQ(M().loadedArea, 12);
  EXPECT_EQ(Cell(0, 0), 7);
  EXPECT_EQ(Cell(1, 0), 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(M().gateFrames[k], 100 + k);
}

TEST_F(AreaFileTest, TabIsNotASeparator) {
  ASSERT_TRUE(Load(1, 3));
  // The cell before the tab is read. The cell after it stays 0, and the rest of that line is
  // skipped as the line that ends the grid.
  EXPECT_EQ(Cell(0, 0), 5);
  EXPECT_EQ(Cell(1, 0), 0) << "the value after the tab is not read";
  // The rest of the line with the tab is the ignored line; the sections follow.
  ASSERT_EQ(W().placementCount, 1);
  ExpectPlacement(W().placements[0], PlacementA);
}

// Count lines go by their leading number: "  2 enemies follow" gives 2, "abc" gives 0, "-5" gives
// 0 entries and "1 door" gives 1.
TEST_F(AreaFileTest, CountLinesReadLikeAtoi) {
  ASSERT_TRUE(Load(1, 4));
  ASSERT_EQ(W().placementCount, 2) << "\"  2 enemies follow\"";
  ExpectPlacement(W().placements[1], PlacementB);
  EXPECT_EQ(W().objectCount, 0) << "\"abc\"";
  EXPECT_EQ(W().checkpointCount, 0) << "\"-5\"";
  EXPECT_EQ(W().doorCount, 1) << "\"1 door\"";
  EXPECT_EQ(W().doors[0].x, 600.0f);
  EXPECT_EQ(W().doors[0].y, 100.0f);
}

TEST_F(AreaFileTest, IdsOutsideTheirRanges) {
  ASSERT_TRUE(Load(1, 5));
  // Tile ids are kept only from 0 to 50. 51, -1 and 999 become empty cells, while 50 stays.
  EXPECT_EQ(Cell(0, 0), 0) << "51";
  EXPECT_EQ(Cell(1, 0), 0) << "-1";
  EXPECT_EQ(Cell(2, 0), 0) << "999";
  EXPECT_EQ(Cell(3, 0), 50);
  // Enemy types outside 0-69 are not loaded; bullet numbers are kept as read
  // (only a shot looks at them).
  ASSERT_EQ(W().placementCount, 3);
  EXPECT_EQ(W().placements[0].bulletType, 100);
  EXPECT_EQ(W().placements[1].bulletType, -1);
  // Type 69 is the highest enemy type loaded. The entries with types outside 0 to 69 are dropped,
  // and the count of 3 is what is left.
  EXPECT_EQ(W().placements[2].typeId, 69);
  EXPECT_EQ(W().placements[2].bulletType, 99);
  // Object types outside 0-49 are not loaded.
  ASSERT_EQ(W().objectCount, 1);
  EXPECT_EQ(W().objects[0].typeSprite, &W().ObjectTypes[49]);
}

TEST_F(AreaFileTest, EntryLinesWithFewerValues) {
  ASSERT_TRUE(Load(1, 6));
  // A blank or text line among the entries fills no placement. The one line with values gives the
  // missing columns as 0, which makes y, typeId, bulletType and spin 0.
  ASSERT_EQ(W().placementCount, 1) << "a blank or text line fills nothing";
  const EnemyPlacement& p = W().placements[0];
  EXPECT_EQ(p.spawnState, 1);
  EXPECT_EQ(p.removal, 1);
  EXPECT_EQ(p.hp, 3);
  EXPECT_EQ(p.x, 100.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.typeId, 0);
  EXPECT_EQ(p.bulletType, 0);
  EXPECT_EQ(p.spin, 0.0f);
  ASSERT_EQ(W().objectCount, 1);
  EXPECT_EQ(W().objects[0].typeSprite, &W().ObjectTypes[2]);
  EXPECT_EQ(W().objects[0].x, 0.0f);
  ASSERT_EQ(W().checkpointCount, 1);
  EXPECT_EQ(W().checkpoints[0].x, 55.0f);
  EXPECT_EQ(W().checkpoints[0].y, 0.0f);
  EXPECT_EQ(W().doors[0].x, 70.0f);
  EXPECT_EQ(W().doors[0].y, 0.0f);
}

TEST_F(AreaFileTest, FileEndingInsideTheGrid) {
  // A stale count is planted first, so the zeros below show that a file ending in the grid still
  // resets every table count.
  W().placementCount = 9;
  ASSERT_TRUE(Load(1, 7));
  // The cells read before the end of the file keep their values, and the rest of the grid stays 0.
  const int rows[2][3] = {{1, 2, 3}, {4, 0, 0}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(c, r), rows[r][c]) << c << "," << r;
  }
  EXPECT_EQ(W().placementCount, 0);
  EXPECT_EQ(W().objectCount, 0);
  EXPECT_EQ(W().checkpointCount, 0);
  EXPECT_EQ(W().doorCount, 0);
}

TEST_F(AreaFileTest, FileEndingInsideASection) {
  ASSERT_TRUE(Load(1, 8));
  // The count promised three lines but only two are there. The two are loaded, and the later
  // sections are empty.
  ASSERT_EQ(W().placementCount, 2) << "two of the three counted lines are there";
  ExpectPlacement(W().placements[1], PlacementB);
  EXPECT_EQ(W().objectCount, 0);
  EXPECT_EQ(W().doorCount, 0);
}

// Text, or a number written with a plus sign, where the background height
// should be: it and every later value read as 0, and the line part starts
// with the rest of that line.
TEST_F(AreaFileTest, AValueThatCannotBeReadEndsTheValues) {
  // Stage 1 area 9 has "abc" and stage 5 area 2 has "+480" as the height. From there the height
  // and the cells checked read as 0, and the placement line still loads as PlacementA.
  const struct {
    int stage, area;
    const char* what;
  } cases[] = {{1, 9, "abc"}, {5, 2, "+480"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(c.stage, c.area));
    EXPECT_EQ(M().startColumn, 1);
    EXPECT_EQ(M().backgroundWidth, 640);
    EXPECT_EQ(M().backgroundHeight, 0);
    for (int r = 0; r < 2; ++r) {
      for (int col = 0; col < 2; ++col) EXPECT_EQ(Cell(col, r), 0) << col << "," << r;
    }
    ASSERT_EQ(W().placementCount, 1);
    ExpectPlacement(W().placements[0], PlacementA);
  }
}

// Area files that cannot be used leave an empty room with a floor and say so.
TEST_F(AreaFileTest, UnusableAreaFilesAreRefused) {
  // The fallback floor uses the first tile whose top is solid. Here tiles[4] leads to floor cells
  // of 5, and in the missing-file test tiles[0] leads to 1: in both, one more than the index.
  W().map.tiles[1].top = 2;  // not solid
  W().map.tiles[4].top = 3;  // the first tile with a solid top
  const struct {
    int area;
    const char* what;
  } cases[] = {{1, "width 0"},  {2, "negative height"},  {3, "ten billion cells"},
               {4, "width times height overflows"}, {5, "no number"}, {6, "empty file"},
               {7, "a strip that padded to the view holds too many cells"}, {9, "no file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A good area is loaded first in each round, so a refused load that left its map, tables or
    // camera behind would fail the checks below.
    ASSERT_TRUE(Load(1, 1));  // a good area first: its map and tables go
    EXPECT_FALSE(Load(2, c.area));
    EXPECT_TRUE(LastAreaLoadFailed());
    EXPECT_EQ(M().loadedStage, 2);
    EXPECT_EQ(M().loadedArea, c.area);
    // The fallback room is 18 by 14 cells, with the floor on its last row.
    ASSERT_EQ(M().width, 18);
    ASSERT_EQ(M().height, 14);
    ASSERT_NE(M().grid, nullptr);
    for (int r = 0; r < 14; ++r) {
      for (int col = 0; col < 18; ++col) EXPECT_EQ(Cell(col, r), r == 13 ? 5 : 0) << col << "," << r;
    }
    EXPECT_EQ(M().startColumn, 1);
    // Row 11 is two rows above the floor row 13.
    EXPECT_EQ(M().startRow, 11);
    EXPECT_EQ(M().hasGate, 0);
    EXPECT_EQ(M().gateColumn, -200);
    EXPECT_EQ(M().gateRow, -200);
    EXPECT_EQ(M().background.handle, -1);
    EXPECT_EQ(M().frontBackground.handle, -1);
    EXPECT_EQ(M().cameraX, 0);
    EXPECT_EQ(M().mapCounter, 0);
    EXPECT_EQ(W().placementCount, 0);
    // The test clears these two counts itself before the next round. Nothing here checks what a
    // refused load does to them.
    W().objectCount = 0;
    W().checkpointCount = 0;
  }
  // After refused loads, a good one clears the failure flag again.
  ASSERT_TRUE(Load(1, 1));
  EXPECT_FALSE(LastAreaLoadFailed());
}

TEST_F(AreaFileTest, MoreEntriesThanTheTablesHold) {
  W().stage = 3;
  ASSERT_TRUE(Load(3, 1));
  // A 20 by 15 map is kept at its own size. Its cells cycle through the ids 0 to 50, so Cell(5, 2)
  // is (40+5)%51 = 45.
  ASSERT_EQ(M().width, 20) << "a map as big as the view is not padded";
  ASSERT_EQ(M().height, 15);
  for (int r = 0; r < 15; ++r) {
    for (int c = 0; c < 20; ++c) ASSERT_EQ(Cell(c, r), (r * 20 + c) % 51) << c << "," << r;
  }
  EXPECT_EQ(M().startColumn, 2);
  EXPECT_EQ(M().startRow, 12);
  EXPECT_EQ(M().gateColumn, 18);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(M().gateFrames[k], 300 + k);

  // Placement lines beyond PlacementCapacity are dropped. The last kept one, index 199, has hp
  // 199, x 1990 and type 199%70 = 59.
  ASSERT_EQ(W().placementCount, PlacementCapacity);
  EXPECT_EQ(W().placements[199].hp, 199);
  EXPECT_EQ(W().placements[199].x, 1990.0f);
  EXPECT_EQ(W().placements[199].typeId, 199 % 70);
  ASSERT_EQ(W().objectCount, ObjectCapacity);
  EXPECT_EQ(W().objects[69].x, 69.0f * 36);
  ASSERT_EQ(W().checkpointCount, CheckpointCapacity);
  EXPECT_EQ(W().checkpoints[9].x, 450.0f);
  // The fields after each table are untouched by the extra lines.
  EXPECT_EQ(W().needle.state, 0);
  EXPECT_EQ(W().needle.sprite, nullptr);
  // Several door lines all write doors[0], so the last one wins. doorCount still counts 3.
  EXPECT_EQ(W().doors[0].x, 300.0f) << "a later door line overwrites the first";
  EXPECT_EQ(W().doors[0].y, 504.0f);
  EXPECT_EQ(W().doors[0].frameCount, 4);
  EXPECT_EQ(W().doors[1].state, 0);
  EXPECT_EQ(W().doorCount, 3);
}

TEST_F(AreaFileTest, BossStageKeepsItsGateFramesAndHasNoDoor) {
  W().stage = 4;
  ASSERT_TRUE(Load(4, 1));
  EXPECT_EQ(M().hasGate, 1);
  // Stage 4 gets no set from SetUp's three, so its gate keeps the 900+k markers even with a gate
  // flag of 1.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(M().gateFrames[k], 900 + k);
  EXPECT_EQ(W().checkpointCount, 1);
  EXPECT_EQ(W().doorCount, 1);
  EXPECT_EQ(W().doors[0].state, 0);
}

// ---- StartArea on the one world -------------------------------------------------------

class StartAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(FixtureDir);
    // A blank world is made once and never freed, and each test copies it into the global World.
    // The old grid is deleted first because the copy overwrites that pointer.
    static const GameWorld* const blank = new GameWorld();
    delete[] World.map.grid;
    World = *blank;
    World.stage = 1;
    World.area = 1;
    // -1 in every checkpoint field means no checkpoint is kept.
    World.checkpointX = World.checkpointY = -1;
    World.checkpointArea = World.checkpointStage = -1;
    // Marker values 20 and up. The table-clearing test expects StartArea to copy them into
    // areaSettings.
    for (int i = 0; i < SettingsSlots; ++i) settings_.slot[i] = i + 20;
  }
  // The grid is not freed here; the next SetUp frees it before it resets World.
  void TearDown() override { fs::current_path(old_); }
  fs::path old_;
  Settings settings_;
};

TEST_F(StartAreaTest, RestartAtTheCheckpointOfThisStage) {
  World.stage = 1;
  World.area = 2;
  World.checkpointStage = 1;
  World.checkpointArea = 2;
  World.checkpointX = 100;
  World.checkpointY = 200;
  World.checkpoints[0].count = 7;
  World.life = 0;
  // A checkpoint in this stage and the restart flag: the saved area is loaded, the player is
  // placed 16 px above the saved point (200 - 16 = 184), and life goes from 0 back to 12.
  StartArea(1, 2, settings_, true, false);
  EXPECT_FALSE(LastAreaLoadFailed());
  EXPECT_EQ(World.area, 2);
  EXPECT_EQ(World.map.loadedArea, 2);
  EXPECT_EQ(World.player.x, 100.0f);
  EXPECT_EQ(World.player.y, 184.0f) << "16 px above the saved point";
  EXPECT_EQ(World.checkpoints[0].state, 2) << "the first checkpoint of the area shows opened";
  EXPECT_EQ(World.checkpoints[0].count, 7) << "nothing else of it changes";
  EXPECT_EQ(World.checkpoints[1].state, 1);
  EXPECT_EQ(World.life, 12);
  EXPECT_EQ(World.maxLife, 12);
}

TEST_F(StartAreaTest, ChoiceOfTheArea) {
  const struct {
    int checkpointStage, checkpointArea;
    int area;
    bool fromCheckpoint, keepLife;
    int loaded;
    float x, y;
  } cases[] = {
      // the checkpoint belongs to an earlier stage: area 1, start cell (1, 0)
      {0, 2, 2, true, false, 1, 54.0f, 36.0f},
      // retry mode 1: area 1 whatever the checkpoint
      {1, 2, 2, false, false, 1, 54.0f, 36.0f},
      // an exit door: the given area
      {1, 1, 2, false, true, 2, 54.0f, 36.0f},
      // nothing kept: area 1
      {-1, -1, 2, false, false, 1, 54.0f, 36.0f},
  };
  // In all four cases area 1 of stage 1 or the given area 2 loads with the start cell at (54, 36).
  // The area chosen shows only in loadedArea.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "checkpoint stage " << c.checkpointStage << " from "
                                    << c.fromCheckpoint << " keep " << c.keepLife);
    World.checkpointStage = c.checkpointStage;
    World.checkpointArea = c.checkpointArea;
    World.checkpointX = 100;
    World.checkpointY = 200;
    StartArea(1, c.area, settings_, c.fromCheckpoint, c.keepLife);
    EXPECT_EQ(World.area, c.loaded);
    EXPECT_EQ(World.stage, 1);
    EXPECT_EQ(World.map.loadedArea, c.loaded);
    EXPECT_EQ(World.player.x, c.x);
    EXPECT_EQ(World.player.y, c.y);
    EXPECT_EQ(World.checkpoints[0].state, 1);
  }
}

TEST_F(StartAreaTest, ExitDoorKeepsLifeAndResetsTheCounters) {
  World.life = 5;
  World.maxLife = 9;
  World.missCounter = 3;
  World.clearCounter = 4;
  // With keepLife, life and maxLife stay as they were and the miss and clear counters go to 0.
  // Without it, life and maxLife are both 12.
  StartArea(1, 2, settings_, false, true);
  EXPECT_EQ(World.life, 5);
  EXPECT_EQ(World.maxLife, 9);
  EXPECT_EQ(World.missCounter, 0);
  EXPECT_EQ(World.clearCounter, 0);
  StartArea(1, 2, settings_, false, false);
  EXPECT_EQ(World.life, 12);
  EXPECT_EQ(World.maxLife, 12);
}

TEST_F(StartAreaTest, ClearsTheEntityTablesButNotTheEffects) {
  World.bullets[5].state = 1;
  World.beams[3].active = 1;
  World.enemies[7].active = 1;
  World.attackBoxes[2].kind = 1;
  World.bulletCursor = 9;
  World.beamCursor = 8;
  World.enemyCursor = 7;
  World.attackBoxCursor = 6;
  World.boss.active = 1;
  World.needle.state = 2;
  World.bomb.state = 1;
  World.effects[4].active = 1;
  World.objects[60].active = 1;
  World.checkpoints[9].state = 2;
  World.doors[0].state = 2;
  World.doorCount = 5;
  World.areaFrames = 500;
  World.pauseAllowed = 0;
  World.bossBeaten = 1;
  // The entity tables, cursors, boss, needle, bomb, objects, checkpoints and doors are cleared,
  // while effects keep running. enemyCursor is set above but not checked.
  StartArea(1, 2, settings_, false, true);
  EXPECT_EQ(World.bullets[5].state, 0);
  EXPECT_EQ(World.beams[3].active, 0);
  EXPECT_EQ(World.enemies[7].active, 0);
  EXPECT_EQ(World.attackBoxes[2].kind, 0);
  EXPECT_EQ(World.bulletCursor, 0);
  EXPECT_EQ(World.beamCursor, 0);
  EXPECT_EQ(World.attackBoxCursor, 0);
  EXPECT_EQ(World.boss.active, 0);
  EXPECT_EQ(World.needle.state, 0);
  EXPECT_EQ(World.bomb.state, 0);
  EXPECT_EQ(World.effects[4].active, 1);
  EXPECT_EQ(World.objects[60].active, 0);
  EXPECT_EQ(World.checkpoints[9].state, 0);
  EXPECT_EQ(World.doors[0].state, 1) << "closed again, from the file";
  EXPECT_EQ(World.doorCount, 1);
  EXPECT_EQ(World.areaFrames, 0);
  EXPECT_EQ(World.pauseAllowed, 1);
  EXPECT_EQ(World.bossBeaten, 0);
  for (int i = 0; i < SettingsSlots; ++i) EXPECT_EQ(World.areaSettings[i], i + 20);
}

// Three enemies that never shoot, alike but for their bullet numbers, all come
// out at the start of the area.
TEST_F(StartAreaTest, BulletNumbersWithoutAPictureStillSpawnTheirEnemies) {
  // Stage 5 area 1 holds three enemies with bullet numbers -1, 100 and 0. Each placement's
  // enemySlot is the live enemy that carries its number.
  StartArea(5, 1, settings_, false, false);
  ASSERT_EQ(World.placementCount, 3);
  int live = 0;
  for (const Enemy& e : World.enemies) live += e.active != 0;
  EXPECT_EQ(live, 3);
  const int numbers[] = {-1, 100, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(World.placements[i].bulletType, numbers[i]);
    EXPECT_EQ(World.enemies[World.placements[i].enemySlot].bulletNumber, numbers[i]);
  }
}

TEST_F(StartAreaTest, BossStageSetsUpNoDoor) {
  World.doors[0].state = 2;
  World.doorCount = 5;
  StartArea(4, 1, settings_, false, false);
  EXPECT_EQ(World.stage, 4);
  EXPECT_EQ(World.doors[0].state, 0) << "stage 4's door line sets up no door";
  EXPECT_EQ(World.doorCount, 1);
}

TEST_F(StartAreaTest, MusicSlotByStage) {
  // Stages 1 to 3 play music slots 0 to 2. Stage 4, stage 11 and stage 0 all play slot 5.
  const int expected[][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 5}, {11, 5}, {0, 5}};
  for (const auto& e : expected) {
    StartArea(e[0], 1, settings_, false, false);
    EXPECT_EQ(World.musicIndex, e[1]) << "stage " << e[0];
  }
}

TEST_F(StartAreaTest, StartingTheSameAreaTwiceLoadsEachObjectOnce) {
  StartArea(1, 1, settings_, false, false);
  ASSERT_EQ(World.objectCount, 2);
  // The object is moved after the first start. A second start of the same area puts it back at 36,
  // and the object count stays 2 instead of adding to it.
  World.objects[0].y = 999;
  StartArea(1, 1, settings_, false, false);
  EXPECT_EQ(World.objectCount, 2);
  EXPECT_EQ(World.objects[0].y, 36.0f);
  EXPECT_EQ(World.objects[2].active, 0);
  EXPECT_EQ(World.checkpointCount, 2);
  EXPECT_EQ(World.placementCount, 2);
}

TEST_F(StartAreaTest, PlayerAndBombAreSetUp) {
  // Enemy type 10 is given three frames with handles 40 to 42. The bomb takes its explosion
  // pictures from them, and the fourth picture stays 0.
  World.EnemyTypes[10].frameCount = 3;
  for (int k = 0; k < 5; ++k) World.EnemyFrames[10][k].handle = 40 + k;
  World.player.action = ActKnockback;
  World.player.facing = 1;
  World.player.vx = 3;
  World.player.inAir = 1;
  World.player.invincibility = 30;
  StartArea(1, 1, settings_, false, false);
  const PlayerState& p = World.player;
  EXPECT_EQ(p.alive, 1);
  EXPECT_EQ(p.action, ActIdle);
  EXPECT_EQ(p.facing, 0);
  EXPECT_EQ(p.vx, 0.0f);
  EXPECT_EQ(p.inAir, 0);
  EXPECT_EQ(p.invincibility, 0);
  EXPECT_EQ(p.bodySprite, &World.PlayerSprites[0]);
  for (int i = 0; i < PlayerSpriteCount; ++i) EXPECT_EQ(p.images[i], &World.PlayerSprites[i]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(World.bomb.explosionImages[k].handle, 40 + k);
  EXPECT_EQ(World.bomb.explosionImages[3].handle, 0) << "type 10 has three frames";
}

// The stage's music gets the settings' music level at every start, keeps
// playing where it is when it already plays (the next area of a stage) and
// starts from its beginning once it has been halted. The pieces are rising
// ramps of our own, so the mixed sample tells how far a piece has played.
TEST_F(StartAreaTest, MusicLevelAndWhenThePieceStartsAgain) {
  // Each piece is 4800 stereo frames with both channels at 5*(f+1), so a mixed sample tells which
  // frame is playing. The real handles are saved and put back at the end.
  constexpr int Frames = 4800;
  int32_t saved[BgmSlotCount];
  for (int slot = 0; slot < BgmSlotCount; ++slot) {
    saved[slot] = BgmHandles[slot];
    std::vector<int16_t> ramp(2 * Frames);
    for (int f = 0; f < Frames; ++f) ramp[2 * f] = ramp[2 * f + 1] = static_cast<int16_t>(5 * (f + 1));
    BgmHandles[slot] = AddSoundFrames(std::move(ramp), 1);
    ASSERT_GT(BgmHandles[slot], 0);
  }
  // The next mixed sample, then the pieces move on by `frames` in all.
  auto mixed = [](int frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    MixSoundOutput(out.data(), frames);
    return static_cast<int>(out[0]);
  };
  // Frame f of a ramp played at an option volume v (level v*v*2).
  auto rampAt = [](int frame, int volume) {
    // The level for option volume v is v*v*2, so 10 gives 200. The gain applies in 16-bit fixed
    // point, and adding 32768 before the shift rounds to the nearest value.
    return (5 * (frame + 1) * SoundLevelGain(volume * volume * 2) + 32768) >> 16;
  };

  settings_.slot[SlotBgmVolume] = 10;
  StartArea(1, 1, settings_, false, false);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 1);
  EXPECT_EQ(mixed(100), rampAt(0, 10)) << "from its beginning, at the music level";

  // The next area of the stage: the piece goes on, at the new level.
  settings_.slot[SlotBgmVolume] = 5;
  // The previous mix played frames 0 to 99. Starting the next area without a halt leaves the piece
  // at frame 100, now at level 50.
  StartArea(1, 2, settings_, false, true);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 1);
  EXPECT_EQ(mixed(1), rampAt(100, 5)) << "not started again";

  // After a miss the caller halts the piece: it starts again from the top.
  HaltSound(BgmHandles[BgmStage1]);
  // A halted piece starts again at frame 0.
  StartArea(1, 2, settings_, true, false);
  EXPECT_EQ(mixed(1), rampAt(0, 5));

  // The boss stage plays the boss music.
  HaltSound(BgmHandles[BgmStage1]);
  StartArea(4, 1, settings_, false, false);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmStage1]), 0);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmBoss]), 1);
  EXPECT_EQ(mixed(1), rampAt(0, 5));

  // Halts every test piece before the saved handles go back, so none of the ramps keeps playing in
  // later tests.
  for (int slot = 0; slot < BgmSlotCount; ++slot) {
    HaltSound(BgmHandles[slot]);
    BgmHandles[slot] = saved[slot];
  }
}

// A checkpoint area whose file is gone: the empty room, no crash, and the
// scene machine is told.
TEST_F(StartAreaTest, MissingAreaFileAtACheckpoint) {
  // tiles[0] gets a solid top, so the fallback floor cells are 1.
  World.map.tiles[0].top = 1;
  World.checkpointStage = 2;
  World.checkpointArea = 7;
  World.checkpointX = 500;
  World.checkpointY = 500;
  StartArea(2, 7, settings_, true, false);
  EXPECT_TRUE(LastAreaLoadFailed());
  EXPECT_EQ(World.area, 7);
  // The saved point (500, 500) is ignored. The player stands in the fallback room's start cell.
  EXPECT_EQ(World.player.x, 54.0f);
  EXPECT_EQ(World.player.y, 432.0f) << "two rows above the floor row";
  // The first cell of row 13 (the floor row).
  EXPECT_EQ(World.map.grid[13 * World.map.width], 1);
  EXPECT_EQ(World.checkpoints[0].state, 0) << "no checkpoint is made up";
  EXPECT_EQ(World.placementCount, 0);
  EXPECT_EQ(World.objectCount, 0);
  EXPECT_EQ(World.doors[0].state, 0);
  // The next start with a file clears the failure flag.
  StartArea(1, 1, settings_, false, false);
  EXPECT_FALSE(LastAreaLoadFailed());
}

}  // namespace
