// Checks the generated demo data set: every picture the game loads decodes at
// the size its drawing assumes, every sound is a real file of its format, and
// the music pieces are longer than their loop starts and quiet at the seam.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Root of the generated data set, from the build macro TINDRELLE_TEST_DATA; every relative path
// below is appended to it after a slash.
const std::string Data = TINDRELLE_TEST_DATA;
// The checked-in Stage folder, reached two levels above the fixtures directory; the copy test
// compares against it, and its parent holds front-backgrounds.txt.
const std::string SourceStage = std::string(TINDRELLE_FIXTURES) + "/../../data/Stage";

// Pixels are stored row by row at four bytes each in R, G, B, A order, so pixel (x, y) starts at
// byte (y * w + x) * 4. In a 640-wide picture, (1, 2) starts at byte 5124 and its alpha is byte
// 5127. Neither accessor checks bounds, so callers must keep x below w and y below h.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  unsigned char Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Reads a PNG through libpng's simplified API and converts it to 8-bit RGBA. Returns false when
// the file cannot be opened or decoded, or when the file itself is stored in linear format. w and
// h are filled in as soon as the header has been read, even if a later step fails.
bool Decode(const std::string& rel, Picture& out) {
  png_image im;
  // The simplified API requires a zeroed png_image with only the version set before begin_read.
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  std::string path = Data + "/" + rel;
  if (!png_image_begin_read_from_file(&im, path.c_str())) return false;
  // The game's decoder expects plain 8-bit sRGB pictures.
  bool plain = (im.format & PNG_FORMAT_FLAG_LINEAR) == 0;
  // Requesting RGBA makes libpng expand grey, palette and RGB sources to four bytes per pixel,
  // which the Picture accessors rely on.
  im.format = PNG_FORMAT_RGBA;
  out.w = static_cast<int>(im.width);
  out.h = static_cast<int>(im.height);
  // PNG_IMAGE_SIZE uses the format set just above, so the buffer holds w * h * 4 bytes.
  out.rgba.resize(PNG_IMAGE_SIZE(im));
  // A row stride of 0 means the rows are packed with no padding; no background colour and no
  // colormap are passed.
  bool ok = png_image_finish_read(&im, nullptr, out.rgba.data(), 0, nullptr) != 0;
  // Both conditions must hold: a linear file that decodes without error still counts as a failure.
  return ok && plain;
}

// Zero-pads to at least two digits: 3 gives "03", 12 gives "12", and 123 stays "123".
std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The comma tables as the game reads them: CR LF lines, "//" and empty lines skipped.
std::vector<std::vector<int>> ReadTable(const std::string& rel, size_t columns) {
  // The file is opened in binary mode, so the CR of each CR LF stays in the line and is removed
  // just below. A missing file simply yields no rows.
  std::ifstream in(Data + "/" + rel, std::ios::binary);
  std::vector<std::vector<int>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    std::vector<int> v;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) v.push_back(std::atoi(cell.c_str()));
    // Lines with fewer cells than columns are dropped, and a cell that is not a number becomes 0
    // through atoi. With columns = 5, "5,1,1,1,1" is kept and "5,1" is dropped.
    if (v.size() >= columns) rows.push_back(v);
  }
  return rows;
}

struct Expect {
  std::string path;
  int w, h;  // 0: any size
};

