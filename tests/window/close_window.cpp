// Waits for the window named by the first argument on $DISPLAY, writes its
// size, waits for the title to show in it (unless --black follows the name),
// then asks it to close the way a window manager's close button does
// (WM_DELETE_WINDOW). Exit 0 when the window was found and asked to close.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

Window FindByName(Display* display, Window root, const char* name) {
  char* windowName = nullptr;
  if (XFetchName(display, root, &windowName) && windowName) {
    bool same = std::strcmp(windowName, name) == 0;
    XFree(windowName);
    if (same) return root;
  }
  Window rootReturn, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindByName(display, children[i], name);
  if (children) XFree(children);
  return found;
}

// Windows may come and go while the tree is walked (another client's, or
// the game's own while it starts); their errors are not ours to report.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // --black: the game has no pictures to show, so its window stays black;
  // it is closed as soon as it is found.
  const bool staysBlack = argc > 2 && std::strcmp(argv[2], "--black") == 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close_window: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  Window window = 0;
  for (int tries = 0; tries < 300 && !window; ++tries) {
    window = FindByName(display, DefaultRootWindow(display), argv[1]);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!window) {
    std::fprintf(stderr, "close_window: no window named %s\n", argv[1]);
    return 1;
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  std::printf("%dx%d\n", attributes.width, attributes.height);
  std::fflush(stdout);
  // The window is black while the game loads; wait until the title shows
  // (any lit pixel on the middle row), so the close comes after loading.
  bool shown = staysBlack;
  for (int tries = 0; tries < 1200 && !shown; ++tries) {
    XImage* row = XGetImage(display, window, 0, attributes.height / 2, attributes.width, 1, AllPlanes,
                            ZPixmap);
    if (row) {
      for (int x = 0; x < attributes.width && !shown; ++x) shown = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
      XDestroyImage(row);
    }
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!shown) {
    std::fprintf(stderr, "close_window: the window stayed black\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
