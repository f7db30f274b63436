// Swept tests, tile resolution, tile contact flags and the stage objects as
// solid rectangles.
#include "game/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The player's body box.
constexpr float PL = -16, PT = -32, PR = 16, PB = 34;

// ---- the four swept tests ------------------------------------------------------

enum Sweep { Down, Up, Right, Left };

struct SweepCase {
  const char* name;
  Sweep which;
  Vec2 p, d;
  float box[4];   // left, top, right, bottom
  float rect[4];  // L, T, R, B
  bool expected;
};

bool RunSweep(const SweepCase& c) {
  const float* b = c.box;
  const float* r = c.rect;
  switch (c.which) {
    case Down: return SweepDown(c.p, c.d, b[0], b[2], b[3], r[0], r[1], r[2], r[3]);
    case Up: return SweepUp(c.p, c.d, b[0], b[1], b[2], b[3], r[0], r[1], r[2], r[3]);
    case Right: return SweepRight(c.p, c.d, b[0], b[1], b[2], b[3], r[0], r[1], r[2], r[3]);
    case Left: return SweepLeft(c.p, c.d, b[0], b[1], b[2], b[3], r[0], r[1], r[2], r[3]);
  }
  return false;
}

#define PLAYER {PL, PT, PR, PB}
#define BLOCK {100, 100, 136, 136}

const SweepCase SweepCases[] = {
    // Down. The block's top is at 100; a player with y = 66 stands on it.
    {"down: standing on the top, falling 8", Down, {118, 66}, {0, 8}, PLAYER, BLOCK, true},
    {"down: standing on the top, not moving", Down, {118, 66}, {0, 0}, PLAYER, BLOCK, false},
    {"down: moving up", Down, {118, 70}, {0, -8}, PLAYER, BLOCK, false},
    {"down: bottom ends exactly on the top", Down, {118, 62}, {0, 4}, PLAYER, BLOCK, true},
    // The bottom would end 2 px below B: the half sample catches the fall.
    {"down: 40 px fall from 2 px above", Down, {118, 64}, {0, 40}, PLAYER, BLOCK, true},
    // Same fall, sliding in sideways: no overlap before the move, no retries.
    {"down: 40 px fall without overlap before", Down, {80, 64}, {20, 40}, PLAYER, BLOCK, false},
    {"down: leading edge slides in diagonally", Down, {80, 64}, {20, 4}, PLAYER, BLOCK, true},
    {"down: right edge exactly on L", Down, {84, 64}, {0, 4}, PLAYER, BLOCK, false},
    {"down: left edge exactly on R", Down, {152, 64}, {0, 4}, PLAYER, BLOCK, false},
    {"down: centre already past the top", Down, {118, 110}, {0, 8}, PLAYER, BLOCK, false},
    // A tall box (bottom 80): its bottom already lies past T, so a later
    // sample has to find the crossing.
    {"down: tall box, half sample crosses", Down, {118, 30}, {0, 40}, {-16, -10, 16, 80}, BLOCK, true},
    {"down: tall box, position crosses", Down, {118, 70}, {0, 40}, {-16, -10, 16, 80}, BLOCK, true},
    {"down: tall box, no sample reaches T", Down, {118, 30}, {0, 5}, {-16, -10, 16, 80}, BLOCK, false},
    {"down: corner at (18, 0) by (6, 4)", Down, {18, 0}, {6, 4}, PLAYER, {36, 36, 72, 72}, true},
    // A box with bottom offset 0 has the same three samples: the far side is strict.
    {"down: sample ends exactly on B", Down, {118, 100}, {0, 36}, {-16, -10, 16, 0}, BLOCK, false},
    {"down: sample ends just short of B", Down, {118, 100}, {0, 35.5f}, {-16, -10, 16, 0}, BLOCK, true},

    // Up. The block's bottom is at 136; a player with y = 168 has its head on it.
    {"up: head on the bottom, rising 8", Up, {118, 168}, {0, -8}, PLAYER, BLOCK, true},
    {"up: head on the bottom, not moving", Up, {118, 168}, {0, 0}, PLAYER, BLOCK, false},
    {"up: moving down", Up, {118, 168}, {0, 8}, PLAYER, BLOCK, false},
    {"up: trailing sample of a box already inside", Up, {118, 110}, {0, -10}, PLAYER, BLOCK, true},
    {"up: left edge exactly on R", Up, {152, 168}, {0, -8}, PLAYER, BLOCK, false},
    // A flat box: all five samples at the position. The far side is strict.
    {"up: sample ends exactly on T", Up, {118, 136}, {0, -36}, {-16, 0, 16, 0}, BLOCK, false},
    {"up: sample ends just short of T", Up, {118, 136}, {0, -35.5f}, {-16, 0, 16, 0}, BLOCK, true},

    // Right. The block's left is at 100.
    {"right: right edge on L, moving 8", Right, {84, 118}, {8, 0}, PLAYER, BLOCK, true},
    {"right: right edge on L, not moving sideways", Right, {84, 118}, {0, 4}, PLAYER, BLOCK, false},
    {"right: moving left", Right, {84, 118}, {-8, 0}, PLAYER, BLOCK, false},
    // Right edge already 10 px past L; the position itself crosses L.
    {"right: 10 px past L, centre crosses", Right, {94, 118}, {8, 0}, PLAYER, BLOCK, true},
    {"right: 10 px past L, no overlap before", Right, {94, 170}, {8, -10}, PLAYER, BLOCK, false},
    {"right: bottom exactly on T at the crossing", Right, {80, 66}, {8, 0}, PLAYER, BLOCK, false},
    {"right: bottom 1 px into the block", Right, {80, 67}, {8, 0}, PLAYER, BLOCK, true},
    {"right: top exactly on B at the crossing", Right, {80, 168}, {8, 0}, PLAYER, BLOCK, false},
    {"right: corner at (18, 0) by (6, 4)", Right, {18, 0}, {6, 4}, PLAYER, {36, 36, 72, 72}, false},

    // Left. The block's right is at 136.
    {"left: left edge on R, moving 8", Left, {152, 118}, {-8, 0}, PLAYER, BLOCK, true},
    {"left: left edge on R, not moving sideways", Left, {152, 118}, {0, 4}, PLAYER, BLOCK, false},
    {"left: moving right", Left, {152, 118}, {8, 0}, PLAYER, BLOCK, false},
    {"left: 10 px past R, centre crosses", Left, {142, 118}, {-8, 0}, PLAYER, BLOCK, true},
    {"left: top exactly on B at the crossing", Left, {152, 168}, {-8, 0}, PLAYER, BLOCK, false},
    {"left: bottom exactly on T at the crossing", Left, {152, 66}, {-8, 0}, PLAYER, BLOCK, false},
};

