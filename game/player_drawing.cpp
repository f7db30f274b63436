// The player's drawing: which picture each action shows at which point of
// its timer, and where it is placed.
#include "game/player.h"

#include "platform/platform.h"

namespace {

// Player image indices.
constexpr int Stand1 = 0, Stand2 = 1, Stand3 = 2;
constexpr int Run1 = 3;
constexpr int Jump1 = 9, Jump2 = 10, Jump3 = 11;
constexpr int Attack1 = 12;
constexpr int Throw1 = 23;
constexpr int KnockbackImage = 30;
constexpr int Bomb1 = 31;

// Picks one of the eleven sword images from the action timer, so a higher timer shows an earlier
// image. For example, t = 16 gives Attack1 + 2, which is image 14. A timer at 0 or below falls
// back to Stand1.
int SwordImage(int32_t t) {
  if (t >= 19) return Attack1;
  if (t >= 17) return Attack1 + 1;
  if (t == 16) return Attack1 + 2;
  if (t >= 14) return Attack1 + 3;
  if (t >= 12) return Attack1 + 4;
  if (t >= 10) return Attack1 + 5;
  if (t == 9) return Attack1 + 6;
  if (t >= 7) return Attack1 + 7;
  if (t >= 5) return Attack1 + 8;
  if (t >= 3) return Attack1 + 9;
  if (t >= 1) return Attack1 + 10;
  return Stand1;
}

// Picks one of seven throw images, with the same banding as the sword. Timers 3 down to 0 and
// below show Stand1, so the last frames of a throw already look like standing.
int ThrowImage(int32_t t) {
  if (t >= 19) return Throw1;
  if (t == 18) return Throw1 + 1;
  if (t >= 16) return Throw1 + 2;
  if (t >= 14) return Throw1 + 3;
  if (t >= 8) return Throw1 + 4;
  if (t >= 6) return Throw1 + 5;
  if (t >= 4) return Throw1 + 6;
  return Stand1;
}

// Picks one of eight bomb images from the timer. Only t below 2 returns Stand1, and the 36 px
// shift in DrawPlayer tests for exactly that.
int BombImage(int32_t t) {
  if (t >= 25) return Bomb1;
  if (t >= 22) return Bomb1 + 1;
  if (t >= 18) return Bomb1 + 2;
  if (t >= 14) return Bomb1 + 3;
  if (t >= 9) return Bomb1 + 4;
  if (t >= 6) return Bomb1 + 5;
  if (t >= 4) return Bomb1 + 6;
  if (t >= 2) return Bomb1 + 7;
  return Stand1;
}

// Runs a 40-frame cycle through six run images, with bands of 8, 7, 6, 7, 7 and 5 frames. For
// example, frameCount 50 gives m = 10, which picks Run1 + 1. A negative count keeps its sign under
// %, so it lands in the first band.
int RunImage(int32_t frameCount) {
  const int32_t m = frameCount % 40;
  if (m < 8) return Run1;
  if (m < 15) return Run1 + 1;
  if (m < 21) return Run1 + 2;
  if (m < 28) return Run1 + 3;
  if (m < 35) return Run1 + 4;
  return Run1 + 5;
}

// Runs an 88-frame idle cycle: Stand1 for 44 frames, Stand2 for 11, Stand3 for 23, then Stand2 for
// 10. For example, frameCount 100 gives m = 12, which picks Stand1.
int StandImage(int32_t frameCount) {
  const int32_t m = frameCount % 88;
  if (m < 44) return Stand1;
  if (m < 55) return Stand2;
  if (m < 78) return Stand3;
  return Stand2;
}

void DrawAt(float left, float top, int handle, bool mirrored) {
  if (mirrored) {
    DrawImageMirrored(left, top, handle, 1);
  } else {
    DrawImageFloat(left, top, handle, 1);
  }
}

}  // namespace

void DrawPlayer(const PlayerState& player, float cameraX, float cameraY) {
  const int32_t action = player.action;
  const int32_t t = player.actionTimer;
  const bool invincible = player.invincibility > 0;

  if (IsTimedAction(action)) {
    // Placed by the size of the first standing image, whatever is drawn, and
    // drawn opaque even while invincible.
    const int image = IsSword(action) ? SwordImage(t) : IsThrow(action) ? ThrowImage(t)
                                                                        : BombImage(t);
    const SpriteRecord* body = player.bodySprite;
    // The halves use integer division before the float subtraction, so a body 33 px wide is offset
    // by 16.
    const int32_t w0 = body != nullptr ? body->width : 0;
    const int32_t h0 = body != nullptr ? body->height : 0;
    float left = player.x - w0 / 2 - cameraX;
    const float top = player.y - h0 / 2 - cameraY;
    // Odd action numbers are the left-facing variants, and those are drawn mirrored.
    const bool mirrored = (action & 1) != 0;
    // The left sword stroke and the left bomb throw sit 36 px further left.
    if (action == ActSword + 1 || (action == ActBomb + 1 && image != Stand1)) left -= 36;
    const SpriteRecord* sprite = player.images[image];
    DrawAt(left, top, sprite != nullptr ? sprite->handle : 0, mirrored);
  } else {
    // An invincible player outside the timed actions is drawn at blend level 128. The reset at the
    // end of the method undoes it.
    if (invincible) SelectBlendMode(1, 128);
    int image;
    // The run cycle is used only for an idle player who is walking and on the ground. Any other
    // idle state falls through to the later branches.
    if (action == ActIdle && player.walking == 1 && player.inAir == 0) {
      image = RunImage(player.frameCount);
    } else if (action == ActJump) {
      // Timer 38 and above shows Jump1, 36 and 37 show Jump2, and anything lower shows Jump3.
      image = t >= 38 ? Jump1 : t >= 36 ? Jump2 : Jump3;
    } else if (IsKnockback(action) || IsKnockbackEnd(action)) {
      image = KnockbackImage;
    } else if ((action == ActIdle || action == ActRecover) && player.inAir == 1) {
      image = Jump3;
    } else {
      image = StandImage(player.frameCount);
    }
    const SpriteRecord* sprite = player.images[image];
    const int32_t w = sprite != nullptr ? sprite->width : 0;
    const int32_t h = sprite != nullptr ? sprite->height : 0;
    // Here each image is centred on its own size, unlike the timed actions, which use the body
    // sprite's size.
    const float left = player.x - w / 2 - cameraX;
    const float top = player.y - h / 2 - cameraY;
    DrawAt(left, top, sprite != nullptr ? sprite->handle : 0, player.facing == 1);
  }
  if (invincible) SelectBlendMode(0, 0);
}
