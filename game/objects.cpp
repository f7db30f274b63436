/*
 * Steps and draws the stage objects, and draws the checkpoints and the exit door. Each active
 * object is taken in slot order: its move is clipped first against the boxes of the other active
 * objects and then against the tiles, and it is drawn at once. Later slots therefore see earlier
 * slots already moved this frame. Checkpoint and door drawing culls against a window around the
 * camera and advances the opening counts as it draws, so every draw call, frozen or not, moves an
 * opening on by one frame.
 */
#include "game/objects.h"

#include "game/collision.h"
#include "game/float_to_int.h"
#include "platform/platform.h"

namespace {

// Stands in for a missing sprite reference: no picture, an empty box.
const SpriteRecord NoSprite{};

// A null type sprite falls back to NoSprite, so callers always get a record to read the size and
// box from.
const SpriteRecord& SpriteOf(const StageObject& object) {
  return object.typeSprite != nullptr ? *object.typeSprite : NoSprite;
}

int HandleOf(const SpriteRecord* sprite) { return sprite != nullptr ? sprite->handle : 0; }

// Whole picture centred on the object, truncated to whole pixels.
void DrawObject(const StageObject& object, float cameraX, float cameraY) {
  const SpriteRecord& s = SpriteOf(object);
  // The width is halved in integers before the float subtraction: width 33, x 100.7 and camera 0
  // give 100.7 - 16 = 84.7, drawn at 84.
  const int x = TruncToInt(object.x - static_cast<float>(s.width / 2) - cameraX);
  const int y = TruncToInt(object.y - static_cast<float>(s.height / 2) - cameraY);
  DrawImageInt(x, y, s.handle, 1);
}

// Opening frame of a checkpoint for its animation count.
int CheckpointFrame(int count) {
  // Counts 0-3 give frame 0, 4-6 frame 1, 7-9 frame 2, 10-12 frame 3 and anything higher frame 4,
  // so openingFrames needs five entries.
  if (count <= 3) return 0;
  if (count <= 6) return 1;
  if (count <= 9) return 2;
  if (count <= 12) return 3;
  return 4;
}

}  // namespace

void UpdateStageObjects(GameWorld& world) {
  for (int i = 0; i < ObjectCapacity; ++i) {
    StageObject& o = world.objects[i];
    if (!o.active) continue;
    const SpriteRecord& s = SpriteOf(o);
    const float left = static_cast<float>(s.boxLeft);
    const float top = static_cast<float>(s.boxTop);
    const float right = static_cast<float>(s.boxRight);
    const float bottom = static_cast<float>(s.boxBottom);
    const Vec2 position{o.x, o.y};
    // An object without a velocity falls 8 px a frame.
    Vec2 move{o.vx, o.vy};
    // A non-zero velocity is used as it is, with no fall added.
    if (move.x == 0 && move.y == 0) move = Vec2{0, 8};
    Vec2 target{position.x + move.x, position.y + move.y};

    for (int j = 0; j < ObjectCapacity; ++j) {
      if (j == i) continue;
      const StageObject& other = world.objects[j];
      if (!other.active) continue;
      const SpriteRecord& os = SpriteOf(other);
      const float L = other.x + static_cast<float>(os.boxLeft);
      const float T = other.y + static_cast<float>(os.boxTop);
      const float R = other.x + static_cast<float>(os.boxRight);
      const float B = other.y + static_cast<float>(os.boxBottom);
      // A hit snaps that axis so the edges touch: a top T of 200 and a box bottom of 16 give y
      // 184. A later test or a later slot overwrites an earlier snap on the same axis.
      if (SweepDown(position, move, left, right, bottom, L, T, R, B)) target.y = T - bottom;
      if (SweepLeft(position, move, left, top, right, bottom, L, T, R, B)) target.x = R - left;
      if (SweepRight(position, move, left, top, right, bottom, L, T, R, B)) target.x = L - right;
      if (SweepUp(position, move, left, top, right, bottom, L, T, R, B)) target.y = B - top;
    }

    const Vec2 remaining{target.x - position.x, target.y - position.y};
    const Vec2 resolved = ResolveTileMove(world.map, position, remaining, left, top, right, bottom);
    o.x = resolved.x;
    o.y = resolved.y;
    DrawObject(o, world.map.cameraX, world.map.cameraY);
  }
}

