/*
 * Supplies the setup that every fuzz target shares. EnterPrivateWorkDir first rewrites libFuzzer's
 * path arguments to absolute form, then changes into a fresh temporary folder that is removed at
 * exit. Because of that, every relative path that WriteFile, RemoveFile and WritePicturesOfPlay
 * take lands inside that folder, so it has to be called before any of them. EncodePng builds a
 * minimal PNG by hand from stored deflate blocks, using the CRC and big-endian helpers.
 * TestPicture supplies its pixels, PicturesOfPlay lists every name with a size class, and
 * WritePicturesOfPlay writes one of three encoded PNGs under each name.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/harness.h"
#include "platform/platform.h"

// AddressSanitizer's defaults for every fuzz target (ASAN_OPTIONS still
// overrides each). Freed memory waits in a quarantine of 16 MB instead of
// 256 MB before it is reused: a run allocates some hundred KB, so a block
// freed in one run is still held dozens of runs later, while cycling through
// the full 256 MB touches fresh pages all the time and cost the table targets
// two thirds of their time.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Stays empty until EnterPrivateWorkDir has entered its folder. It is both the guard against a
// second call and the folder RemoveWorkDir deletes.
std::string workDir;

// Runs from atexit. Errors are ignored because nothing at exit could act on them.
void RemoveWorkDir() {
  if (workDir.empty()) return;
  std::error_code ignored;
  fs::remove_all(workDir, ignored);
}

// Bitwise reflected CRC-32 with the usual inversion before and after. Passing an earlier result as
// `crc` continues a sum. `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise,
// so the polynomial is XORed in only on odd values, with no branch.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first, as PNG stores every number: 13 becomes 00 00 00 0D.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts only the body, while the CRC covers the four type letters plus the body but
// not the length. IEND, for example, becomes 00 00 00 00, "IEND", then the CRC of those four
// letters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  PutBig32(out, static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBig32(out, Crc32(typed.data(), typed.size()));
}

// Empty and absolute paths pass unchanged. Anything else is joined to `base` with no normalising,
// so "a/../b" stays as written.
std::string Absolute(const std::string& path, const std::string& base) {
  if (path.empty() || path[0] == '/') return path;
  return base + "/" + path;
}

// libFuzzer's options that name files or folders.
constexpr const char* PathOptions[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                       "-features_dir=", "-merge_control_file=", "-seed_inputs="};

// Both vectors are static because the rewritten argv has to outlive this call. The pointers are
// taken only after `storage` is complete, since growing it can move the strings and change what
// data() returns.
void AbsoluteArguments(int* argc, char*** argv) {
  if (argc == nullptr || argv == nullptr || *argv == nullptr) return;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return;
  const std::string base(here);
  static std::vector<std::string> storage;
  static std::vector<char*> pointers;
  bool hasArtifactPrefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg((*argv)[i]);
    // A bare argument after the program name is a corpus folder or an input file.
    if (i > 0 && !arg.empty() && arg[0] != '-') {
      arg = Absolute(arg, base);
    } else {
      for (const char* option : PathOptions) {
        const std::string name(option);
        // This compares a prefix only. An argument shorter than the option name compares unequal
        // and is left alone.
        if (arg.compare(0, name.size(), name) != 0) continue;
        std::string value = arg.substr(name.size());
        if (name == "-artifact_prefix=") hasArtifactPrefix = true;
        if (name == "-seed_inputs=") {
          // A comma-separated list, or @FILE.
          std::string list;
          size_t pos = 0;
          // With @FILE the whole value is one path. Without it, each comma-separated piece is made
          // absolute on its own.
          const bool fromFile = !value.empty() && value[0] == '@';
          if (fromFile) value = value.substr(1);
          // Using `<=` lets an empty value or a trailing comma still yield one empty piece. For
          // example, "a,b" with base /w becomes "/w/a,/w/b", and the loop ends when `pos` passes
          // the end.
          while (pos <= value.size()) {
            size_t comma = fromFile ? std::string::npos : value.find(',', pos);
            if (comma == std::string::npos) comma = value.size();
            if (!list.empty()) list += ",";
            list += Absolute(value.substr(pos, comma - pos), base);
            pos = comma + 1;
          }
          value = (fromFile ? "@" : "") + list;
        } else {
          value = Absolute(value, base);
        }
        arg = name + value;
      }
    }
    storage.push_back(arg);
  }
  // The trailing slash matters because libFuzzer prepends this prefix to each crash file name
  // literally.
  if (!hasArtifactPrefix) storage.push_back("-artifact_prefix=" + base + "/");
  for (std::string& a : storage) pointers.push_back(a.data());
  // argv ends with a null pointer, as programs expect.
  pointers.push_back(nullptr);
  *argc = static_cast<int>(storage.size());
  *argv = pointers.data();
}

}  // namespace

void EnterPrivateWorkDir(int* argc, char*** argv) {
  // A second call returns here, so the arguments are never rewritten twice.
  if (!workDir.empty()) return;
  AbsoluteArguments(argc, argv);
  // Every run writes its input to a file: a memory file system (/dev/shm)
  // makes that several times faster than a disk. $TMPDIR wins when set.
  const char* tmp = std::getenv("TMPDIR");
  std::string parent = tmp != nullptr && *tmp != '\0' ? tmp : "";
  if (parent.empty()) parent = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
  std::string pattern = parent + "/tindrelle-fuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Aborting here keeps later relative writes from landing in the folder the run started in.
  if (mkdtemp(name.data()) == nullptr || chdir(name.data()) != 0) {
    std::perror("tindrelle fuzz: cannot make a private work directory");
    std::abort();
  }
  workDir = name.data();
  std::atexit(RemoveWorkDir);
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  fs::path p(path);
  // This overload throws if the folders cannot be made.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::abort();
  }
  // A size of 0 skips fwrite, so an empty input leaves an empty file and a null `data` is never
  // passed. A short write aborts.
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The result is ignored, so a missing file is no error.
void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

std::string ReadFile(const std::string& path) {
  // Binary mode returns the bytes unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tindrelle fuzz: cannot read %s\n", path.c_str());
    std::abort();
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void StartHeadlessPlatform() {
  // `started` is set only after InitPlatform succeeds. A failure aborts, so the platform is never
  // retried.
  static bool started = false;
  if (started) return;
  SetHeadless(true);
  ConfigureScreen(640, 480, 32, 60);
  if (InitPlatform() != 0) {
    std::fprintf(stderr, "tindrelle fuzz: the headless platform does not start\n");
    std::abort();
  }
  SelectDrawTarget(-2);
  started = true;
}

// `rgba` must hold width * height * 4 bytes in row order. No filtering or compression is done, so
// the file grows with the pixel count.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  // Raw scanlines, each with filter byte 0.
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    // A filter byte of 0 means the row is stored as is.
    raw.push_back(0);
    const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
    raw.insert(raw.end(), row, row + static_cast<size_t>(width) * 4);
  }
  // zlib stream of stored blocks.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // A stored block holds at most 65535 bytes, and the do-while writes one even when `raw` is
  // empty. For 4x4, `raw` has 4 * (1 + 16) = 68 bytes, giving the single final block 01 44 00 BB
  // FF followed by the data.
  do {
    const size_t n = std::min<size_t>(raw.size() - pos, 65535);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // The Adler-32 sum of the uncompressed scanlines ends the zlib stream. It is stored big-endian
  // as b << 16 | a.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);

  // The fixed eight-byte PNG signature.
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

// Red rises with x and green with y, wrapping in 8 bits: x = 36 gives 760 mod 256 = 248. Alpha is
// 0 at (0,0), 128 where x + y is a multiple of 3, so (1,2) gets 128, and 255 elsewhere.
std::vector<uint8_t> TestPicture(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(40 + 20 * x);
      p[1] = static_cast<uint8_t>(60 + 15 * y);
      p[2] = 150;
      p[3] = (x == 0 && y == 0) ? 0 : (x + y) % 3 == 0 ? 128 : 255;
    }
  }
  return rgba;
}

std::vector<PictureName> PicturesOfPlay() {
  std::vector<PictureName> names;
  char name[256];
  // The lambda reads `name` by reference, so each snprintf must come before its add, which copies
  // the current text.
  auto add = [&](PictureSize size) { names.push_back({name, size}); };

  // In all, the loops below give 1052 names. Fifty are tiles and 72 are backgrounds; the rest are
  // small.
  for (int t = 0; t < 70; ++t) {
    // %02d pads to two digits: 5 becomes Unit05, covering Unit00 to Unit69.
    std::snprintf(name, sizeof name, "Image/Unit%02d.PNG", t);
    add(PictureSize::Small);
  }
  for (int t = 0; t < 20; ++t) {
    for (int k = 1; k <= 5; ++k) {
      std::snprintf(name, sizeof name, "Image/enemyanime/Unit%02d_%d.png", t, k);
      add(PictureSize::Small);
    }
  }
  // Boss numbers 1-3 with every pose the boss table can hold.
  for (int boss = 1; boss <= 3; ++boss) {
    for (int i = 0; i < 162; ++i) {
      std::snprintf(name, sizeof name, "Image/boss%d_%d.PNG", boss, i);
      add(PictureSize::Small);
    }
  }
  for (int t = 0; t < 50; ++t) {
    std::snprintf(name, sizeof name, "Image/Object%02d.png", t);
    add(PictureSize::Small);
  }
  for (int n = 0; n < 100; ++n) {
    // Unpadded here: Bullet0 to Bullet99.
    std::snprintf(name, sizeof name, "Image/Bullet%d.png", n);
    add(PictureSize::Small);
  }
  for (int k = 1; k <= 12; ++k) {
    std::snprintf(name, sizeof name, "Image/lifegage/korekara/1gage-%02d.png", k);
    add(PictureSize::Small);
    std::snprintf(name, sizeof name, "Image/lifegage/horobita/2gage-%02d.png", k);
    add(PictureSize::Small);
    std::snprintf(name, sizeof name, "Image/lifegage/mirai/3gage-%02d.png", k);
    add(PictureSize::Small);
  }
  for (int k = 1; k <= 6; ++k) {
    std::snprintf(name, sizeof name, "Image/mgflower_%d.png", k);
    add(PictureSize::Small);
  }
  for (int s = 1; s <= 3; ++s) {
    for (int k = 1; k <= 5; ++k) {
      std::snprintf(name, sizeof name, "Image/door%d_%d.png", s, k);
      add(PictureSize::Small);
    }
  }
  // Each player family pairs a name pattern with how many numbered frames it has, counted from 1.
  const struct {
    const char* format;
    int count;
  } player[] = {{"Image/player_stand%d.png", 3},  {"Image/player_run%d.png", 6},
                {"Image/player_jump%d.png", 3},   {"Image/player_attack%d.png", 11},
                {"Image/player_throw%d.png", 7},  {"Image/player_bomb%d.png", 8}};
  for (const auto& family : player) {
    for (int k = 1; k <= family.count; ++k) {
      std::snprintf(name, sizeof name, family.format, k);
      add(PictureSize::Small);
    }
  }
  for (const char* single : {"Image/player_knockback.png", "Image/font_miss.png", "Image/Black.png",
                             "Image/font_ready.png", "Image/font_stageclear.png"}) {
    // Copying into `name` lets single names go through the same add as the rest.
    std::snprintf(name, sizeof name, "%s", single);
    add(PictureSize::Small);
  }
  // Tile-sized pictures map01 to map50 get the 36x36 PNG.
  for (int id = 1; id <= 50; ++id) {
    std::snprintf(name, sizeof name, "Image/map%02d.png", id);
    add(PictureSize::Tile);
  }
  for (int s = 1; s <= 3; ++s) {
    for (int k = 1; k <= 8; ++k) {
      std::snprintf(name, sizeof name, "Image/cleargate/clear%d_%d.png", s, k);
      add(PictureSize::Small);
    }
  }
  // Each stage-area pair has a back and a front background, both given the 64x48 PNG.
  for (int s = 1; s <= 4; ++s) {
    for (int a = 1; a <= 9; ++a) {
      std::snprintf(name, sizeof name, "Image/BG%d_%d.png", s, a);
      add(PictureSize::Background);
      std::snprintf(name, sizeof name, "Image/BGFront%d_%d.png", s, a);
      add(PictureSize::Background);
    }
  }
  return names;
}

// Each PNG is encoded once and the same bytes are written under every name, relative to the
// current folder.
void WritePicturesOfPlay() {
  const std::vector<uint8_t> small = EncodePng(4, 4, TestPicture(4, 4));
  const std::vector<uint8_t> tile = EncodePng(36, 36, TestPicture(36, 36));
  const std::vector<uint8_t> wide = EncodePng(64, 48, TestPicture(64, 48));
  for (const PictureName& picture : PicturesOfPlay()) {
    const std::vector<uint8_t>& png = picture.size == PictureSize::Tile   ? tile
                                      : picture.size == PictureSize::Background ? wide
                                                                          : small;
    WriteFile(picture.path, png.data(), png.size());
  }
}

}  // namespace fuzz
