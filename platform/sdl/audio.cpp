// The sound operations of the platform: loading files into the mixer, the
// audio device that plays the mixer's output, and the harness's sound hooks.
#include "platform/sdl/audio.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/decode.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/quiet.h"

namespace {

SDL_AudioDeviceID Device = 0;
bool SubsystemStarted = false;
bool DriverHintSet = false;

void AudioCallback(void*, Uint8* stream, int length) {
  MixAudioLocked(reinterpret_cast<int16_t*>(stream),
                 length / (MixerChannels * static_cast<int>(sizeof(int16_t))));
}

SDL_AudioDeviceID OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = MixerRate;
  want.format = AUDIO_S16SYS;
  want.channels = MixerChannels;
  want.samples = 1024;
  want.callback = AudioCallback;
  // No format changes allowed: SDL converts to whatever the hardware takes.
  return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
}

// Starts the audio subsystem and opens the device, with the audio libraries'
// own complaints about drivers and cards kept off the terminal.
void OpenQuietly() {
  MutedStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SubsystemStarted = true;
    Device = OpenDevice();
  }
}

}  // namespace

int AudioInit(bool headless) {
  if (Device) return 0;
  if (headless) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    DriverHintSet = true;
  }
  OpenQuietly();
  if (!Device && !headless) {
    // No sound card: say so once, and go on silently with the dummy driver.
    std::fprintf(stderr, "Tindrelle runs without sound: no audio device could be opened (%s)\n",
                 SDL_GetError());
    if (SubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SubsystemStarted = false;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    DriverHintSet = true;
    OpenQuietly();
  }
  if (!Device) return -1;
  MixerUseDevice(Device);
  SDL_PauseAudioDevice(Device, 0);
  return 0;
}

void AudioShutdown() {
  if (Device) {
    SDL_CloseAudioDevice(Device);
    Device = 0;
  }
  MixerUseDevice(0);
  MixerFreeAll();
  if (SubsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SubsystemStarted = false;
  }
  if (DriverHintSet) {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    DriverHintSet = false;
  }
}

int LoadSoundFile(const char* path, int playBuffers, int) {
  // Found as the data files are found (case-insensitively when need be), and
  // mapped rather than read: music keeps the mapping, effects are decoded
  // from it and let it go.
  std::shared_ptr<const SoundFileBytes> bytes = SoundFileBytes::Open(path);
  if (!bytes) return -1;

  // Each kind has its own size limit, told before any of it is decoded.
  const SoundFileKind kind = SniffSoundFile(bytes->data(), bytes->size(), path);
  if (static_cast<int64_t>(bytes->size()) > MaxSoundFileBytes(kind)) return -1;
  switch (kind) {
    case SoundFileKind::OggVorbis: {
      // Checked once here; each play opens its own decoder on the same bytes.
      if (!MusicStream::Open(bytes)) return -1;
      return MixerAddMusic(std::move(bytes), playBuffers);
    }
    case SoundFileKind::Wav: {
      std::vector<int16_t> frames;
      if (!DecodeWav(bytes->data(), bytes->size(), frames)) return -1;
      return MixerAddEffect(std::move(frames), playBuffers);
    }
    case SoundFileKind::Mp3: {
      std::vector<int16_t> frames;
      if (!DecodeMp3(bytes->data(), bytes->size(), frames)) return -1;
      return MixerAddEffect(std::move(frames), playBuffers);
    }
    case SoundFileKind::Unknown:
      break;
  }
  return -1;
}

int SetSoundLoopStart(int milliseconds, int sound) { return MixerSetLoopStart(sound, milliseconds); }
namespace {
std::vector<int>* soundStartLog = nullptr;
std::vector<SoundLevelCall>* soundLevelLog = nullptr;
}

void SetSoundStartLog(std::vector<int>* log) { soundStartLog = log; }
void SetSoundLevelLog(std::vector<SoundLevelCall>* log) { soundLevelLog = log; }

int SetSoundLevel(int level, int sound) {
  if (soundLevelLog) soundLevelLog->push_back(SoundLevelCall{sound, level});
  return MixerSetLevel(sound, level);
}

int StartSound(int sound, int playType, int restart) {
  if (soundStartLog) soundStartLog->push_back(sound);
  return MixerStart(sound, playType, restart);
}
int HaltSound(int sound) { return MixerHalt(sound); }
int IsSoundPlaying(int sound) { return MixerIsPlaying(sound); }

// ---- sound without a device (the harness) ------------------------------------

void MixSoundOutput(int16_t* out, int frames) { MixAudio(out, frames); }
int AddSoundFrames(std::vector<int16_t> frames, int playBuffers) {
  return MixerAddEffect(std::move(frames), playBuffers);
}
void ReleaseAllSounds() { MixerFreeAll(); }
int SoundLoopStart(int sound) { return MixerLoopStart(sound); }
int SoundLevelGain(int level) { return LevelToGain(level); }
