// The camera that follows the player, the view margin that wakes enemy
// placements, and the drawing of the two background pictures and the map.
#include "game/camera.h"

#include <cstdint>

#include "game/float_to_int.h"
#include "platform/platform.h"

namespace {

// Dead zone measured from the camera to the followed point.
constexpr float DeadLeft = 300.0f, DeadRight = 340.0f;
constexpr float DeadTop = 220.0f, DeadBottom = 260.0f;
constexpr float ViewMargin = 108.0f;

// How far the camera may go on one axis: map size in pixels minus the view.
// Negative for a map narrower (shorter) than the view.
int64_t CameraLimit(int32_t tiles, int view) {
  return static_cast<int64_t>(TileSize) * tiles - view;
}

// One axis of the camera rule. A map shorter than the view on this axis keeps
// the camera at 0: there is nothing to scroll.
float FollowAxis(float camera, float centre, int64_t limit, float low, float high) {
  if (limit < 0) return 0.0f;
  const float d = centre - camera;
  if (d > high) {
    camera = centre - high;
    if (camera > static_cast<float>(limit)) camera = static_cast<float>(limit);
  } else if (d < low) {
    camera = centre - low;
    if (camera < 0.0f) camera = 0.0f;
  }
  return camera;
}

// The parallax offset of a picture of the given size on one axis.
float ParallaxOffset(int32_t size, int view, float camera, int64_t limit) {
  if (limit == 0) return 0.0f;
  const float product = static_cast<float>(static_cast<int64_t>(size) - view) * camera;
  return -product / static_cast<float>(limit);
}

void DrawStretchedBackground(const StageMap& map, int handle) {
  const int32_t bw = map.backgroundWidth, bh = map.backgroundHeight;
  if (bw < ViewWidth || bh < ViewHeight) return;
  const float ox = ParallaxOffset(bw, ViewWidth, map.cameraX, CameraLimit(map.width, ViewWidth));
  const float oy = ParallaxOffset(bh, ViewHeight, map.cameraY, CameraLimit(map.height, ViewHeight));
  DrawImageStretchedInt(TruncToInt(ox), TruncToInt(oy), TruncToInt(static_cast<float>(bw) + ox),
                        TruncToInt(static_cast<float>(bh) + oy), handle, 1);
}

// Which of the gate's eight frames (0-based) shows at counter value t.
int GateFrame(int32_t t) {
  if (t % 60 <= 6) return 0;
  const int32_t u = t % 40;
  if (u <= 14) return 1;
  if (u <= 22) return 2;
  if (u <= 29) return 3;
  if (u <= 36) return 4;
  return 5;
}

}  // namespace

void UpdateCamera(StageMap& map, float centreX, float centreY) {
  map.cameraX = FollowAxis(map.cameraX, centreX, CameraLimit(map.width, ViewWidth), DeadLeft,
                           DeadRight);
  map.cameraY = FollowAxis(map.cameraY, centreY, CameraLimit(map.height, ViewHeight), DeadTop,
                           DeadBottom);
}

bool InViewMargin(float x, float y, float cameraX, float cameraY) {
  return cameraX - ViewMargin <= x && x <= cameraX + (ViewWidth + ViewMargin) &&
         cameraY - ViewMargin <= y && y <= cameraY + (ViewHeight + ViewMargin);
}

void DrawBackground(const StageMap& map) { DrawStretchedBackground(map, map.background.handle); }

void DrawFrontBackground(const StageMap& map) {
  if (map.frontBackground.handle == -1) return;
  DrawStretchedBackground(map, map.frontBackground.handle);
}

void DrawMap(StageMap& map) {
  // First visible cell; the camera is normally never negative, but the range
  // below is clipped to the grid whatever it holds.
  const int64_t c0 = TruncToInt(map.cameraX / static_cast<float>(TileSize));
  const int64_t r0 = TruncToInt(map.cameraY / static_cast<float>(TileSize));

  if (map.grid != nullptr && map.width > 0 && map.height > 0) {
    for (int64_t row = r0 < 0 ? 0 : r0; row <= r0 + 15 && row < map.height; ++row) {
      for (int64_t col = c0 < 0 ? 0 : c0; col <= c0 + 20 && col < map.width; ++col) {
        const int32_t id = map.grid[row * map.width + col];
        if (id < 1 || id > TileKindCount) continue;  // empty cell
        DrawImageFloat(static_cast<float>(TileSize * col) - map.cameraX,
                       static_cast<float>(TileSize * row) - map.cameraY, map.tiles[id - 1].image, 1);
      }
    }
  }

  const int64_t gc = map.gateColumn, gr = map.gateRow;
  if (c0 - 3 <= gc && gc <= c0 + 20 && r0 - 3 <= gr && gr <= r0 + 15) {
    DrawImageFloat(static_cast<float>(TileSize * gc) - map.cameraX,
                   static_cast<float>(TileSize * gr) - map.cameraY,
                   map.gateFrames[GateFrame(map.mapCounter)], 1);
  }

  // Wraps instead of overflowing after a very long stay in one area.
  map.mapCounter = static_cast<int32_t>(static_cast<uint32_t>(map.mapCounter) + 1u);
}
