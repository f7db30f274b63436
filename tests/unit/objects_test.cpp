// Falling stage objects, checkpoint flowers and the exit door.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/objects.h"
#include "game/world.h"
#include "platform/harness.h"

namespace {

// The world is allocated on the heap, with one object type: handle 11, 37 by 36 pixels, and a box
// of ±18. The map is an empty 20 by 15 grid in which tile 1 is solid, and each flower and door
// sprite gets its own handle so that Images() can tell which one drew. Every draw call goes to
// log_.
class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<GameWorld>();
    SpriteRecord& block = W().ObjectTypes[0];
    block.handle = 11;
    block.width = 37;  // 37 / 2 drops the remainder: 18
    block.height = 36;
    block.boxLeft = -18;
    block.boxTop = -18;
    block.boxRight = 18;
    block.boxBottom = 18;
    // An empty 20 by 15 map; tile 1 is solid on every side.
    W().map.width = 20;
    W().map.height = 15;
    // The map borrows grid_'s storage. Later edits go through FloorRow in place, so the pointer
    // set below stays valid.
    grid_.assign(20 * 15, 0);
    W().map.grid = grid_.data();
    W().map.tiles[0] = TileDef{7, 1, 1, 1, 1};
    for (int k = 0; k < 6; ++k) W().FlowerSprites[k].handle = 200 + k;
    W().DoorSprites[0][0].handle = 500;
    // Door handles run from 300 to 303 for stage 2's sprites and from 400 to 404 for stage 3's;
    // stage 1 has only 500.
    for (int k = 0; k < 4; ++k) W().DoorSprites[1][k].handle = 300 + k;
    for (int k = 0; k < 5; ++k) W().DoorSprites[2][k].handle = 400 + k;
    SetDrawLog(&log_);
  }
  void TearDown() override {
    // The draw log and the grid pointer are cleared before the fixture's vectors are destroyed.
    SetDrawLog(nullptr);
    W().map.grid = nullptr;
  }
  GameWorld& W() { return *world_; }
  StageObject& Place(int slot, float x, float y) {
    StageObject& o = W().objects[slot];
    // The slot is reset to default values first, so nothing from an earlier Place or test carries
    // over.
    o = StageObject{};
    o.x = x;
    o.y = y;
    o.active = 1;
    o.typeSprite = &W().ObjectTypes[0];
    return o;
  }
  void FloorRow(int row) {
    // A grid value of 1 selects tiles[0], the solid tile. Row 10's top lies at 360, which is 36
    // pixels a row.
    for (int c = 0; c < 20; ++c) grid_[row * 20 + c] = 1;
  }
  std::vector<int> Images() const {
    std::vector<int> images;
    for (const DrawCall& c : log_) images.push_back(c.image);
    return images;
  }

  std::unique_ptr<GameWorld> world_;
  std::vector<int32_t> grid_;
  std::vector<DrawCall> log_;
};

// ---- stage objects ------------------------------------------------------------------

TEST_F(ObjectsTest, ObjectWithNothingBelowFallsEightPixelsAFrameForGood) {
  Place(0, 100, 100);
  W().map.cameraX = 0.5f;
  W().map.cameraY = 10.25f;
  UpdateStageObjects(W());
  EXPECT_EQ(W().objects[0].x, 100.0f);
  EXPECT_EQ(W().objects[0].y, 108.0f);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].op, "DrawImageInt");
  EXPECT_EQ(log_[0].image, 11);
  EXPECT_EQ(log_[0].transparent, 1);
  // The draw position is the centre minus the half size of 18 and the camera offset, then
  // truncated.
  EXPECT_EQ(log_[0].args[0], 81.0f);  // 100 - 18 - 0.5 = 81.5, truncated
  EXPECT_EQ(log_[0].args[1], 79.0f);  // 108 - 18 - 10.25 = 79.75, truncated
  // After 99 more frames the object has fallen 100 × 8 = 800 pixels, from 100 to 900.
  for (int i = 1; i < 100; ++i) UpdateStageObjects(W());
  EXPECT_EQ(W().objects[0].y, 900.0f) << "below the map it goes on falling";
  EXPECT_EQ(W().objects[0].active, 1);
  EXPECT_EQ(log_.size(), 100u) << "drawn every frame, in view or not";
}

