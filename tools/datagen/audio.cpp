/*
 * Synthesises mono sound effects and looping music pieces into float sample buffers and writes
 * them out as 16-bit WAV, MP3 or Ogg Vorbis. Oscillators and filtered noise are summed into a
 * `Pcm` buffer by AddTone and AddNoise, which grow it on demand. MakeEffect picks a recipe by file
 * name and normalises it. MakePiece builds an intro that ends at the loop start, then repeating
 * bars from RenderBars. One seeded Rng is advanced through every random choice, so the same inputs
 * always give the same samples.
 */
#include "audio.h"

#include <lame/lame.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace datagen {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A small fixed-seed generator: the same seed gives the same sounds.
struct Rng {
  // Xorshift state; a zero state would stay zero forever, so the constructor swaps a zero seed for
  // 1.
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 1u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // The top 24 bits divided by 2^24, so the result is in [0, 1) and never reaches 1.
  float Unit() { return (Next() >> 8) / 16777216.0f; }      // 0..1
  float Signed() { return Unit() * 2.0f - 1.0f; }           // -1..1
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Equal-tempered pitch with note 69 at 440 Hz, so 81 gives 880 Hz and 57 gives 220 Hz.
double MidiFreq(int m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// Only the fractional part of `phase` matters. Shape 0 is a half-duty square, 1 a quarter-duty
// pulse, 2 a triangle rising from -1 to 1 and back, and any other value a sine.
float Osc(int shape, double phase) {
  double p = phase - std::floor(phase);
  switch (shape) {
    case 0: return p < 0.5 ? 1.0f : -1.0f;
    case 1: return p < 0.25 ? 1.0f : -1.0f;
    case 2: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    default: return static_cast<float>(std::sin(2.0 * Pi * p));
  }
}

// Pads with silence and never shrinks, so overlapping adds only ever lengthen the buffer.
void EnsureLength(Pcm& pcm, long n) {
  if (static_cast<long>(pcm.samples.size()) < n) pcm.samples.resize(static_cast<size_t>(n), 0.0f);
}

// Adds a tone from sample `start` lasting `len` samples; the frequency glides
// from f0 to f1, the level decays by `decay` per second, and the envelope
// starts and ends at zero so notes never click.
void AddTone(Pcm& pcm, long start, long len, double f0, double f1, int shape, float amp,
             float decay = 0.0f) {
  if (len <= 0) return;
  EnsureLength(pcm, start + len);
  const double rate = pcm.rate;
  // The fade-in is 4 ms, but at most a quarter of the note; for example, at a rate of 44100 a
  // 2205-sample note gets 176 samples.
  long attack = std::max(1L, std::min(len / 4, static_cast<long>(rate * 0.004)));
  long release = std::max(1L, std::min(len / 3, static_cast<long>(rate * 0.02)));
  double phase = 0.0;
  for (long i = 0; i < len; ++i) {
    double t = i / rate;
    double f = f0 + (f1 - f0) * (static_cast<double>(i) / len);
    // Phase is accumulated sample by sample rather than computed as f*t, so a glide stays
    // continuous without jumps in the waveform.
    phase += f / rate;
    float env = 1.0f;
    if (i < attack) env = static_cast<float>(i) / attack;
    if (len - i < release) env = std::min(env, static_cast<float>(len - i) / release);
    env *= static_cast<float>(std::exp(-decay * t));
    // Mixes by adding into what is already there; the sum may exceed ±1 until it is normalised or
    // clamped.
    pcm.samples[static_cast<size_t>(start + i)] += amp * env * Osc(shape, phase);
  }
}

// Adds noise through a one-pole low-pass whose cut moves from c0 to c1 (0..1).
void AddNoise(Pcm& pcm, Rng& rng, long start, long len, float c0, float c1, float amp,
              float decay = 0.0f) {
  if (len <= 0) return;
  EnsureLength(pcm, start + len);
  long release = std::max(1L, std::min(len / 3, static_cast<long>(pcm.rate * 0.01)));
  float y = 0.0f;
  for (long i = 0; i < len; ++i) {
    float c = c0 + (c1 - c0) * (static_cast<float>(i) / len);
    // One-pole low-pass on white noise: c near 1 lets the noise through almost raw, while c near 0
    // smooths it into a rumble.
    y += c * (rng.Signed() - y);
    // Fades in over about 2 ms of samples.
    float env = std::min(1.0f, i / (pcm.rate * 0.002f + 1.0f));
    if (len - i < release) env = std::min(env, static_cast<float>(len - i) / release);
    env *= static_cast<float>(std::exp(-decay * i / static_cast<double>(pcm.rate)));
    pcm.samples[static_cast<size_t>(start + i)] += amp * env * y;
  }
}

long Samples(const Pcm& pcm, double seconds) { return std::lround(seconds * pcm.rate); }

// Scales so the loudest sample's magnitude equals `peak`; an all-silent buffer is left untouched.
void Normalise(Pcm& pcm, float peak) {
  float m = 0.0f;
  for (float s : pcm.samples) m = std::max(m, std::fabs(s));
  if (m > 0.0f) for (float& s : pcm.samples) s *= peak / m;
}

// Clamps to ±1 and rounds, so -1 maps to -32767, not -32768.
int16_t ToS16(float v) {
  v = std::max(-1.0f, std::min(1.0f, v));
  return static_cast<int16_t>(std::lround(v * 32767.0f));
}

// Little-endian, low byte first: 0x12345678 with 4 bytes appends 78 56 34 12.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The fclose result counts too, since buffered bytes may fail to reach the file only on close.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

bool WriteWav16(const std::string& path, const Pcm& pcm) {
  std::vector<uint8_t> out;
  // Mono 16-bit uses two bytes per sample; for example, 1000 samples give 2000 data bytes.
  uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its own eight bytes: 36 header bytes plus the data, 2036
  // in the example above.
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, static_cast<uint32_t>(pcm.rate), 4);
  // Byte rate, followed by a block alignment of 2 bytes and 16 bits per sample.
  PutLe(out, static_cast<uint32_t>(pcm.rate * 2), 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (float s : pcm.samples) PutLe(out, static_cast<uint16_t>(ToS16(s)), 2);
  return WriteAll(path, out);
}

bool WriteMp3(const std::string& path, const Pcm& pcm) {
  lame_global_flags* gf = lame_init();
  if (!gf) return false;
  lame_set_in_samplerate(gf, pcm.rate);
  lame_set_out_samplerate(gf, pcm.rate);
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, 64);
  lame_set_quality(gf, 5);
  // With this flag LAME emits a placeholder first frame, which the final tag frame overwrites
  // below.
  lame_set_bWriteVbrTag(gf, 1);  // the Info frame carries the delay and padding
  // Without an automatic ID3 tag, the stream begins with that placeholder frame, which is what the
  // overwrite at offset 0 relies on.
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return false;
  }
  std::vector<short> in(pcm.samples.size());
  for (size_t i = 0; i < in.size(); ++i) in[i] = ToS16(pcm.samples[i]);
  // Room follows LAME's sizing guideline of 1.25 times the samples plus 7200 bytes, with extra
  // space for the flush.
  std::vector<unsigned char> out(in.size() * 5 / 4 + 7200 + 16384);
  // Mono input: the same buffer is passed as both left and right.
  int n = lame_encode_buffer(gf, in.data(), in.data(), static_cast<int>(in.size()), out.data(),
                             static_cast<int>(out.size()));
  if (n < 0) {
    lame_close(gf);
    return false;
  }
  // The flush writes the encoder's remaining frames after the `n` bytes already produced.
  int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
  if (m < 0) {
    lame_close(gf);
    return false;
  }
  out.resize(static_cast<size_t>(n + m));
  unsigned char tag[2880];
  size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof(tag));
  // Replaces the placeholder with the Info frame now that the totals are known; this is skipped if
  // the tag is empty or larger than the output.
  if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
  lame_close(gf);
  return WriteAll(path, std::vector<uint8_t>(out.begin(), out.end()));
}

