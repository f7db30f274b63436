// The camera rule, the view margin, the parallax backgrounds and the map
// drawing with the gate animation. Drawing is checked through the draw log.
#include "game/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "platform/harness.h"

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// ---- UpdateCamera ----------------------------------------------------------------

struct CameraCase {
  const char* name;
  int width, height;     // tiles
  float camX, camY;      // before
  float centreX, centreY;
  float expectX, expectY;
};

// A 40 by 30 map: the camera goes up to (800, 600).
const CameraCase CameraCases[] = {
    {"dead zone edges 340 / 260 hold", 40, 30, 0, 0, 340, 260, 0, 0},
    {"340.5 / 260.5 follow", 40, 30, 0, 0, 340.5f, 260.5f, 0.5f, 0.5f},
    {"dead zone edges 300 / 220 hold", 40, 30, 100, 100, 400, 320, 100, 100},
    {"299.5 / 219.5 follow back", 40, 30, 100, 100, 399.5f, 319.5f, 99.5f, 99.5f},
    {"inside the dead zone", 40, 30, 500, 300, 820, 540, 500, 300},
    {"first call jumps to the player", 40, 30, 0, 0, 1000, 700, 660, 440},
    {"clamped at the right and bottom", 40, 30, 0, 0, 5000, 5000, 800, 600},
    {"clamped at the left and top", 40, 30, 800, 600, 100, 100, 0, 0},
    {"exactly at the limits", 40, 30, 0, 0, 1140, 860, 800, 600},
    // Following back to the left never applies the upper limit.
    {"upper limit only when following right", 40, 30, 900, 0, 1150, 240, 850, 0},
    {"no clamp on the dead zone's near edges", 40, 30, -50, -50, 250, 170, -50, -50},
    {"no clamp on the dead zone's far edges", 40, 30, 900, 700, 1240, 960, 900, 700},
    // 18 columns: 648 px, the camera moves between 0 and 8.
    {"18 columns, far right", 18, 30, 0, 0, 640, 0, 8, 0},
    {"18 columns, far left", 18, 30, 8, 0, 0, 0, 0, 0},
    {"18 columns, middle", 18, 30, 0, 0, 344, 0, 4, 0},
    // Maps smaller than the view hold the camera at 0 on the short axis.
    {"10 columns: x held at 0", 10, 30, 0, 0, 1000, 700, 0, 440},
    {"10 rows: y held at 0", 40, 10, 0, 0, 1000, 700, 660, 0},
    {"17 by 13 tiles, following left", 17, 13, 0, 0, -500, -500, 0, 0},
    {"17 by 13 tiles, stray camera reset", 17, 13, 30, -20, 320, 240, 0, 0},
    {"empty map", 0, 0, 0, 0, 1000, 1000, 0, 0},
    // Odd inputs: NaN leaves the camera, infinities clamp.
    {"NaN centre", 40, 30, 120, 80, NaN, NaN, 120, 80},
    {"infinite centre", 40, 30, 120, 80, Inf, Inf, 800, 600},
    {"minus infinite centre", 40, 30, 120, 80, -Inf, -Inf, 0, 0},
};

// The dead zone spans camera + 300 to camera + 340 across and camera + 220 to camera + 260 down. A
// centre past an edge drags the camera until that edge meets it, as in 1000 - 340 = 660 and 700 -
// 260 = 440 for the first-call case. The limits are the map size times 36 less the 640 by 480
// view: 1440 - 640 = 800 and 1080 - 480 = 600.
TEST(Camera, FollowsWithDeadZoneAndClamps) {
  for (const CameraCase& c : CameraCases) {
    // Each case gets a fresh map, so no camera state carries over.
    StageMap map;
    map.width = c.width;
    map.height = c.height;
    map.cameraX = c.camX;
    map.cameraY = c.camY;
    UpdateCamera(map, c.centreX, c.centreY);
    EXPECT_EQ(map.cameraX, c.expectX) << c.name;
    EXPECT_EQ(map.cameraY, c.expectY) << c.name;
  }
}

TEST(Camera, EighteenColumnsStayBetweenZeroAndEight) {
  StageMap map;
  map.width = 18;
  map.height = 14;
  // Sweeps the centre across the whole range in steps of 3.5, including values left of the map.
  for (float x = -100; x <= 800; x += 3.5f) {
    UpdateCamera(map, x, 240);
    EXPECT_GE(map.cameraX, 0) << x;
    EXPECT_LE(map.cameraX, 8) << x;
  }
}

// ---- InViewMargin -------------------------------------------------------------------

