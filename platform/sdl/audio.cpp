// Placeholder until the mixer lands: every sound operation fails cleanly.
#include "platform/platform.h"
#include "platform/sdl/audio.h"

int AudioInit(bool) { return 0; }
void AudioShutdown() {}
int LoadSoundFile(const char*, int, int) { return -1; }
int SetSoundLoopStart(int, int) { return -1; }
int SetSoundLevel(int, int) { return -1; }
int StartSound(int, int, int) { return -1; }
int HaltSound(int) { return -1; }
int IsSoundPlaying(int) { return -1; }
