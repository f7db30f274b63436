// The one play-state record and every entity record in it. All play state
// lives in one statically allocated GameWorld; every table is a fixed-capacity
// array whose slots carry an active flag or a state.
#pragma once
#include <cstdint>

// ---- capacities -------------------------------------------------------------
// A map cell is a square of 36 px; the view is 640 by 480 px.
constexpr int TileSize = 36;
constexpr int ViewWidth = 640;
constexpr int ViewHeight = 480;

// The sizes of the fixed tables; a ring hands out its slots up to its last.
constexpr int TileKindCount = 50;
constexpr int BulletCapacity = 100;       // slots 0-99 handed out
constexpr int BeamCapacity = 100;         // slots 0-98 handed out
constexpr int BeamRingLast = 98;
constexpr int EnemyCapacity = 100;        // slots 0-98 handed out
constexpr int EnemyRingLast = 98;
constexpr int ObjectCapacity = 70;
constexpr int EffectCapacity = 100;
constexpr int AttackBoxCapacity = 20;
constexpr int CheckpointCapacity = 10;
constexpr int DoorCapacity = 10;
constexpr int PlacementCapacity = 200;
constexpr int BulletSpriteCount = 100;
constexpr int EnemyTypeCount = 70;
constexpr int AnimatedTypeCount = 20;     // only types 0-19 have frames
constexpr int MaxEnemyFrames = 5;
constexpr int ObjectTypeCount = 50;
constexpr int BossPoseCapacity = 162;
constexpr int PlayerSpriteCount = 39;
constexpr int FlowerSpriteCount = 6;
constexpr int GaugeSteps = 12;
constexpr int SettingsSlots = 10;
constexpr int MaxLife = 12;

// ---- pictures -------------------------------------------------------------------

// One picture of play with its hit data. Fields a loader does not set stay 0.
struct SpriteRecord {
  int32_t id = 0;          // type id in EnemyTypes, 100 + pose in BossPoses, else 0
  int32_t handle = 0;      // 0 never loaded, -1 failed to load
  int32_t width = 0, height = 0;
  int32_t radius = 0;      // hit radius
  int32_t knockback = 0;   // knockback speed given to the player; an enemy type's weight
  int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;  // offsets from the centre
  int32_t frameCount = 0;  // enemy types only
};

// A side is solid when its attribute is positive and odd; 3 is a spike side.
struct TileDef {
  int32_t image = 0;
  int32_t top = 0, left = 0, right = 0, bottom = 0;
};

// The area being played: its tile kinds, grid, backgrounds, gate and camera.
struct StageMap {
  TileDef tiles[TileKindCount] = {};     // tile id n is entry n-1
  int32_t gateFrames[8] = {};
  int32_t gateFrameSets[3][8] = {};
  int32_t* grid = nullptr;               // width*height ids, row-major, owned
  int32_t backgroundWidth = 0, backgroundHeight = 0;
  SpriteRecord background;
  SpriteRecord frontBackground;          // handle -1 when the area has none
  int32_t loadedStage = 0, loadedArea = 0;
  int32_t hasGate = 0;
  int32_t mapCounter = 0;                // gate animation counter
  int32_t width = 0, height = 0;         // in tiles
  float cameraX = 0, cameraY = 0;        // top-left of the view, stage pixels
  int32_t startColumn = 0, startRow = 0;
  int32_t gateColumn = 0, gateRow = 0;  // -200 when the area has no gate
};

// ---- settings -------------------------------------------------------------------

// Ten slots: 0-3 key codes (unused), 4 unused, 5 effect volume, 6 music volume,
// 7 and 8 stored only, 9 retry mode.
struct Settings {
  int32_t slot[SettingsSlots] = {};
};
// The settings slots the game reads.
enum SettingsSlot { SlotSeVolume = 5, SlotBgmVolume = 6, SlotRetryMode = 9 };
// Where a miss restarts: at the last checkpoint, or at the stage's first area.
enum RetryMode { RetryAtCheckpoint = 0, RetryAtFirstArea = 1 };