TEST(Sweeps, SampleOrderAndStrictness) {
  for (const SweepCase& c : SweepCases) {
    EXPECT_EQ(RunSweep(c), c.expected) << c.name;
  }
}

TEST(Sweeps, NaNAndInfinitePositionsNeverReportContact) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Vec2 bad[] = {{nan, 66}, {118, nan}, {inf, 66}, {-inf, 66}};
  for (const Vec2& p : bad) {
    for (Vec2 d : {Vec2{0, 8}, Vec2{0, -8}, Vec2{8, 0}, Vec2{-8, 0}, Vec2{nan, nan}}) {
      for (Sweep s : {Down, Up, Right, Left}) {
        SweepCase c{"", s, p, d, PLAYER, BLOCK, false};
        EXPECT_FALSE(RunSweep(c)) << p.x << "," << p.y << " by " << d.x << "," << d.y;
      }
    }
  }
}

// ---- maps ----------------------------------------------------------------------

// Tile ids used by the test maps.
//   1 solid on every side        2 spiked on every side (3)   3 sides of 5 (plain solid)
//   4 decoration (all sides 0)   6 all sides -1               7, 8 all sides 2, all sides 4
//   X id 51, N id -5 (outside 1..50)
void SetTiles(StageMap& map) {
  map.tiles[0] = {11, 1, 1, 1, 1};
  map.tiles[1] = {12, 3, 3, 3, 3};
  map.tiles[2] = {13, 5, 5, 5, 5};
  map.tiles[3] = {14, 0, 0, 0, 0};
  map.tiles[5] = {16, -1, -1, -1, -1};
  map.tiles[6] = {17, 2, 2, 2, 2};
  map.tiles[7] = {18, 4, 4, 4, 4};
}