// Lists every picture loaded under a fixed name, together with the size the test requires of it.
std::vector<Expect> FixedFamilies() {
  std::vector<Expect> e;
  for (int i = 1; i <= 3; ++i) e.push_back({"Image/title" + std::to_string(i) + ".png", 640, 480});
  e.push_back({"Image/option_bgm.png", 640, 480});
  e.push_back({"Image/option_se.png", 640, 480});
  // k runs from 0 to 10 inclusive, giving eleven levels per slider, named option_bgm00 to
  // option_bgm10.
  for (int k = 0; k <= 10; ++k) {
    e.push_back({"Image/option/option_bgm" + Two(k) + ".png", 640, 480});
    e.push_back({"Image/option/option_se" + Two(k) + ".png", 640, 480});
  }
  for (int i = 1; i <= 3; ++i) e.push_back({"Image/menu" + std::to_string(i) + ".png", 640, 480});
  for (int i = 1; i <= 12; ++i) e.push_back({"Image/prologue" + Two(i) + ".png", 640, 480});
  for (int i = 1; i <= 8; ++i) e.push_back({"Image/ending" + Two(i) + ".png", 640, 480});
  for (const char* b : {"font_ready", "font_stageclear", "font_miss"})
    e.push_back({std::string("Image/") + b + ".png", 512, 128});
  e.push_back({"Image/Black.png", 640, 480});
  // Player: the sword and bomb frames reach 36 px past the 32-px body.
  auto player = [&](const std::string& n, int count, int w) {
    // Frame numbers start at 1 and are not zero-padded (player_run1 to player_run6); every player
    // frame is 66 px high.
    for (int k = 1; k <= count; ++k)
      e.push_back({"Image/player_" + n + std::to_string(k) + ".png", w, 66});
  };
  player("stand", 3, 32);
  player("run", 6, 32);
  player("jump", 3, 32);
  player("attack", 11, 68);
  player("throw", 7, 32);
  e.push_back({"Image/player_knockback.png", 32, 66});
  player("bomb", 8, 68);
  // Twelve gauge steps per set, each with any size allowed.
  for (const char* g : {"lifegage/korekara/1gage-", "lifegage/horobita/2gage-", "lifegage/mirai/3gage-"})
    for (int k = 1; k <= 12; ++k) e.push_back({std::string("Image/") + g + Two(k) + ".png", 0, 0});
  for (int k = 1; k <= 6; ++k) e.push_back({"Image/mgflower_" + std::to_string(k) + ".png", 32, 32});
  // Door pictures per stage: stage 1 has one, stage 2 has four and stage 3 has five, named
  // doorS_K.
  const int doors[3] = {1, 4, 5};
  for (int s = 1; s <= 3; ++s)
    for (int k = 1; k <= doors[s - 1]; ++k)
      e.push_back({"Image/door" + std::to_string(s) + "_" + std::to_string(k) + ".png", 36, 72});
  for (int s = 1; s <= 3; ++s)
    for (int k = 1; k <= 8; ++k)
      e.push_back({"Image/cleargate/clear" + std::to_string(s) + "_" + std::to_string(k) + ".png", 36, 36});
  return e;
}

// Bullet numbers with a picture, and their hit radius.
std::map<int, int> BulletTable() {
  std::map<int, int> t;
  // Fills the inclusive range [a, b] with radius r. Numbers never added, such as 25, 29 or 43,
  // have no entry; the calls cover 61 numbers in all.
  auto add = [&](int a, int b, int r) { for (int n = a; n <= b; ++n) t[n] = r; };
  add(0, 0, 7); add(1, 1, 2); add(2, 2, 15); add(3, 4, 2); add(5, 5, 3); add(6, 6, 32);
  add(7, 11, 10); add(12, 13, 32); add(14, 14, 16); add(15, 15, 12); add(16, 16, 16);
  add(17, 18, 1); add(19, 22, 0); add(23, 23, 16); add(24, 24, 32); add(26, 26, 128);
  add(27, 28, 32); add(30, 30, 16); add(31, 37, 7); add(38, 38, 1); add(39, 39, 4);
  add(40, 40, 35); add(41, 42, 32); add(44, 44, 8); add(46, 46, 8); add(53, 53, 10);
  add(55, 55, 12); add(60, 63, 2); add(66, 66, 2); add(70, 70, 4); add(71, 72, 0);
  add(73, 73, 5); add(74, 75, 10); add(80, 83, 8); add(86, 86, 2);
  return t;
}

