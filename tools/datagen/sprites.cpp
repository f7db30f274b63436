// Pictures of play: the player, enemies, boss, objects, projectiles, gauge,
// flowers, doors, tiles, gates and backgrounds.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace datagen {

namespace {

constexpr float Pi = 3.14159265f;
const Colour Ink = Rgb(20, 18, 30);

// Xorshift generator. A zero seed is replaced by 1 because xorshift never leaves the all-zero
// state. The same seed always gives the same sequence, so the backgrounds are reproducible.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 1u) {}
  uint32_t Next() { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; }
  // Keeps the top 24 bits and divides by 2^24, which gives a value in [0, 1) that never reaches 1.
  float Unit() { return (Next() >> 8) / 16777216.0f; }
  float Range(float a, float b) { return a + (b - a) * Unit(); }
};

float Rad(float deg) { return deg * Pi / 180.0f; }

// A limb with a dark outline so it reads on any background.
void Limb(Canvas& c, float ax, float ay, float bx, float by, float thick, Colour col) {
  // The outline is drawn first and 2 px thicker, so the coloured line on top leaves a 1 px Ink rim
  // on each side.
  c.Line(ax, ay, bx, by, thick + 2.0f, Ink);
  c.Line(ax, ay, bx, by, thick, col);
}

// Stamps the polygon in Ink four times, shifted one pixel left, right, up and down, then draws it
// in col on top, which leaves a 1 px outline. xy holds x,y pairs and must have an even count,
// because the loop reads o[i + 1].
void OutlinedPolygon(Canvas& c, std::vector<float> xy, Colour col) {
  for (int d = 0; d < 4; ++d) {
    std::vector<float> o = xy;
    for (size_t i = 0; i < o.size(); i += 2) {
      o[i] += (d == 0 ? -1.0f : d == 1 ? 1.0f : 0.0f);
      o[i + 1] += (d == 2 ? -1.0f : d == 3 ? 1.0f : 0.0f);
    }
    c.FillPolygon(o, Ink);
  }
  c.FillPolygon(xy, col);
}

void OutlinedEllipse(Canvas& c, float cx, float cy, float rx, float ry, Colour col) {
  // The Ink ellipse is 1.2 px larger on each axis, so it shows as a thin rim around the coloured
  // one.
  c.FillEllipse(cx, cy, rx + 1.2f, ry + 1.2f, Ink);
  c.FillEllipse(cx, cy, rx, ry, col);
}

// ---- Player ---------------------------------------------------------------

enum class Item { None, Sword, Needle, Bomb };

// Coordinates are in player-canvas pixels, with y growing downward. The defaults form a plain
// standing pose facing right with both feet at y 63. A positive bob moves the upper body down, and
// lean moves the head right.
struct Pose {
  float bob = 0, lean = 0;
  float backFootX = 11, backFootY = 63, frontFootX = 21, frontFootY = 63;
  float backBend = 2, frontBend = 2;
  float backHandX = 9, backHandY = 40, frontHandX = 23, frontHandY = 40;
  bool blink = false, hurt = false;
  Item item = Item::None;
  float swordAngle = 0, swordLength = 30;
  float trailFrom = 0, trailTo = 0;  // sword arc, degrees; equal means none
  // Any negative bombX means no bomb is in flight, as the test in DrawPlayerPose shows.
  float bombX = -1, bombY = -1;      // a bomb that has left the hand
  int speedLines = 0;
};

const Colour Skin = Rgb(255, 214, 170), Hair = Rgb(125, 55, 30), Tunic = Rgb(40, 105, 235),
             TunicDark = Rgb(25, 65, 160), Scarf = Rgb(235, 40, 50), Legs = Rgb(70, 55, 90),
             Boot = Rgb(95, 55, 25), Blade = Rgb(200, 235, 255), Hilt = Rgb(230, 180, 40);

// Draws the body, then a highlight toward the upper left, then a fuse toward the upper right with
// a glowing spark at its tip. The fuse reaches 1.5r above the centre, so callers leave room above.
void DrawBomb(Canvas& c, float x, float y, float r) {
  OutlinedEllipse(c, x, y, r, r, Rgb(40, 40, 55));
  c.FillCircle(x - r * 0.35f, y - r * 0.35f, r * 0.3f, Rgb(140, 140, 170));
  c.Line(x + r * 0.5f, y - r * 0.8f, x + r * 0.9f, y - r * 1.4f, 1.6f, Rgb(150, 110, 60));
  c.Glow(x + r * 0.95f, y - r * 1.5f, 4.0f, Rgb(255, 220, 80));
  c.FillCircle(x + r * 0.95f, y - r * 1.5f, 1.2f, Rgb(255, 255, 200));
}

