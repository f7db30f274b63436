// Closes the game's window the way a window manager's close button does
// (WM_DELETE_WINDOW), once the window shows that the game has finished
// loading, and writes the window's size. A close that came while the game is
// still loading would end it early on purpose (with a non-zero code), so the
// close must wait for what the window shows, however slowly the game starts.
// Usage: close_window GAME_PID NAME [--black]
//   the window is the mapped one named NAME on $DISPLAY, of the game running
//   as GAME_PID. It has finished loading when
//   - without --black: its title shows (a lit pixel on the middle row);
//   - with --black (the game has no pictures, its frames stay black): a frame
//     of the game has covered a white mark painted over the window, since the
//     game presents its first frame only once loading is over.
// Exit 0 when the window was asked to close; 1 when it did not show that in
// WaitLimit or the game ended first (the reason on stderr); 2 on bad use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The game starts in about 3 s on an idle machine and took up to 10 s with
// every core busy twice over; this is room for a far slower one. Only a game
// that never shows its window waits this long.
constexpr auto WaitLimit = std::chrono::seconds(120);
constexpr auto PollPeriod = std::chrono::milliseconds(50);

// Whether the process still runs (an exited child not yet reaped is a zombie).
bool Running(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream rest(line.substr(name_end + 1));
  char state = 0;
  rest >> state;
  return state != 'Z' && state != 'X';
}

// The first mapped window named `name` in the tree under `root`, or 0. SDL
// names and maps a window, then may replace it by another of the same name
// for its renderer; only the one still mapped is the game's.
Window FindMapped(Display* display, Window root, const char* name) {
  char* windowName = nullptr;
  if (XFetchName(display, root, &windowName) && windowName) {
    bool same = std::strcmp(windowName, name) == 0;
    XFree(windowName);
    XWindowAttributes attributes;
    if (same && XGetWindowAttributes(display, root, &attributes) && attributes.map_state == IsViewable) {
      return root;
    }
  }
  Window rootReturn, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindMapped(display, children[i], name);
  if (children) XFree(children);
  return found;
}

// The middle row of the window as 24-bit colours; empty when it could not be
// read (the window went away meanwhile).
std::vector<unsigned long> MiddleRow(Display* display, Window window, const XWindowAttributes& attributes) {
  std::vector<unsigned long> row;
  XImage* image =
      XGetImage(display, window, 0, attributes.height / 2, attributes.width, 1, AllPlanes, ZPixmap);
  if (!image) return row;
  for (int x = 0; x < attributes.width; ++x) row.push_back(XGetPixel(image, x, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return row;
}

bool Has(const std::vector<unsigned long>& row, unsigned long colour) {
  return std::find(row.begin(), row.end(), colour & 0xFFFFFF) != row.end();
}

bool AnyLit(const std::vector<unsigned long>& row) {
  return std::any_of(row.begin(), row.end(), [](unsigned long pixel) { return pixel != 0; });
}

void PaintMark(Display* display, Window window, const XWindowAttributes& attributes, unsigned long mark) {
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, mark);
  XFillRectangle(display, window, gc, 0, 0, attributes.width, attributes.height);
  XFreeGC(display, gc);
  XSync(display, False);
}

// Windows may come and go while the tree is walked (another client's, or
// the game's own while it starts); their errors are not ours to report.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const long pid = std::strtol(argv[1], nullptr, 10);
  const char* name = argv[2];
  const bool staysBlack = argc > 3 && std::strcmp(argv[3], "--black") == 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close_window: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  const unsigned long mark = WhitePixel(display, DefaultScreen(display));
  Window marked = 0;  // the window the mark was painted on
  Window window = 0;  // the last window found
  XWindowAttributes attributes{};
  bool loaded = false;
  const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
  while (!loaded && std::chrono::steady_clock::now() < deadline) {
    if (!Running(pid)) {
      std::fprintf(stderr, "close_window: the game ended before its window showed it had loaded\n");
      return 1;
    }
    window = FindMapped(display, DefaultRootWindow(display), name);
    if (window && XGetWindowAttributes(display, window, &attributes)) {
      const std::vector<unsigned long> row = MiddleRow(display, window, attributes);
      if (!staysBlack) {
        loaded = AnyLit(row);
      } else if (window != marked) {
        PaintMark(display, window, attributes, mark);
        marked = window;
      } else {
        loaded = !row.empty() && !Has(row, mark);
      }
    }
    if (!loaded) std::this_thread::sleep_for(PollPeriod);
  }
  if (!loaded) {
    if (!window) {
      std::fprintf(stderr, "close_window: no window named %s\n", name);
    } else {
      std::fprintf(stderr, "close_window: the window named %s %s\n", name,
                   staysBlack ? "showed no frame of the game" : "stayed black");
    }
    return 1;
  }
  std::printf("%dx%d\n", attributes.width, attributes.height);
  std::fflush(stdout);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", True);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
