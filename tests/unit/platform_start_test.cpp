// The reason start-up gives when the game's window has no display to open on:
// the display the environment names, so a player sees which one failed, or
// that it names none. The game prints it after "Tindrelle could not start: "
// as its one line.
#include <gtest/gtest.h>

#include <string>

#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/support/saved_variable.h"

namespace {

struct NoDisplayCase {
  const char* name;
  const char* display;         // DISPLAY, null: not set
  const char* waylandDisplay;  // WAYLAND_DISPLAY, null: not set
  const char* reason;
};

// No X server listens on display 4711, no Wayland compositor on the socket
// below.
const NoDisplayCase NoDisplayCases[] = {
    {"neither set", nullptr, nullptr,
     "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
    {"an empty DISPLAY names none", "", nullptr,
     "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
    {"an X display that is not there", ":4711", nullptr,
     "the display DISPLAY=:4711 could not be opened"},
    {"a Wayland display that is not there", nullptr, "tindrelle-no-compositor",
     "the display WAYLAND_DISPLAY=tindrelle-no-compositor could not be opened"},
    {"both, neither there", ":4711", "tindrelle-no-compositor",
     "neither display could be opened (DISPLAY=:4711, WAYLAND_DISPLAY=tindrelle-no-compositor)"},
    {"a line break in the name keeps the reason on one line", ":4711\nsecond line", nullptr,
     "the display DISPLAY=:4711?second line could not be opened"},
};

TEST(NoDisplay, TheReasonNamesTheDisplayThatCouldNotBeOpened) {
  // The tests run on SDL's dummy driver; the check applies only when the
  // driver is left to SDL, as for a player.
  SavedVariable driver("SDL_VIDEODRIVER"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  driver.Set(nullptr);
  SetHeadless(false);
  for (const NoDisplayCase& c : NoDisplayCases) {
    SCOPED_TRACE(c.name);
    display.Set(c.display);
    wayland.Set(c.waylandDisplay);
    ASSERT_EQ(InitPlatform(), -1) << "a window opened";
    EXPECT_EQ(PlatformStartError(), c.reason);
  }
}

}  // namespace