// Counts the pixels of the half-open rectangle [x0, x1) x [y0, y1) whose alpha is above 128. A
// one-row band at height y is (0, y, 640, y + 1). There is no bounds check.
int OpaqueCount(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += p.Alpha(x, y) > 128 ? 1 : 0;
  return n;
}

}  // namespace

TEST(DemoData, FixedFamiliesDecodeAtTheirSizes) {
  auto families = FixedFamilies();
  // The sum is 5 title and option screens, 22 slider levels, 3 menus, 12 prologue and 8 ending
  // pictures, 3 banners, 1 black overlay, 39 player frames, 36 gauge steps, 6 flowers, 10 doors
  // and 24 gate frames.
  ASSERT_EQ(families.size(), 5u + 22u + 3u + 12u + 8u + 3u + 1u + 39u + 36u + 6u + 10u + 24u);
  for (const auto& e : families) {
    SCOPED_TRACE(e.path);
    Picture p;
    // ASSERT ends the test at the first picture that is missing or cannot be decoded.
    ASSERT_TRUE(Decode(e.path, p));
    if (e.w) {
      EXPECT_EQ(p.w, e.w);
      EXPECT_EQ(p.h, e.h);
    }
    // This also applies to the gauge pictures, which have no size check.
    EXPECT_GT(OpaqueCount(p, 0, 0, p.w, p.h), 0) << "picture shows nothing";
  }
}

TEST(DemoData, EveryBulletOfTheTableHasAPicture) {
  for (const auto& [number, radius] : BulletTable()) {
    SCOPED_TRACE(number);
    Picture p;
    ASSERT_TRUE(Decode("Image/Bullet" + std::to_string(number) + ".png", p));
    // Bullet 3 must be taller than wide. Any other bullet that is already taller than wide also
    // goes into this branch, so it skips the square and radius checks.
    if (number == 3 || p.h > p.w) {
      // Beam pictures (the boss's is number 3; others where areas fire beams)
      // are stretched along the beam, the far end at the top.
      EXPECT_GT(p.h, p.w);
    } else {
      // For example, radius 15 needs a width of at least 30, and bullet 26 (radius 128) needs at
      // least 256. Radius 0 adds no constraint.
      EXPECT_GE(p.w, 2 * radius) << "a ball covers its hit radius";
      EXPECT_EQ(p.w, p.h);
    }
  }
  // 25 is a gap in the table and must stay without a picture.
  EXPECT_FALSE(fs::exists(Data + "/Image/Bullet25.png"));
}

TEST(DemoData, BlackIsOpaqueBlack) {
  Picture p;
  ASSERT_TRUE(Decode("Image/Black.png", p));
  // Only every seventh pixel in each direction is sampled. The colour channels promote to int, so
  // a zero sum means every channel is 0.
  for (int y = 0; y < p.h; y += 7)
    for (int x = 0; x < p.w; x += 7) {
      const unsigned char* px = p.At(x, y);
      ASSERT_EQ(px[0] + px[1] + px[2], 0);
      ASSERT_EQ(px[3], 255);
    }
}

TEST(DemoData, MenuVariantsShowWhichItemIsSelected) {
  // Each inner list holds the variants of one screen. Each pair within a list must differ
  // somewhere in its RGBA bytes; pictures of different sizes differ in length.
  for (const auto& set : std::vector<std::vector<std::string>>{
           {"title1", "title2", "title3"}, {"option_bgm", "option_se"}, {"menu1", "menu2", "menu3"}}) {
    std::vector<Picture> pics(set.size());
    for (size_t i = 0; i < set.size(); ++i) ASSERT_TRUE(Decode("Image/" + set[i] + ".png", pics[i]));
    for (size_t i = 0; i < set.size(); ++i)
      for (size_t j = i + 1; j < set.size(); ++j) EXPECT_NE(pics[i].rgba, pics[j].rgba) << set[i] << " vs " << set[j];
  }
  Picture title;
  ASSERT_TRUE(Decode("Image/title1.png", title));
  // Every one of the 640 * 480 = 307200 pixels must have alpha above 128.
  EXPECT_EQ(OpaqueCount(title, 0, 0, 640, 480), 640 * 480) << "the title is drawn without transparency";
}