TEST(Camera, ViewMarginBoundsAreInclusive) {
  struct Case { float x, y; bool in; };
  // Camera (100, 50): x from -8 to 848, y from -58 to 638.
  const Case cases[] = {
      {400, 300, true},    {-8, 300, true},      {-8.01f, 300, false}, {848, 300, true},
      {848.01f, 300, false}, {400, -58, true},   {400, -58.01f, false}, {400, 638, true},
      {400, 638.01f, false}, {-8, -58, true},    {848, 638, true},     {NaN, 300, false},
      {400, NaN, false},
  };
  // The margin reaches 108 beyond the 640 by 480 view on each side: 100 - 108 = -8 and 100 + 640 +
  // 108 = 848 across, and 50 - 108 and 50 + 480 + 108 down. NaN fails every comparison and so
  // counts as out.
  for (const Case& c : cases) {
    EXPECT_EQ(InViewMargin(c.x, c.y, 100, 50), c.in) << c.x << "," << c.y;
  }
}

// ---- drawing -----------------------------------------------------------------------

class Drawing : public ::testing::Test {
 protected:
  // Each test records draw calls into its own log instead of drawing.
  void SetUp() override { SetDrawLog(&log); }
  void TearDown() override { SetDrawLog(nullptr); }
  std::vector<DrawCall> log;
};

struct BackgroundCase {
  const char* name;
  int width, height;  // tiles
  int bw, bh;         // background size from the area file
  float camX, camY;
  // The expected stretched rectangle: left, top, right, bottom.
  int x1, y1, x2, y2;
};

// A 40 by 30 map (camera limits 800 and 600) unless said otherwise.
const BackgroundCase BackgroundCases[] = {
    {"view-sized picture stays put", 40, 30, 640, 480, 300, 200, 0, 0, 640, 480},
    {"camera at 0", 40, 30, 1440, 1080, 0, 0, 0, 0, 1440, 1080},
    {"camera at the limits meets the screen edge", 40, 30, 1440, 1080, 800, 600, -800, -600, 640, 480},
    {"in proportion", 40, 30, 1040, 780, 200, 150, -100, -75, 940, 705},
    // -0.45 and -0.37 truncate toward zero; 999.55 and 699.63 truncate down.
    {"truncated toward zero", 40, 30, 1000, 700, 1, 1, 0, 0, 999, 699},
    {"18 columns, far right", 18, 30, 700, 480, 8, 0, -60, 0, 640, 480},
    {"18 columns, middle", 18, 30, 700, 480, 4, 0, -30, 0, 670, 480},
    {"map smaller than the view", 10, 8, 800, 600, 0, 0, 0, 0, 800, 600},
    // The product 2372 x camera rounded to float is 4588000 exactly, so the
    // offset is -1550; worked in double it stays above and truncates to -1549.
    {"product in single precision", 100, 30, 3012, 480, 1934.23267f, 0, -1550, 0, 1462, 480},
};

// The offset is minus the camera times the picture's excess over the view, divided by the camera
// limit. For camera (200, 150) on a 1040 by 780 picture, that is -200 * 400 / 800 = -100 and -150
// * 300 / 600 = -75. The far edges add the picture size before truncation, giving 940 and 705.
TEST_F(Drawing, BackgroundsFollowTheCameraInProportion) {
  for (const BackgroundCase& c : BackgroundCases) {
    StageMap map;
    map.width = c.width;
    map.height = c.height;
    map.backgroundWidth = c.bw;
    map.backgroundHeight = c.bh;
    // Handles 5 and 6 tell the two calls apart in the log.
    map.background.handle = 5;
    map.frontBackground.handle = 6;
    map.cameraX = c.camX;
    map.cameraY = c.camY;
    log.clear();
    // The back picture is drawn first, so log[0] has image 5 and log[1] has image 6.
    DrawBackground(map);
    DrawFrontBackground(map);
    ASSERT_EQ(log.size(), 2u) << c.name;
    for (int i = 0; i < 2; ++i) {
      const DrawCall& call = log[i];
      EXPECT_EQ(call.op, "DrawImageStretchedInt") << c.name;
      EXPECT_EQ(call.image, 5 + i) << c.name;
      EXPECT_EQ(call.transparent, 1) << c.name;
      EXPECT_EQ(call.args[0], c.x1) << c.name;
      EXPECT_EQ(call.args[1], c.y1) << c.name;
      EXPECT_EQ(call.args[2], c.x2) << c.name;
      EXPECT_EQ(call.args[3], c.y2) << c.name;
    }
  }
}