// ---- projectiles ------------------------------------------------------------------

// An enemy bullet: moves, accelerates and turns each step.
struct Bullet {
  float x = 0, y = 0;                    // centre
  int32_t state = 0;                     // 0 free, 1 flying
  const SpriteRecord* sprite = nullptr;  // a BulletSprites entry
  float rotation = 0;                    // radians
  int32_t frameCount = 0;
  float vx = 0, vy = 0;
  float ax = 0, ay = 0;
  float spin = 0;                        // radians per frame
  int32_t blendMode = 0;
  uint8_t vanishOnHit = 0;
  int32_t canHit = 0;
  uint8_t hidden = 0;
};

// A beam: a rotated rectangle around its origin that can grow.
struct Beam {
  float x = 0, y = 0;                    // origin
  int32_t active = 0;
  const SpriteRecord* sprite = nullptr;
  float rotation = 0;                    // radians
  float vx = 0, vy = 0;
  float ax = 0, ay = 0;
  float pivot = 0;                       // share of the length ahead of the origin
  float spin = 0;
  int32_t blendMode = 0;
  float length = 0, lengthGrowth = 0;
  float width = 0, widthGrowth = 0;
  float hitHalfWidth = 0;
  int32_t canHit = 0;
};

// The player's needle: one at a time.
struct Needle {
  float x = 0, y = 0;                    // top-left of the image
  int32_t state = 0;                     // 0 none, 1 flying, 2 spent
  const SpriteRecord* sprite = nullptr;  // enemy type 2
  int32_t frameCount = 0;
  float vx = 0, vy = 0;
  int32_t direction = 0;                 // 0 right, 1 left
  int32_t damage = 0;
};

// The player's bomb: one at a time, flying then exploding.
struct Bomb {
  float x = 0, y = 0;                    // reference point
  int32_t state = 0;                     // 0 none, 1 flying, 2 exploding
  const SpriteRecord* sprite = nullptr;  // enemy type 10
  int32_t frameCount = 0;
  float vx = 0, vy = 0;
  int32_t direction = 0;
  int32_t explosionTimer = 0;
  uint8_t blast = 0;
  SpriteRecord explosionImages[5];       // only the handles are filled
};

// ---- the player -------------------------------------------------------------------

// What the player is doing; the timed actions and the knockback add 1 facing
// left.
enum PlayerAction {
  ActIdle = 0,
  ActSword = 10,          // +1 facing left
  ActThrow = 12,
  ActBomb = 14,
  ActJump = 99,
  ActRecover = 100,
  ActKnockback = 102,
  ActKnockbackEnd = 104,
};

// The player.
struct PlayerState {
  float x = 0, y = 0;                    // centre
  int32_t alive = 0;
  const SpriteRecord* bodySprite = nullptr;
  int32_t frameCount = 0;
  float vx = 0, vy = 0;
  int32_t facing = 0;                    // 0 right, 1 left
  int32_t contactFlags = 0;
  uint8_t walking = 0;
  uint8_t inAir = 0;
  uint8_t jumping = 0;
  float knockSpeed = 0;
  float knockLanded = 0;
  float knockEndCause = 0;
  int32_t invincibility = 0;
  const SpriteRecord* images[PlayerSpriteCount] = {};
  int32_t actionTimer = 0;
  int32_t action = 0;
};

// A box of the player's attack, alive for one frame.
struct AttackBox {
  int32_t kind = 0;                      // 0 free, 1 player attack
  float top = 0, left = 0, right = 0, bottom = 0;
  int32_t life = 0;
  int32_t damage = 0;
};

// ---- enemies and the boss -----------------------------------------------------------

struct GameWorld;
struct Enemy;
struct Boss;