int32_t CellId(char ch) {
  switch (ch) {
    case '.': return 0;
    case 'X': return 51;
    case 'N': return -5;
    default: return ch - '0';
  }
}

// A map built from rows of characters. The grid sits between two runs of solid
// tiles, so a read outside it would show up as a contact; with a pad of empty
// cells instead, a neighbour read outside the grid would let a border side act.
struct TestMap {
  static constexpr int Pad = 64;
  std::vector<int32_t> storage;
  StageMap map;

  explicit TestMap(const std::vector<std::string>& rows, int32_t padId = 1) {
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows[0].size());
    storage.assign(Pad + w * h + Pad, padId);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) storage[Pad + r * w + c] = CellId(rows[r][c]);
    map.grid = storage.data() + Pad;
    map.width = w;
    map.height = h;
    SetTiles(map);
  }
  TestMap(const TestMap&) = delete;
  TestMap& operator=(const TestMap&) = delete;
};

// 10 columns by 8 rows, empty.
std::vector<std::string> EmptyRows() { return std::vector<std::string>(8, ".........."); }

// The empty map with the given cells set.
std::vector<std::string> Rows(std::initializer_list<std::pair<std::pair<int, int>, char>> cells) {
  std::vector<std::string> rows = EmptyRows();
  for (const auto& [cell, ch] : cells) rows[cell.second][cell.first] = ch;
  return rows;
}

struct MapCase {
  const char* name;
  std::vector<std::string> rows;
  Vec2 p, d;
  Vec2 resolved;  // ResolveTileMove
  int flags;      // TileContactFlags
};