TEST_F(Drawing, BackgroundsSmallerThanTheViewAreNotDrawn) {
  // Being one pixel short in either dimension, or having a zero or negative size, suppresses both
  // pictures.
  const std::pair<int, int> sizes[] = {{639, 480}, {640, 479}, {0, 0}, {-1000, 2000}};
  for (auto [bw, bh] : sizes) {
    StageMap map;
    map.width = 40;
    map.height = 30;
    map.backgroundWidth = bw;
    map.backgroundHeight = bh;
    map.background.handle = 5;
    map.frontBackground.handle = 6;
    log.clear();
    DrawBackground(map);
    DrawFrontBackground(map);
    EXPECT_TRUE(log.empty()) << bw << "x" << bh;
  }
}

TEST_F(Drawing, AreaWithoutFrontBackgroundDrawsOnlyTheBackground) {
  StageMap map;
  map.width = 40;
  map.height = 30;
  map.backgroundWidth = 1040;
  map.backgroundHeight = 780;
  map.background.handle = 5;
  // Handle -1 marks an area with no front picture.
  map.frontBackground.handle = -1;
  DrawBackground(map);
  DrawFrontBackground(map);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].image, 5);
}

TEST_F(Drawing, HugeBackgroundSizeDoesNotOverflow) {
  StageMap map;
  map.width = 40;
  map.height = 30;
  // These are the largest int sizes. At the right limit the far edge lands near 640, checked
  // within 256 because floats near 2^31 are 256 apart, and the bottom edge stays a large positive
  // value.
  map.backgroundWidth = 2147483647;
  map.backgroundHeight = 2147483647;
  map.background.handle = 5;
  map.cameraX = 800;
  map.cameraY = 0;
  DrawBackground(map);
  ASSERT_EQ(log.size(), 1u);
  // Camera at the right limit: the right edge still meets the screen's edge
  // (within float precision), and the far edge stays inside the int range.
  EXPECT_NEAR(log[0].args[2], 640, 256);
  EXPECT_EQ(log[0].args[1], 0);
  EXPECT_GT(log[0].args[3], 2.0e9f);
}

// ---- DrawMap -------------------------------------------------------------------------

// A map whose grid sits between runs of a marker tile: any read outside the
// grid would draw the marker image.
constexpr int MarkerImage = 999;
constexpr int TileImage = 11;

// Builds a map over a buffer padded on both sides with cell value 50, which draws tiles[49], the
// marker. The tests show a cell value v drawing tiles[v - 1], so 1 gives TileImage and 2 gives
// image 12.
struct TileMap {
  static constexpr int Pad = 4096;
  std::vector<int32_t> storage;
  StageMap map;

  TileMap(int w, int h, int32_t fill) {
    storage.assign(Pad + w * h + Pad, 50);
    std::fill(storage.begin() + Pad, storage.begin() + Pad + w * h, fill);
    map.grid = storage.data() + Pad;
    map.width = w;
    map.height = h;
    map.tiles[0].image = TileImage;
    map.tiles[1].image = 12;
    map.tiles[49].image = MarkerImage;
    // The gate starts far off the map, so it is not drawn unless a test moves it.
    map.gateColumn = -200;
    map.gateRow = -200;
    // Gate frames are images 101 to 108, so an image of 100 + n is frame n.
    for (int i = 0; i < 8; ++i) map.gateFrames[i] = 101 + i;
  }
  // Copying is barred because map.grid points into this object's own storage.
  TileMap(const TileMap&) = delete;
  TileMap& operator=(const TileMap&) = delete;
};

using Spot = std::tuple<int, float, float>;  // image, x, y

// Checks that every call is a transparent float-positioned draw, then sorts the spots so draw
// order is ignored.
std::vector<Spot> Spots(const std::vector<DrawCall>& log) {
  std::vector<Spot> spots;
  for (const DrawCall& c : log) {
    EXPECT_EQ(c.op, "DrawImageFloat");
    EXPECT_EQ(c.transparent, 1);
    spots.emplace_back(c.image, c.args[0], c.args[1]);
  }
  std::sort(spots.begin(), spots.end());
  return spots;
}

// What the visible window c0..c0+20, r0..r0+15 (within the map) should draw
// for a map filled with tile 1.
std::vector<Spot> Expected(int w, int h, float camX, float camY) {
  // The cast truncates toward zero. Camera (-100, -50) gives c0 -2 and r0 -1, and the window
  // clipped to the map is columns 0 to 18 and rows 0 to 14, the 19 by 15 case.
  const int c0 = static_cast<int>(camX / 36), r0 = static_cast<int>(camY / 36);
  std::vector<Spot> spots;
  for (int r = std::max(r0, 0); r <= r0 + 15 && r < h; ++r)
    for (int c = std::max(c0, 0); c <= c0 + 20 && c < w; ++c)
      spots.emplace_back(TileImage, static_cast<float>(36 * c) - camX,
                         static_cast<float>(36 * r) - camY);
  std::sort(spots.begin(), spots.end());
  return spots;
}