// Paints back to front, and the order carries the depth. Back arm and leg come before the tunic,
// the front leg and head after it, the sword before the front arm so the hand covers the grip, and
// the effects come last.
void DrawPlayerPose(Canvas& c, const Pose& p) {
  // The hip takes only half of lean and bob, so the torso tilts. With lean 2 the head sits at x 18
  // and the hip at x 17.
  const float hx = 16 + p.lean, top = p.bob;
  const float shoulderX = hx, shoulderY = 26 + top;
  const float hipX = 16 + p.lean * 0.5f, hipY = 44 + top * 0.5f;
  auto leg = [&](float fx, float fy, float bend, Colour col) {
    // The knee is the midpoint of hip and foot, pushed right by bend. With hip (16,44), foot
    // (11,63) and bend 2, the knee lands at (15.5, 53.5).
    float kx = (hipX + fx) / 2 + bend, ky = (hipY + fy) / 2;
    Limb(c, hipX, hipY, kx, ky, 6, col);
    // The shin stops 2 px above the foot point, and the boot is centred there, 1.5 px forward.
    Limb(c, kx, ky, fx, fy - 2, 5.5f, col);
    OutlinedEllipse(c, fx + 1.5f, fy - 2, 4, 2.5f, Boot);
  };
  auto arm = [&](float x, float y, Colour col) {
    Limb(c, shoulderX, shoulderY, x, y, 4.5f, col);
    OutlinedEllipse(c, x, y, 2.4f, 2.4f, Skin);
  };
  // Scarf tail behind.
  c.FillPolygon({hx - 2, 21 + top, hx - 14, 24 + top + p.bob * 0.3f, hx - 12, 28 + top, hx - 2, 25 + top},
                Scarf);
  // The back arm and back leg use darker colours and are drawn before the tunic, so the torso
  // hides their upper ends.
  arm(p.backHandX, p.backHandY, TunicDark);
  leg(p.backFootX, p.backFootY, p.backBend, Shade(Legs, 0.75f));
  OutlinedPolygon(c, {hx - 7, 22 + top, hx + 7, 22 + top, hipX + 8, hipY + 2, hipX - 8, hipY + 2}, Tunic);
  c.FillRect(hipX - 8, hipY - 4, hipX + 8, hipY - 1, Rgb(90, 60, 30));  // belt
  leg(p.frontFootX, p.frontFootY, p.frontBend, Legs);
  // Head: hair, face, eye looking right.
  OutlinedEllipse(c, hx, 12 + top, 8.5f, 9, Skin);
  c.FillEllipse(hx - 2, 7 + top, 9, 5.5f, Hair);
  c.FillEllipse(hx - 7, 12 + top, 3.5f, 6, Hair);
  c.FillEllipse(hx - 9, 18 + top, 3, 4, Hair);  // ponytail
  // A hurt face takes precedence over a blink.
  if (p.hurt) {
    c.Line(hx + 2, 10 + top, hx + 6, 14 + top, 1.5f, Ink);
    c.Line(hx + 6, 10 + top, hx + 2, 14 + top, 1.5f, Ink);
    c.FillEllipse(hx + 5, 18 + top, 2, 1.5f, Rgb(120, 20, 20));
  } else if (p.blink) {
    c.Line(hx + 2, 12 + top, hx + 6, 12 + top, 1.5f, Ink);
  } else {
    c.FillEllipse(hx + 4, 12 + top, 1.6f, 2.4f, Ink);
    c.FillCircle(hx + 4.4f, 11 + top, 0.6f, Rgb(255, 255, 255));
  }
  // The collar is painted after the head so it covers the seam between head and tunic.
  c.FillRect(hx - 6, 20 + top, hx + 6, 23 + top, Scarf);
  // Sword trail behind the blade.
  if (p.item == Item::Sword && p.trailFrom != p.trailTo) {
    // Taking min and max makes the order of trailFrom and trailTo irrelevant. Strokes are drawn
    // every 2 degrees around the shoulder, from 26 to 40 px out.
    float a0 = std::min(p.trailFrom, p.trailTo), a1 = std::max(p.trailFrom, p.trailTo);
    for (float a = a0; a < a1; a += 2.0f) {
      float r = 34.0f;
      float x0 = shoulderX + std::cos(Rad(a)) * (r - 8), y0 = shoulderY + std::sin(Rad(a)) * (r - 8);
      float x1 = shoulderX + std::cos(Rad(a)) * (r + 6), y1 = shoulderY + std::sin(Rad(a)) * (r + 6);
      // k runs from 0 toward 1 across the arc, so alpha rises from 40 to about 160. For an arc
      // from -80 to -20, the last stroke at -22 has k ≈ 0.97, which gives alpha 156.
      float k = (a - a0) / std::max(1.0f, a1 - a0);
      c.Line(x0, y0, x1, y1, 2.5f, WithAlpha(Rgb(255, 255, 255), static_cast<int>(40 + 120 * k)));
    }
  }
  if (p.item == Item::Sword) {
    // Angle 0 points right and positive angles turn downward, because y grows down. The blade
    // starts 3 px out from the hand.
    float dx = std::cos(Rad(p.swordAngle)), dy = std::sin(Rad(p.swordAngle));
    float gx = p.frontHandX + dx * 3, gy = p.frontHandY + dy * 3;
    float tx = p.frontHandX + dx * p.swordLength, ty = p.frontHandY + dy * p.swordLength;
    c.Line(gx, gy, tx, ty, 5.0f, Ink);
    c.Line(gx, gy, tx, ty, 3.2f, Blade);
    // The highlight stops 2 px short of the tip, so the point keeps its outline.
    c.Line(gx, gy, tx - dx * 2, ty - dy * 2, 1.0f, Rgb(255, 255, 255));
    // The crossguard runs along the perpendicular (-dy, dx), 4 px to each side of the hand.
    c.Line(p.frontHandX - dy * 4, p.frontHandY + dx * 4, p.frontHandX + dy * 4, p.frontHandY - dx * 4,
           2.5f, Hilt);
  }
  arm(p.frontHandX, p.frontHandY, Tunic);
  if (p.item == Item::Needle) {
    c.Line(p.frontHandX - 6, p.frontHandY - 3, p.frontHandX + 8, p.frontHandY + 2, 2.4f, Ink);
    c.Line(p.frontHandX - 6, p.frontHandY - 3, p.frontHandX + 8, p.frontHandY + 2, 1.2f,
           Rgb(230, 230, 245));
  }
  // A held bomb sits 4 px above the hand.
  if (p.item == Item::Bomb) DrawBomb(c, p.frontHandX, p.frontHandY - 4, 5.5f);
  if (p.bombX >= 0) DrawBomb(c, p.bombX, p.bombY, 5.5f);
  // The lines start at x 36 or more, so they show only on the wider canvases, such as the bomb
  // frames at PlayerW + Reach = 68.
  for (int i = 0; i < p.speedLines; ++i) {
    float y = 18 + i * 8 + top;
    c.Line(36 + i * 3, y, 54 + i * 3, y - 4, 1.5f, WithAlpha(Rgb(255, 255, 255), 170));
  }
  // Three short rays fan out from (26,24) at -60, -20 and 20 degrees, between 4 and 9 px from that
  // point.
  if (p.hurt) {
    for (int i = 0; i < 3; ++i) {
      float a = Rad(-60.0f + i * 40.0f);
      c.Line(26 + std::cos(a) * 4, 24 + std::sin(a) * 4, 26 + std::cos(a) * 9, 24 + std::sin(a) * 9,
             1.6f, Rgb(255, 240, 80));
    }
  }
}

// Height is always PlayerH. Only the width varies, so the feet line up across every frame.
Canvas PlayerCanvas(const Pose& p, int width) {
  Canvas c(width, PlayerH);
  DrawPlayerPose(c, p);
  return c;
}

}  // namespace

