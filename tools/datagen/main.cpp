// tindrelle-datagen: writes the demo data set (pictures, sounds and a copy of
// the stage tables) that the game reads. The same input gives the same bytes.
//
//   tindrelle-datagen --source DIR --out DIR [--font FILE]
//
// DIR of --source holds Stage/ (map.txt, enemy.txt, boss.txt, object.txt and
// the area files); missing tables only leave out the pictures they name. An
// area has a front background only when DIR/front-backgrounds.txt names it
// ("STAGE_AREA" per line, '#' starts a comment).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <future>
#include <string>
#include <vector>

#include "audio.h"
#include "pictures.h"
#include "tables.h"
#include "text.h"

namespace fs = std::filesystem;
using namespace datagen;

namespace {

// Written into the output folder at the start of every run; finding it on a later run is what
// allows Image, Sound and Stage there to be removed.
const char* Marker = ".tindrelle-demo-data";

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: tindrelle-datagen --source DIR --out DIR [--font FILE]\n"
               "  --source DIR  folder holding Stage/ with the stage tables and area files\n"
               "  --out DIR     folder to write Image/, Sound/ and Stage/ into\n"
               "  --font FILE   TrueType font for the texts (default: DejaVu Sans Bold)\n");
}

// Pads to at least two digits: 7 gives "07", while 12 and 123 stay as they are.
std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Writes files below one root folder and counts what was written and what failed. A failure is
// reported but does not stop the run; ok() turns false after the first one. The counters are only
// touched from the thread calling these methods, while the music threads receive ready-made paths.
class Writer {
 public:
  explicit Writer(std::string root) : root_(std::move(root)) {}

  void Png(const std::string& rel, const Canvas& c) {
    std::string path = Prepare(rel);
    // An empty path means Prepare could not make the folder and has already counted that as a
    // failure.
    if (path.empty()) return;
    if (!WritePng(path, c)) Fail(rel);
    else ++pictures_;
  }
  template <typename F>
  void Sound(const std::string& rel, F write) {
    std::string path = Prepare(rel);
    if (path.empty()) return;
    Record(rel, write(path));
  }
  void Record(const std::string& rel, bool ok) {
    if (!ok) Fail(rel);
    else ++sounds_;
  }
  // Makes the folder of a file; its full path, or empty when that failed.
  std::string Prepare(const std::string& rel) {
    std::error_code ec;
    // create_directories does not fail when the folder already exists, so repeating this for every
    // file in one folder is fine; the error-code form does not throw.
    fs::create_directories(fs::path(root_ + "/" + rel).parent_path(), ec);
    if (ec) {
      Fail(rel);
      return std::string();
    }
    return root_ + "/" + rel;
  }
  bool ok() const { return failed_ == 0; }
  int pictures() const { return pictures_; }
  int sounds() const { return sounds_; }

 private:
  void Fail(const std::string& rel) {
    // Only the first five failures are printed, so a broken output folder does not flood stderr;
    // every failure is still counted.
    if (failed_++ < 5) std::fprintf(stderr, "tindrelle-datagen: cannot write %s/%s\n", root_.c_str(), rel.c_str());
  }
  std::string root_;
  int failed_ = 0, pictures_ = 0, sounds_ = 0;
};

// Twelve prologue pages of two lines each; an empty second line makes StoryPicture centre the
// single line lower in the panel.
const char* Prologue[12][2] = {
    {"Long ago the valley of Tindrelle", "bloomed all the year round."},
    {"Its flowers were kept by a girl", "with a sword, a needle and a steady heart."},
    {"One night a shadow fell from the sky", "over the old forest."},
    {"The flowers closed their petals,", "and the creatures of the wood turned wild."},
    {"One by one the gates between the lands", "went dark."},
    {"Only the gate flowers still remember", "the way home."},
    {"Touch them, and they will open", "to keep your path."},
    {"Beyond the forest lie the caves,", "and beyond the caves, the ruins."},
    {"At the end of the ruins waits", "the one who stole the light."},
    {"Take your sword. Take your needles.", "Take a few bombs, too."},
    {"The whole valley is counting on you.", ""},
    {"Your journey begins now.", ""}};

const char* Ending[8][2] = {
    {"The shadow crumbled,", "and light poured back into the valley."},
    {"One by one the gates woke", "and shone again."},
    {"The creatures of the wood grew calm", "and went back to their burrows."},
    {"The flowers opened,", "brighter than ever before."},
    {"The people of Tindrelle came out", "to greet the dawn."},
    {"The sword was hung above the hearth,", "the needles put away."},
    {"But the flowers will remember,", "should the shadow ever return."},
    {"Thank you for playing!", "THE END"}};