// How an enemy moves: straight on (p1 2: does not fall, 3: neither falls nor
// collides), shuttling between the points (p1, p2) and (p3, p4), patrolling
// between x p1 and x p3, or homing in on the player.
enum EnemyMoveType { MoveStraight = 0, MoveShuttle = 1, MovePatrol = 2, MoveHoming = 3 };
// How an enemy fires every shotInterval frames: a bullet along its motion, a
// bullet at the shot angle, or a beam at the shot angle. Other types fire nothing.
enum EnemyShotType { ShotAlongMotion = 1, ShotAtAngle = 2, BeamAtAngle = 4 };
// The shot angle that aims at the player instead.
constexpr int32_t AimAtPlayer = 666;

// What a think routine is handed: the world, the record whose behaviour runs,
// the player's centre as the enemy pass began, and the boss's summon flag.
struct ThinkContext {
  GameWorld* world = nullptr;
  Enemy* enemy = nullptr;                // set for an enemy's routine
  Boss* boss = nullptr;                  // set for the boss's routine
  float playerX = 0, playerY = 0;
  uint8_t summon = 0;
};
// The behaviour routine of an enemy or the boss.
using ThinkRoutine = void (*)(ThinkContext&);

// An enemy in the enemy ring.
struct Enemy {
  float x = 0, y = 0;
  int32_t active = 0;
  const SpriteRecord* typeSprite = nullptr;
  float rotation = 0;                    // radians
  int32_t count = 0;
  float vx = 0, vy = 0;
  int32_t removalMode = 0;
  float motionX = 0, motionY = 0;
  int32_t hp = 0;
  ThinkRoutine think = nullptr;
  int32_t typeId = 0;
  SpriteRecord frames[MaxEnemyFrames];   // only the handles are filled
  int32_t moveType = 0;                  // an EnemyMoveType; -1 until SetEnemyBehaviour
  int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  int32_t phase = 0;
  int32_t shotType = 0;                  // an EnemyShotType; -1 until SetEnemyBehaviour
  int32_t bulletNumber = 0;
  int32_t shotSpeed = 0;                 // hundredths of a pixel per frame
  int32_t shotAngle = 0;                 // degrees, or AimAtPlayer
  int32_t shotInterval = 0;
  float spawnDirection = 0;              // degrees
  float spin = 0;                        // radians per frame
  int32_t facing = 0;
  int32_t knockMode = 0;
  int32_t knockCount = 0;
};

// The boss's state cycle.
enum BossState { BossWait = 0, BossBeam = 1, BossSummon = 3, BossBeamStrong = 5 };

// The boss of stage 4.
struct Boss {
  float x = 0, y = 0;
  int32_t active = 0;
  const SpriteRecord* poseSprite = nullptr;
  int32_t count = 0;
  const SpriteRecord* poseTable = nullptr;   // BossPoses
  int32_t hp = 0;
  int32_t poseIndex = 0;
  ThinkRoutine think = nullptr;
  int32_t state = 0;
};

// An enemy placement of the area file: where, when and how an enemy spawns.
struct EnemyPlacement {
  float x = 0, y = 0;
  int32_t spawnState = 0;
  int32_t rotation = 0;                  // whole degrees
  int32_t hp = 0;
  int32_t typeId = 0;
  int32_t removal = 0;
  float spin = 0;                        // radians per frame
  int32_t enemySlot = 0;
  int32_t moveType = 0;
  int32_t moveParam1 = 0, moveParam2 = 0, moveParam3 = 0, moveParam4 = 0;
  int32_t speed = 0;
  int32_t shotType = 0;
  int32_t bulletType = 0;
  int32_t shotSpeed = 0;
  int32_t shotAngle = 0;
  int32_t interval = 0;
};

// ---- stage objects, checkpoints, doors, effects -------------------------------------

