// The draw-call log that tests use to see where and how the game draws.
#include "platform/harness.h"

namespace {
std::vector<DrawCall>* activeLog = nullptr;
}

void SetDrawLog(std::vector<DrawCall>* log) { activeLog = log; }

void RecordDraw(const DrawCall& call) {
  if (activeLog) activeLog->push_back(call);
}