// Built-in bullet table: number and hit radius.
struct BulletDef { int number, radius; };
// Bullet numbers with their hit radius; add(a, b, r) gives every number from a to b the same
// radius, so add(7, 11, 10) adds five entries. Numbers left out, such as 25, get no picture.
std::vector<BulletDef> BulletTable() {
  std::vector<BulletDef> t;
  auto add = [&](int a, int b, int r) { for (int n = a; n <= b; ++n) t.push_back({n, r}); };
  add(0, 0, 7); add(1, 1, 2); add(2, 2, 15); add(3, 4, 2); add(5, 5, 3); add(6, 6, 32);
  add(7, 11, 10); add(12, 13, 32); add(14, 14, 16); add(15, 15, 12); add(16, 16, 16);
  add(17, 18, 1); add(19, 22, 0); add(23, 23, 16); add(24, 24, 32); add(26, 26, 128);
  add(27, 28, 32); add(30, 30, 16); add(31, 37, 7); add(38, 38, 1); add(39, 39, 4);
  add(40, 40, 35); add(41, 42, 32); add(44, 44, 8); add(46, 46, 8); add(53, 53, 10);
  add(55, 55, 12); add(60, 63, 2); add(66, 66, 2); add(70, 70, 4); add(71, 72, 0);
  add(73, 73, 5); add(74, 75, 10); add(80, 83, 8); add(86, 86, 2);
  return t;
}

void StartUpPictures(Writer& w, Font& f) {
  // File names carry 1-based numbers, so the three title pictures are title1 to title3, one for
  // each selected item.
  for (int i = 0; i < 3; ++i) w.Png("Image/title" + std::to_string(i + 1) + ".png", TitleScreen(f, i));
  w.Png("Image/option_bgm.png", OptionsScreen(f, 0));
  w.Png("Image/option_se.png", OptionsScreen(f, 1));
  // Levels 0 to 10 give eleven overlays per row, from option_bgm00 to option_bgm10.
  for (int k = 0; k <= 10; ++k) {
    w.Png("Image/option/option_bgm" + Two(k) + ".png", SliderOverlay(f, 0, k));
    w.Png("Image/option/option_se" + Two(k) + ".png", SliderOverlay(f, 1, k));
  }
  for (int i = 0; i < 3; ++i) w.Png("Image/menu" + std::to_string(i + 1) + ".png", PauseMenu(f, i));
  for (int i = 0; i < 12; ++i)
    w.Png("Image/prologue" + Two(i + 1) + ".png", StoryPicture(f, false, i, 12, Prologue[i][0], Prologue[i][1]));
  for (int i = 0; i < 8; ++i)
    w.Png("Image/ending" + Two(i + 1) + ".png", StoryPicture(f, true, i, 8, Ending[i][0], Ending[i][1]));
  w.Png("Image/font_ready.png", Banner(f, "GET READY", "GO!", Rgb(255, 225, 90), Rgb(120, 40, 10)));
  w.Png("Image/font_stageclear.png", Banner(f, "STAGE", "CLEAR!", Rgb(120, 240, 255), Rgb(10, 40, 110)));
  w.Png("Image/font_miss.png", Banner(f, "MISS", "TRY AGAIN", Rgb(255, 90, 90), Rgb(60, 0, 10)));
  w.Png("Image/Black.png", BlackScreen());
}

// The areas ("1_2", ...) that get a front background picture.
std::set<std::string> ReadFrontBackgrounds(const std::string& source) {
  // A missing file reads as no lines and gives an empty set.
  std::set<std::string> areas;
  std::ifstream in(source + "/front-backgrounds.txt");
  std::string line;
  while (std::getline(in, line)) {
    // Everything from '#' on is dropped, and only the first word of a line is kept, so "1_2 extra"
    // adds "1_2" while blank and comment lines add nothing.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string tag;
    if (words >> tag) areas.insert(tag);
  }
  return areas;
}

