// The game's program: runs the game, and says why when it cannot start.
#include <cstdio>
#include <string>

#include "game/scenes.h"
#include "platform/platform.h"

int main() {
  int status = WinMain();
  if (status != 0) {
    // -1 also when the player closed the window while the game was loading;
    // only a platform that could not start has something to say.
    std::string why = PlatformStartError();
    if (!why.empty()) std::fprintf(stderr, "Tindrelle could not start: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
