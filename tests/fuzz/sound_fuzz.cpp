// A sound file through LoadSoundFile, then a tenth or a fifth of a second of
// mixing with the sound playing looped and once, overlapped. The file's name comes from the build
// (SOUND_PATH), since its ending decides how an untagged MP3 is recognised.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/mixer.h"
#include "tests/fuzz/fuzz_support.h"

#ifndef SOUND_PATH
#error "SOUND_PATH names the sound file this target reads"
#endif

namespace {

// Mixing costs more than decoding a short file, and it is not what these
// targets test: effects (WAV, MP3) are decoded whole when loaded, so 4096
// frames (93 ms at 44100 Hz) play short pieces through their end and loop
// seam; music (Ogg) is decoded while it plays, so its target mixes 8192
// frames (0.19 s), in which every seed's piece ends and loops.
constexpr int MixedFrames = SOUND_MIX_FRAMES;
constexpr int BlockFrames = 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // No platform start: without an audio device the mixer runs only when
  // MixAudio is called, so every run mixes the same samples.
  fuzz::EnterPrivateWorkDir(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(SOUND_PATH, data, size);
  const int sound = LoadSoundFile(SOUND_PATH, 3, -1);
  // TINDRELLE_FUZZ_VERBOSE=1 tells which inputs load (to check the seeds).
  if (std::getenv("TINDRELLE_FUZZ_VERBOSE")) {
    std::fprintf(stderr, "%zu bytes: %s, %lld frames\n", size, sound == -1 ? "refused" : "loaded",
                 static_cast<long long>(sound == -1 ? 0 : MixerEffectFrames(sound)));
  }
  if (sound != -1) {
    // A loop start that lies inside a short piece, as the music's do.
    SetSoundLoopStart(35, sound);
    SetSoundLevel(255, sound);
    StartSound(sound, PlayLooped, 1);
    std::vector<int16_t> out(BlockFrames * 2);
    for (int mixed = 0; mixed < MixedFrames; mixed += BlockFrames) {
      if (mixed == 2 * BlockFrames) StartSound(sound, PlayOnce, 1);
      MixAudio(out.data(), BlockFrames);
    }
    IsSoundPlaying(sound);
    HaltSound(sound);
  }
  MixerFreeAll();
  return 0;
}
