// The window and the frame: start-up, the back screen, presenting at the
// display's refresh, and reading back what was drawn.
#include <SDL.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/quiet.h"

namespace {

// Settings taken before InitPlatform.
struct Settings {
  int width = 640;
  int height = 480;
  int refreshRate = 60;
  bool keepRunningInactive = false;
  bool windowed = true;
  int iconResource = 0;
  std::string caption = "Tindrelle";
  bool headless = false;
};

struct Screen {
  bool running = false;
  bool closed = false;
  bool drawing = true;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;     // headless: the back screen itself
  SDL_Texture* backScreen = nullptr;  // windowed: the back screen drawn to
  bool vsync = false;
  double displayHz = 60.0;
  int64_t lastPresent = 0;  // when the last present was let through (monotonic ns)
};

Settings settings;
std::string startError;  // why the last InitPlatform failed
Screen screen;

// A display named by the environment variable var, as "VAR=value" with any
// control character shown as '?' (the message stays one line); empty when the
// variable is not set or empty.
std::string NamedDisplay(const char* var) {
  const char* value = SDL_getenv(var);
  if (value == nullptr || value[0] == '\0') return "";
  std::string named = std::string(var) + "=" + value;
  for (char& ch : named) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
  }
  return named;
}

// Why no display could be opened: the displays the environment names, so a
// player sees which one failed, or that it names none.
std::string NoDisplayReason() {
  const std::string x11 = NamedDisplay("DISPLAY");
  const std::string wayland = NamedDisplay("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) {
    return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  if (wayland.empty()) return "the display " + x11 + " could not be opened";
  if (x11.empty()) return "the display " + wayland + " could not be opened";
  return "neither display could be opened (" + x11 + ", " + wayland + ")";
}

// The window icon for resource 103: a small amber diamond on a dark ground.
SDL_Surface* MakeIcon() {
  const int size = 32;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return nullptr;
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<Uint8*>(icon->pixels) + y * icon->pitch;
    for (int x = 0; x < size; ++x) {
      int d = SDL_abs(x * 2 + 1 - size) + SDL_abs(y * 2 + 1 - size);
      Uint8* p = row + x * 4;
      bool inside = d < size - 2;
      p[0] = inside ? 240 : 30;
      p[1] = inside ? static_cast<Uint8>(160 + d * 2) : 24;
      p[2] = inside ? 40 : 48;
      p[3] = 255;
    }
  }
  return icon;
}

void DestroyScreen() {
  if (screen.backScreen != nullptr) SDL_DestroyTexture(screen.backScreen);
  if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
  if (screen.surface != nullptr) SDL_FreeSurface(screen.surface);
  if (screen.window != nullptr) SDL_DestroyWindow(screen.window);
  screen.backScreen = nullptr;
  screen.renderer = nullptr;
  screen.surface = nullptr;
  screen.window = nullptr;
}

