// Swept collision of a mover's box against tile sides and stage objects.
//
// Every test samples the box at a few offsets along the motion (leading edge
// first, then points further back) and asks whether a sample crosses one edge
// line of the rectangle during the move while the box overlaps the rectangle
// across the motion at the moment of crossing. Everything is single precision.
#include "game/collision.h"

#include <algorithm>
#include <cstdint>

namespace {

// Each *Crossing helper looks at one sample offset k along the motion: s0 is
// the sample before the move, s1 after it. It answers whether the sample
// crosses the watched edge line (ending on it or past it, short of the far
// side), and if so sets counts: whether the box, shifted across by the share
// of the move done at the crossing, overlaps the rectangle strictly across.
// A crossing without motion along the axis never counts.

// Down: edge T, far side B.
bool DownCrossing(float x, float y, float dx, float dy, float k, float left, float right, float L,
                  float T, float R, float B, bool& counts) {
  const float s0 = y + k;
  const float s1 = y + dy + k;
  if (!(s0 <= T && T <= s1 && s1 < B)) return false;
  if (dy == 0.0f) {  // sits exactly on the line and does not move: no shift to speak of
    counts = false;
    return true;
  }
  const float sx = (T - s0) * dx / dy;
  const float boxRight = x + right + sx;
  const float boxLeft = x + left + sx;
  counts = L < boxRight && boxLeft < R;
  return true;
}

bool UpCrossing(float x, float y, float dx, float dy, float k, float left, float right, float L,
                float T, float R, float B, bool& counts) {
  const float s0 = y + k;
  const float s1 = y + dy + k;
  if (!(B <= s0 && T < s1 && s1 <= B)) return false;
  if (dy == 0.0f) {
    counts = false;
    return true;
  }
  const float sx = (B - s0) * dx / dy;
  const float boxRight = x + right + sx;
  const float boxLeft = x + left + sx;
  counts = L < boxRight && boxLeft < R;
  return true;
}

bool RightCrossing(float x, float y, float dx, float dy, float k, float top, float bottom, float L,
                   float T, float R, float B, bool& counts) {
  const float s0 = x + k;
  const float s1 = x + dx + k;
  if (!(s0 <= L && L <= s1 && s1 < R)) return false;
  if (dx == 0.0f) {
    counts = false;
    return true;
  }
  const float t = (L - s0) * dy / dx;
  const float boxBottom = y + bottom + t;
  const float boxTop = y + top + t;
  counts = T < boxBottom && boxTop < B;
  return true;
}

bool LeftCrossing(float x, float y, float dx, float dy, float k, float top, float bottom, float L,
                  float T, float R, float B, bool& counts) {
  const float s0 = x + k;
  const float s1 = x + dx + k;
  if (!(R <= s0 && L < s1 && s1 <= R)) return false;
  if (dx == 0.0f) {
    counts = false;
    return true;
  }
  const float t = (R - s0) * dy / dx;
  const float boxBottom = y + bottom + t;
  const float boxTop = y + top + t;
  counts = T < boxBottom && boxTop < B;
  return true;
}

// Tile ids 1..TileKindCount select a TileDef; anything else is an empty cell.
const TileDef* TileAt(const StageMap& map, int col, int row) {
  const int32_t id = map.grid[static_cast<int64_t>(row) * map.width + col];
  if (id < 1 || id > TileKindCount) return nullptr;
  return &map.tiles[id - 1];
}

bool Solid(int32_t attribute) { return attribute % 2 == 1; }
bool Even(int32_t attribute) { return attribute % 2 == 0; }

// The cell a pixel coordinate falls in, truncated toward zero. Positions far
// outside any map (or NaN) land far outside the grid, so nothing is searched.
int CellOf(float pixel) {
  const float cell = pixel / static_cast<float>(TileSize);
  if (!(cell > -1.0e8f)) return -100000000;
  if (cell > 1.0e8f) return 100000000;
  return static_cast<int>(cell);
}

enum class Neighbour { EvenSideOrEmpty, EmptyOnly };

// Calls visit(side, attribute, hit) for every tile side that the move meets, in
// the scan order: cells top to bottom, left to right; sides top, left, right,
// bottom. side: 0 top, 1 left, 2 right, 3 bottom.
template <typename Visit>
void ScanTiles(const StageMap& map, const Vec2& p, const Vec2& d, float left, float top,
               float right, float bottom, Neighbour rule, Visit visit) {
  if (map.grid == nullptr || map.width <= 0 || map.height <= 0) return;
  const int W = map.width, H = map.height;
  const int col = CellOf(p.x + d.x);
  const int row = CellOf(p.y + d.y);
  const int rowFirst = std::max(0, row - 5), rowEnd = std::min(H, row + 5);
  const int colFirst = std::max(0, col - 5), colEnd = std::min(W, col + 5);

  // A side takes part only when the neighbour on that side lets it through.
  auto open = [&](int c, int r, int32_t TileDef::*side) {
    const TileDef* n = TileAt(map, c, r);
    if (n == nullptr) return true;
    return rule == Neighbour::EvenSideOrEmpty && Even(n->*side);
  };

  for (int r = rowFirst; r < rowEnd; ++r) {
    for (int c = colFirst; c < colEnd; ++c) {
      const TileDef* tile = TileAt(map, c, r);
      if (tile == nullptr) continue;
      const float L = static_cast<float>(TileSize * c), T = static_cast<float>(TileSize * r);
      const float R = L + static_cast<float>(TileSize), B = T + static_cast<float>(TileSize);
      if (Solid(tile->top) && d.y > 0 && r > 0 && open(c, r - 1, &TileDef::top)) {
        if (SweepDown(p, d, left, right, bottom, L, T, R, B)) visit(0, tile->top, L, T, R, B);
      }
      if (Solid(tile->left) && d.x > 0 && c > 0 && open(c - 1, r, &TileDef::left)) {
        if (SweepRight(p, d, left, top, right, bottom, L, T, R, B)) visit(1, tile->left, L, T, R, B);
      }
      if (Solid(tile->right) && d.x < 0 && c < W - 1 && open(c + 1, r, &TileDef::right)) {
        if (SweepLeft(p, d, left, top, right, bottom, L, T, R, B)) visit(2, tile->right, L, T, R, B);
      }
      if (Solid(tile->bottom) && d.y < 0 && r < H - 1 && open(c, r + 1, &TileDef::bottom)) {
        if (SweepUp(p, d, left, top, right, bottom, L, T, R, B)) visit(3, tile->bottom, L, T, R, B);
      }
    }
  }
}

}  // namespace