// Produces 3 stand, 6 run, 3 jump, 11 attack, 7 throw, 1 knockback and 8 bomb frames, 39 in all,
// each named Image/player_<name>.png.
std::vector<std::pair<std::string, Canvas>> PlayerFrames() {
  std::vector<std::pair<std::string, Canvas>> out;
  auto add = [&](const std::string& name, const Pose& p, int width) {
    out.emplace_back("Image/player_" + name + ".png", PlayerCanvas(p, width));
  };
  // Standing: still, breathing, blinking.
  for (int k = 1; k <= 3; ++k) {
    Pose p;
    // Frame 1 has bob 0. Frames 2 and 3 lower the body by 1 px, and frame 3 also blinks. The hands
    // follow the bob.
    p.bob = k == 1 ? 0.0f : 1.0f;
    p.blink = k == 3;
    p.backHandY = p.frontHandY = 40 + p.bob;
    add("stand" + std::to_string(k), p, PlayerW);
  }
  // Running: a six-step leg and arm cycle.
  for (int k = 1; k <= 6; ++k) {
    // The phase steps a sixth of a turn per frame. At k = 1 (phase 0) the feet sit at x 26 and 6,
    // both on y 64.
    float ph = (k - 1) / 6.0f * 2 * Pi;
    Pose p;
    p.lean = 2;
    // The bob is taken from the absolute value of sin, so the body rises twice per cycle, once per
    // step.
    p.bob = -std::fabs(std::sin(ph)) * 2;
    p.frontFootX = 16 + 10 * std::cos(ph);
    // Each foot lifts only on its own half of the cycle, because the max clamps the other half to
    // 0. At k = 2, sin ≈ 0.87, so the front foot rises to y 58.8 while the back foot stays at 64.
    p.frontFootY = 64 - std::max(0.0f, 6 * std::sin(ph));
    p.backFootX = 16 - 10 * std::cos(ph);
    p.backFootY = 64 - std::max(0.0f, -6 * std::sin(ph));
    p.frontBend = 3 + 2 * std::sin(ph);
    p.backBend = 3 - 2 * std::sin(ph);
    // Each hand swings opposite to the foot on the same side.
    p.frontHandX = 17 - 8 * std::cos(ph);
    p.backHandX = 17 + 8 * std::cos(ph);
    p.frontHandY = p.backHandY = 38;
    add("run" + std::to_string(k), p, PlayerW);
  }
  // Jumping: crouch, rise with arms up, tucked fall.
  {
    Pose p;
    p.bob = 5;
    p.backFootX = 9; p.frontFootX = 23;
    p.backBend = -4; p.frontBend = 5;
    p.backHandX = 7; p.frontHandX = 25; p.backHandY = p.frontHandY = 44;
    add("jump1", p, PlayerW);
    Pose q;
    q.bob = -1;
    q.backFootX = 13; q.backFootY = 65; q.frontFootX = 19; q.frontFootY = 63;
    q.backBend = 0; q.frontBend = 1;
    q.backHandX = 8; q.backHandY = 12; q.frontHandX = 25; q.frontHandY = 10;
    add("jump2", q, PlayerW);
    Pose r;
    r.backFootX = 9; r.backFootY = 56; r.frontFootX = 23; r.frontFootY = 58;
    r.backBend = -5; r.frontBend = 6;
    r.backHandX = 3; r.backHandY = 28; r.frontHandX = 29; r.frontHandY = 26;
    add("jump3", r, PlayerW);
  }
  // Sword stroke: wind-up behind, overhead swing, horizontal slash reaching
  // 36 px past the body, then the follow-through; the picture is wider so
  // the blade has room on the facing side.
  {
    // The fields are hand position, blade angle, blade length, trail start and end, and lean. Rows
    // with equal t0 and t1 draw no trail.
    struct S { float hx, hy, angle, len, t0, t1, lean; };
    const S strokes[11] = {
        {10, 30, -105, 30, 0, 0, -1},     {14, 27, -80, 28, 0, 0, 0},
        {20, 26, -50, 32, -80, -50, 1},   {24, 30, -20, 35, -80, -20, 2},
        {27, 34, 0, 39, -70, 0, 3},       {27, 36, 15, 37, -45, 15, 3},
        {25, 40, 35, 34, -20, 35, 3},     {22, 42, 55, 28, 10, 55, 2},
        {20, 42, 62, 24, 0, 0, 1},        {18, 40, 70, 22, 0, 0, 1},
        {17, 38, 80, 22, 0, 0, 0}};
    for (int k = 0; k < 11; ++k) {
      Pose p;
      const S& s = strokes[k];
      p.item = Item::Sword;
      p.frontHandX = s.hx; p.frontHandY = s.hy;
      p.swordAngle = s.angle; p.swordLength = s.len;
      p.trailFrom = s.t0; p.trailTo = s.t1;
      p.lean = s.lean;
      p.backFootX = 8; p.frontFootX = 24; p.frontBend = 3;
      p.backHandX = 6; p.backHandY = 36;
      add("attack" + std::to_string(k + 1), p, PlayerW + Reach);
    }
  }
  // Needle throw: arm back with the needle, forward, released, back down.
  {
    // The first four frames hold the needle and the last three show the empty hand after release.
    // Throw frames keep the narrow PlayerW width.
    const float hands[7][2] = {{5, 24}, {8, 19}, {14, 17}, {22, 22}, {29, 29}, {25, 34}, {21, 38}};
    for (int k = 0; k < 7; ++k) {
      Pose p;
      p.item = k < 4 ? Item::Needle : Item::None;
      p.frontHandX = hands[k][0]; p.frontHandY = hands[k][1];
      p.lean = k < 3 ? -1.0f : 2.0f;
      p.backFootX = 8; p.frontFootX = 24;
      p.backHandX = 9; p.backHandY = 38;
      add("throw" + std::to_string(k + 1), p, PlayerW);
    }
  }
  // Knocked back: leaning away, arms flung up, hurt face.
  {
    Pose p;
    p.hurt = true;
    p.lean = -3;
    p.bob = 1;
    p.backFootX = 6; p.backFootY = 62; p.frontFootX = 22; p.frontFootY = 60;
    p.backHandX = 5; p.backHandY = 16; p.frontHandX = 27; p.frontHandY = 14;
    add("knockback", p, PlayerW);
  }
  // Bomb throw: draw the bomb, swing it overhead, let go, follow through.
  {
    // The bomb stays in the hand for frames 1 to 5. Frame 6 draws it flying at (44,20) with speed
    // lines, and frame 7 keeps only the lines. The 68 px width leaves room for x 44.
    const float hands[8][2] = {{22, 40}, {16, 32}, {9, 22}, {15, 13}, {25, 16},
                               {31, 24}, {30, 30}, {26, 36}};
    for (int k = 0; k < 8; ++k) {
      Pose p;
      p.item = k < 5 ? Item::Bomb : Item::None;
      p.frontHandX = hands[k][0]; p.frontHandY = hands[k][1];
      if (k == 5) { p.bombX = 44; p.bombY = 20; }
      p.speedLines = (k == 5 || k == 6) ? 3 : 0;
      p.lean = k < 3 ? -1.0f : 2.0f;
      p.backFootX = 8; p.frontFootX = 24;
      p.backHandX = 8; p.backHandY = 38;
      add("bomb" + std::to_string(k + 1), p, PlayerW + Reach);
    }
  }
  return out;
}

// ---- Enemies ----------------------------------------------------------------