bool OpenHeadless() {
  screen.surface = SDL_CreateRGBSurfaceWithFormat(0, settings.width, settings.height, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (screen.surface == nullptr) return false;
  screen.renderer = SDL_CreateSoftwareRenderer(screen.surface);
  return screen.renderer != nullptr;
}

bool OpenWindow() {
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!settings.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  screen.window = SDL_CreateWindow(settings.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
  if (screen.window == nullptr) return false;
  if (settings.iconResource != 0) {
    if (SDL_Surface* icon = MakeIcon()) {
      SDL_SetWindowIcon(screen.window, icon);
      SDL_FreeSurface(icon);
    }
  }
  screen.renderer = SDL_CreateRenderer(screen.window, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                           SDL_RENDERER_TARGETTEXTURE);
  if (screen.renderer == nullptr) {
    screen.renderer = SDL_CreateRenderer(screen.window, -1,
                                         SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (screen.renderer == nullptr) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(screen.renderer, &info) == 0) {
    screen.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(screen.window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    screen.displayHz = mode.refresh_rate;
  }
  // Fullscreen keeps the 640x480 picture, scaled to fit.
  SDL_RenderSetLogicalSize(screen.renderer, settings.width, settings.height);
  screen.backScreen = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, settings.width, settings.height);
  if (screen.backScreen == nullptr) return false;
  return SDL_SetRenderTarget(screen.renderer, screen.backScreen) == 0;
}

// Keeps presents at most one per refresh: with working vsync the present has
// already waited and nothing more happens; without it (or when vsync does not
// block, e.g. a hidden window) the frame sleeps until 1/60 s (or one refresh
// of the display) has passed since the previous present.
void PaceFrame() {
  const double hz = screen.vsync ? screen.displayHz : 60.0;
  const int64_t period = static_cast<int64_t>(1e9 / hz);
  int64_t now = MonotonicNow();
  int64_t due = PresentDue(screen.lastPresent, now, period, screen.vsync);
  if (due > now) {
    SleepUntil(due);
    due = CadenceMark(due, MonotonicNow());
  }
  screen.lastPresent = due;
}

}  // namespace

namespace backend {

SDL_Renderer* Renderer() { return screen.renderer; }
int ScreenWidth() { return settings.width; }
int ScreenHeight() { return settings.height; }
bool DrawingEnabled() { return screen.drawing; }

}  // namespace backend

// ---- settings ------------------------------------------------------------------

int ConfigureScreen(int width, int height, int colourDepth, int refreshRate) {
  if (width > 0 && height > 0) {
    settings.width = width;
    settings.height = height;
  }
  if (refreshRate > 0) settings.refreshRate = refreshRate;
  return 0;
}

int SetRunWhenInactive(int keepRunning) {
  settings.keepRunningInactive = keepRunning != 0;
  return 0;
}

int ChangeWindowMode(int windowed) {
  settings.windowed = windowed != 0;
  return 0;
}

int EnableLogFile(int) { return 0; }  // the backend writes no log

int SetWindowIconResource(int resourceId) {
  settings.iconResource = resourceId;
  return 0;
}

int SetWindowCaption(const char* caption) {
  settings.caption = caption != nullptr ? caption : "";
  if (screen.window != nullptr) SDL_SetWindowTitle(screen.window, settings.caption.c_str());
  return 0;
}

void SetHeadless(bool headless) { settings.headless = headless; }
std::string PlatformStartError() { return startError; }
void SetDrawingEnabled(bool enabled) { screen.drawing = enabled; }

// ---- start and end -------------------------------------------------------------

int InitPlatform() {
  if (screen.running) return 0;
  if (settings.headless) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  // The game's own hints, over whatever the environment says (SDL takes an
  // environment variable over a hint of normal priority): the game's
  // settings and what it draws are the same for every player. The video and
  // audio drivers stay the environment's choice.
  // Keep running (and keep the window) while another window has the focus.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, settings.keepRunningInactive ? "0" : "1",
                          SDL_HINT_OVERRIDE);
  // Stretched, scaled and turned pictures are not smoothed: each screen pixel
  // shows one pixel of the picture, and pictures held in tiles show no seam.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_OVERRIDE);
  // Fullscreen shows the whole 640x480 picture, with bars where the display's
  // shape differs, rather than cutting its edges off.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_LOGICAL_SIZE_MODE, "letterbox", SDL_HINT_OVERRIDE);
  startError.clear();
  int started;
  {
    MutedStderr quiet;  // the drivers that find no display say so themselves
    started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (started != 0) {
    startError = std::string("video could not start: ") + SDL_GetError();
    return -1;
  }
  if (!settings.headless && !SDL_getenv("SDL_VIDEODRIVER")) {
    // Without a display SDL falls back to a driver that shows nothing; a
    // player would see no window at all, so refuse to start instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      startError = NoDisplayReason();
      SDL_Quit();
      return -1;
    }
  }
  bool opened = settings.headless ? OpenHeadless() : OpenWindow();
  if (!opened) {
    startError = std::string("the window could not be opened: ") + SDL_GetError();
    DestroyScreen();
    SDL_Quit();
    return -1;
  }
  screen.running = true;
  screen.closed = false;
  screen.lastPresent = 0;
  backend::ResetKeys();
  AudioInit(settings.headless);
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen.renderer);
  return 0;
}

int ShutdownPlatform() {
  backend::CloseAllFiles();
  if (!screen.running) return 0;
  AudioShutdown();
  backend::ReleaseAllImages();
  DestroyScreen();
  SDL_Quit();
  screen.running = false;
  return 0;
}

// ---- frame ---------------------------------------------------------------------

int PumpWindowMessages() {
  if (screen.running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) screen.closed = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        screen.closed = true;
      }
    }
  }
  backend::RefreshKeys();
  return screen.closed ? -1 : 0;
}

int PresentFrame() {
  if (!screen.running) return 0;
  if (settings.headless) return 0;  // nothing to show, and no waiting
  if (screen.drawing) {
    SDL_SetRenderTarget(screen.renderer, nullptr);
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    SDL_RenderCopy(screen.renderer, screen.backScreen, nullptr, nullptr);
    SDL_RenderPresent(screen.renderer);
    SDL_SetRenderTarget(screen.renderer, screen.backScreen);
  }
  PaceFrame();
  return 0;
}

int ClearDrawTarget() {
  if (!screen.running) return 0;
  if (!screen.drawing) return 0;
  SDL_SetRenderDrawBlendMode(screen.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen.renderer);
  return 0;
}

int SelectDrawTarget(int target) {
  // The back screen is the only draw target the game uses.
  return target == -2 ? 0 : -1;
}

// ---- reading back ----------------------------------------------------------------

bool ReadDrawTarget(uint8_t* rgba, int width, int height) {
  if (!screen.running || rgba == nullptr) return false;
  if (width != settings.width || height != settings.height) return false;
  return SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba, width * 4) == 0;
}

bool SaveDrawTargetPng(const std::string& path) {
  const int w = settings.width, h = settings.height;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  if (!ReadDrawTarget(rgba.data(), w, h)) return false;
  // The screen is opaque: write RGB.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