bool SweepDown(const Vec2& position, const Vec2& displacement, float left, float right, float bottom,
               float L, float T, float R, float B) {
  const float x = position.x, y = position.y, dx = displacement.x, dy = displacement.y;
  bool counts = false;
  if (DownCrossing(x, y, dx, dy, bottom, left, right, L, T, R, B, counts)) return counts;
  if (!(x + left < R && L < x + right)) return false;
  const float rest[] = {bottom / 2.0f, 0.0f};
  for (float k : rest) {
    if (DownCrossing(x, y, dx, dy, k, left, right, L, T, R, B, counts)) return counts;
  }
  return false;
}

bool SweepUp(const Vec2& position, const Vec2& displacement, float left, float top, float right,
             float bottom, float L, float T, float R, float B) {
  const float x = position.x, y = position.y, dx = displacement.x, dy = displacement.y;
  bool counts = false;
  if (UpCrossing(x, y, dx, dy, top, left, right, L, T, R, B, counts)) return counts;
  if (!(x + left < R && L < x + right)) return false;
  const float rest[] = {top / 2.0f, 0.0f, bottom / 2.0f, bottom};
  for (float k : rest) {
    if (UpCrossing(x, y, dx, dy, k, left, right, L, T, R, B, counts)) return counts;
  }
  return false;
}

bool SweepRight(const Vec2& position, const Vec2& displacement, float left, float top, float right,
                float bottom, float L, float T, float R, float B) {
  const float x = position.x, y = position.y, dx = displacement.x, dy = displacement.y;
  bool counts = false;
  if (RightCrossing(x, y, dx, dy, right, top, bottom, L, T, R, B, counts)) return counts;
  if (!(y + top < B && T < y + bottom)) return false;
  const float rest[] = {right / 2.0f, 0.0f, left / 2.0f, left};
  for (float k : rest) {
    if (RightCrossing(x, y, dx, dy, k, top, bottom, L, T, R, B, counts)) return counts;
  }
  return false;
}

