// Channels to stereo: the gains of each speaker, the channel orders, and the
// mix itself.
#include "platform/sdl/stereo_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constexpr double Minus3dB = 0.70710678;
const SideGains SpeakerGains[SpeakerCount] = {
    {1, 0},                  // front left
    {0, 1},                  // front right
    {Minus3dB, Minus3dB},    // front centre
    {0, 0},                  // low frequency
    {Minus3dB, 0},           // rear left
    {0, Minus3dB},           // rear right
    {0.92387953, 0.38268343},  // front left of centre (panned a quarter of the way)
    {0.38268343, 0.92387953},  // front right of centre
    {0.5, 0.5},              // rear centre
    {Minus3dB, 0},           // side left
    {0, Minus3dB},           // side right
    {Minus3dB, Minus3dB},    // top centre
    {1, 0},                  // top front left
    {Minus3dB, Minus3dB},    // top front centre
    {0, 1},                  // top front right
    {Minus3dB, 0},           // top rear left
    {0.5, 0.5},              // top rear centre
    {0, Minus3dB},           // top rear right
};

const std::vector<Speaker> VorbisOrder[MostSoundChannels + 1] = {
    {},
    {FrontCentre},
    {FrontLeft, FrontRight},
    {FrontLeft, FrontCentre, FrontRight},
    {FrontLeft, FrontRight, RearLeft, RearRight},
    {FrontLeft, FrontCentre, FrontRight, RearLeft, RearRight},
    {FrontLeft, FrontCentre, FrontRight, RearLeft, RearRight, LowFrequency},
    {FrontLeft, FrontCentre, FrontRight, SideLeft, SideRight, RearCentre, LowFrequency},
    {FrontLeft, FrontCentre, FrontRight, SideLeft, SideRight, RearLeft, RearRight, LowFrequency},
};

const std::vector<Speaker> WavOrder[MostSoundChannels + 1] = {
    {},
    {FrontCentre},
    {FrontLeft, FrontRight},
    {FrontLeft, FrontRight, FrontCentre},
    {FrontLeft, FrontRight, RearLeft, RearRight},
    {FrontLeft, FrontRight, FrontCentre, RearLeft, RearRight},
    {FrontLeft, FrontRight, FrontCentre, LowFrequency, RearLeft, RearRight},
    {FrontLeft, FrontRight, FrontCentre, LowFrequency, RearCentre, SideLeft, SideRight},
    {FrontLeft, FrontRight, FrontCentre, LowFrequency, RearLeft, RearRight, SideLeft, SideRight},
};

StereoMix::StereoMix(const std::vector<Speaker>& speakers) : channels_(static_cast<int>(speakers.size())) {
  double sumLeft = 0, sumRight = 0;
  for (Speaker s : speakers) sumLeft += SpeakerGains[s].left, sumRight += SpeakerGains[s].right;
  const double scale = One / std::max({sumLeft, sumRight, 1.0});
  for (int c = 0; c < channels_; ++c) {
    left_[c] = static_cast<int32_t>(std::lround(SpeakerGains[speakers[c]].left * scale));
    right_[c] = static_cast<int32_t>(std::lround(SpeakerGains[speakers[c]].right * scale));
  }
}

void StereoMix::Mix(const int16_t* in, int frames, int16_t* out) const {
  if (channels_ == 1) {
    for (int i = 0; i < frames; ++i) out[i * 2] = out[i * 2 + 1] = in[i];
    return;
  }
  if (channels_ == 2) {
    std::memcpy(out, in, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    return;
  }
  for (int i = 0; i < frames; ++i, in += channels_) {
    // Gains add up to at most One (and a rounding): within 31 bits.
    int32_t l = One / 2, r = One / 2;
    for (int c = 0; c < channels_; ++c) l += in[c] * left_[c], r += in[c] * right_[c];
    out[i * 2] = static_cast<int16_t>(std::clamp(l >> Shift, -32768, 32767));
    out[i * 2 + 1] = static_cast<int16_t>(std::clamp(r >> Shift, -32768, 32767));
  }
}

StereoMix WavStereoMix(int channels, uint32_t mask) {
  std::vector<Speaker> named;
  for (int bit = 0; bit < SpeakerCount; ++bit)
    if (mask & (1u << bit)) named.push_back(static_cast<Speaker>(bit));
  return StereoMix(static_cast<int>(named.size()) == channels ? named : WavOrder[channels]);
}
