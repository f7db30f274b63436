// Start-up pictures: title, options and sliders, pause menu, story pictures,
// banners and the black screen.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace datagen {

namespace {

const Colour Ink = Rgb(20, 18, 30);
const Colour Gold = Rgb(255, 215, 80);
const Colour Dim = Rgb(150, 160, 200);

// Rows of the options screen; the slider overlays draw into the same places.
constexpr int RowY[2] = {180, 290};
constexpr int TrackX0 = 250, TrackX1 = 530, TrackDy = 46, TrackH = 22;
// The level's number sits in a box right of the track, between the knob at
// level 10 and the row's frame; the widest number, "10", keeps this margin
// inside it on either side.
constexpr int NumberBoxX0 = 544, NumberBoxX1 = 576, NumberBoxDy = 36, NumberBoxH = 42;
constexpr int NumberMargin = 2;
constexpr int NumberMaxSize = 26;

uint32_t Hash(uint32_t x) {
  x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
  return x;
}

void NightSky(Canvas& c, Colour top, Colour bottom, uint32_t seed) {
  c.Clear(Rgb(0, 0, 0));
  c.VerticalGradient(0, static_cast<float>(c.height()), top, bottom);
  int stars = top.r + top.g + top.b > 360 ? 0 : 90;  // no stars in a day sky
  for (int i = 0; i < stars; ++i) {
    uint32_t h = Hash(seed * 1000 + i);
    int x = static_cast<int>(h % 640), y = static_cast<int>((h >> 10) % 300);
    c.FillCircle(x + 0.5f, y + 0.5f, (h >> 20) % 3 == 0 ? 1.3f : 0.8f, Rgb(255, 255, 230, 200));
  }
  std::vector<float> hills{0, 480};
  for (int x = 0; x <= 640; x += 8) {
    hills.push_back(static_cast<float>(x));
    hills.push_back(400 - 30 * std::sin(x / 90.0f + seed) - 15 * std::sin(x / 37.0f));
  }
  hills.push_back(640);
  hills.push_back(480);
  c.FillPolygon(hills, Shade(bottom, 0.45f));
}

void Arrow(Canvas& c, float x, float y, float s, bool right, Colour col) {
  if (right) c.FillPolygon({x, y - s, x + s * 1.4f, y, x, y + s}, col);
  else c.FillPolygon({x, y - s, x - s * 1.4f, y, x, y + s}, col);
}

// One menu item: the selected one is a gold plate with arrows, the others dim.
void MenuItem(Canvas& c, Font& f, const std::string& text, int cx, int y, int w, bool selected) {
  int h = 44;
  if (selected) {
    c.FillRect(cx - w / 2 - 2, y - 2, cx + w / 2 + 2, y + h + 2, Ink);
    c.FillRect(cx - w / 2, y, cx + w / 2, y + h, Gold);
    c.FillRect(cx - w / 2, y, cx + w / 2, y + 6, Rgb(255, 240, 170));
    f.DrawCentred(c, text, cx, y + 6, 28, Ink);
    Arrow(c, cx - w / 2 - 30, y + h / 2.0f, 10, true, Gold);
    Arrow(c, cx + w / 2 + 30, y + h / 2.0f, 10, false, Gold);
  } else {
    c.StrokeRect(cx - w / 2, y, cx + w / 2, y + h, 2, WithAlpha(Dim, 150));
    f.DrawCentred(c, text, cx, y + 8, 24, Dim);
  }
}

}  // namespace