std::vector<MapCase> MapCases() {
  // Cell (3, 4): L 108, T 144, R 144, B 180. A player at x 126 stands above it
  // with y 110, hangs below it with y 212.
  return {
      {"floor: standing, falling 8", Rows({{{3, 4}, '1'}}), {126, 110}, {0, 8}, {126, 110}, ContactFloor},
      {"floor: standing, not moving", Rows({{{3, 4}, '1'}}), {126, 110}, {0, 0}, {126, 110}, 0},
      {"floor: 40 px fall from 2 px above", Rows({{{3, 4}, '1'}}), {126, 108}, {0, 40}, {126, 110}, ContactFloor},
      {"floor: spiked top", Rows({{{3, 4}, '2'}}), {126, 110}, {0, 8}, {126, 110}, 0x11},
      {"floor: top attribute 5 is plain", Rows({{{3, 4}, '3'}}), {126, 110}, {0, 8}, {126, 110}, 0x1},
      {"floor: decoration does not hold", Rows({{{3, 4}, '4'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      {"floor: negative attribute does not hold", Rows({{{3, 4}, '6'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      // Buried faces: the lower tile's top lies under a solid-topped tile.
      {"floor: stacked tiles, lower top buried", Rows({{{3, 3}, '1'}, {{3, 4}, '1'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      // The neighbour rule: a non-empty neighbour with an even top lets the
      // resolution stop the fall, but the contact flags ignore the side.
      {"floor: under a decoration tile", Rows({{{3, 3}, '4'}, {{3, 4}, '1'}}), {126, 110}, {0, 8}, {126, 110}, 0},
      {"floor: under a tile with top 2", Rows({{{3, 3}, '7'}, {{3, 4}, '1'}}), {126, 110}, {0, 8}, {126, 110}, 0},
      {"floor: under a tile with odd negative top", Rows({{{3, 3}, '6'}, {{3, 4}, '1'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      {"floor: under an id above 50", Rows({{{3, 3}, 'X'}, {{3, 4}, '1'}}), {126, 110}, {0, 8}, {126, 110}, ContactFloor},
      {"floor: under a negative id", Rows({{{3, 3}, 'N'}, {{3, 4}, '1'}}), {126, 110}, {0, 8}, {126, 110}, ContactFloor},
      {"floor: an id above 50 is an empty cell", Rows({{{3, 4}, 'X'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      {"floor: a negative id is an empty cell", Rows({{{3, 4}, 'N'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      {"floor: top row never holds", Rows({{{3, 0}, '1'}}), {126, -34}, {0, 8}, {126, -26}, 0},
      {"floor: corner at (18, 0) by (6, 4)", Rows({{{1, 1}, '1'}}), {18, 0}, {6, 4}, {24, 2}, ContactFloor},
      // Both tiles are crossed with the mover's own move; the lower one comes
      // later in the scan and decides.
      {"floor: last contact in scan order wins", Rows({{{2, 3}, '1'}, {{3, 4}, '1'}}), {108, 66}, {0, 50}, {108, 110}, ContactFloor},

      {"wall right: left side met", Rows({{{3, 4}, '1'}}), {92, 162}, {8, 0}, {92, 162}, ContactWallRight},
      {"wall right: spiked", Rows({{{3, 4}, '2'}}), {92, 162}, {8, 0}, {92, 162}, 0x22},
      {"wall right: 10 px past L", Rows({{{3, 4}, '1'}}), {102, 162}, {8, 0}, {92, 162}, ContactWallRight},
      {"wall right: buried left side", Rows({{{2, 4}, '1'}, {{3, 4}, '1'}}), {92, 162}, {8, 0}, {100, 162}, 0},
      {"wall right: leftmost column never holds", Rows({{{0, 4}, '1'}}), {-16, 162}, {8, 0}, {-8, 162}, 0},

      {"wall left: right side met", Rows({{{3, 4}, '1'}}), {160, 162}, {-8, 0}, {160, 162}, ContactWallLeft},
      {"wall left: spiked", Rows({{{3, 4}, '2'}}), {160, 162}, {-8, 0}, {160, 162}, 0x44},
      {"wall left: rightmost column never holds", Rows({{{9, 4}, '1'}}), {376, 162}, {-8, 0}, {368, 162}, 0},

      {"ceiling: bottom side met", Rows({{{3, 4}, '1'}}), {126, 212}, {0, -8}, {126, 212}, ContactCeiling},
      {"ceiling: spiked", Rows({{{3, 4}, '2'}}), {126, 212}, {0, -8}, {126, 212}, 0x88},
      {"ceiling: bottom row never holds", Rows({{{3, 7}, '1'}}), {126, 320}, {0, -8}, {126, 312}, 0},

      // An even attribute is not solid, whatever its value, on every side.
      {"even: top 2 lets a fall through", Rows({{{3, 4}, '7'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      {"even: top 4 lets a fall through", Rows({{{3, 4}, '8'}}), {126, 110}, {0, 8}, {126, 118}, 0},
      {"even: left 2 lets a walk through", Rows({{{3, 4}, '7'}}), {92, 162}, {8, 0}, {100, 162}, 0},
      {"even: left 4 lets a walk through", Rows({{{3, 4}, '8'}}), {92, 162}, {8, 0}, {100, 162}, 0},
      {"even: right 2 lets a walk through", Rows({{{3, 4}, '7'}}), {160, 162}, {-8, 0}, {152, 162}, 0},
      {"even: right 4 lets a walk through", Rows({{{3, 4}, '8'}}), {160, 162}, {-8, 0}, {152, 162}, 0},
      {"even: bottom 2 lets a jump through", Rows({{{3, 4}, '7'}}), {126, 212}, {0, -8}, {126, 204}, 0},
      {"even: bottom 4 lets a jump through", Rows({{{3, 4}, '8'}}), {126, 212}, {0, -8}, {126, 204}, 0},

      // Floor on (3, 5) and wall on (5, 4) in one move: both axes snap.
      {"floor and wall on two tiles", Rows({{{3, 5}, '1'}, {{5, 4}, '1'}}), {156, 146}, {8, 8}, {164, 146}, ContactFloor | ContactWallRight},
  };
}

TEST(TileCollision, ResolveAndContactCases) {
  for (int32_t padId : {1, 0}) {
    for (const MapCase& c : MapCases()) {
      TestMap m(c.rows, padId);
      const Vec2 r = ResolveTileMove(m.map, c.p, c.d, PL, PT, PR, PB);
      EXPECT_FLOAT_EQ(r.x, c.resolved.x) << c.name << " pad " << padId;
      EXPECT_FLOAT_EQ(r.y, c.resolved.y) << c.name << " pad " << padId;
      EXPECT_EQ(TileContactFlags(m.map, c.p, c.d, PL, PT, PR, PB), c.flags)
          << c.name << " pad " << padId;
    }
  }
}

// An empty map surrounded (in memory) by solid tiles; movers outside or at the
// edges of the grid never meet anything.
TEST(TileCollision, NothingOutsideTheGridIsRead) {
  TestMap m(EmptyRows());
  // Solid tiles down the rightmost column: a column -1 read would see them.
  for (int r = 0; r < 8; ++r) m.map.grid[r * 10 + 9] = 1;
  const float inf = std::numeric_limits<float>::infinity();
  struct Move { Vec2 p, d; };
  const Move moves[] = {
      {{-60, -60}, {8, 8}},       {{-100, 100}, {50, 0}},     {{126, -100}, {0, 40}},
      {{126, 360}, {0, -8}},      {{126, 300}, {0, 60}},      {{-18, 162}, {-8, 8}},
      {{-1000, -1000}, {-8, -8}}, {{1e30f, 1e30f}, {1, 1}},   {{-1e30f, 100}, {8, 8}},
      {{3e9f, -3e9f}, {-8, 8}},   {{inf, 100}, {-8, 0}},      {{100, -inf}, {0, 8}},
  };
  for (const Move& mv : moves) {
    const Vec2 r = ResolveTileMove(m.map, mv.p, mv.d, PL, PT, PR, PB);
    EXPECT_EQ(r.x, mv.p.x + mv.d.x) << mv.p.x << "," << mv.p.y;
    EXPECT_EQ(r.y, mv.p.y + mv.d.y) << mv.p.x << "," << mv.p.y;
    EXPECT_EQ(TileContactFlags(m.map, mv.p, mv.d, PL, PT, PR, PB), 0) << mv.p.x << "," << mv.p.y;
  }
}

TEST(TileCollision, NaNPositionPassesThrough) {
  TestMap m(Rows({{{3, 4}, '1'}}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec2 r = ResolveTileMove(m.map, {nan, 110}, {0, 8}, PL, PT, PR, PB);
  EXPECT_TRUE(std::isnan(r.x));
  EXPECT_EQ(r.y, 118);
  EXPECT_EQ(TileContactFlags(m.map, {nan, nan}, {0, 8}, PL, PT, PR, PB), 0);
}

TEST(TileCollision, MissingOrEmptyGridMeetsNothing) {
  TestMap m(Rows({{{3, 4}, '1'}}));
  const Vec2 p{126, 110}, d{0, 8};
  ASSERT_EQ(TileContactFlags(m.map, p, d, PL, PT, PR, PB), ContactFloor);

  StageMap noGrid = m.map;
  noGrid.grid = nullptr;
  StageMap noWidth = m.map;
  noWidth.width = 0;
  StageMap negativeHeight = m.map;
  negativeHeight.height = -8;
  for (const StageMap* map : {&noGrid, &noWidth, &negativeHeight}) {
    const Vec2 r = ResolveTileMove(*map, p, d, PL, PT, PR, PB);
    EXPECT_EQ(r.x, 126);
    EXPECT_EQ(r.y, 118);
    EXPECT_EQ(TileContactFlags(*map, p, d, PL, PT, PR, PB), 0);
  }
}

// The search covers rows row-5 .. row+4 and columns col-5 .. col+4 around the
// target cell, and no more.
TEST(TileCollision, SearchWindowAroundTheTarget) {
  struct Case {
    const char* name;
    int col, row;      // the one tile of a 20 by 12 map
    Vec2 p, d;
    float box[4];
    Vec2 resolved;
    int flags;
  };
  // Tall box (bottom 188) landing from y 100: target row trunc(108 / 36) = 3.
  // Wide box (left -216 or -180) moving left from x 324: target column 8.
  const Case cases[] = {
      {"row + 4 is searched", 3, 7, {126, 100}, {0, 8}, {-16, -10, 16, 152}, {126, 100}, ContactFloor},
      {"row + 5 is not", 3, 8, {126, 100}, {0, 8}, {-16, -10, 16, 188}, {126, 108}, 0},
      {"column - 5 is searched", 3, 4, {324, 162}, {-8, 0}, {-180, -10, 16, 10}, {324, 162}, ContactWallLeft},
      {"column - 6 is not", 2, 4, {324, 162}, {-8, 0}, {-216, -10, 16, 10}, {316, 162}, 0},
  };
  for (const Case& c : cases) {
    TestMap m(std::vector<std::string>(12, std::string(20, '.')));
    m.map.grid[c.row * 20 + c.col] = 1;
    const float* b = c.box;
    const Vec2 r = ResolveTileMove(m.map, c.p, c.d, b[0], b[1], b[2], b[3]);
    EXPECT_EQ(r.x, c.resolved.x) << c.name;
    EXPECT_EQ(r.y, c.resolved.y) << c.name;
    EXPECT_EQ(TileContactFlags(m.map, c.p, c.d, b[0], b[1], b[2], b[3]), c.flags) << c.name;
  }
}

// ---- stage objects -----------------------------------------------------------------

class ObjectCollision : public ::testing::Test {
 protected:
  void SetUp() override {
    static const GameWorld* empty = new GameWorld();
    World = *empty;
    // Type 0: a 36 by 36 block around its centre.
    World.ObjectTypes[0].boxLeft = -18;
    World.ObjectTypes[0].boxTop = -18;
    World.ObjectTypes[0].boxRight = 18;
    World.ObjectTypes[0].boxBottom = 18;
    map = std::make_unique<TestMap>(EmptyRows());
    World.map = map->map;
  }
  void TearDown() override {
    World.map.grid = nullptr;
  }
  void Place(int slot, float x, float y) {
    World.objects[slot].x = x;
    World.objects[slot].y = y;
    World.objects[slot].active = 1;
    World.objects[slot].typeSprite = &World.ObjectTypes[0];
  }
  void SetCell(int col, int row, int id) { World.map.grid[row * World.map.width + col] = id; }

  std::unique_ptr<TestMap> map;
};

// A block at (200, 200) spans 182..218 both ways.
TEST_F(ObjectCollision, EachEdgeOfAnObjectIsSolidAndNeverSpiked) {
  struct Case {
    const char* name;
    Vec2 p, d, resolved;
    int flags;
  };
  const Case cases[] = {
      {"floor", {200, 148}, {0, 8}, {200, 148}, ContactFloor},
      {"wall on the right", {166, 200}, {8, 0}, {166, 200}, ContactWallRight},
      {"wall on the left", {234, 200}, {-8, 0}, {234, 200}, ContactWallLeft},
      {"ceiling", {200, 250}, {0, -8}, {200, 250}, ContactCeiling},
      {"floor, 40 px fall from 2 px above", {200, 146}, {0, 40}, {200, 148}, ContactFloor},
      {"resting, not moving", {200, 148}, {0, 0}, {200, 148}, 0},
      {"passing beside", {240, 148}, {0, 8}, {240, 156}, 0},
  };
  Place(0, 200, 200);
  for (const Case& c : cases) {
    EXPECT_EQ(ContactFlags(World, c.p, c.d, PL, PT, PR, PB), c.flags) << c.name;
    const Vec2 r = ResolveMove(World, c.p, c.d, PL, PT, PR, PB);
    EXPECT_FLOAT_EQ(r.x, c.resolved.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.resolved.y) << c.name;
    EXPECT_FLOAT_EQ(World.moveResult[0], c.resolved.x) << c.name;
    EXPECT_FLOAT_EQ(World.moveResult[1], c.resolved.y) << c.name;
  }
}

TEST_F(ObjectCollision, MoveResultHoldsTheDisplacementLeftForTheTiles) {
  Place(0, 200, 200);
  ResolveMove(World, {200, 140}, {3, 20}, PL, PT, PR, PB);
  // The object stops the fall at y 148: 8 px of the 20 remain, all of the x.
  EXPECT_FLOAT_EQ(World.moveResult[0], 203);
  EXPECT_FLOAT_EQ(World.moveResult[1], 148);
  EXPECT_FLOAT_EQ(World.moveResult[2], 3);
  EXPECT_FLOAT_EQ(World.moveResult[3], 8);
}

TEST_F(ObjectCollision, InactiveOrTypelessObjectsTakeNoPart) {
  Place(0, 200, 200);
  World.objects[0].active = 0;
  Place(1, 200, 200);
  World.objects[1].typeSprite = nullptr;
  EXPECT_EQ(ContactFlags(World, {200, 148}, {0, 8}, PL, PT, PR, PB), 0);
  const Vec2 r = ResolveMove(World, {200, 148}, {0, 8}, PL, PT, PR, PB);
  EXPECT_FLOAT_EQ(r.y, 156);
}

TEST_F(ObjectCollision, LaterSlotDecidesOnTheSameAxis) {
  // Two objects under a falling player, tops at 182 and 190; both are crossed.
  struct Case { float firstY, secondY, expected; };
  const Case cases[] = {{200, 208, 156}, {208, 200, 148}};
  for (const Case& c : cases) {
    Place(0, 196, c.firstY);
    Place(1, 210, c.secondY);
    const Vec2 r = ResolveMove(World, {200, 146}, {0, 20}, PL, PT, PR, PB);
    EXPECT_FLOAT_EQ(r.y, c.expected) << c.firstY;
    EXPECT_EQ(ContactFlags(World, {200, 146}, {0, 20}, PL, PT, PR, PB), ContactFloor);
  }
}

TEST_F(ObjectCollision, TileSnapOverridesObjectSnapOnTheSameAxis) {
  // Object top at 120 under the player; a tile top at 108 is met by what is
  // left of the move after the object's snap.
  Place(0, 150, 138);
  SetCell(3, 3, 1);
  const Vec2 r = ResolveMove(World, {126, 66}, {0, 40}, PL, PT, PR, PB);
  EXPECT_FLOAT_EQ(r.x, 126);
  EXPECT_FLOAT_EQ(r.y, 74);
  EXPECT_FLOAT_EQ(World.moveResult[3], 20);
  EXPECT_EQ(ContactFlags(World, {126, 66}, {0, 40}, PL, PT, PR, PB), ContactFloor);
}

TEST_F(ObjectCollision, ObjectHoldsWhenTheRestOfTheMoveMeetsNoTile) {
  Place(0, 150, 138);  // top 120
  SetCell(3, 4, 1);    // top 144, below the object's top
  const Vec2 r = ResolveMove(World, {126, 66}, {0, 40}, PL, PT, PR, PB);
  EXPECT_FLOAT_EQ(r.y, 86);
}

TEST_F(ObjectCollision, ContactsOfTilesAndObjectsCombine) {
  SetCell(3, 4, 2);      // spiked tile under the player
  Place(0, 160, 120);    // object whose left edge touches the player's right edge
  EXPECT_EQ(ContactFlags(World, {126, 110}, {8, 8}, PL, PT, PR, PB),
            ContactFloor | ContactSpikeFloor | ContactWallRight);
  const Vec2 r = ResolveMove(World, {126, 110}, {8, 8}, PL, PT, PR, PB);
  EXPECT_FLOAT_EQ(r.x, 126);
  EXPECT_FLOAT_EQ(r.y, 110);
}

TEST_F(ObjectCollision, WithoutAGridOnlyObjectsCollide) {
  World.map.grid = nullptr;
  Place(0, 200, 200);
  EXPECT_EQ(ContactFlags(World, {200, 148}, {0, 8}, PL, PT, PR, PB), ContactFloor);
  EXPECT_FLOAT_EQ(ResolveMove(World, {200, 148}, {0, 8}, PL, PT, PR, PB).y, 148);
}

}  // namespace
