// Our own mixer: every play of every sound, summed into the device's stereo
// s16 stream at MixerRate. It runs in the audio callback, and MixAudio pulls
// the same output without a device (headless runs and tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int MaxSounds = 512;       // sound handles alive at once
constexpr int MaxPlayBuffers = 16;   // overlapping plays of one sound

// Mixes `frames` interleaved stereo frames of everything playing into `out`
// and moves every play on by that much.
void MixAudio(int16_t* out, int frames);
// The same, for the audio callback (which already holds the device lock).
void MixAudioLocked(int16_t* out, int frames);

// Gain of a sound level, in 1/65536: 0 at level 0 and below, 65536 at 255
// and above.
int LevelToGain(int level);

class SoundFileBytes;

// New sounds. An effect is interleaved stereo frames at MixerRate; music is
// an Ogg Vorbis file, kept until the sound is freed. The handle (1 and up), or -1.
int MixerAddEffect(std::vector<int16_t>&& frames, int playBuffers);
int MixerAddMusic(std::shared_ptr<const SoundFileBytes> oggBytes, int playBuffers);

// The sound operations; each answers -1 for an invalid handle.
int MixerSetLoopStart(int sound, int milliseconds);
int MixerSetLevel(int sound, int level);
int MixerStart(int sound, int playType, int restart);
int MixerHalt(int sound);
int MixerIsPlaying(int sound);
// Length of a decoded effect in frames (0 for streamed music).
int64_t MixerEffectFrames(int sound);
// The loop start kept for a sound, in milliseconds, or -1 for an invalid handle.
int MixerLoopStart(int sound);

// Frees every sound; their handles become invalid.
void MixerFreeAll();
// The audio device whose lock guards the mixer (0: no device).
void MixerUseDevice(uint32_t device);