TEST(DemoData, SlidersAreTransparentButForTheirOwnRow) {
  // The music overlay lies above the effect overlay, and each level moves the knob.
  int musicTop = 480, effectTop = 480;
  // Row 0 is the music (bgm) slider and row 1 the effect (se) slider.
  for (int row = 0; row < 2; ++row) {
    std::vector<Picture> levels(11);
    for (int k = 0; k <= 10; ++k) {
      std::string name = std::string("Image/option/option_") + (row == 0 ? "bgm" : "se") + Two(k) + ".png";
      SCOPED_TRACE(name);
      ASSERT_TRUE(Decode(name, levels[k]));
      const Picture& p = levels[k];
      EXPECT_EQ(p.Alpha(0, 0), 0);
      EXPECT_EQ(p.Alpha(639, 479), 0);
      // Fewer than 30720 opaque pixels, a tenth of the screen.
      EXPECT_LT(OpaqueCount(p, 0, 0, 640, 480), 640 * 480 / 10) << "an overlay must let the options screen show";
      if (k > 0) {
        // Consecutive levels must not be pixel-identical.
        EXPECT_NE(p.rgba, levels[k - 1].rgba);
      }
    }
    int& top = row == 0 ? musicTop : effectTop;
    // Scans level 10 from the top; the first row with any opaque pixel becomes this slider's top.
    // If no row has one, the top stays 480.
    for (int y = 0; y < 480; ++y) {
      if (OpaqueCount(levels[10], 0, y, 640, y + 1) > 0) {
        top = y;
        break;
      }
    }
    // A higher level fills more of the slider.
    EXPECT_GT(OpaqueCount(levels[10], 0, 0, 640, 480), OpaqueCount(levels[0], 0, 0, 640, 480));
  }
  // Strictly above; a slider with no opaque row leaves its top at 480.
  EXPECT_LT(musicTop, effectTop);
}

// The bounding box [x0, x1) x [y0, y1) of the pixels of a picture that a test
// picks; empty (x0 >= x1) when none is picked.
struct Box {
  // The edges start inverted so that the first Add sets all four. After Add(3, 5) alone, the box
  // is [3, 4) x [5, 6).
  int x0 = 640, y0 = 480, x1 = 0, y1 = 0;
  // Checking x alone is enough, because Add always widens both axes together.
  bool Empty() const { return x0 >= x1; }
  void Add(int x, int y) {
    x0 = std::min(x0, x); y0 = std::min(y0, y);
    x1 = std::max(x1, x + 1); y1 = std::max(y1, y + 1);
  }
};

TEST(DemoData, EveryVolumeNumberFitsItsBox) {
  // In a slider overlay the number is the only grey-to-white ink (red, green
  // and blue equal, bright): the knob is bluish white, the fills coloured.
  // Its box is the half-transparent black plate, found by its pixels the ink
  // left alone.
  for (const char* row : {"bgm", "se"}) {
    for (int k = 0; k <= 10; ++k) {
      std::string name = std::string("Image/option/option_") + row + Two(k) + ".png";
      SCOPED_TRACE(name);
      Picture p;
      ASSERT_TRUE(Decode(name, p));
      Box ink, plate;
      for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
          const unsigned char* px = p.At(x, y);
          // Fully transparent pixels belong to neither box.
          if (px[3] == 0) continue;
          if (px[0] > 100 && px[0] == px[1] && px[1] == px[2]) ink.Add(x, y);
          // Plate pixels must be exactly black with alpha exactly 150; any other shade is not
          // counted.
          if (px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 150) plate.Add(x, y);
        }
      }
      ASSERT_FALSE(ink.Empty()) << "no number drawn";
      ASSERT_FALSE(plate.Empty()) << "no box";
      // Each edge of the ink box must lie within the plate box on its own side.
      EXPECT_GE(ink.x0, plate.x0) << "the number starts left of its box";
      EXPECT_LE(ink.x1, plate.x1) << "the number ends right of its box";
      EXPECT_GE(ink.y0, plate.y0) << "the number starts above its box";
      EXPECT_LE(ink.y1, plate.y1) << "the number ends below its box";
    }
  }
}