namespace {

// Eyes are spaced 1.3r apart, starting 0.9r left of cx. The pupil sits left and low. The brow
// slopes down toward the right and is never thinner than 1.2 px.
void AngryEyes(Canvas& c, float cx, float cy, float r, int count) {
  for (int i = 0; i < count; ++i) {
    float ex = cx - r * 0.9f + i * r * 1.3f;
    c.FillEllipse(ex, cy, r * 0.6f, r * 0.7f, Rgb(255, 255, 255));
    c.FillCircle(ex - r * 0.2f, cy + r * 0.1f, r * 0.33f, Rgb(200, 0, 20));
    c.Line(ex - r * 0.7f, cy - r * 0.9f, ex + r * 0.6f, cy - r * 0.5f, std::max(1.2f, r * 0.25f), Ink);
  }
}

Canvas EnemyShape(const EnemyType& e, int frame) {
  // Each side is at least 8 px. A box with zero or negative width or height falls back to 32x32
  // instead.
  int w = std::max(8, e.box.Width()), h = std::max(8, e.box.Height());
  if (e.box.Width() <= 0 || e.box.Height() <= 0) w = h = 32;
  Canvas c(w, h);
  // The hue argument steps 137.5 per id, so neighbouring ids get far-apart colours. For example,
  // id 1 gives 147.5 and id 2 gives 285.
  Colour body = Hsv(e.id * 137.5f + 10.0f, 0.75f, 0.92f);
  float cx = w / 2.0f, cy = h / 2.0f, rx = w / 2.0f - 2, ry = h / 2.0f - 2;
  // Frame 0, the still picture, uses phase 0. Frames 1 to 5 cover one cycle, and frame 6 repeats
  // the phase of frame 1.
  float ph = frame > 0 ? (frame - 1) / 5.0f * 2 * Pi : 0.0f;
  // The id picks one of five families. For example, id 7 gives family 2, the spiked ball.
  int family = e.id % 5;
  float eyeR = std::max(1.5f, std::min(rx, ry) * 0.28f);
  switch (family) {
    case 0: {  // slime: a squat blob that squishes
      float sq = 1.0f + 0.12f * std::sin(ph);
      // The sq terms in the centre cancel, so the centre stays at h - ry - 1.5. Only the radii
      // change: taller and narrower as sq rises, wider and flatter as it falls.
      OutlinedEllipse(c, cx, h - ry * sq - 1.5f + (sq - 1) * ry, rx / sq, ry * sq * 0.95f, body);
      c.FillEllipse(cx + rx * 0.3f, cy - ry * 0.3f, rx * 0.25f, ry * 0.15f, Shade(body, 1.5f));
      AngryEyes(c, cx - rx * 0.15f, cy, eyeR, 2);
      break;
    }
    case 1: {  // winged: a round body with flapping wings
      float flap = std::sin(ph) * 0.6f;
      Colour wing = Shade(body, 0.6f);
      // flap ranges over ±0.6, so each wing tip moves between 0.3ry and 1.5ry above the centre.
      OutlinedPolygon(c, {cx, cy, cx - rx, cy - ry * (0.9f - flap), cx - rx * 0.6f, cy + ry * 0.3f}, wing);
      OutlinedPolygon(c, {cx, cy, cx + rx, cy - ry * (0.9f - flap), cx + rx * 0.6f, cy + ry * 0.3f}, wing);
      OutlinedEllipse(c, cx, cy, rx * 0.5f, ry * 0.55f, body);
      AngryEyes(c, cx - rx * 0.15f, cy - ry * 0.05f, eyeR * 0.8f, 2);
      break;
    }
    case 2: {  // spiked ball
      float r = std::min(rx, ry) * 0.7f;
      int spikes = 8;
      for (int i = 0; i < spikes; ++i) {
        // Over one full phase cycle the spikes turn by exactly one spike spacing, 2π/8, so the
        // animation loops without a jump.
        float a = i * 2 * Pi / spikes + ph / spikes;
        // Each spike's base points sit on the 0.8r circle, ±0.6 of a half spacing from its angle.
        // The tip reaches the smaller half-axis.
        float b = a + Pi / spikes * 0.6f, d = a - Pi / spikes * 0.6f;
        OutlinedPolygon(c, {cx + std::cos(d) * r * 0.8f, cy + std::sin(d) * r * 0.8f,
                            cx + std::cos(a) * std::min(rx, ry), cy + std::sin(a) * std::min(rx, ry),
                            cx + std::cos(b) * r * 0.8f, cy + std::sin(b) * r * 0.8f},
                        Rgb(225, 225, 235));
      }
      OutlinedEllipse(c, cx, cy, r, r, body);
      AngryEyes(c, cx - r * 0.2f, cy, eyeR * 0.8f, 1);
      break;
    }
    case 3: {  // machine: a box with a visor and stepping feet
      // The feet move in opposite directions by up to 2 px each.
      float step = std::sin(ph) * 2;
      c.FillRect(cx - rx * 0.7f, h - 5 - step, cx - rx * 0.3f, h - 1, Ink);
      c.FillRect(cx + rx * 0.3f, h - 5 + step, cx + rx * 0.7f, h - 1, Ink);
      c.FillRect(1, 2, w - 1, h - 5, Ink);
      c.FillRect(2, 3, w - 2, h - 6, body);
      c.FillRect(3, 4, w - 3, 6, Shade(body, 1.4f));
      c.FillRect(3, cy - eyeR, cx + 1, cy + eyeR, Ink);
      // The visor's green channel swings from 40 to 160 with the phase, so it pulses from red
      // toward orange.
      c.FillRect(4, cy - eyeR * 0.5f, cx * 0.8f, cy + eyeR * 0.5f, Rgb(255, 40 + static_cast<int>(60 * (1 + std::sin(ph))), 40));
      break;
    }
    default: {  // ghost: a hooded drop with a wavy hem
      std::vector<float> pts;
      // Angles from π to 2π give non-positive sin, so these 17 points trace the top dome from left
      // to right.
      for (int i = 0; i <= 16; ++i) {
        float a = Pi + i * Pi / 16;
        pts.push_back(cx + std::cos(a) * rx);
        pts.push_back(cy + std::sin(a) * ry * 0.9f);
      }
      // The hem runs back from right to left, so the polygon closes without crossing itself. The
      // wave height shrinks for ghosts whose ry is under 8.
      for (int i = 0; i <= 8; ++i) {
        float x = cx + rx - i * (2 * rx / 8);
        pts.push_back(x);
        pts.push_back(h - 2 - 3 * (1 + std::sin(i * 1.6f + ph)) * 0.5f * std::min(1.0f, ry / 8));
      }
      OutlinedPolygon(c, pts, WithAlpha(body, 235));
      AngryEyes(c, cx - rx * 0.2f, cy - ry * 0.2f, eyeR, 2);
      break;
    }
  }
  return c;
}

Canvas NeedlePicture(const EnemyType& e) {
  // The minimum size is 16x6. The shaft runs the full width, with the eye ring near the left end.
  int w = std::max(16, e.box.Width()), h = std::max(6, e.box.Height());
  Canvas c(w, h);
  float cy = h / 2.0f;
  c.Line(1, cy, w - 1.5f, cy, 3.2f, Ink);
  c.Line(1.5f, cy, w - 2.0f, cy, 1.8f, Rgb(235, 235, 250));
  c.RingEllipse(3.5f, cy, 2.0f, 1.2f, 0.8f, Ink);
  return c;
}

Canvas BombPicture(const EnemyType& e) {
  int w = std::max(12, e.box.Width()), h = std::max(12, e.box.Height());
  Canvas c(w, h);
  float r = std::min(w, h) / 2.0f - 3;
  // The centre is moved left and down to leave room for the fuse at the upper right. For a 24x24
  // box, r = 9 and the bomb radius is 7.2.
  DrawBomb(c, w / 2.0f - 1, h / 2.0f + 1.5f, std::max(3.0f, r * 0.8f));
  return c;
}

// The bomb's blast frames are drawn 40 px left of and 64 px above the bomb.
Canvas ExplosionFrame(int frame) {
  Canvas c(80, 80);
  const float radii[5] = {16, 28, 36, 34, 28};
  const int alpha[5] = {255, 250, 230, 170, 100};
  // Out-of-range frames clamp to the first or last picture: frame 0 draws frame 1 and frame 9
  // draws frame 5. The centre rises 4 px per frame, and the radius peaks at 36 on frame 3.
  int k = std::clamp(frame - 1, 0, 4);
  float cx = 40, cy = 56 - k * 4.0f, r = radii[k];
  c.Glow(cx, cy, r + 10, WithAlpha(Rgb(255, 120, 20), alpha[k]));
  c.FillCircle(cx, cy, r, WithAlpha(Rgb(255, 150, 30), alpha[k]));
  c.FillCircle(cx, cy, r * 0.65f, WithAlpha(Rgb(255, 230, 80), alpha[k]));
  c.FillCircle(cx, cy, r * 0.3f, WithAlpha(Rgb(255, 255, 230), alpha[k]));
  // Only the two fading frames add the five dark smoke puffs above the fireball.
  if (k >= 3)
    for (int i = 0; i < 5; ++i)
      c.FillCircle(cx - 20 + i * 10, cy - r * 0.7f, 7, WithAlpha(Rgb(90, 80, 80), 140));
  return c;
}

}  // namespace

