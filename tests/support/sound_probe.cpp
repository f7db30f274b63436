// Plays one sound file once through the mixer without a device and writes
// the frames it gave (raw interleaved 16-bit stereo at 44100 Hz) to a file,
// then says on stdout how many threads the process runs. The sound test runs
// it in different environments to see that they change neither.
//   sound_probe SOUND FRAMES
#include <dirent.h>

#include <cstdio>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"

namespace {

int Threads() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int count = 0;
  while (dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sound_probe SOUND FRAMES\n");
    return 2;
  }
  const int sound = LoadSoundFile(argv[1], 1, -1);
  if (sound == -1 || StartSound(sound, PlayOnce, 1) != 0) return 1;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  std::vector<int16_t> block(1024 * 2);
  while (IsSoundPlaying(sound) == 1) {
    MixSoundOutput(block.data(), 1024);
    std::fwrite(block.data(), sizeof(int16_t), block.size(), out);
  }
  std::fclose(out);
  std::printf("%d\n", Threads());
  ReleaseAllSounds();
  return 0;
}