// A stage object: a box that falls and lands, solid to the player and enemies.
struct StageObject {
  float x = 0, y = 0;                    // centre
  int32_t active = 0;
  const SpriteRecord* typeSprite = nullptr;
  float vx = 0, vy = 0;
};

// A checkpoint flower.
struct Checkpoint {
  float x = 0, y = 0;
  int32_t state = 0;                     // 0 empty, 1 closed, 2 opened
  const SpriteRecord* closedImage = nullptr;
  const SpriteRecord* openingFrames[5] = {};
  int32_t count = 0;
};

// The area's exit door.
struct ExitDoor {
  float x = 0, y = 0;
  int32_t state = 0;                     // 0 none, 1 closed, 2 opened
  const SpriteRecord* closedImage = nullptr;
  const SpriteRecord* openingFrames[4] = {};
  int32_t frameCount = 0;                // 0, 3 or 4
  int32_t count = 0;
};

// A short-lived picture (the hit flash) that moves, grows and fades.
struct Effect {
  float x = 0, y = 0;
  int32_t active = 0;
  const SpriteRecord* sprite = nullptr;
  int32_t age = 0;
  float vx = 0, vy = 0;
  float sizeGrowth = 0;
  int32_t alphaStep = 0;
  int32_t lifetime = 0;
  uint8_t blue = 0, green = 0, red = 0, alpha = 0;
  float size = 0;
};

// ---- the play-state record --------------------------------------------------------

// All play state of the run.
struct GameWorld {
  float moveResult[4] = {};
  uint32_t HeldKeys = 0;
  int32_t stage = 0;
  int32_t area = 0;
  int32_t areaFrames = 0;
  int32_t checkpointX = 0, checkpointY = 0;
  int32_t checkpointArea = 0, checkpointStage = 0;
  int32_t areaSettings[SettingsSlots] = {};
  StageMap map;
  int32_t life = 0;
  int32_t maxLife = 0;
  int32_t missCounter = 0;
  int32_t clearCounter = 0;
  Bullet bullets[BulletCapacity];
  int32_t bulletCursor = 0;
  Beam beams[BeamCapacity];
  int32_t beamCursor = 0;
  Boss boss;
  Enemy enemies[EnemyCapacity];
  int32_t enemyCursor = 0;
  PlayerState player;
  StageObject objects[ObjectCapacity];
  int32_t objectCount = 0;
  Needle needle;
  Bomb bomb;
  Effect effects[EffectCapacity];
  int32_t effectCursor = 0;
  AttackBox attackBoxes[AttackBoxCapacity];
  int32_t attackBoxCursor = 0;
  Checkpoint checkpoints[CheckpointCapacity];
  int32_t checkpointCount = 0;
  ExitDoor doors[DoorCapacity];
  int32_t doorCount = 0;
  SpriteRecord BulletSprites[BulletSpriteCount];
  SpriteRecord EnemyTypes[EnemyTypeCount];
  SpriteRecord EnemyFrames[AnimatedTypeCount][MaxEnemyFrames];
  SpriteRecord ObjectTypes[ObjectTypeCount];
  SpriteRecord BossPoses[BossPoseCapacity];
  SpriteRecord hitFlashSprite;
  SpriteRecord PlayerSprites[PlayerSpriteCount];
  SpriteRecord FlowerSprites[FlowerSpriteCount];
  SpriteRecord DoorSprites[3][5];
  uint8_t bossBeaten = 0;
  SpriteRecord GaugeSprites[3][GaugeSteps];
  int32_t missBanner = 0;
  SpriteRecord blackOverlay;
  int32_t musicIndex = 0;
  uint8_t pauseAllowed = 0;
  EnemyPlacement placements[PlacementCapacity];
  int32_t placementCount = 0;
};

// The one play-state record of the run.
extern GameWorld World;

// Frees every enemy, bullet and beam slot (the cursors stay): what the boss's
// defeat and the start of an area both clear.
void ClearEnemiesAndShots(GameWorld& world);
