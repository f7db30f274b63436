// Channels to stereo: the speakers a channel may be meant for, the channel
// orders of WAV and Ogg Vorbis, and the mix that brings 1 to
// MostSoundChannels channels to the mixer's stereo.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sdl/decode.h"

// The speakers a channel may be meant for, in the order of the bits of a
// WAV's channel mask.
enum Speaker {
  FrontLeft, FrontRight, FrontCentre, LowFrequency, RearLeft, RearRight, FrontLeftOfCentre,
  FrontRightOfCentre, RearCentre, SideLeft, SideRight, TopCentre, TopFrontLeft, TopFrontCentre,
  TopFrontRight, TopRearLeft, TopRearCentre, TopRearRight, SpeakerCount
};

// Our rule for hearing a speaker's channel in stereo: its gain on the left
// and on the right. Front left on the left only, front right on the right
// only; a centre on both sides alike, 3 dB down (its power split evenly); a
// side or rear left on the left only, 3 dB down, mirrored for the right; the
// rear centre on both sides, 6 dB down; a speaker between the front left and
// the centre panned between them. The low-frequency channel is left out, as
// in the usual stereo downmix: it only doubles the bass the other channels
// carry. A speaker above is heard as the one below it.
struct SideGains {
  double left, right;
};
extern const SideGains SpeakerGains[SpeakerCount];

// Ogg Vorbis's channel order for each channel count (its fixed mappings).
extern const std::vector<Speaker> VorbisOrder[MostSoundChannels + 1];

// A WAV's channels without a usable mask: the usual layout of each count,
// its speakers in the mask's bit order as in any WAV.
extern const std::vector<Speaker> WavOrder[MostSoundChannels + 1];

// Brings frames of 1 to MostSoundChannels channels to stereo: mono on both
// sides as it is, stereo as it is, more channels by SpeakerGains, all scaled
// alike so that the side whose gains add up to most gets 1 in all: however
// loud every channel is, the sum cannot clip.
class StereoMix {
 public:
  StereoMix() = default;
  explicit StereoMix(const std::vector<Speaker>& speakers);
  int channels() const { return channels_; }

  // `frames` frames of in (channels() each) to stereo in out.
  void Mix(const int16_t* in, int frames, int16_t* out) const;

 private:
  static constexpr int Shift = 15;
  static constexpr int32_t One = 1 << Shift;
  int channels_ = 0;
  int32_t left_[MostSoundChannels] = {}, right_[MostSoundChannels] = {};
};

// The speakers of a WAV's channels: those its mask names, in the order of
// its bits, when it names exactly one per channel; else WavOrder.
StereoMix WavStereoMix(int channels, uint32_t mask);