TEST_F(ObjectsTest, ObjectsStackOnATileFloor) {
  FloorRow(10);  // top at 360
  // The bottom is 342 + 18 = 360, exactly on the floor top, so this object does not move.
  Place(1, 100, 342);  // resting on the floor
  Place(0, 100, 290);  // falls onto it
  // Slot 0 falls to 298 and then stops at 306, where its bottom of 324 meets slot 1's top, 342 −
  // 18.
  const float expected[] = {298, 306, 306, 306};
  for (float y : expected) {
    UpdateStageObjects(W());
    EXPECT_EQ(W().objects[0].y, y);
    EXPECT_EQ(W().objects[1].y, 342.0f);
  }
  EXPECT_EQ(W().objects[0].x, 100.0f);
}

TEST_F(ObjectsTest, AnObjectLandsOnOneThatFallsBeforeIt) {
  FloorRow(10);
  Place(0, 100, 250);  // slot 0 falls first, onto the floor
  Place(1, 100, 150);  // slot 1 lands on it
  // Slot 0 settles at 342 on the floor; slot 1 then stops at 306 on top of it. Forty frames are
  // more than either fall needs.
  for (int i = 0; i < 40; ++i) UpdateStageObjects(W());
  EXPECT_EQ(W().objects[0].y, 342.0f);
  EXPECT_EQ(W().objects[1].y, 306.0f);
}

TEST_F(ObjectsTest, LaterSlotDecidesOnTheSameAxis) {
  // Object 0 (bottom 118) falls 8 px over two objects whose tops lie at 120
  // and 122; both are hit, the later slot sets the stopping height.
  const struct {
    float top1, top2, expected;
  } cases[] = {{122, 120, 102}, {120, 122, 104}};
  for (const auto& c : cases) {
    Place(0, 100, 100);
    Place(1, 70, c.top1 + 18);
    Place(2, 130, c.top2 + 18);
    UpdateStageObjects(W());
    EXPECT_EQ(W().objects[0].y, c.expected) << c.top1 << " / " << c.top2;
  }
}

TEST_F(ObjectsTest, AVelocityReplacesTheFall) {
  StageObject& o = Place(0, 100, 100);
  // Any nonzero velocity is applied instead of the 8-pixel fall, so y stays at 100 in this frame.
  o.vx = 4;
  UpdateStageObjects(W());
  EXPECT_EQ(o.x, 104.0f);
  EXPECT_EQ(o.y, 100.0f);
}

TEST_F(ObjectsTest, InactiveObjectsNeitherMoveNorHold) {
  Place(0, 100, 100);
  StageObject& below = Place(1, 100, 140);
  below.active = 0;
  for (int i = 0; i < 3; ++i) UpdateStageObjects(W());
  // An inactive object is passed through: 100 + 3 × 8 = 124. It is not drawn either, which leaves
  // one call per frame.
  EXPECT_EQ(W().objects[0].y, 124.0f);
  EXPECT_EQ(below.y, 140.0f);
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(ObjectsTest, FrozenDrawingMovesNothingAndDrawsObjectsLast) {
  Place(0, 100, 100);
  Place(3, 200, 50);
  Checkpoint& c = W().checkpoints[0];
  c.x = 300;
  c.y = 300;
  c.state = 1;
  c.closedImage = &W().FlowerSprites[0];
  W().stage = 2;
  SetUpDoor(W(), 400, 400);
  DrawFrozenObjects(W());
  // The checkpoint is drawn first (200), then stage 2's closed door (300), then the objects in
  // slot order at 100 − 18 = 82 and 200 − 18 = 182.
  EXPECT_EQ(Images(), (std::vector<int>{200, 300, 11, 11}));
  EXPECT_EQ(log_[2].args[0], 82.0f);
  EXPECT_EQ(log_[2].args[1], 82.0f);
  EXPECT_EQ(log_[3].args[0], 182.0f);
  EXPECT_EQ(W().objects[0].y, 100.0f);
  EXPECT_EQ(W().objects[3].y, 50.0f);
}

// ---- checkpoints ----------------------------------------------------------------------

class CheckpointTest : public ObjectsTest {
 protected:
  Checkpoint& Flower(int slot, float x, float y, int state, int count) {
    Checkpoint& c = W().checkpoints[slot];
    c.x = x;
    c.y = y;
    c.state = state;
    c.count = count;
    c.closedImage = &W().FlowerSprites[0];
    // The closed image is handle 200 and the five opening frames are handles 201 to 205.
    for (int k = 0; k < 5; ++k) c.openingFrames[k] = &W().FlowerSprites[k + 1];
    return c;
  }
};

TEST_F(CheckpointTest, ImageAndCountByStateAndCount) {
  const struct {
    int state, count, image, countAfter;
  } cases[] = {
      {1, 0, 200, 0},   {1, 9, 200, 9},   {2, 0, 201, 1},   {2, 3, 201, 4},   {2, 4, 202, 5},
      {2, 6, 202, 7},   {2, 7, 203, 8},   {2, 9, 203, 10},  {2, 10, 204, 11}, {2, 12, 204, 13},
      {2, 13, 205, 14}, {2, 15, 205, 16}, {2, 16, 205, 16}, {2, 40, 205, 40},
  };
  for (const auto& c : cases) {
    log_.clear();
    Checkpoint& cp = Flower(0, 100, 100, c.state, c.count);
    DrawCheckpoint(cp, 0, 0);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].image, c.image) << "state " << c.state << " count " << c.count;
    EXPECT_EQ(cp.count, c.countAfter) << "state " << c.state << " count " << c.count;
  }
}