Canvas TitleScreen(Font& f, int selected) {
  Canvas c(640, 480);
  NightSky(c, Rgb(15, 20, 60), Rgb(70, 40, 110), 3);
  c.Glow(585, 55, 50, Rgb(255, 250, 210));
  c.FillCircle(585, 55, 22, Rgb(255, 250, 225));
  f.DrawOutlined(c, "Tindrelle", 320, 60, 76, Gold, Ink, 4);
  f.DrawCentred(c, "a tale of the sleeping valley", 320, 158, 20, Rgb(220, 220, 255));
  static const char* Items[3] = {"Start", "Options", "Quit"};
  for (int i = 0; i < 3; ++i) MenuItem(c, f, Items[i], 320, 230 + i * 62, 220, i == selected);
  f.DrawCentred(c, "Up / Down: choose     Enter: confirm", 320, 440, 15, Rgb(200, 200, 220));
  return c;
}

Canvas OptionsScreen(Font& f, int selectedRow) {
  Canvas c(640, 480);
  NightSky(c, Rgb(10, 40, 55), Rgb(30, 80, 90), 7);
  f.DrawOutlined(c, "Options", 320, 40, 54, Gold, Ink, 3);
  static const char* Rows[2] = {"Music", "Effects"};
  for (int r = 0; r < 2; ++r) {
    int y = RowY[r];
    bool sel = r == selectedRow;
    c.FillRect(60, y, 580, y + 86, sel ? Rgb(255, 215, 80, 70) : Rgb(0, 0, 0, 90));
    c.StrokeRect(60, y, 580, y + 86, sel ? 3 : 1, sel ? Gold : WithAlpha(Dim, 140));
    if (sel) Arrow(c, 38, y + 43, 11, true, Gold);
    f.Draw(c, Rows[r], 84, y + 10, 28, sel ? Gold : Dim);
    // The empty slider groove with its eleven marks; the level overlay fills it.
    c.FillRect(TrackX0 - 2, y + TrackDy - 2, TrackX1 + 2, y + TrackDy + TrackH + 2, Ink);
    c.FillRect(TrackX0, y + TrackDy, TrackX1, y + TrackDy + TrackH, Rgb(50, 55, 70));
    for (int k = 0; k <= 10; ++k) {
      float x = TrackX0 + (TrackX1 - TrackX0) * k / 10.0f;
      c.Line(x, y + TrackDy + TrackH + 4, x, y + TrackDy + TrackH + 10, 1.5f, Dim);
    }
  }
  f.DrawCentred(c, "Left / Right: volume    Up / Down: row", 320, 410, 16, Rgb(220, 220, 230));
  f.DrawCentred(c, "Enter: save     Esc: cancel", 320, 436, 16, Rgb(220, 220, 230));
  return c;
}

Canvas SliderOverlay(Font& f, int row, int level) {
  Canvas c(640, 480);  // transparent but for this row's slider
  int y = RowY[row];
  Colour fill = row == 0 ? Rgb(90, 220, 120) : Rgb(255, 150, 60);
  float x = TrackX0 + (TrackX1 - TrackX0) * level / 10.0f;
  if (level > 0) {
    c.FillRect(TrackX0, y + TrackDy, x, y + TrackDy + TrackH, fill);
    c.FillRect(TrackX0, y + TrackDy, x, y + TrackDy + 5, Shade(fill, 1.4f));
  }
  c.FillRect(x - 7, y + TrackDy - 7, x + 7, y + TrackDy + TrackH + 7, Ink);
  c.FillRect(x - 5, y + TrackDy - 5, x + 5, y + TrackDy + TrackH + 5, Rgb(245, 245, 255));
  // Every level at one size, the one at which "10" fits; the digits (about
  // 0.56 of the size below the top of their line) centred in the box.
  int size = f.FitSize("10", NumberMaxSize, NumberBoxX1 - NumberBoxX0 - 2 * NumberMargin);
  int boxTop = y + NumberBoxDy;
  c.FillRect(NumberBoxX0, boxTop, NumberBoxX1, boxTop + NumberBoxH, Rgb(0, 0, 0, 150));
  f.DrawCentred(c, std::to_string(level), (NumberBoxX0 + NumberBoxX1) / 2,
                boxTop + NumberBoxH / 2 - size * 9 / 16, size, Rgb(255, 255, 255));
  return c;
}