TEST_F(Drawing, MapDrawsOnlyTheVisibleCells) {
  struct Case {
    const char* name;
    int w, h;
    float camX, camY;
    size_t count;
  };
  // At the limits (800, 600), c0 is 22 and r0 is 16, leaving columns 22 to 39 and rows 16 to 29 of
  // the map, 18 by 14 cells.
  const Case cases[] = {
      {"camera at 0", 40, 30, 0, 0, 21 * 16},
      {"camera x 35.9 keeps column 0", 40, 30, 35.9f, 0, 21 * 16},
      {"camera inside the map", 40, 30, 190, 110, 21 * 16},
      {"camera at the limits", 40, 30, 800, 600, 18 * 14},
      {"map narrower and shorter than the view", 10, 8, 0, 0, 10 * 8},
      {"map of one cell", 1, 1, 0, 0, 1},
      {"camera left of and above the map", 40, 30, -100, -50, 19 * 15},
      {"camera beyond the map", 40, 30, 5000, 5000, 0},
  };
  for (const Case& c : cases) {
    TileMap m(c.w, c.h, 1);
    m.map.cameraX = c.camX;
    m.map.cameraY = c.camY;
    log.clear();
    DrawMap(m.map);
    EXPECT_EQ(log.size(), c.count) << c.name;
    EXPECT_EQ(Spots(log), Expected(c.w, c.h, c.camX, c.camY)) << c.name;
  }
}

TEST_F(Drawing, MapCameraAt35Point9DrawsTheFirstColumnAtMinus35Point9) {
  TileMap m(40, 30, 0);
  m.map.grid[0] = 1;
  m.map.cameraX = 35.9f;
  // 35.9 / 36 truncates to column 0, which is then drawn at 0 - 35.9.
  DrawMap(m.map);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].args[0], -35.9f);
  EXPECT_EQ(log[0].args[1], 0);
}

TEST_F(Drawing, MapDrawsRowsTopToBottomAndColumnsLeftToRight) {
  TileMap m(40, 30, 1);
  m.map.cameraX = 190;
  m.map.cameraY = 110;
  DrawMap(m.map);
  ASSERT_EQ(log.size(), 21u * 16u);
  // With camera (190, 110), 180 - 190 = -10 and 108 - 110 = -2. The next call is column 6 at 26,
  // call 21 starts row 4 at 34, and the last call sits at 900 - 190 and 648 - 110.
  EXPECT_EQ(log.front().args[0], -10);  // column 5
  EXPECT_EQ(log.front().args[1], -2);   // row 3
  EXPECT_EQ(log[1].args[0], 26);
  EXPECT_EQ(log[21].args[1], 34);
  EXPECT_EQ(log.back().args[0], 710);   // column 25
  EXPECT_EQ(log.back().args[1], 538);   // row 18
}

TEST_F(Drawing, EmptyAndInvalidCellsAreNotDrawn) {
  TileMap m(10, 8, 0);
  m.map.grid[0] = 1;
  m.map.grid[1] = 2;
  m.map.grid[2] = 51;
  m.map.grid[3] = -7;
  m.map.grid[4] = 1000000;
  // Cell 11 of a 10-wide map is row 1, column 1, drawn at (36, 36). Value 0 is empty, and 51, -7
  // and 1000000 draw nothing.
  m.map.grid[11] = 1;
  DrawMap(m.map);
  EXPECT_EQ(Spots(log), (std::vector<Spot>{{TileImage, 0, 0}, {TileImage, 36, 36}, {12, 36, 0}}));
}

TEST_F(Drawing, MapWithoutGridStillAnimatesTheGate) {
  TileMap m(10, 8, 1);
  // With no grid the tiles are skipped, but the gate is still drawn and the counter still
  // advances.
  m.map.grid = nullptr;
  m.map.gateColumn = 2;
  m.map.gateRow = 1;
  DrawMap(m.map);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].image, 101);
  EXPECT_EQ(m.map.mapCounter, 1);
}