TEST(DemoData, BannersKeepTheirTextInsideEachHalf) {
  for (const char* name : {"font_ready", "font_stageclear", "font_miss"}) {
    SCOPED_TRACE(name);
    Picture p;
    ASSERT_TRUE(Decode(std::string("Image/") + name + ".png", p));
    // The 512 x 128 banner is two 64-row halves, and each must hold more than 200 opaque pixels.
    EXPECT_GT(OpaqueCount(p, 0, 0, 512, 64), 200) << "top half";
    EXPECT_GT(OpaqueCount(p, 0, 64, 512, 128), 200) << "bottom half";
    // Transparent around the letters and along the cut between the halves.
    EXPECT_EQ(OpaqueCount(p, 0, 0, 512, 1), 0);
    // Rows 63 and 64 are the last row of the top half and the first row of the bottom half.
    EXPECT_EQ(OpaqueCount(p, 0, 63, 512, 65), 0);
    EXPECT_EQ(OpaqueCount(p, 0, 127, 512, 128), 0);
    // The leftmost eight columns must be empty over the full height.
    EXPECT_EQ(OpaqueCount(p, 0, 0, 8, 128), 0);
  }
}

TEST(DemoData, SwordFramesReachPastTheBody) {
  Picture stand, slash;
  ASSERT_TRUE(Decode("Image/player_stand1.png", stand));
  ASSERT_TRUE(Decode("Image/player_attack5.png", slash));
  EXPECT_GT(OpaqueCount(stand, 0, 0, stand.w, stand.h), 300);
  // Columns 50 to 67 of the 68-px attack frame lie well outside the 32-px body.
  EXPECT_GT(OpaqueCount(slash, 50, 0, 68, 66), 10) << "the horizontal slash shows its blade far out";
}

TEST(DemoData, EnemyTypesOfTheTableHaveTheirPicturesAndFrames) {
  // The columns used are: r[0] the type, r[2] to r[5] the box corners, and r[8] the number of
  // frames. A box 0,0,32,48 requires a 32 x 48 picture.
  auto rows = ReadTable("Stage/enemy.txt", 9);
  if (rows.empty()) GTEST_SKIP() << "no enemy table in the data set";
  for (const auto& r : rows) {
    int type = r[0];
    SCOPED_TRACE("enemy type " + std::to_string(type));
    Picture p;
    // The upper-case .PNG extension is part of the name looked up.
    ASSERT_TRUE(Decode("Image/Unit" + Two(type) + ".PNG", p));
    int bw = r[4] - r[2], bh = r[5] - r[3];
    // Boxes of 8 px or less on either side skip the size check.
    if (bw > 8 && bh > 8) {
      EXPECT_EQ(p.w, bw);
      EXPECT_EQ(p.h, bh);
    }
    // Frames are numbered from 1 to r[8]. The existence check after the loop makes sure frame r[8]
    // + 1 is absent, so the count is exact.
    for (int k = 1; k <= r[8]; ++k) {
      Picture f;
      EXPECT_TRUE(Decode("Image/enemyanime/Unit" + Two(type) + "_" + std::to_string(k) + ".png", f)) << k;
    }
    EXPECT_FALSE(fs::exists(Data + "/Image/enemyanime/Unit" + Two(type) + "_" + std::to_string(r[8] + 1) + ".png"));
  }
}

