// Stretches larger than 4096 pixels on one side or both (past the cut of a
// stretch to the screen), at many sizes and offsets, shared by the headless
// draw test and the window test so both try the same rectangles.
#pragma once
#include <vector>

// A stretch's rectangle, from (x1, y1) to (x2, y2) exclusive.
struct Stretch {
  int x1, y1, x2, y2;
};

// `count` sizes, the long side growing by `step` from 4,097 pixels, the other
// huge or just past the 640 x 480 screen; each once over the whole screen and
// once with its far edges a few pixels inside it.
inline std::vector<Stretch> HugeStretches(int count, int step) {
  constexpr int ScreenW = 640, ScreenH = 480;
  std::vector<Stretch> stretches;
  for (int i = 0; i < count; ++i) {
    const int along = 4097 + i * step;                                 // the long side
    const int across = (i % 3 == 0 ? 641 : 4097) + (i * 2741) % 5000;  // the other, huge or not
    const bool tall = i % 2 == 1;                                      // the long side down the screen
    const int w = tall ? across : along, h = tall ? along : across;
    const int x1 = -((i * 7919) % (w - ScreenW + 1)), y1 = -((i * 104729) % (h - ScreenH + 1));
    stretches.push_back({x1, y1, x1 + w, y1 + h});
    const int inX = 3 + i * 7 % 600, inY = 2 + i * 11 % 450;
    stretches.push_back({inX - w, inY - h, inX, inY});
  }
  return stretches;
}