void DrawCheckpointsAndDoors(GameWorld& world) {
  const float cameraX = world.map.cameraX;
  const float cameraY = world.map.cameraY;
  for (Checkpoint& c : world.checkpoints) {
    if (c.state != 0) DrawCheckpoint(c, cameraX, cameraY);
  }
  for (ExitDoor& d : world.doors) {
    if (d.state != 0) DrawDoor(d, cameraX, cameraY);
  }
}

void DrawCheckpoint(Checkpoint& checkpoint, float cameraX, float cameraY) {
  // Both bounds are exclusive. Outside the window the checkpoint is not drawn and its count does
  // not advance.
  if (!(cameraX - 64 < checkpoint.x && checkpoint.x < cameraX + 704)) return;
  if (!(cameraY - 64 < checkpoint.y && checkpoint.y < cameraY + 544)) return;
  // State 1 is the closed flower; any other non-zero state plays the opening by count.
  const SpriteRecord* image = checkpoint.state == 1
                                  ? checkpoint.closedImage
                                  : checkpoint.openingFrames[CheckpointFrame(checkpoint.count)];
  // The picture's top-left sits 16 px left of and above the checkpoint's point.
  DrawImageInt(TruncToInt(checkpoint.x - cameraX - 16), TruncToInt(checkpoint.y - cameraY - 16),
               HandleOf(image), 1);
  // The opening plays once and holds its last frame.
  if (checkpoint.state == 2 && checkpoint.count <= 15) ++checkpoint.count;
}

void DrawDoor(ExitDoor& door, float cameraX, float cameraY) {
  if (!(cameraX - 72 < door.x && door.x < cameraX + 712)) return;
  if (!(cameraY - 72 < door.y && door.y < cameraY + 552)) return;
  const SpriteRecord* image = nullptr;
  bool drawn = true;
  // Frame count 0, the stage 1 door, shows the closed picture in every non-zero state and never
  // advances its count.
  if (door.frameCount == 0) {
    image = door.closedImage;
  } else if (door.frameCount == 3 || door.frameCount == 4) {
    if (door.state == 1) {
      image = door.closedImage;
    } else if (door.state == 2) {
      int frame;
      // With three frames the counts split 0-4, 5-8 and 9 and up; with four frames they split 0-2,
      // 3-5, 6-8 and 9 and up. The count stops at 13 below, which holds the last frame.
      if (door.frameCount == 3) frame = door.count <= 4 ? 0 : door.count <= 8 ? 1 : 2;
      else frame = door.count <= 2 ? 0 : door.count <= 5 ? 1 : door.count <= 8 ? 2 : 3;
      image = door.openingFrames[frame];
    } else {
      drawn = false;
    }
  } else {
    drawn = false;  // no door is set up with other frame counts
  }
  if (drawn) {
    DrawImageInt(TruncToInt(door.x - cameraX - 18), TruncToInt(door.y - cameraY - 36),
                 HandleOf(image), 1);
  }
  if ((door.frameCount == 3 || door.frameCount == 4) && door.state == 2 && door.count <= 12) {
    ++door.count;
  }
}

void DrawFrozenObjects(GameWorld& world) {
  DrawCheckpointsAndDoors(world);
  for (const StageObject& o : world.objects) {
    if (o.active) DrawObject(o, world.map.cameraX, world.map.cameraY);
  }
}

void SetUpDoor(GameWorld& world, float x, float y) {
  // Only door slot 0 is set up, whatever doorCount holds. A stage outside 1-3 leaves the door as
  // it was but is still counted.
  ExitDoor& door = world.doors[0];
  const int stage = world.stage;
  if (stage >= 1 && stage <= 3) {
    const int row = stage - 1;
    // Each row holds the closed picture at index 0 and the opening frames from index 1, so stage
    // 3's row needs five pictures.
    door.closedImage = &world.DoorSprites[row][0];
    door.frameCount = stage == 1 ? 0 : stage == 2 ? 3 : 4;
    for (int k = 0; k < door.frameCount; ++k) door.openingFrames[k] = &world.DoorSprites[row][k + 1];
    door.x = x;
    door.y = y;
    door.state = 1;
  }
  ++world.doorCount;
}