// Enemies, boss poses, objects, tiles and areas come from the stage tables, so missing tables only
// leave out those pictures; bullets, gauges, flowers, doors, player frames and gates come from
// fixed counts.
void PlayPictures(Writer& w, Font& f, const Tables& t, const std::set<std::string>& fronts) {
  for (const auto& [id, e] : t.enemies) {
    w.Png("Image/Unit" + Two(id) + ".PNG", EnemyPicture(e));
    for (int k = 1; k <= e.frames; ++k)
      w.Png("Image/enemyanime/Unit" + Two(id) + "_" + std::to_string(k) + ".png", EnemyFrame(e, k));
  }
  for (size_t i = 0; i < t.bossPoses.size(); ++i)
    w.Png("Image/boss" + std::to_string(t.bossNumber) + "_" + std::to_string(i) + ".PNG",
          BossPose(t.bossPoses[i], static_cast<int>(i)));
  for (const auto& [type, box] : t.objects) w.Png("Image/Object" + Two(type) + ".png", ObjectPicture(type, box));
  for (const auto& b : BulletTable()) {
    // Bullet 3 is always drawn as a beam; any other number is a beam only when the tables list it
    // in beamBullets.
    bool beam = b.number == 3 || t.beamBullets.count(b.number) > 0;
    w.Png("Image/Bullet" + std::to_string(b.number) + ".png",
          beam ? BeamPicture(b.number) : BulletPicture(b.number, b.radius));
  }
  static const char* Gauge[3] = {"Image/lifegage/korekara/1gage-", "Image/lifegage/horobita/2gage-",
                                  "Image/lifegage/mirai/3gage-"};
  for (int s = 0; s < 3; ++s)
    for (int k = 1; k <= 12; ++k) w.Png(Gauge[s] + Two(k) + ".png", GaugePicture(f, s, k));
  for (int k = 1; k <= 6; ++k) w.Png("Image/mgflower_" + std::to_string(k) + ".png", FlowerPicture(k));
  // Door set s has DoorFrames[s − 1] frames, so door1 has one picture and door3 five; the frame
  // count is passed along with each frame number.
  static const int DoorFrames[3] = {1, 4, 5};
  for (int s = 1; s <= 3; ++s)
    for (int k = 1; k <= DoorFrames[s - 1]; ++k)
      w.Png("Image/door" + std::to_string(s) + "_" + std::to_string(k) + ".png",
            DoorPicture(s, k, DoorFrames[s - 1]));
  for (auto& [name, canvas] : PlayerFrames()) w.Png(name, canvas);
  for (const auto& [id, tile] : t.tiles) w.Png("Image/map" + Two(id) + ".png", TilePicture(tile));
  for (int s = 1; s <= 3; ++s)
    for (int k = 1; k <= 8; ++k)
      w.Png("Image/cleargate/clear" + std::to_string(s) + "_" + std::to_string(k) + ".png", GatePicture(s, k));
  for (const auto& a : t.areas) {
    // Sizes from the area tables are clamped to 16..4096 on each side, so 0 becomes 16 and 10000
    // becomes 4096.
    int bw = std::clamp(a.backgroundWidth, 16, 4096), bh = std::clamp(a.backgroundHeight, 16, 4096);
    // Stage 1, area 2 gives the tag "1_2", which names both pictures and is looked up among the
    // front-background areas.
    std::string tag = std::to_string(a.stage) + "_" + std::to_string(a.area);
    w.Png("Image/BG" + tag + ".png", BackgroundPicture(a.stage, a.area, bw, bh));
    if (fronts.count(tag))
      w.Png("Image/BGFront" + tag + ".png", FrontBackgroundPicture(a.stage, a.area, bw, bh));
  }
}

void Effects(Writer& w) {
  static const char* EffectFiles[10] = {"kettei.mp3", "select.mp3", "jump.mp3", "tekisibou.mp3",
                                     "hari.mp3", "pdamage.mp3", "bomb.mp3", "bombnage.mp3",
                                     "middlegate.mp3", "hair.wav"};
  for (const char* name : EffectFiles) {
    Pcm pcm = MakeEffect(name);
    // The encoder is chosen by the extension; in this list only "hair.wav" is written as 16-bit
    // WAV.
    bool wav = std::strstr(name, ".wav") != nullptr;
    // The lambda captures pcm and wav by reference, which holds because Sound calls it before this
    // iteration ends.
    w.Sound(std::string("Sound/se/") + name, [&](const std::string& path) {
      return wav ? WriteWav16(path, pcm) : WriteMp3(path, pcm);
    });
  }
}

// A piece's relative file name and the future of the thread writing it, which yields true when the
// Ogg file was written.
struct MusicJob {
  std::string file;
  std::future<bool> done;
};

// The music takes longest, so each piece is made on a thread of its own while
// the pictures are drawn; every piece depends only on its own fixed style.
std::vector<MusicJob> StartMusic(Writer& w) {
  struct Piece { const char* file; PieceStyle style; };
  // loop start ms, bpm, body bars, key, minor, lead, drums, seed
  static const Piece Pieces[7] = {
      {"Sound/stage01.ogg", {35, 140, 8, 72, false, 1, true, 101}},
      {"Sound/stage02.ogg", {0, 120, 8, 69, true, 0, true, 202}},
      {"Sound/stage03.ogg", {26116, 150, 8, 67, true, 1, true, 303}},
      {"Sound/title.ogg", {669, 100, 8, 74, false, 3, false, 404}},
      {"Sound/prologue.ogg", {50, 80, 6, 64, true, 2, false, 505}},
      {"Sound/boss.ogg", {1658, 170, 8, 62, true, 0, true, 606}},
      {"Sound/ending.ogg", {128622, 96, 6, 72, false, 2, false, 707}}};
  std::vector<MusicJob> jobs;
  for (const auto& p : Pieces) {
    // Folders are made here, on the calling thread; an empty path makes the thread return false
    // without writing.
    std::string path = w.Prepare(p.file);
    PieceStyle style = p.style;
    // path and style are captured by value because the threads outlive this loop's variables;
    // std::launch::async starts a real thread instead of deferring the work until get(). Every
    // piece is given the same stream serial.
    jobs.push_back({p.file, std::async(std::launch::async, [path, style] {
                      return !path.empty() && WriteOgg(path, MakePiece(style), 0x54494E44);
                    })});
  }
  return jobs;
}

