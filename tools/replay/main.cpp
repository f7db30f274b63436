/*
 * Entry point of the replay tool: exits 2 on a bad command line, prints the usage for --help, and
 * otherwise returns RunReplay's status.
 */
#include <cstdio>
#include <string>

#include "tools/replay/replay.h"

int main(int argc, char** argv) {
  ReplayOptions options;
  std::string message;
  if (!ParseReplayArguments(argc, argv, options, message)) {
    std::fprintf(stderr, "tindrelle-replay: %s (--help lists the flags)\n", message.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(ReplayUsage().c_str(), stdout);
    return 0;
  }
  return RunReplay(options);
}