TEST(DemoData, BossObjectsAndTilesOfTheTablesHaveTheirPictures) {
  // Each map row needs five columns, and r[0] is the tile id. Object rows use r[1] to r[4] as the
  // box corners.
  auto tiles = ReadTable("Stage/map.txt", 5);
  for (const auto& r : tiles) {
    Picture p;
    ASSERT_TRUE(Decode("Image/map" + Two(r[0]) + ".png", p)) << r[0];
    EXPECT_EQ(p.w, 36);
    EXPECT_EQ(p.h, 36);
  }
  for (const auto& r : ReadTable("Stage/object.txt", 5)) {
    Picture p;
    ASSERT_TRUE(Decode("Image/Object" + Two(r[0]) + ".png", p)) << r[0];
    EXPECT_EQ(p.w, r[3] - r[1]);
    EXPECT_EQ(p.h, r[4] - r[2]);
  }
  // boss.txt: a boss line, then its pose lines directly.
  std::ifstream in(Data + "/Stage/boss.txt", std::ios::binary);
  std::string line;
  int boss = -1, poses = 0;
  while (std::getline(in, line)) {
    // A line holding only a CR is skipped like an empty one.
    if (line.empty() || line[0] == '\r' || line.rfind("//", 0) == 0) continue;
    // The first line that parses as two integers gives the boss number and its pose count.
    if (std::sscanf(line.c_str(), "%d,%d", &boss, &poses) == 2) break;
  }
  // If no such line exists, poses stays 0 and no pose is checked.
  for (int i = 0; i < poses; ++i) {
    Picture p;
    EXPECT_TRUE(Decode("Image/boss" + std::to_string(boss) + "_" + std::to_string(i) + ".PNG", p)) << i;
    EXPECT_GE(p.w, 96);
  }
  // The skip comes after the checks, so it only happens when neither the map table nor the boss
  // table had any entries.
  if (tiles.empty() && poses == 0) GTEST_SKIP() << "no tables in the data set";
}

TEST(DemoData, SpikedTileSidesLookDifferentFromPlainOnes) {
  auto tiles = ReadTable("Stage/map.txt", 5);
  const std::vector<int>* plain = nullptr;
  const std::vector<int>* spiked = nullptr;
  for (const auto& r : tiles) {
    // Plain means columns 1 to 4 are all 1; spiked means column 1 is 3. The first match of each is
    // kept. The pointers point into tiles, which stays alive for the rest of the test.
    if (r[1] == 1 && r[2] == 1 && r[3] == 1 && r[4] == 1 && !plain) plain = &r;
    if (r[1] == 3 && !spiked) spiked = &r;
  }
  if (!plain || !spiked) GTEST_SKIP() << "no plain and spiked-top tiles in the table";
  Picture a, b;
  ASSERT_TRUE(Decode("Image/map" + Two((*plain)[0]) + ".png", a));
  ASSERT_TRUE(Decode("Image/map" + Two((*spiked)[0]) + ".png", b));
  // Spikes stand on the top edge: gaps between their points let the background through.
  EXPECT_EQ(OpaqueCount(a, 0, 0, 36, 1), 36);
  EXPECT_LT(OpaqueCount(b, 0, 0, 36, 1), 18);
}