TEST_F(CheckpointTest, OpeningPlaysFourThenThreeFramesEachAndHolds) {
  Checkpoint& cp = Flower(0, 100, 100, 2, 0);
  for (int i = 0; i < 20; ++i) DrawCheckpoint(cp, 0, 0);
  const std::vector<int> expected = {201, 201, 201, 201, 202, 202, 202, 203, 203, 203,
                                     204, 204, 204, 205, 205, 205, 205, 205, 205, 205};
  EXPECT_EQ(Images(), expected);
  // The count rises once per draw until it reaches 16 and stays there.
  EXPECT_EQ(cp.count, 16);
}

TEST_F(CheckpointTest, DrawingPositionTruncatesTowardZero) {
  const struct {
    float x, y, cameraX, cameraY;
    float drawnX, drawnY;
  } cases[] = {
      {100.7f, 50.2f, 0.5f, 0.25f, 84, 33},
      {10.5f, 5.5f, 0, 0, -5, -10},  // -5.5 and -10.5 go to -5 and -10
      {1000, 700, 900, 500, 84, 184},
  };
  for (const auto& c : cases) {
    log_.clear();
    DrawCheckpoint(Flower(0, c.x, c.y, 1, 0), c.cameraX, c.cameraY);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].args[0], c.drawnX);
    EXPECT_EQ(log_[0].args[1], c.drawnY);
    EXPECT_EQ(log_[0].transparent, 1);
  }
}