// A source without a Stage folder is not an error: the empty output Stage folder is still made and
// true returned. Files already in the output are overwritten by the recursive copy.
bool CopyStage(const std::string& source, const std::string& out) {
  std::error_code ec;
  fs::path from = fs::path(source) / "Stage", to = fs::path(out) / "Stage";
  fs::create_directories(to, ec);
  if (ec) return false;
  if (!fs::is_directory(from, ec)) return true;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "tindrelle-datagen: cannot copy %s to %s: %s\n", from.c_str(), to.c_str(),
                 ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

// Steps run in order: parse options, check the folders, clear old output and write the marker,
// open the font, read the tables, start the music threads, draw pictures and effects while they
// run, wait for each piece, copy Stage, then print a summary. Exit code 2 means bad usage, 1 means
// something failed, 0 means everything was written.
int main(int argc, char** argv) {
  std::string source, out, font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A value option given last, without its value, falls through to the unexpected-argument
    // branch; the conditional picks which string gets the next argument, so a repeated option
    // keeps its last value.
    if ((a == "--source" || a == "--out" || a == "--font") && i + 1 < argc) {
      (a == "--source" ? source : a == "--out" ? out : font) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "tindrelle-datagen: unexpected argument '%s'\n", a.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (source.empty() || out.empty()) {
    Usage(stderr);
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    std::fprintf(stderr, "tindrelle-datagen: source folder %s not found\n", source.c_str());
    return 1;
  }
  fs::create_directories(out, ec);
  // The second check catches an out path that exists but is not a folder.
  if (ec || !fs::is_directory(out, ec)) {
    std::fprintf(stderr, "tindrelle-datagen: cannot create %s\n", out.c_str());
    return 1;
  }
  // Only a folder this tool made before is cleared, so files of tables that
  // have gone away do not linger.
  if (fs::exists(fs::path(out) / Marker, ec)) {
    // Errors while removing are ignored; the new output is written over whatever is left.
    for (const char* sub : {"Image", "Sound", "Stage"}) fs::remove_all(fs::path(out) / sub, ec);
  }
  // The marker goes in before any other output, so a folder whose run was cut short is still
  // recognised and cleared the next time.
  if (FILE* m = std::fopen((fs::path(out) / Marker).c_str(), "wb")) {
    std::fputs("written by tindrelle-datagen; this folder is regenerated\n", m);
    std::fclose(m);
  } else {
    std::fprintf(stderr, "tindrelle-datagen: cannot write into %s\n", out.c_str());
    return 1;
  }
  Font f;
  if (!f.Open(font)) {
    std::fprintf(stderr, "tindrelle-datagen: cannot open font %s\n", font.c_str());
    return 1;
  }
  Tables tables = ReadTables(source + "/Stage");
  // Notes from reading the tables are printed as warnings and do not affect the exit code.
  for (const auto& n : tables.notes) std::fprintf(stderr, "tindrelle-datagen: note: %s\n", n.c_str());

  Writer w(out);
  // Music starts first so its threads run while the pictures and effects are drawn on this thread.
  std::vector<MusicJob> music = StartMusic(w);
  StartUpPictures(w, f);
  PlayPictures(w, f, tables, ReadFrontBackgrounds(source));
  Effects(w);
  // get() waits for each piece in turn, and its result is counted here, on the main thread.
  for (auto& job : music) w.Record(job.file, job.done.get());
  bool copied = CopyStage(source, out);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("tindrelle-datagen: %d pictures, %d sounds, %zu enemy types, %zu boss poses, %zu object types, "
              "%zu tiles, %zu areas into %s (%.1f s)\n",
              w.pictures(), w.sounds(), tables.enemies.size(), tables.bossPoses.size(),
              tables.objects.size(), tables.tiles.size(), tables.areas.size(), out.c_str(), secs);
  // Any failed picture or sound, or a failed Stage copy, gives exit code 1 even though the rest of
  // the output was written.
  return w.ok() && copied ? 0 : 1;
}
