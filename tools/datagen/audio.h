// Synthesised sounds and the three file writers (WAV, MP3, Ogg Vorbis).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Mono samples in -1..1.
struct Pcm {
  int rate = 22050;
  std::vector<float> samples;
};

bool WriteWav16(const std::string& path, const Pcm& pcm);
bool WriteMp3(const std::string& path, const Pcm& pcm);
// The stream serial is fixed so the same samples always give the same bytes.
bool WriteOgg(const std::string& path, const Pcm& pcm, int serial);

// The ten effects, by file name without folder ("kettei.mp3", "hair.wav", ...).
Pcm MakeEffect(const std::string& name);

// One music piece: an intro up to the loop start, then a loop body whose end
// leads back into its own beginning.
struct PieceStyle {
  double loopStartMs;   // where the player resumes at the end
  double bpm;
  int bodyBars;         // length of the loop body in 4/4 bars
  int rootMidi;         // key
  bool minor;
  int leadShape;        // 0 square 50%, 1 square 25%, 2 triangle, 3 sine
  bool drums;
  uint32_t seed;
};
Pcm MakePiece(const PieceStyle& style);
// Sample index at which a piece's loop body begins.
long LoopStartSample(const PieceStyle& style, int rate);

}  // namespace datagen
