#include <cstdio>
#include <string>

#include "tools/replay/replay.h"

int main(int argc, char** argv) {
  ReplayOptions options;
  std::string message;
  if (!ParseReplayArguments(argc, argv, options, message)) {
    std::fprintf(stderr, "tindrelle-replay: %s\n", message.c_str());
    std::fprintf(stderr,
                 "usage: tindrelle-replay --data DIR [--frames N] [--keys FILE] [--start S:A]\n"
                 "                        [--shot N:PATH]... [--trace PATH] [--draw-all]\n");
    return 2;
  }
  return RunReplay(options);
}
