// Writes an Ogg Vorbis file that plays a piece N times over: decodes IN and
// encodes its samples N times in a row with the demo music's own settings
// (same channels and rate, VBR quality 0.3).
//   tindrelle-bench-longogg IN OUT N
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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
  vorbis_info* in = ov_info(&vf, -1);
  const int channels = in->channels;
  const long rate = in->rate;
  std::vector<std::vector<float>> pcm(channels);
  for (;;) {
    float** buf = nullptr;
    int section = 0;
    long n = ov_read_float(&vf, &buf, 4096, &section);
    if (n <= 0) break;
    for (int c = 0; c < channels; ++c) pcm[c].insert(pcm[c].end(), buf[c], buf[c] + n);
  }
  ov_clear(&vf);

  FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) return 1;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Tindrelle demo music, long");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x54494E44);
  ogg_page og;
  ogg_packet op, header, comments, code;
  auto put = [out](const ogg_page& page) {
    std::fwrite(page.header, 1, page.header_len, out);
    std::fwrite(page.body, 1, page.body_len, out);
  };
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &code);
  while (ogg_stream_flush(&os, &og) != 0) put(og);

  const size_t length = pcm.empty() ? 0 : pcm[0].size();
  const size_t total = length * static_cast<size_t>(times);
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    size_t n = total - pos < 1024 ? total - pos : 1024;
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        size_t src = (pos + i) % length;
        for (int c = 0; c < channels; ++c) buf[c][i] = pcm[c][src];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &og) != 0) {
        put(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  bool ok = std::fclose(out) == 0;
  std::printf("%s: %zu samples x %d channels at %ld Hz, %d times the piece\n", argv[2], total, channels,
              rate, times);
  return ok ? 0 : 1;
}