bool SweepLeft(const Vec2& position, const Vec2& displacement, float left, float top, float right,
               float bottom, float L, float T, float R, float B) {
  const float x = position.x, y = position.y, dx = displacement.x, dy = displacement.y;
  bool counts = false;
  if (LeftCrossing(x, y, dx, dy, left, top, bottom, L, T, R, B, counts)) return counts;
  if (!(y + top < B && T < y + bottom)) return false;
  const float rest[] = {left / 2.0f, 0.0f, right / 2.0f, right};
  for (float k : rest) {
    if (LeftCrossing(x, y, dx, dy, k, top, bottom, L, T, R, B, counts)) return counts;
  }
  return false;
}

Vec2 ResolveTileMove(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom) {
  Vec2 result{position.x + displacement.x, position.y + displacement.y};
  // On each axis the last side met in scan order decides.
  ScanTiles(map, position, displacement, left, top, right, bottom, Neighbour::EvenSideOrEmpty,
            [&](int side, int32_t, float L, float T, float R, float B) {
              switch (side) {
                case 0: result.y = T - bottom; break;
                case 1: result.x = L - right; break;
                case 2: result.x = R - left; break;
                default: result.y = B - top; break;
              }
            });
  return result;
}

int TileContactFlags(const StageMap& map, const Vec2& position, const Vec2& displacement, float left,
                     float top, float right, float bottom) {
  static constexpr int Plain[4] = {ContactFloor, ContactWallRight, ContactWallLeft, ContactCeiling};
  static constexpr int Spiked[4] = {ContactSpikeFloor, ContactSpikeRight, ContactSpikeLeft,
                                    ContactSpikeCeiling};
  int flags = 0;
  ScanTiles(map, position, displacement, left, top, right, bottom, Neighbour::EmptyOnly,
            [&](int side, int32_t attribute, float, float, float, float) {
              flags |= Plain[side];
              if (attribute == 3) flags |= Spiked[side];
            });
  return flags;
}

namespace {

// The rectangle of an active stage object; false for a slot that takes no part.
bool ObjectRect(const StageObject& object, float& L, float& T, float& R, float& B) {
  if (object.active == 0 || object.typeSprite == nullptr) return false;
  const SpriteRecord& s = *object.typeSprite;
  L = object.x + static_cast<float>(s.boxLeft);
  T = object.y + static_cast<float>(s.boxTop);
  R = object.x + static_cast<float>(s.boxRight);
  B = object.y + static_cast<float>(s.boxBottom);
  return true;
}

}  // namespace

int ContactFlags(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom) {
  int flags = TileContactFlags(world.map, position, displacement, left, top, right, bottom);
  for (const StageObject& object : world.objects) {
    float L, T, R, B;
    if (!ObjectRect(object, L, T, R, B)) continue;
    if (SweepDown(position, displacement, left, right, bottom, L, T, R, B)) flags |= ContactFloor;
    if (SweepRight(position, displacement, left, top, right, bottom, L, T, R, B))
      flags |= ContactWallRight;
    if (SweepLeft(position, displacement, left, top, right, bottom, L, T, R, B))
      flags |= ContactWallLeft;
    if (SweepUp(position, displacement, left, top, right, bottom, L, T, R, B))
      flags |= ContactCeiling;
  }
  return flags;
}

Vec2 ResolveMove(GameWorld& world, const Vec2& position, const Vec2& displacement, float left,
                 float top, float right, float bottom) {
  float* m = world.moveResult;
  m[0] = position.x + displacement.x;
  m[1] = position.y + displacement.y;
  for (const StageObject& object : world.objects) {
    float L, T, R, B;
    if (!ObjectRect(object, L, T, R, B)) continue;
    if (SweepDown(position, displacement, left, right, bottom, L, T, R, B)) m[1] = T - bottom;
    if (SweepRight(position, displacement, left, top, right, bottom, L, T, R, B)) m[0] = L - right;
    if (SweepLeft(position, displacement, left, top, right, bottom, L, T, R, B)) m[0] = R - left;
    if (SweepUp(position, displacement, left, top, right, bottom, L, T, R, B)) m[1] = B - top;
  }
  m[2] = m[0] - position.x;
  m[3] = m[1] - position.y;
  const Vec2 rest{m[2], m[3]};
  const Vec2 result = ResolveTileMove(world.map, position, rest, left, top, right, bottom);
  m[0] = result.x;
  m[1] = result.y;
  return result;
}
