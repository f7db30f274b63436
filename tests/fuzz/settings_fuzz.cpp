// "config.cfg" through LoadSettings, then what the start-up does with the
// values, and a save-and-load round trip.
#include <cstdio>
#include <cstdlib>

#include "game/sound.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::EnterPrivateWorkDir(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("config.cfg", data, size);
  Settings loaded;
  LoadSettings(loaded);
  ApplyVolumes(loaded);
  VolumeLevel(loaded.slot[SlotSeVolume]);
  VolumeLevel(loaded.slot[SlotBgmVolume]);

  // Whatever was read must come back unchanged after the options screen
  // writes it out again.
  SaveSettings(loaded);
  Settings again;
  LoadSettings(again);
  for (int slot : {0, 1, 2, 3, 5, 6, 7, 8, 9}) {
    if (again.slot[slot] != loaded.slot[slot]) {
      std::fprintf(stderr, "config.cfg round trip: slot %d was %d, reads back %d\n", slot,
                   loaded.slot[slot], again.slot[slot]);
      std::abort();
    }
  }
  return 0;
}