TEST_F(CheckpointTest, DrawingWindowIsStrict) {
  const struct {
    float x, y;
    bool drawn;
  } cases[] = {
      {-64, 100, false}, {-63.5f, 100, true}, {704, 100, false}, {703.5f, 100, true},
      {100, -64, false}, {100, -63.5f, true}, {100, 544, false}, {100, 543.5f, true},
  };
  for (const auto& c : cases) {
    log_.clear();
    Checkpoint& cp = Flower(0, c.x + 50, c.y + 20, 2, 0);
    DrawCheckpoint(cp, 50, 20);
    EXPECT_EQ(log_.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
    // Outside the window the checkpoint is neither drawn nor counted.
    EXPECT_EQ(cp.count, c.drawn ? 1 : 0) << "outside the window the opening waits";
  }
}

TEST_F(CheckpointTest, CheckpointsThenDoorsInSlotOrderWithTheMapCamera) {
  Flower(2, 300, 300, 1, 0);
  Flower(0, 100, 100, 2, 16);
  // State 0 marks an empty slot, which draws nothing.
  Flower(1, 200, 200, 0, 0);  // empty slot
  W().stage = 3;
  SetUpDoor(W(), 400, 400);
  W().map.cameraX = 10;
  W().map.cameraY = 20;
  DrawCheckpointsAndDoors(W());
  // Checkpoints come first in slot order: slot 0 at 100 − 10 − 16 = 74. The door comes after them,
  // at 400 − 10 − 18 = 372 and 400 − 20 − 36 = 344.
  EXPECT_EQ(Images(), (std::vector<int>{205, 200, 400}));
  EXPECT_EQ(log_[0].args[0], 74.0f);
  EXPECT_EQ(log_[0].args[1], 64.0f);
  EXPECT_EQ(log_[2].args[0], 372.0f);
  EXPECT_EQ(log_[2].args[1], 344.0f);
}

// ---- doors --------------------------------------------------------------------------------

TEST_F(ObjectsTest, SetUpDoorByStage) {
  const struct {
    int stage;
    int state, closed, frameCount;
    int frames[4];
  } cases[] = {
      {1, 1, 500, 0, {0, 0, 0, 0}},
      {2, 1, 300, 3, {301, 302, 303, 0}},
      {3, 1, 400, 4, {401, 402, 403, 404}},
      {4, 0, 0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage);
    W().doors[0] = ExitDoor{};
    W().doors[0].count = 9;
    W().doorCount = 0;
    W().stage = c.stage;
    SetUpDoor(W(), 120, 240);
    const ExitDoor& d = W().doors[0];
    EXPECT_EQ(d.state, c.state);
    EXPECT_EQ(d.closedImage ? d.closedImage->handle : 0, c.closed);
    EXPECT_EQ(d.frameCount, c.frameCount);
    for (int k = 0; k < c.frameCount; ++k) EXPECT_EQ(d.openingFrames[k]->handle, c.frames[k]);
    EXPECT_EQ(d.x, c.state ? 120.0f : 0.0f);
    EXPECT_EQ(d.y, c.state ? 240.0f : 0.0f);
    EXPECT_EQ(d.count, 9) << "the count is left as it was";
    EXPECT_EQ(W().doorCount, 1);
  }
  W().stage = 2;
  SetUpDoor(W(), 500, 600);
  // The door is always written to doors[0], while doorCount keeps rising with each call.
  EXPECT_EQ(W().doors[0].x, 500.0f) << "a second door line overwrites the first";
  EXPECT_EQ(W().doors[1].state, 0);
  EXPECT_EQ(W().doorCount, 2);
}

TEST_F(ObjectsTest, DoorOpeningAnimations) {
  const struct {
    int stage;
    std::vector<int> images;
    int countAfter;
  } cases[] = {
      {1, std::vector<int>(15, 500), 0},
      {2, {301, 301, 301, 301, 301, 302, 302, 302, 302, 303, 303, 303, 303, 303, 303}, 13},
      {3, {401, 401, 401, 402, 402, 402, 403, 403, 403, 404, 404, 404, 404, 404, 404}, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage);
    log_.clear();
    W().stage = c.stage;
    SetUpDoor(W(), 200, 200);
    ExitDoor& d = W().doors[0];
    d.state = 2;
    d.count = 0;
    for (int i = 0; i < 15; ++i) DrawDoor(d, 0, 0);
    EXPECT_EQ(Images(), c.images);
    EXPECT_EQ(d.count, c.countAfter);
  }
}

TEST_F(ObjectsTest, DoorImageByState) {
  const struct {
    int stage, state;
    bool drawn;
    int image;
  } cases[] = {
      {1, 1, true, 500}, {1, 2, true, 500}, {1, 3, true, 500}, {2, 1, true, 300},
      {2, 3, false, 0},  {3, 1, true, 400}, {3, 7, false, 0},
  };
  for (const auto& c : cases) {
    log_.clear();
    W().stage = c.stage;
    SetUpDoor(W(), 200, 200);
    ExitDoor& d = W().doors[0];
    d.state = c.state;
    d.count = 5;
    DrawDoor(d, 0, 0);
    ASSERT_EQ(log_.size(), c.drawn ? 1u : 0u) << "stage " << c.stage << " state " << c.state;
    if (c.drawn) {
      EXPECT_EQ(log_[0].image, c.image);
    }
    EXPECT_EQ(d.count, 5);
  }
}

TEST_F(ObjectsTest, DoorWindowAndPosition) {
  W().stage = 2;
  SetUpDoor(W(), 0, 0);
  ExitDoor& d = W().doors[0];
  const struct {
    float x, y;
    bool drawn;
  } cases[] = {
      {-72, 100, false}, {-71.5f, 100, true}, {712, 100, false}, {711.5f, 100, true},
      {100, -72, false}, {100, -71.5f, true}, {100, 552, false}, {100, 551.5f, true},
  };
  for (const auto& c : cases) {
    log_.clear();
    d.x = c.x + 30;
    d.y = c.y + 40;
    d.state = 2;
    d.count = 0;
    DrawDoor(d, 30, 40);
    EXPECT_EQ(log_.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
    EXPECT_EQ(d.count, c.drawn ? 1 : 0);
  }
  log_.clear();
  d.x = 100.9f;
  d.y = 20.5f;
  d.state = 1;
  DrawDoor(d, 0.5f, 0);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].args[0], 82.0f);   // 100.9 - 0.5 - 18 = 82.4
  EXPECT_EQ(log_[0].args[1], -15.0f);  // 20.5 - 36 = -15.5, toward zero
  EXPECT_EQ(log_[0].transparent, 1);
}

}  // namespace
