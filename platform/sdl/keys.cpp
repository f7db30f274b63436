// Key states by keyboard scan code (the codes of the PC keyboard's set 1, with
// 0x80 added for the extended keys such as the arrows), taken from SDL's
// keyboard state at each PumpWindowMessages, or from the harness's script.
#include <SDL.h>

#include <array>
#include <cstring>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace {

// SDL scancode → our scan code (0: the game has no code for it).
struct KeyMapping {
  SDL_Scancode sdl;
  int code;
};

// Codes above 127 are the extended keys: SDL_SCANCODE_UP gets 200, which is keypad 8's 72 plus
// 128. Every code is below 256, so it can index keyState directly.
constexpr KeyMapping KeyMap[] = {
    {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},           {SDL_SCANCODE_4, 5},          {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},           {SDL_SCANCODE_7, 8},          {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},          {SDL_SCANCODE_0, 11},         {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},     {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},          {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},          {SDL_SCANCODE_T, 20},         {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},          {SDL_SCANCODE_I, 23},         {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},          {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},     {SDL_SCANCODE_LCTRL, 29},     {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},          {SDL_SCANCODE_D, 32},         {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},          {SDL_SCANCODE_H, 35},         {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},          {SDL_SCANCODE_L, 38},         {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},  {SDL_SCANCODE_Z, 44},         {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},          {SDL_SCANCODE_V, 47},         {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},          {SDL_SCANCODE_M, 50},         {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},     {SDL_SCANCODE_SLASH, 53},     {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},     {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_F1, 59},        {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},         {SDL_SCANCODE_F4, 62},        {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},         {SDL_SCANCODE_F7, 65},        {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},         {SDL_SCANCODE_F10, 68},       {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71},      {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},       {SDL_SCANCODE_KP_MINUS, 74},  {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},       {SDL_SCANCODE_KP_6, 77},      {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},       {SDL_SCANCODE_KP_2, 80},      {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},       {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},      {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},      {SDL_SCANCODE_RIGHT, 205},    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},      {SDL_SCANCODE_PAGEDOWN, 209}, {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
};

// One byte per game scan code, 1 for down and 0 for up. IsKeyDown reads it; only RefreshKeys and
// ResetKeys write it.
std::array<uint8_t, 256> keyState{};   // as of the last pump
// Held as 0 or 1 by SetScriptedKeys, and copied into keyState only at the next RefreshKeys, so a
// scripted change shows after a pump.
std::array<uint8_t, 256> scripted{};   // the harness's table
// While true, RefreshKeys ignores SDL's keyboard entirely.
bool useScript = false;

}  // namespace

namespace backend {

// The whole table is rebuilt on each call, so a key released between pumps reads as up.
void RefreshKeys() {
  if (useScript) {
    keyState = scripted;
    return;
  }
  // Cleared first so that every key reads up when video is not initialised, and any key SDL stops
  // reporting drops.
  keyState.fill(0);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  int count = 0;
  // The array belongs to SDL and holds `count` entries, hence the bounds check before indexing it.
  const Uint8* sdlState = SDL_GetKeyboardState(&count);
  for (const KeyMapping& m : KeyMap) {
    if (m.sdl < count && sdlState[m.sdl] != 0) keyState[m.code] = 1;
  }
}

// Clears only the current state. With a script active, the next RefreshKeys brings the scripted
// keys back.
void ResetKeys() { keyState.fill(0); }

// Linear search of KeyMap. SDL_SCANCODE_F11 gives 87; a scancode missing from the table, such as
// F13, falls through to 0.
int ScanCodeFromSdl(int sdlScancode) {
  for (const KeyMapping& m : KeyMap) {
    if (m.sdl == sdlScancode) return m.code;
  }
  return 0;
}

}  // namespace backend

// Null returns control to SDL's state and zeroes the table. Otherwise down256 must hold 256 bytes,
// and any nonzero byte counts as down, so 0xFF is stored as 1.
void SetScriptedKeys(const uint8_t* down256) {
  useScript = down256 != nullptr;
  if (useScript) {
    for (int i = 0; i < 256; ++i) scripted[i] = down256[i] != 0 ? 1 : 0;
  } else {
    scripted.fill(0);
  }
}

// Codes outside 0..255, negatives included, report up instead of indexing outside the table.
int IsKeyDown(int scanCode) {
  if (scanCode < 0 || scanCode > 255) return 0;
  return keyState[scanCode];
}