TEST(DemoData, EveryAreaHasItsBackgroundAtTheAreaFilesSize) {
  std::set<std::string> fronts;
  {
    // One tag per line, such as 2_3. Text from '#' on is ignored, and a line whose first word is
    // empty adds nothing. If the file is missing, no area gets a front background.
    std::ifstream in(SourceStage + "/../front-backgrounds.txt");
    std::string line;
    while (std::getline(in, line)) {
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      std::string tag;
      if (words >> tag) fronts.insert(tag);
    }
  }
  int areas = 0, withFront = 0;
  for (const auto& entry : fs::directory_iterator(Data + "/Stage")) {
    std::string name = entry.path().filename().string();
    int digits = 0;
    // Only two-digit numbers from 10 to 99 count: "stage23.txt" gives 23, and "stage5.txt" is
    // skipped.
    if (std::sscanf(name.c_str(), "stage%d.txt", &digits) != 1 || digits < 10 || digits > 99) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    long w, h, sc, sr, gate, gc, gr, bw, bh;
    ASSERT_TRUE(in >> w >> h >> sc >> sr >> gate) << name;
    // The gate column and row are present only when the gate flag is 1; the next two numbers are
    // the background width and height.
    if (gate == 1) {
      ASSERT_TRUE(in >> gc >> gr);
    }
    ASSERT_TRUE(in >> bw >> bh);
    // Splits the two digits: 23 becomes "2_3".
    std::string tag = std::to_string(digits / 10) + "_" + std::to_string(digits % 10);
    Picture back, front;
    ASSERT_TRUE(Decode("Image/BG" + tag + ".png", back)) << tag;
    EXPECT_EQ(back.w, bw);
    EXPECT_EQ(back.h, bh);
    EXPECT_EQ(OpaqueCount(back, 0, 0, back.w, back.h), back.w * back.h) << "the far background is opaque";
    bool hasFront = fronts.count(tag) > 0;
    // This checks both directions: a front picture exists if and only if its tag is listed.
    EXPECT_EQ(fs::exists(Data + "/Image/BGFront" + tag + ".png"), hasFront)
        << tag << ": a front background exactly where front-backgrounds.txt names the area";
    if (hasFront) {
      ASSERT_TRUE(Decode("Image/BGFront" + tag + ".png", front)) << tag;
      // Less than a quarter of the front picture may be opaque.
      EXPECT_LT(OpaqueCount(front, 0, 0, front.w, front.h), front.w * front.h / 4)
          << "the front background leaves the stage visible";
      ++withFront;
    }
    ++areas;
  }
  if (areas == 0) GTEST_SKIP() << "no area files in the data set";
  EXPECT_GT(withFront, 0) << "some areas have a front background";
  EXPECT_LT(withFront, areas) << "and some have none";
}

TEST(DemoData, StageFolderIsAnExactCopyOfTheSource) {
  if (!fs::is_directory(SourceStage)) GTEST_SKIP() << "source data not found";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(SourceStage)) {
    if (!entry.is_regular_file()) continue;
    // Each regular file of the source folder must exist in Data/Stage with identical bytes. Extra
    // files in Data/Stage are not checked.
    std::ifstream a(entry.path(), std::ios::binary), b(Data + "/Stage/" + entry.path().filename().string(), std::ios::binary);
    ASSERT_TRUE(b.good()) << entry.path().filename();
    std::string sa((std::istreambuf_iterator<char>(a)), {}), sb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(sa, sb) << entry.path().filename();
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "the source Stage folder is empty";
}