Canvas PauseMenu(Font& f, int selected) {
  Canvas c(640, 480);  // drawn with transparency over the dimmed stage
  c.FillRect(186, 116, 454, 372, Ink);
  c.FillRect(190, 120, 450, 368, Rgb(25, 30, 70, 235));
  c.StrokeRect(190, 120, 450, 368, 3, Gold);
  f.DrawOutlined(c, "PAUSE", 320, 130, 40, Rgb(255, 255, 255), Ink, 2);
  static const char* Items[3] = {"Resume", "Retry", "Title"};
  for (int i = 0; i < 3; ++i) MenuItem(c, f, Items[i], 320, 192 + i * 58, 170, i == selected);
  return c;
}

Canvas StoryPicture(Font& f, bool ending, int index, int count, const std::string& line1,
                    const std::string& line2) {
  Canvas c(640, 480);
  float t = count > 1 ? index / static_cast<float>(count - 1) : 0.0f;
  Colour top = ending ? Mix(Rgb(60, 40, 90), Rgb(120, 190, 250), t) : Mix(Rgb(120, 180, 240), Rgb(25, 20, 60), t);
  Colour bottom = ending ? Mix(Rgb(230, 140, 120), Rgb(240, 240, 200), t) : Mix(Rgb(230, 230, 200), Rgb(90, 40, 80), t);
  NightSky(c, top, bottom, static_cast<uint32_t>(index + (ending ? 50 : 10)));
  // A flower on the hill: closed while the valley sleeps, open at the end.
  float open = ending ? 0.3f + 0.7f * t : 1.0f - t;
  float fx = 140 + 360 * Hash(index + 99) / 4294967296.0f;
  c.Line(fx, 352, fx, 270, 4, Rgb(40, 130, 50));
  c.FillEllipse(fx - 9, 320, 9, 4, Rgb(60, 160, 60));
  for (int i = 0; i < 6; ++i) {
    float a = i * 3.14159f / 3;
    c.FillEllipse(fx + std::cos(a) * 14 * open, 260 + std::sin(a) * 14 * open, 6 + 6 * open,
                  6 + 6 * open, Rgb(250, 130, 190));
  }
  c.FillCircle(fx, 260, 6 + 3 * open, Rgb(255, 220, 60));
  // The text panel.
  c.FillRect(20, 352, 620, 466, Rgb(10, 10, 30, 215));
  c.StrokeRect(20, 352, 620, 466, 2, Gold);
  int size = std::min(f.FitSize(line1, 24, 570), line2.empty() ? 24 : f.FitSize(line2, 24, 570));
  f.DrawCentred(c, line1, 320, line2.empty() ? 390 : 372, size, Rgb(255, 255, 255));
  if (!line2.empty()) f.DrawCentred(c, line2, 320, 408, size, Rgb(255, 255, 255));
  std::string page = std::to_string(index + 1) + " / " + std::to_string(count);
  f.Draw(c, page, 560, 444, 13, Dim);
  f.Draw(c, ending ? "Ending" : "Prologue", 32, 444, 13, Dim);
  return c;
}

Canvas Banner(Font& f, const std::string& top, const std::string& bottom, Colour fill,
              Colour edge) {
  Canvas c(512, 128);
  // Each line stays inside its own 64-px half, since the halves slide in apart.
  for (int half = 0; half < 2; ++half) {
    const std::string& text = half == 0 ? top : bottom;
    Canvas part(512, 64);
    int size = part.width() > 0 ? f.FitSize(text, 50, 480) : 50;
    f.DrawOutlined(part, text, 256, 32 - size * 6 / 10, size, fill, edge, 3);
    c.Paste(part, 0, half * 64);
  }
  return c;
}

Canvas BlackScreen() {
  Canvas c(640, 480);
  c.Clear(Rgb(0, 0, 0));
  return c;
}

}  // namespace datagen
