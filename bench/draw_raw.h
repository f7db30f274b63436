// The baseline of the drawing benchmark: the same draw calls issued straight
// to SDL's software renderer, with the same textures and rectangles, without
// the platform layer in between. Kept apart so that only this file and its
// source see SDL.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/harness.h"

class RawDrawReplay {
 public:
  RawDrawReplay();
  ~RawDrawReplay();
  RawDrawReplay(const RawDrawReplay&) = delete;
  RawDrawReplay& operator=(const RawDrawReplay&) = delete;

  // Opens a 640x480 software renderer, loads every image named in `paths`
  // (index = the platform's handle) as the platform would, and works out the
  // SDL calls of each logged draw. false with a message on failure.
  bool Prepare(const std::vector<DrawCall>& calls, const std::vector<std::string>& paths,
               std::string& error);
  // Clears the screen and issues every prepared call.
  void Run();
  // The screen as 640x480 RGBA.
  bool ReadPixels(std::vector<uint8_t>& rgba);
  // How many calls draw something.
  int CallCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