// Ids 2 and 10 get their own pictures. Every other id gets its family shape at phase 0.
Canvas EnemyPicture(const EnemyType& e) {
  if (e.id == 2) return NeedlePicture(e);
  if (e.id == 10) return BombPicture(e);
  return EnemyShape(e, 0);
}

// Only id 10 has separate animation frames. Id 2 is animated through the family shape, like the
// other ids.
Canvas EnemyFrame(const EnemyType& e, int frame) {
  if (e.id == 10) return ExplosionFrame(frame);
  return EnemyShape(e, frame);
}

Canvas BossPose(const Box& box, int pose) {
  // Both sides are clamped to the range 96 to 1024 px.
  int w = std::clamp(box.Width(), 96, 1024), h = std::clamp(box.Height(), 96, 1024);
  Canvas c(w, h);
  // Any pose of 1 or more is the angry look: red body, yellow eyes with red pupils, steeper brows,
  // and a wider mouth that glows and has four dark stripes.
  bool angry = pose >= 1;
  Colour body = angry ? Rgb(190, 30, 45) : Rgb(110, 50, 160);
  float cx = w / 2.0f, cy = h * 0.55f, rx = w * 0.45f, ry = h * 0.42f;
  // Horns / crown.
  for (int i = -1; i <= 1; i += 2)
    OutlinedPolygon(c, {cx + i * rx * 0.3f, cy - ry * 0.7f, cx + i * rx * 0.75f, 3.0f,
                        cx + i * rx * 0.6f, cy - ry * 0.45f}, Rgb(235, 215, 150));
  OutlinedEllipse(c, cx, cy, rx, ry, body);
  c.FillEllipse(cx + rx * 0.25f, cy - ry * 0.45f, rx * 0.35f, ry * 0.18f, Shade(body, 1.35f));
  // Eyes look left, toward the player's side.
  for (int i = 0; i < 2; ++i) {
    // Both eyes sit left of the centre, at -0.5rx and -0.05rx, and the pupils are shifted further
    // left.
    float ex = cx - rx * 0.5f + i * rx * 0.45f, ey = cy - ry * 0.2f;
    c.FillEllipse(ex, ey, rx * 0.16f, ry * 0.16f, angry ? Rgb(255, 240, 60) : Rgb(255, 255, 255));
    c.FillCircle(ex - rx * 0.05f, ey, std::min(rx, ry) * 0.07f, angry ? Rgb(200, 0, 0) : Ink);
    c.Line(ex - rx * 0.18f, ey - ry * 0.24f, ex + rx * 0.15f, ey - ry * (angry ? 0.12f : 0.22f),
           std::max(2.0f, rx * 0.05f), Ink);
  }
  // Mouth on the left; it glows when the boss fires its beam.
  float mx = cx - rx * 0.45f, my = cy + ry * 0.35f;
  c.FillEllipse(mx, my, rx * 0.22f, ry * (angry ? 0.16f : 0.07f), Ink);
  if (angry) {
    c.Glow(mx - rx * 0.1f, my, rx * 0.3f, Rgb(255, 200, 60));
    c.FillEllipse(mx, my, rx * 0.12f, ry * 0.08f, Rgb(255, 250, 200));
    for (int i = 0; i < 4; ++i)
      c.Line(cx + rx * (0.1f + i * 0.15f), cy + ry * 0.1f, cx + rx * (0.2f + i * 0.15f),
             cy + ry * 0.5f, 2.0f, Rgb(80, 10, 20));
  }
  return c;
}

Canvas ObjectPicture(int type, const Box& box) {
  // Width and height are each clamped to the range 4 to 1024 px.
  int w = std::clamp(box.Width(), 4, 1024), h = std::clamp(box.Height(), 4, 1024);
  Canvas c(w, h);
  // The hue argument shifts 11 per type, so different object types get different wood tones.
  Colour wood = Hsv(30.0f + type * 11.0f, 0.6f, 0.75f);
  c.FillRect(0, 0, w, h, Ink);
  c.FillRect(1, 1, w - 1, h - 1, wood);
  // The plank width is 14% of the shorter side, never under 2. A 36x36 crate gets 5.04 px planks,
  // a border and two braces crossing corner to corner.
  float b = std::max(2.0f, std::min(w, h) * 0.14f);
  Colour plank = Shade(wood, 0.7f);
  c.StrokeRect(1, 1, w - 1, h - 1, b, plank);
  c.Line(b, b, w - b, h - b, b * 0.9f, plank);
  c.Line(w - b, b, b, h - b, b * 0.6f, plank);
  c.FillRect(1, 1, w - 1, 2, Shade(wood, 1.4f));
  return c;
}

Canvas BulletPicture(int number, int radius) {
  // A negative radius counts as 0. The side is 2r + 8 but never under 10: r = 5 gives 18 and r = 0
  // gives 10.
  int r = std::max(0, radius);
  int s = std::max(10, 2 * r + 8);
  Canvas c(s, s);
  float m = s / 2.0f;
  Colour hue = Hsv(number * 47.0f, 0.85f, 1.0f);
  c.Glow(m, m, m, hue);
  // The coloured core is at least 2 px in radius, so bullets with radius 0 still show a dot.
  c.FillCircle(m, m, std::max(2.0f, r * 1.0f), WithAlpha(hue, 230));
  c.FillCircle(m, m, std::max(1.2f, r * 0.55f), Rgb(255, 255, 255));
  return c;
}

// Stretched along a beam: the far end at the top, bright core in the middle.
Canvas BeamPicture(int number) {
  // Every row is the same, so the strip can be stretched along its length without seams.
  Canvas c(16, 64);
  Colour hue = number == 3 ? Rgb(255, 120, 60) : Hsv(number * 47.0f, 0.85f, 1.0f);
  for (int x = 0; x < 16; ++x) {
    // t is the distance from the centre line: 0.0625 next to the middle and 0.9375 at the edge
    // columns.
    float t = std::fabs(x + 0.5f - 8.0f) / 8.0f;
    // The mix weight grows with t and saturates at 1 once t reaches 0.625.
    Colour col = Mix(Rgb(255, 255, 235), hue, std::min(1.0f, t * 1.6f));
    // Alpha falls off toward the edges: about 236 at the centre columns and about 9 at the
    // outermost.
    col.a = static_cast<uint8_t>(255.0f * std::pow(1.0f - t, 1.2f));
    for (int y = 0; y < 64; ++y) c.Set(x, y, col);
  }
  return c;
}

