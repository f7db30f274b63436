// Helpers shared by the unit tests: the draw-call log of one test, and test
// sounds in every effect slot so a test can tell which effects were started.
#pragma once
#include <vector>

#include "platform/harness.h"

// Records the draw calls made while it lives, starting from plain drawing
// (blend mode 0, no tint).
class DrawLogScope {
 public:
  DrawLogScope();
  ~DrawLogScope();
  DrawLogScope(const DrawLogScope&) = delete;
  DrawLogScope& operator=(const DrawLogScope&) = delete;
  std::vector<DrawCall> calls;
};

// Gives every sound-effect slot a short sound of its own (a WAV written to a
// temporary folder and loaded once per process).
void LoadTestSounds();

// The effect slots whose sound is playing; then stops them all.
std::vector<int> TakePlayedSounds();
