#include "platform/sdl/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "platform/platform.h"
#include "platform/sdl/decode.h"

namespace {

struct Play {
  bool active = false;
  bool looped = false;
  uint64_t serial = 0;    // order of starts; the smallest busy one is the oldest
  int64_t position = 0;   // next frame of an effect
  std::unique_ptr<MusicStream> stream;  // music: this play's own decoder
};

struct Sound {
  std::vector<int16_t> pcm;  // effect frames, stereo
  int64_t frames = 0;
  std::shared_ptr<const SoundFileBytes> music;  // the file (a mapping) the plays decode
  int level = 255;
  int gain = 65536;
  int loopStartMs = 0;
  std::vector<Play> plays;
};

std::array<std::unique_ptr<Sound>, MaxSounds> Sounds;
uint32_t Device = 0;
uint64_t Serial = 0;

constexpr int ChunkFrames = 1024;
// Only touched while mixing, which holds the lock.
std::array<int32_t, ChunkFrames * MixerChannels> Sum;
std::array<int16_t, ChunkFrames * MixerChannels> Decoded;

class Guard {
 public:
  Guard() {
    if (Device) SDL_LockAudioDevice(Device);
  }
  ~Guard() {
    if (Device) SDL_UnlockAudioDevice(Device);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

// Sounds are added and freed only by the game thread, so it may look one up
// without the lock.
Sound* Find(int sound) {
  if (sound < 1 || sound > MaxSounds) return nullptr;
  return Sounds[sound - 1].get();
}

void Accumulate(const int16_t* samples, int frames, int gain, int32_t* sum) {
  if (gain <= 0) return;
  const int count = frames * MixerChannels;
  if (gain >= 65536) {
    for (int i = 0; i < count; ++i) sum[i] += samples[i];
  } else {
    for (int i = 0; i < count; ++i) sum[i] += (samples[i] * gain + 32768) >> 16;
  }
}

void MixEffect(const Sound& sound, Play& play, int frames, int32_t* sum) {
  int written = 0;
  while (written < frames) {
    if (play.position >= sound.frames) {
      if (!play.looped) break;
      int64_t start = static_cast<int64_t>(std::max(sound.loopStartMs, 0)) * MixerRate / 1000;
      play.position = start < sound.frames ? start : 0;  // at or past the end: from the start
    }
    int take = static_cast<int>(std::min<int64_t>(frames - written, sound.frames - play.position));
    Accumulate(sound.pcm.data() + play.position * MixerChannels, take, sound.gain,
               sum + written * MixerChannels);
    play.position += take;
    written += take;
  }
  if (!play.looped && play.position >= sound.frames) play.active = false;
}

void MixMusic(const Sound& sound, Play& play, int frames, int32_t* sum) {
  // Decoded even while silent, so the piece moves on with time. Under the
  // device lock in the audio callback: the play's decoder and rate converter
  // were made by MixerStart outside it and belong to this play alone, so
  // reading them takes no other lock.
  int got = play.stream ? play.stream->Read(Decoded.data(), frames, play.looped, sound.loopStartMs) : 0;
  Accumulate(Decoded.data(), got, sound.gain, sum);
  if (got < frames) play.active = false;
}

void MixChunk(int16_t* out, int frames) {
  std::fill(Sum.begin(), Sum.begin() + frames * MixerChannels, 0);
  for (auto& slot : Sounds) {
    Sound* sound = slot.get();
    if (!sound) continue;
    for (Play& play : sound->plays) {
      if (!play.active) continue;
      if (sound->music)
        MixMusic(*sound, play, frames, Sum.data());
      else
        MixEffect(*sound, play, frames, Sum.data());
    }
  }
  for (int i = 0; i < frames * MixerChannels; ++i)
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(Sum[i], -32768, 32767));
}

int AddSound(std::unique_ptr<Sound> sound, int playBuffers) {
  sound->plays.resize(static_cast<size_t>(std::clamp(playBuffers, 1, MaxPlayBuffers)));
  for (int i = 0; i < MaxSounds; ++i) {
    if (Sounds[i]) continue;
    Guard guard;
    Sounds[i] = std::move(sound);
    return i + 1;
  }
  return -1;
}

}  // namespace

int LevelToGain(int level) {
  // Amplitude in proportion to the level (20 log10(level / 255) dB). The game
  // squares its 0-10 volume options into levels, so its steps come out about
  // even to the ear, and its fades, which scale the level down in equal
  // steps, fade the amplitude evenly.
  if (level <= 0) return 0;
  if (level >= 255) return 65536;
  return (level * 65536 + 127) / 255;
}

void MixAudioLocked(int16_t* out, int frames) {
  while (frames > 0) {
    int n = std::min(frames, ChunkFrames);
    MixChunk(out, n);
    out += n * MixerChannels;
    frames -= n;
  }
}

void MixAudio(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  Guard guard;
  MixAudioLocked(out, frames);
}

int MixerAddEffect(std::vector<int16_t>&& frames, int playBuffers) {
  if (frames.size() < MixerChannels) return -1;
  auto sound = std::make_unique<Sound>();
  sound->frames = static_cast<int64_t>(frames.size() / MixerChannels);
  sound->pcm = std::move(frames);
  return AddSound(std::move(sound), playBuffers);
}

int MixerAddMusic(std::shared_ptr<const SoundFileBytes> oggBytes, int playBuffers) {
  if (!oggBytes || oggBytes->size() == 0) return -1;
  auto sound = std::make_unique<Sound>();
  sound->music = std::move(oggBytes);
  return AddSound(std::move(sound), playBuffers);
}

int MixerSetLoopStart(int sound, int milliseconds) {
  Sound* s = Find(sound);
  if (!s) return -1;
  Guard guard;
  s->loopStartMs = std::max(milliseconds, 0);
  return 0;
}

int MixerSetLevel(int sound, int level) {
  Sound* s = Find(sound);
  if (!s) return -1;
  Guard guard;
  s->level = level;
  s->gain = LevelToGain(level);
  return 0;
}

int MixerStart(int sound, int playType, int restart) {
  Sound* s = Find(sound);
  if (!s) return -1;
  if (playType != PlayOnce && playType != PlayLooped) return -1;
  if (!restart && MixerIsPlaying(sound) == 1) return 0;  // without restart a running play goes on

  // A fresh decoder (with its rate converter, for music at another rate) is
  // opened here, outside the lock; the one it replaces is freed after the
  // lock is let go.
  std::unique_ptr<MusicStream> stream;
  if (s->music) {
    stream = MusicStream::Open(s->music);
    if (!stream) return -1;
  }
  {
    Guard guard;
    Play* chosen = nullptr;
    for (Play& play : s->plays) {
      if (!play.active) {
        chosen = &play;
        break;
      }
    }
    if (!chosen) {
      chosen = &s->plays[0];
      for (Play& play : s->plays)
        if (play.serial < chosen->serial) chosen = &play;
    }
    chosen->active = true;
    chosen->looped = playType == PlayLooped;
    chosen->serial = ++Serial;
    chosen->position = 0;
    std::swap(chosen->stream, stream);
  }
  return 0;
}

int MixerHalt(int sound) {
  Sound* s = Find(sound);
  if (!s) return -1;
  std::vector<std::unique_ptr<MusicStream>> released;
  released.reserve(s->plays.size());
  {
    Guard guard;
    for (Play& play : s->plays) {
      play.active = false;
      if (play.stream) released.push_back(std::move(play.stream));
    }
  }
  return 0;
}

int MixerIsPlaying(int sound) {
  Sound* s = Find(sound);
  if (!s) return -1;
  Guard guard;
  for (const Play& play : s->plays)
    if (play.active) return 1;
  return 0;
}

int64_t MixerEffectFrames(int sound) {
  Sound* s = Find(sound);
  if (!s) return -1;
  return s->music ? 0 : s->frames;
}

int MixerLoopStart(int sound) {
  Sound* s = Find(sound);
  if (!s) return -1;
  Guard guard;
  return s->loopStartMs;
}

void MixerFreeAll() {
  std::array<std::unique_ptr<Sound>, MaxSounds> released;
  {
    Guard guard;
    for (int i = 0; i < MaxSounds; ++i) released[i] = std::move(Sounds[i]);
  }
}

void MixerUseDevice(uint32_t device) { Device = device; }