Canvas GaugePicture(Font& f, int set, int step) {
  // set indexes this table directly, so it must be 0, 1 or 2.
  static const Colour Fill[3] = {Rgb(80, 225, 90), Rgb(255, 150, 40), Rgb(90, 200, 255)};
  Canvas c(220, 40);
  c.FillRect(0, 0, 220, 40, Rgb(10, 15, 35, 190));
  c.StrokeRect(0, 0, 220, 40, 2, Shade(Fill[set], 0.8f));
  f.Draw(c, "LIFE", 8, 11, 15, Rgb(255, 255, 255));
  // Twelve cells, 13.5 px apart, start at x 54. The last one spans 202.5 to 213.5, inside the 220
  // px width.
  for (int i = 0; i < 12; ++i) {
    float x = 54 + i * 13.5f;
    bool on = i < step;
    c.FillRect(x, 9, x + 11, 31, Ink);
    Colour col = on ? Fill[set] : Rgb(60, 60, 70);
    // With step 3, cells 0 to 2 are lit red and nine stay grey. Step 0 lights no cell, and a step
    // above 12 lights them all.
    if (on && step <= 3) col = Rgb(255, 60, 60);  // low life shows red
    c.FillRect(x + 1, 10, x + 10, 30, col);
    if (on) c.FillRect(x + 1, 10, x + 10, 14, Shade(col, 1.5f));
  }
  return c;
}

Canvas FlowerPicture(int frame) {
  Canvas c(32, 32);
  c.Line(16, 31, 16, 16, 2.5f, Rgb(40, 140, 50));
  c.FillEllipse(12, 25, 4, 2, Rgb(60, 170, 60));
  c.FillEllipse(20, 23, 4, 2, Rgb(60, 170, 60));
  // o grows 0.2 per frame, from 0 at frame 1 to 1 at frame 6.
  float o = (frame - 1) / 5.0f;
  // Frame 1, and any lower frame, draws the closed bud and returns early.
  if (frame <= 1) {
    OutlinedEllipse(c, 16, 11, 4, 7, Rgb(240, 110, 170));
    c.FillPolygon({12, 16, 16, 10, 20, 16}, Rgb(50, 160, 60));
    return c;
  }
  if (frame >= 6) c.Glow(16, 12, 16, Rgb(255, 250, 170));
  int petals = 6;
  for (int i = 0; i < petals; ++i) {
    float a = -Pi / 2 + i * 2 * Pi / petals;
    float len = 3 + 8 * o, wid = 2 + 2.5f * o;
    // Each petal's radii are blended by |cos| and |sin| so it stretches along its own direction.
    // At frame 6 the top petal is centred at (16, 5.4) with radii 4.15 and 6.5.
    OutlinedEllipse(c, 16 + std::cos(a) * len * 0.6f, 12 + std::sin(a) * len * 0.6f,
                    std::fabs(std::cos(a)) * len * 0.5f + wid * std::fabs(std::sin(a)) * 0.7f + 1,
                    std::fabs(std::sin(a)) * len * 0.5f + wid * std::fabs(std::cos(a)) * 0.7f + 1,
                    Rgb(250, 130, 190));
  }
  OutlinedEllipse(c, 16, 12, 2 + 2 * o, 2 + 2 * o, Rgb(255, 220, 50));
  return c;
}

Canvas DoorPicture(int stage, int frame, int frames) {
  Canvas c(36, 72);
  // open runs from 0 at frame 1 to 1 at the last frame. A frames value of 1 or less keeps it at 0.
  // For example, with 4 frames, frame 2 gives 1/3.
  float open = frames > 1 ? (frame - 1) / static_cast<float>(frames - 1) : 0.0f;
  // Frame of stone around the opening.
  c.FillRect(0, 0, 36, 72, Ink);
  c.FillRect(1, 1, 35, 72, Rgb(120, 115, 125));
  // The lit opening and its glow are always painted, and each door style then covers as much of
  // them as is still closed.
  c.FillRect(5, 6, 31, 72, Rgb(255, 245, 190));  // light behind the door
  c.Glow(18, 40, 20 * open + 1, Rgb(255, 255, 255));
  if (stage == 1) {  // wooden door, never drawn open
    c.FillRect(5, 6, 31, 72, Rgb(140, 85, 40));
    for (int i = 0; i < 3; ++i) c.Line(5 + 8.7f * (i + 1), 6, 5 + 8.7f * (i + 1), 72, 1.2f, Rgb(90, 50, 20));
    c.FillCircle(26, 42, 2.2f, Rgb(240, 200, 60));
  } else if (stage == 2) {  // a stone slab that slides up
    // With open 1/3 the slab's bottom edge is at y 50. At open 1 it reaches y 6, and the slab is
    // skipped.
    float bottom = 72 - 66 * open;
    if (bottom > 6) {
      c.FillRect(5, 6, 31, bottom, Rgb(100, 110, 140));
      c.FillRect(5, bottom - 3, 31, bottom, Rgb(60, 65, 90));
      c.Line(9, 14, 27, 14, 1.5f, Rgb(150, 160, 190));
    }
  } else {  // metal doors that part in the middle
    // Each leaf shrinks from 13 px to 0 as open goes from 0 to 1. Seam lines are drawn only while
    // a leaf is wider than 1 px.
    float half = 13 * (1 - open);
    c.FillRect(5, 6, 5 + half, 72, Rgb(150, 160, 175));
    c.FillRect(31 - half, 6, 31, 72, Rgb(150, 160, 175));
    if (half > 1) {
      c.Line(5 + half, 6, 5 + half, 72, 1.2f, Ink);
      c.Line(31 - half, 6, 31 - half, 72, 1.2f, Ink);
    }
  }
  return c;
}