TEST(DemoData, EffectsAreRealFilesOfTheirFormats) {
  const char* mp3s[9] = {"kettei", "select", "jump", "tekisibou", "hari", "pdamage", "bomb", "bombnage", "middlegate"};
  // mpg123 must be initialised once before any handle is created.
  ASSERT_EQ(mpg123_init(), MPG123_OK);
  std::vector<std::string> contents;
  for (const char* n : mp3s) {
    std::string path = Data + "/Sound/se/" + n + ".mp3";
    SCOPED_TRACE(path);
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    ASSERT_NE(mh, nullptr);
    ASSERT_EQ(mpg123_open(mh, path.c_str()), MPG123_OK);
    long rate = 0;
    int channels = 0, enc = 0;
    ASSERT_EQ(mpg123_getformat(mh, &rate, &channels, &enc), MPG123_OK);
    EXPECT_GT(rate, 0);
    // Scanning reads the whole stream, so the length that follows is exact rather than estimated.
    ASSERT_EQ(mpg123_scan(mh), MPG123_OK);
    off_t length = mpg123_length(mh);
    // The length is in samples per channel. At 44100 Hz the bounds are above 882 (20 ms) and below
    // 132300 (3 s).
    EXPECT_GT(length, rate / 50) << "at least 20 ms of sound";
    EXPECT_LT(length, rate * 3);
    mpg123_close(mh);
    mpg123_delete(mh);
    std::ifstream in(path, std::ios::binary);
    contents.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A pairwise comparison of the raw bytes, so no two effects may be the same file.
  for (size_t i = 0; i < contents.size(); ++i)
    for (size_t j = i + 1; j < contents.size(); ++j) EXPECT_NE(contents[i], contents[j]) << mp3s[i] << " " << mp3s[j];
  // The sword sound is a 16-bit PCM WAV.
  std::ifstream wav(Data + "/Sound/se/hair.wav", std::ios::binary);
  std::string w((std::istreambuf_iterator<char>(wav)), {});
  // Requires the canonical 44-byte header plus at least 200 data bytes.
  ASSERT_GT(w.size(), 44u + 200u);
  EXPECT_EQ(w.substr(0, 4), "RIFF");
  // Bytes 8 to 15 must be "WAVE" followed directly by the "fmt " chunk id, so the fmt chunk has to
  // come first.
  EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(static_cast<unsigned char>(w[20]), 1);   // PCM
  EXPECT_EQ(static_cast<unsigned char>(w[34]), 16);  // bits per sample
}

TEST(DemoData, MusicIsLongerThanItsLoopStartAndQuietAtTheSeam) {
  struct Piece { const char* file; double loopMs; };
  // The loop start of each piece, in milliseconds.
  const Piece pieces[7] = {{"stage01", 35},   {"stage02", 0},    {"stage03", 26116}, {"title", 669},
                           {"prologue", 50},  {"boss", 1658},    {"ending", 128622}};
  for (const auto& p : pieces) {
    std::string path = Data + "/Sound/" + p.file + ".ogg";
    SCOPED_TRACE(path);
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
    long rate = ov_info(&vf, -1)->rate;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // Converts milliseconds to sample frames: 26116 ms at 44100 Hz is 1151715.6, which rounds to
    // 1151716.
    ogg_int64_t loop = static_cast<ogg_int64_t>(std::llround(p.loopMs * rate / 1000.0));
    EXPECT_GT(total, loop + rate) << "the loop body lasts more than a second";
    // Decode all and look at the seam: the end of the body and the start of
    // the loop join without a click when both are close to silence.
    std::vector<float> pcm;
    pcm.reserve(static_cast<size_t>(total));
    int section = 0;
    float** buf = nullptr;
    long n;
    while ((n = ov_read_float(&vf, &buf, 4096, &section)) > 0) pcm.insert(pcm.end(), buf[0], buf[0] + n);
    ov_clear(&vf);
    // The decoded frame count must equal the total the stream reports.
    ASSERT_EQ(static_cast<ogg_int64_t>(pcm.size()), total);
    float peak = 0, endPeak = 0, startPeak = 0;
    for (float s : pcm) peak = std::max(peak, std::fabs(s));
    // The last rate / 200 frames, 5 ms (220 frames at 44100 Hz).
    for (long i = static_cast<long>(pcm.size()) - rate / 200; i < static_cast<long>(pcm.size()); ++i)
      endPeak = std::max(endPeak, std::fabs(pcm[static_cast<size_t>(i)]));
    // The first rate / 4000 frames after the loop start, 0.25 ms (11 frames at 44100 Hz).
    for (ogg_int64_t i = loop; i < loop + rate / 4000; ++i)
      startPeak = std::max(startPeak, std::fabs(pcm[static_cast<size_t>(i)]));
    EXPECT_GT(peak, 0.2f) << "the piece is audible";
    EXPECT_LT(endPeak, 0.02f) << "the body ends in silence";
    EXPECT_LT(startPeak, 0.05f) << "the loop body starts from silence";
  }
}