bool WriteOgg(const std::string& path, const Pcm& pcm, int serial) {
  std::vector<uint8_t> bytes;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Variable bitrate at quality 0.3, one channel, at the buffer's own rate.
  if (vorbis_encode_init_vbr(&vi, 1, pcm.rate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Tindrelle demo music");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_page og;
  ogg_packet op;
  auto putPage = [&bytes](const ogg_page& page) {
    bytes.insert(bytes.end(), page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
  };
  {
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    while (ogg_stream_flush(&os, &og) != 0) putPage(og);
  }
  const size_t chunk = 1024;
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    // `pos` never passes the sample count, so this reaches 0 once every sample has been handed
    // over.
    size_t n = std::min(chunk, pcm.samples.size() - pos);
    if (n == 0) {
      // A zero-length write tells the encoder the input has ended, so it emits the final packets
      // with the end-of-stream flag.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::memcpy(buf[0], pcm.samples.data() + pos, n * sizeof(float));
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        // Pageout emits only full pages; what remains is forced out by the flush below.
        while (ogg_stream_pageout(&os, &og) != 0) {
          putPage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &og) != 0) {
        putPage(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      // Set unconditionally, so the loop ends after the first pass that had no input left, whether
      // or not a flagged page has appeared.
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return WriteAll(path, bytes);
}

Pcm MakeEffect(const std::string& name) {
  Pcm p;
  // The seed mixes the name's length and first byte, so each effect name gets its own repeatable
  // noise.
  Rng rng(0x5EED0000u + static_cast<uint32_t>(name.size()) * 7919u + static_cast<uint8_t>(name[0]));
  if (name == "kettei.mp3") {  // confirm: two rising notes
    AddTone(p, 0, Samples(p, 0.07), 880, 880, 1, 0.5f);
    AddTone(p, Samples(p, 0.07), Samples(p, 0.14), 1318.5, 1318.5, 1, 0.5f, 8.0f);
  } else if (name == "select.mp3") {  // cursor: one short blip
    AddTone(p, 0, Samples(p, 0.05), 660, 700, 0, 0.45f);
  } else if (name == "jump.mp3") {  // rising sweep
    AddTone(p, 0, Samples(p, 0.18), 320, 900, 0, 0.4f, 4.0f);
  } else if (name == "tekisibou.mp3") {  // enemy destroyed: crunch and a falling tone
    AddNoise(p, rng, 0, Samples(p, 0.25), 0.9f, 0.2f, 0.6f, 10.0f);
    AddTone(p, 0, Samples(p, 0.3), 620, 90, 0, 0.35f, 6.0f);
  } else if (name == "hari.mp3") {  // needle: a thin high zip
    AddTone(p, 0, Samples(p, 0.09), 1800, 2700, 1, 0.35f);
  } else if (name == "pdamage.mp3") {  // player hurt: a harsh falling buzz
    AddTone(p, 0, Samples(p, 0.3), 240, 100, 1, 0.45f, 3.0f);
    AddTone(p, 0, Samples(p, 0.3), 247, 103, 0, 0.25f, 3.0f);
  } else if (name == "bomb.mp3") {  // explosion: a low rumble and a thump
    AddNoise(p, rng, 0, Samples(p, 0.9), 0.5f, 0.05f, 0.9f, 4.0f);
    AddTone(p, 0, Samples(p, 0.35), 110, 40, 3, 0.7f, 6.0f);
  } else if (name == "bombnage.mp3") {  // bomb thrown: a rising whoosh
    AddNoise(p, rng, 0, Samples(p, 0.25), 0.05f, 0.5f, 0.8f);
    AddTone(p, 0, Samples(p, 0.2), 200, 420, 2, 0.2f);
  } else if (name == "middlegate.mp3") {  // checkpoint: a bright arpeggio
    const int notes[4] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
      AddTone(p, Samples(p, 0.08 * i), Samples(p, 0.3), MidiFreq(notes[i]), MidiFreq(notes[i]),
              3, 0.35f, 7.0f);
  } else if (name == "hair.wav") {  // sword: a short swish of noise
    AddNoise(p, rng, 0, Samples(p, 0.16), 0.15f, 0.7f, 0.9f, 12.0f);
    AddTone(p, 0, Samples(p, 0.1), 1400, 700, 3, 0.12f);
  } else {
    AddTone(p, 0, Samples(p, 0.1), 500, 500, 0, 0.3f);
  }
  Normalise(p, 0.8f);
  return p;
}

// Milliseconds to samples, rounded: 1500 ms at a rate of 44100 gives 66150.
long LoopStartSample(const PieceStyle& style, int rate) {
  return std::lround(style.loopStartMs * rate / 1000.0);
}

namespace {

// Renders `bars` bars of melody, bass and drums from `start`; every note ends
// inside the bars, so what follows may begin from silence.
void RenderBars(Pcm& p, const PieceStyle& st, Rng& rng, long start, int bars, int variant) {
  static const int Major[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int Minor[7] = {0, 2, 3, 5, 7, 8, 10};
  static const int ProgMajor[2][4] = {{0, 4, 5, 3}, {0, 3, 4, 4}};
  static const int ProgMinor[2][4] = {{0, 5, 3, 4}, {0, 3, 6, 4}};
  const int* scale = st.minor ? Minor : Major;
  const int* prog = st.minor ? ProgMinor[variant & 1] : ProgMajor[variant & 1];
  auto note = [&](int degree) {
    // Floor division by 7 for negative degrees: -1 gives octave -1 and degree 6, which is the
    // seventh step one octave below the root.
    int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - oct * 7;
    return st.rootMidi + oct * 12 + scale[d];
  };
  // For example, at 120 bpm and a rate of 44100, a beat is 0.5 s, an eighth 11025 samples and a
  // bar 88200.
  const double beat = 60.0 / st.bpm;
  const long eighth = std::lround(beat / 2 * p.rate);
  const long barLen = eighth * 8;
  EnsureLength(p, start + barLen * bars);
  int motif[8] = {0};
  for (int bar = 0; bar < bars; ++bar) {
    int phraseBar = bar % 4;
    if (phraseBar == 0) {
      // Every fourth bar draws a new motif: a 1-in-5 chance of a rest (-100), otherwise a degree
      // from -1 to 5. The first step is 0, 2 or 4 above the chord's lead note.
      for (int i = 0; i < 8; ++i) motif[i] = rng.Below(5) == 0 ? -100 : rng.Below(7) - 1;
      motif[0] = rng.Below(3) * 2;
    }
    int chord = prog[phraseBar];
    long b0 = start + bar * barLen;
    // Bass: the chord's root on beats 1 and 3.
    for (int h = 0; h < 2; ++h) {
      double f = MidiFreq(note(chord) - 24);
      // The bass sits two octaves below the chord root; each note is trimmed by a quarter eighth
      // so it has faded out before the next begins.
      AddTone(p, b0 + h * 4 * eighth, 4 * eighth - eighth / 4, f, f, 2, 0.22f, 1.0f);
    }
    // Lead: the phrase's motif on this bar's chord; the fourth bar rests on the root.
    if (phraseBar == 3) {
      double f = MidiFreq(note(chord + 7));
      AddTone(p, b0, 6 * eighth - eighth / 4, f, f, st.leadShape, 0.16f, 0.8f);
    } else {
      for (int i = 0; i < 8; ++i) {
        if (motif[i] == -100) continue;
        // A note followed by a rest is held for two eighths.
        int len = (i < 7 && motif[i + 1] == -100) ? 2 : 1;
        double f = MidiFreq(note(chord + 7 + motif[i]));
        AddTone(p, b0 + i * eighth, len * eighth - eighth / 5, f, f, st.leadShape, 0.16f, 1.5f);
      }
    }
    // A soft pad of the chord's third and fifth.
    for (int k : {2, 4}) {
      double f = MidiFreq(note(chord + k));
      AddTone(p, b0, barLen - eighth / 2, f, f, 3, 0.05f, 0.5f);
    }
    if (st.drums) {
      for (int i = 0; i < 8; ++i) {
        long s = b0 + i * eighth;
        // A falling sine kick on the first and fifth eighths, a noise snare on the third and
        // seventh, and a short bright hat on every odd eighth.
        if (i % 4 == 0) AddTone(p, s, std::min(eighth - 10, std::lround(0.12 * p.rate)), 150, 45, 3, 0.5f, 18.0f);
        if (i % 4 == 2) AddNoise(p, rng, s, std::min(eighth - 10, std::lround(0.1 * p.rate)), 0.6f, 0.3f, 0.3f, 20.0f);
        if (i % 2 == 1) AddNoise(p, rng, s, std::lround(0.03 * p.rate), 0.95f, 0.95f, 0.12f, 40.0f);
      }
    }
  }
}

}  // namespace

Pcm MakePiece(const PieceStyle& st) {
  Pcm p;
  // The intro draws from the same generator first, so any change to the intro also changes the
  // body's motifs and noise.
  Rng rng(st.seed);
  // The body starts exactly at this sample, so a player looping from the loop start back to the
  // end hears bar-aligned music.
  const long intro = LoopStartSample(st, p.rate);
  const double beat = 60.0 / st.bpm;
  const long eighth = std::lround(beat / 2 * p.rate);
  const long barLen = eighth * 8;
  EnsureLength(p, intro);
  if (intro >= barLen) {
    // A long intro: whole bars of its own tune, then a held chord that has
    // faded out before the loop start.
    int bars = static_cast<int>(intro / barLen);
    // If less than an eighth would remain, one bar is dropped so the held chord gets at least a
    // bar's room.
    if (intro - bars * barLen < eighth) --bars;
    RenderBars(p, st, rng, 0, bars, 1);
    long rest = intro - bars * barLen;
    if (rest > eighth / 2) {
      for (int k : {0, 4, 7}) {
        // The chord is root, third and fifth; in minor the third is lowered from 4 to 3 semitones.
        double f = MidiFreq(st.rootMidi + k - (st.minor && k == 4 ? 1 : 0));
        AddTone(p, bars * barLen, rest - eighth / 4, f, f, 3, 0.12f, 2.0f);
      }
    }
  } else if (intro >= p.rate / 4) {
    // A short pickup: a quick rising arpeggio that ends before the loop start.
    int steps = 4;
    long len = intro / steps;
    for (int i = 0; i < steps; ++i) {
      // Integer arithmetic gives offsets 0, 5, 10, 15 in major and 0, 4, 9, 13 in minor.
      double f = MidiFreq(st.rootMidi + (st.minor ? 3 : 4) * i / 2 + i * 3);
      AddTone(p, i * len, len - len / 5, f, f, st.leadShape, 0.2f, 3.0f);
    }
    if (st.drums) AddTone(p, 0, std::min(intro, std::lround(0.2 * p.rate)), 120, 40, 3, 0.6f, 10.0f);
  }
  // Anything of the intro that reached past the loop start is cut.
  p.samples.resize(static_cast<size_t>(intro));
  // An intro shorter than a quarter second is left silent; the body then starts at sample `intro`.
  RenderBars(p, st, rng, intro, st.bodyBars, 0);
  // Cuts the tails that AddTone grew past the last bar, so the length is exactly intro plus the
  // body bars.
  p.samples.resize(static_cast<size_t>(intro + barLen * st.bodyBars));
  // Scaled by 0.9 and then hard-clipped at ±0.98, not normalised, so a loud mix can clip.
  for (float& s : p.samples) s = std::max(-0.98f, std::min(0.98f, s * 0.9f));
  return p;
}

}  // namespace datagen