Canvas TilePicture(const TileKind& t) {
  Canvas c(36, 36);
  // A side counts as solid when its value is positive and odd. The value 3, which marks spikes, is
  // odd, so spiked sides are solid too.
  auto solid = [](int a) { return a > 0 && a % 2 == 1; };
  bool top = solid(t.top), left = solid(t.left), right = solid(t.right), bottom = solid(t.bottom);
  // A colour of its own for each tile id, so neighbouring kinds read apart.
  static const Colour Base[12] = {Rgb(150, 100, 55), Rgb(115, 75, 45),  Rgb(130, 130, 145),
                                   Rgb(175, 120, 60), Rgb(120, 50, 60),  Rgb(120, 50, 60),
                                   Rgb(120, 50, 60),  Rgb(200, 205, 225), Rgb(80, 140, 80),
                                   Rgb(95, 85, 115),  Rgb(140, 80, 75),  Rgb(90, 110, 145)};
  // Ids 13 and up reuse the 12 base colours, so id must be at least 1 for the index to stay in
  // range.
  Colour base = Base[(t.id - 1) % 12];
  // Each later round of 12 ids gets a shade factor in turn: id 13 gets 0.9, id 25 gets 1.0 and id
  // 37 gets 0.8.
  if (t.id > 12) base = Shade(base, 0.8f + 0.1f * ((t.id - 1) / 12 % 3));
  if (!top && !left && !right && !bottom) {
    // Scenery that nothing stands on, drawn without a frame so it reads as
    // part of the background: a cloud, a hanging vine or a barred window.
    switch (t.id % 3) {
      case 2: {  // cloud
        Colour puff = Rgb(250, 250, 255, 220);
        c.FillEllipse(18, 22, 16, 9, puff);
        c.FillCircle(12, 17, 8, puff);
        c.FillCircle(23, 14, 9, puff);
        c.FillEllipse(18, 27, 15, 4, Rgb(215, 220, 235, 220));
        break;
      }
      case 0: {  // hanging vine
        Colour stem = Rgb(50, 120, 55), leaf = Rgb(80, 170, 80);
        c.Line(18, 0, 15, 18, 2.5f, stem);
        c.Line(15, 18, 19, 34, 2.5f, stem);
        for (int k = 0; k < 4; ++k) {
          float y = 6.0f + 8.0f * k, x = k % 2 ? 19.0f : 14.0f;
          c.FillEllipse(k % 2 ? x + 5 : x - 5, y, 5, 2.5f, leaf);
        }
        break;
      }
      default: {  // barred window
        c.FillRect(8, 4, 28, 32, Rgb(40, 35, 60, 230));
        c.FillEllipse(18, 8, 10, 6, Rgb(40, 35, 60, 230));
        c.FillRect(10, 8, 26, 30, Rgb(255, 215, 120, 200));
        c.FillRect(17, 4, 19, 32, Rgb(40, 35, 60));
        c.FillRect(8, 17, 28, 19, Rgb(40, 35, 60));
        break;
      }
    }
    return c;
  }
  // Only a solid, unspiked top with the other sides open is drawn as a ledge. A spiked top falls
  // through to the block code.
  if (top && !left && !right && !bottom && t.top != 3) {
    // A ledge: a plank on top with posts below.
    c.FillRect(0, 0, 36, 11, Ink);
    c.FillRect(0, 1, 36, 10, Rgb(175, 120, 60));
    c.FillRect(0, 1, 36, 3, Rgb(220, 170, 100));
    c.FillRect(6, 11, 10, 36, WithAlpha(Rgb(110, 70, 35), 200));
    c.FillRect(26, 11, 30, 36, WithAlpha(Rgb(110, 70, 35), 200));
    return c;
  }
  // A solid block; spiked sides give up a band to their spikes.
  const float band = 12;
  // Each spiked side moves the block edge in by 12 px. With top = 3 the block spans y 12 to 36,
  // and the spikes fill the band above.
  float x0 = t.left == 3 ? band : 0, x1 = t.right == 3 ? 36 - band : 36;
  float y0 = t.top == 3 ? band : 0, y1 = t.bottom == 3 ? 36 - band : 36;
  bool spiky = t.top == 3 || t.left == 3 || t.right == 3 || t.bottom == 3;
  // Any spiked side overrides the id colour with the single spike-block colour.
  if (spiky) base = Rgb(120, 50, 60);
  c.FillRect(x0, y0, x1, y1, Ink);
  c.FillRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, base);
  // Lighter strips go on the top and left edges and darker ones on the bottom and right, giving a
  // raised bevel.
  c.FillRect(x0 + 1, y0 + 1, x1 - 1, y0 + 4, Shade(base, 1.35f));
  c.FillRect(x0 + 1, y0 + 1, x0 + 4, y1 - 1, Shade(base, 1.2f));
  c.FillRect(x0 + 1, y1 - 4, x1 - 1, y1 - 1, Shade(base, 0.65f));
  c.FillRect(x1 - 4, y0 + 1, x1 - 1, y1 - 1, Shade(base, 0.75f));
  // Brick joints.
  if (y1 - y0 > 20 && x1 - x0 > 20) {
    float my = (y0 + y1) / 2;
    c.Line(x0 + 4, my, x1 - 4, my, 1.2f, Shade(base, 0.6f));
    c.Line((x0 + x1) / 2, y0 + 4, (x0 + x1) / 2, my, 1.2f, Shade(base, 0.6f));
  }
  // Grass goes only on ids using the first base colour (1, 13, 25 and so on), and only when the
  // top is solid and not spiked.
  if (top && t.top != 3 && (t.id - 1) % 12 == 0) {
    c.FillRect(x0, y0, x1, y0 + 6, Rgb(70, 170, 60));  // grass on earth tiles
    c.FillRect(x0, y0, x1, y0 + 2, Rgb(130, 220, 100));
  }
  const Colour spike = Rgb(235, 235, 245);
  // Each spiked side gets four 9 px spikes. Their bases lie on the band edge and their tips reach
  // 1 px from the tile border.
  for (int i = 0; i < 4; ++i) {
    float a = i * 9.0f, b = a + 9, m = a + 4.5f;
    if (t.top == 3) OutlinedPolygon(c, {a + 0.5f, band, m, 1, b - 0.5f, band}, spike);
    if (t.bottom == 3) OutlinedPolygon(c, {a + 0.5f, 36 - band, m, 35, b - 0.5f, 36 - band}, spike);
    if (t.left == 3) OutlinedPolygon(c, {band, a + 0.5f, 1, m, band, b - 0.5f}, spike);
    if (t.right == 3) OutlinedPolygon(c, {36 - band, a + 0.5f, 35, m, 36 - band, b - 0.5f}, spike);
  }
  return c;
}

Canvas GatePicture(int stage, int frame) {
  static const Colour Gate[3] = {Rgb(255, 210, 60), Rgb(80, 230, 255), Rgb(255, 100, 230)};
  // Stages outside 1 to 3 clamp to the nearest colour.
  Colour col = Gate[std::clamp(stage - 1, 0, 2)];
  Canvas c(36, 36);
  // pulse varies between 0.5 and 1.0 over 8 frames: frame 1 gives 1.0 and frame 5 gives 0.5.
  float pulse = 0.75f + 0.25f * std::cos((frame - 1) * Pi / 4);
  c.Glow(18, 18, 18, WithAlpha(col, static_cast<int>(200 * pulse)));
  c.RingEllipse(18, 18, 13, 15, 3, Ink);
  c.RingEllipse(18, 18, 13, 15, 2, col);
  c.FillEllipse(18, 18, 9, 11, WithAlpha(Rgb(255, 255, 255), static_cast<int>(150 * pulse)));
  for (int i = 0; i < 4; ++i) {
    // The sparkles turn π/8 per frame. After 4 frames they have moved one spacing of π/2, so 8
    // frames loop seamlessly.
    float a = (frame - 1) * Pi / 8 + i * Pi / 2;
    float x = 18 + std::cos(a) * 10, y = 18 + std::sin(a) * 12;
    c.FillPolygon({x, y - 4, x + 1.5f, y, x, y + 4, x - 1.5f, y}, Rgb(255, 255, 255));
    c.FillPolygon({x - 4, y, x, y - 1.5f, x + 4, y, x, y + 1.5f}, Rgb(255, 255, 255));
  }
  return c;
}

