// A picture through LoadImageFile on the headless platform, then drawn the
// ways the game draws pictures, and released.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::EnterPrivateWorkDir(argc, argv);
  fuzz::StartHeadlessPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Image/Fuzz.png", data, size);
  const int image = LoadImageFile("Image/Fuzz.png", 0);
  int w = 0, h = 0;
  QueryImageSize(image, &w, &h);
  // TINDRELLE_FUZZ_VERBOSE=1 tells which inputs load (to check the seeds).
  if (std::getenv("TINDRELLE_FUZZ_VERBOSE")) {
    std::fprintf(stderr, "%zu bytes: %s %dx%d\n", size, image == -1 ? "refused" : "loaded", w, h);
  }
  if (image == -1) return 0;
  DrawImageInt(10, 20, image, 1);
  DrawImageFloat(-3.5f, 470.25f, image, 0);
  DrawImageStretchedInt(0, 0, 640, 480, image, 1);
  SelectBlendMode(1, 128);
  DrawImageRotated(320.0f, 240.0f, 1.5, 0.7, image, 1, 1);
  DrawImageMirrored(100.0f, 100.0f, image, 0);
  SelectBlendMode(0, 0);
  DrawImageQuad(0, 0, 50, 10, 60, 60, 5, 40, image, 1);
  DrawImagePart(30.0f, 30.0f, w / 2, h / 2, w, h, image, 1, 0);
  ReleaseImage(image);
  return 0;
}
