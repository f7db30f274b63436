// Writes an Ogg Vorbis file that plays a piece N times over: decodes IN and
// encodes its samples N times in a row with the demo music's own writer
// (mono, the same rate and settings).
//   tindrelle-bench-longogg IN OUT N
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>

#include "tools/datagen/audio.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s IN.ogg OUT.ogg TIMES\n", argv[0]);
    return 2;
  }
  const int times = std::atoi(argv[3]);
  OggVorbis_File vf;
  if (times < 1 || ov_fopen(argv[1], &vf) != 0) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  datagen::Pcm piece;
  piece.rate = static_cast<int>(ov_info(&vf, -1)->rate);
  for (;;) {
    float** buf = nullptr;
    int section = 0;
    long n = ov_read_float(&vf, &buf, 4096, &section);
    if (n <= 0) break;
    piece.samples.insert(piece.samples.end(), buf[0], buf[0] + n);  // the demo music is mono
  }
  ov_clear(&vf);

  datagen::Pcm longer;
  longer.rate = piece.rate;
  for (int i = 0; i < times; ++i)
    longer.samples.insert(longer.samples.end(), piece.samples.begin(), piece.samples.end());
  if (!datagen::WriteOgg(argv[2], longer, 0x54494E44)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %zu samples at %d Hz, %d times the piece\n", argv[2], longer.samples.size(),
              longer.rate, times);
  return 0;
}