Canvas BackgroundPicture(int stage, int area, int w, int h) {
  Canvas c(w, h);
  // The seed depends only on stage and area, so the same inputs always give the same picture.
  // Every Range call shifts all later features, so adding or reordering draws changes the rest of
  // the picture.
  Rng rng(static_cast<uint32_t>(stage * 7919 + area * 104729 + 17));
  // tint darkens the top of the sky 6% per area and repeats every 4 areas: areas 1 and 5 give 1.0,
  // area 4 gives 0.82. An area of 0 gives (-1) % 4 = -1, so tint becomes 1.06.
  float tint = 1.0f - 0.06f * ((area - 1) % 4);
  // The polygon starts and ends at the bottom corners, so the ridge is filled down to the bottom
  // edge. Samples every 8 px sum two sines, with a fresh random phase taken on each call.
  auto hills = [&](float baseY, float amp, float period, Colour col) {
    std::vector<float> pts{0, static_cast<float>(h)};
    float phase = rng.Range(0, 6.28f);
    for (int x = 0; x <= w; x += 8) {
      pts.push_back(static_cast<float>(x));
      pts.push_back(baseY - amp * (0.6f * std::sin(x / period + phase) + 0.4f * std::sin(x / (period * 0.37f) + phase * 2)));
    }
    pts.push_back(static_cast<float>(w));
    pts.push_back(static_cast<float>(h));
    c.FillPolygon(pts, col);
  };
  // Layers are drawn from far to near: sky, clouds or features, then hill bands that grow lower
  // and flatter.
  switch (stage) {
    case 1:  // forest under a blue sky
      c.VerticalGradient(0, h, Shade(Rgb(110, 165, 225), tint), Rgb(205, 230, 245));
      // A 640 px wide picture gets 6 clouds of four puffs each and 16 trees.
      for (int i = 0; i < w / 160 + 2; ++i) {
        float x = rng.Range(0, w), y = rng.Range(h * 0.08f, h * 0.35f);
        for (int k = 0; k < 4; ++k)
          c.FillEllipse(x + k * 22, y + (k % 2) * 6, 30, 14, WithAlpha(Rgb(255, 255, 255), 170));
      }
      hills(h * 0.55f, h * 0.10f, 140, Rgb(140, 175, 190));
      hills(h * 0.70f, h * 0.07f, 90, Rgb(110, 160, 120));
      for (int i = 0; i < w / 40; ++i) {
        float x = rng.Range(0, w), s = rng.Range(18, 34), y = h * 0.78f;
        c.FillRect(x - 3, y - s * 0.4f, x + 3, y + s * 0.6f, Rgb(90, 75, 60));
        c.FillEllipse(x, y - s, s * 0.6f, s, Rgb(85, 135, 90));
      }
      hills(h * 0.88f, h * 0.03f, 60, Rgb(95, 130, 85));
      break;
    case 2:  // caves
      c.VerticalGradient(0, h, Shade(Rgb(45, 35, 60), tint), Rgb(80, 60, 65));
      for (int i = 0; i < w / 30; ++i) {
        float x = rng.Range(0, w), len = rng.Range(h * 0.05f, h * 0.25f), wd = rng.Range(8, 22);
        c.FillPolygon({x - wd, 0, x + wd, 0, x, len}, Rgb(65, 50, 70));
      }
      for (int i = 0; i < w / 90; ++i) {
        float x = rng.Range(0, w), y = rng.Range(h * 0.3f, h * 0.8f);
        c.Glow(x, y, 18, Rgb(120, 200, 220));
        c.FillPolygon({x - 4, y + 6, x, y - 8, x + 4, y + 6}, Rgb(150, 220, 235));
      }
      hills(h * 0.85f, h * 0.06f, 70, Rgb(60, 45, 55));
      break;
    case 3:  // ruins at dusk
      c.VerticalGradient(0, h, Shade(Rgb(240, 160, 110), tint), Rgb(120, 80, 130));
      c.Glow(w * 0.7f, h * 0.45f, h * 0.25f, Rgb(255, 230, 160));
      c.FillCircle(w * 0.7f, h * 0.45f, h * 0.08f, Rgb(255, 240, 200));
      hills(h * 0.72f, h * 0.05f, 120, Rgb(150, 100, 130));
      for (int i = 0; i < w / 120 + 1; ++i) {
        float x = rng.Range(0, w), ht = rng.Range(h * 0.2f, h * 0.45f), y = h * 0.8f;
        c.FillRect(x, y - ht, x + 26, y, Rgb(115, 80, 110));
        c.FillRect(x - 5, y - ht - 8, x + 31, y - ht, Rgb(105, 70, 100));
      }
      hills(h * 0.9f, h * 0.02f, 60, Rgb(95, 65, 95));
      break;
    // Any stage other than 1 to 3 gets the keep. It does not use tint, so every area of it looks
    // the same apart from its random stars.
    default: {  // the boss's keep under a red sky
      c.VerticalGradient(0, h, Rgb(35, 8, 20), Rgb(95, 25, 35));
      for (int i = 0; i < w / 12; ++i)
        c.Set(static_cast<int>(rng.Range(0, w)), static_cast<int>(rng.Range(0, h * 0.5f)), Rgb(255, 200, 200));
      c.Glow(w * 0.25f, h * 0.25f, h * 0.2f, Rgb(255, 120, 120));
      c.FillCircle(w * 0.25f, h * 0.25f, h * 0.09f, Rgb(255, 210, 200));
      for (int i = 0; i < 6; ++i) {
        float x = w * (0.1f + i * 0.16f), ht = h * (0.25f + 0.1f * (i % 3));
        c.FillRect(x, h * 0.85f - ht, x + w * 0.06f, h, Rgb(40, 15, 25));
        for (int k = 0; k < 3; ++k)
          c.FillRect(x + k * w * 0.024f, h * 0.85f - ht - 10, x + k * w * 0.024f + w * 0.012f, h * 0.85f - ht, Rgb(40, 15, 25));
      }
      break;
    }
  }
  return c;
}

Canvas FrontBackgroundPicture(int stage, int area, int w, int h) {
  Canvas c(w, h);
  Rng rng(static_cast<uint32_t>(stage * 31337 + area * 271 + 5));
  // Width 640 gives 11 hanging pieces.
  int n = w / 70 + 2;
  for (int i = 0; i < n; ++i) {
    // x and len are drawn before the switch so every stage uses the random sequence the same way
    // up to here. Only the vine case takes one extra value for its sway.
    float x = rng.Range(0, w), len = rng.Range(h * 0.04f, h * 0.14f);
    switch (stage) {
      case 2:  // rock teeth hanging from the ceiling
        c.FillPolygon({x - 14, 0, x + 14, 0, x, len}, Rgb(45, 35, 45, 235));
        break;
      case 4:  // chains
        // Chain links are placed every 9 px until the random length is reached.
        for (float y = 0; y < len; y += 9) c.RingEllipse(x, y + 4, 3, 5, 1.6f, Rgb(60, 60, 70, 230));
        break;
      default:  // hanging vines with leaves
        c.Line(x, 0, x + rng.Range(-6, 6), len, 3, Rgb(40, 100, 40, 230));
        for (float y = 8; y < len; y += 10)
          c.FillEllipse(x + ((static_cast<int>(y) / 10) % 2 ? 5.0f : -5.0f), y, 5, 3, Rgb(50, 130, 50, 230));
        break;
    }
  }
  return c;
}

}  // namespace datagen