TEST_F(Drawing, OddCameraValuesNeverReadOutsideTheGrid) {
  // These are NaN, infinite and far-out cameras. The map has 80 cells, so at most 80 calls may
  // come and none may be the marker from the padding.
  const float cams[][2] = {{NaN, NaN}, {Inf, Inf}, {-Inf, -Inf}, {-1e9f, 3e9f}, {-700, -500}};
  for (const auto& cam : cams) {
    TileMap m(10, 8, 1);
    m.map.cameraX = cam[0];
    m.map.cameraY = cam[1];
    log.clear();
    DrawMap(m.map);
    for (const DrawCall& c : log) EXPECT_NE(c.image, MarkerImage) << cam[0] << "," << cam[1];
    EXPECT_LE(log.size(), 80u);
  }
}

TEST_F(Drawing, GateFrameFollowsTheCounter) {
  struct Case { int counter, frame; };
  const Case cases[] = {
      {0, 1},  {6, 1},  {7, 2},   {14, 2},  {15, 3},  {22, 3},  {23, 4},  {29, 4},  {30, 5},
      {36, 5}, {37, 6}, {39, 6},  {40, 2},  {59, 3},  {60, 1},  {66, 1},  {67, 4},  {77, 6},
      {79, 6}, {80, 2}, {119, 6}, {120, 1}, {126, 1}, {127, 2}, {-5, 1},
  };
  for (const Case& c : cases) {
    TileMap m(10, 8, 0);
    m.map.gateColumn = 5;
    m.map.gateRow = 3;
    // The frame is chosen from the counter before the call, which then adds one; a negative
    // counter gives frame 1.
    m.map.mapCounter = c.counter;
    log.clear();
    DrawMap(m.map);
    ASSERT_EQ(log.size(), 1u) << c.counter;
    EXPECT_EQ(log[0].image, 100 + c.frame) << c.counter;
    // Gate cell (5, 3) at camera 0 sits at 5 * 36 = 180 and 3 * 36 = 108.
    EXPECT_EQ(log[0].args[0], 180);
    EXPECT_EQ(log[0].args[1], 108);
    EXPECT_EQ(m.map.mapCounter, c.counter + 1);
  }
}

TEST_F(Drawing, GateIsDrawnAfterTheTilesAndAtItsStagePosition) {
  TileMap m(40, 30, 1);
  m.map.gateColumn = 12;
  m.map.gateRow = 9;
  m.map.cameraX = 100.5f;
  m.map.cameraY = 40.25f;
  DrawMap(m.map);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().image, 101);
  // 12 * 36 = 432 and 9 * 36 = 324, each less the camera. Only the last call is the gate; all
  // earlier calls are tiles.
  EXPECT_EQ(log.back().args[0], 432 - 100.5f);
  EXPECT_EQ(log.back().args[1], 324 - 40.25f);
  for (size_t i = 0; i + 1 < log.size(); ++i) EXPECT_EQ(log[i].image, TileImage);
}

TEST_F(Drawing, GateWindowBoundsAreInclusive) {
  // Camera (360, 360): c0 = r0 = 10; columns 7..30 and rows 7..25.
  struct Case { int col, row; bool drawn; };
  // The gate window runs from 3 cells before c0 and r0 to c0 + 20 and r0 + 15, so one more cell on
  // any side is out.
  const Case cases[] = {
      {7, 10, true},  {6, 10, false},  {30, 10, true}, {31, 10, false},
      {10, 7, true},  {10, 6, false},  {10, 25, true}, {10, 26, false},
      {7, 7, true},   {30, 25, true},  {-200, -200, false},
  };
  for (const Case& c : cases) {
    TileMap m(60, 60, 0);
    m.map.cameraX = 360;
    m.map.cameraY = 360;
    m.map.gateColumn = c.col;
    m.map.gateRow = c.row;
    log.clear();
    DrawMap(m.map);
    EXPECT_EQ(log.size(), c.drawn ? 1u : 0u) << c.col << "," << c.row;
    // The counter advances whether or not the gate is drawn.
    EXPECT_EQ(m.map.mapCounter, 1);
  }
}

TEST_F(Drawing, CounterAdvancesOncePerCallWithoutAGate) {
  TileMap m(10, 8, 0);
  // With the gate off the map and an all-empty grid nothing is drawn, yet each call still counts.
  for (int i = 0; i < 5; ++i) DrawMap(m.map);
  EXPECT_EQ(m.map.mapCounter, 5);
  EXPECT_TRUE(log.empty());
  m.map.gateColumn = 0;
  m.map.gateRow = 0;
  // The largest int counter, with the gate at cell (0, 0), which must still be drawn once.
  m.map.mapCounter = 2147483647;
  DrawMap(m.map);  // must not overflow
  ASSERT_EQ(log.size(), 1u);
}

}  // namespace
