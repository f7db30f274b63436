// The replay harness: its command line, key scripts, and a short headless run.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/replay/replay.h"

namespace fs = std::filesystem;

namespace {

// Makes an empty folder under the system temp directory, named with the process id and the test's
// name so that parallel runs and separate tests never share one; any leftovers from an earlier run
// are removed first.
fs::path TempDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("tindrelle-replay-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the harness; its stderr goes to errPath, or nowhere.
int RunHarness(const std::string& arguments, const fs::path& errPath = "/dev/null") {
  // The arguments are pasted into a shell command line, and stderr is redirected to errPath, so by
  // default the harness's messages are thrown away.
  std::string command = std::string(TINDRELLE_REPLAY_BIN) + " " + arguments + " 2>" + errPath.string();
  int status = std::system(command.c_str());
  // A run ended by a signal gives -1, so it can never pass as a clean exit 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each line without its newline; a file that cannot be opened gives an empty list.
std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(KeyScript, ParsesHeldKeysCommentsAndNone) {
  std::vector<KeyScriptEntry> entries;
  std::string message;
  // Five script lines: a whole-line comment that is dropped, frame 0 with Right, frame 10 with
  // Right and Space plus a trailing comment, a blank line that is skipped, and frame 20 with "-"
  // for no keys. That makes three entries, the last with a key mask of 0.
  ASSERT_TRUE(ParseKeyScript("# walk then jump\n0 Right\n10 Right,Space # jump\n\n20 -\n", entries,
                             message))
      << message;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].frame, 0);
  EXPECT_EQ(entries[0].keys, RkRight);
  EXPECT_EQ(entries[1].keys, RkRight | RkSpace);
  EXPECT_EQ(entries[2].frame, 20);
  EXPECT_EQ(entries[2].keys, 0u);
}

TEST(KeyScript, RejectsBadLinesNamingTheLine) {
  // In order: an unknown key name, a frame that is not a number, frames going backwards (5 then
  // 3), a frame with no key field, two key words split by a space instead of a comma, and a
  // negative frame. Each message must contain "line " so the bad line can be found.
  const char* bad[] = {"0 Jump\n", "x Right\n", "5 Right\n3 Left\n", "0\n", "0 Right Left\n", "-1 Z\n"};
  for (const char* text : bad) {
    std::vector<KeyScriptEntry> entries;
    std::string message;
    EXPECT_FALSE(ParseKeyScript(text, entries, message)) << text;
    EXPECT_NE(message.find("line "), std::string::npos) << text;
  }
}

TEST(ReplayArguments, StartAndShotsAndErrors) {
  // argc is 11, the element count. --start splits S:A into stage and area, and --shot splits
  // N:PATH into a frame and a path.
  const char* good[] = {"replay", "--data", "d", "--frames", "5", "--start", "2:3", "--shot", "4:/tmp/a.png", "--trace", "t"};
  ReplayOptions options;
  std::string message;
  ASSERT_TRUE(ParseReplayArguments(11, const_cast<char**>(good), options, message)) << message;
  EXPECT_EQ(options.frames, 5);
  EXPECT_EQ(options.startStage, 2);
  EXPECT_EQ(options.startArea, 3);
  ASSERT_EQ(options.shots.size(), 1u);
  EXPECT_EQ(options.shots[0].first, 4);
  EXPECT_EQ(options.shots[0].second, "/tmp/a.png");

  // In order: no --data at all, --data with no value, a negative frame count, --start without its
  // ":A" half, a shot frame that is not a number, and an unknown flag. Each must fail with a
  // non-empty message.
  const std::vector<std::vector<const char*>> bad = {
      {"replay"}, {"replay", "--data"}, {"replay", "--data", "d", "--frames", "-3"},
      {"replay", "--data", "d", "--start", "2"}, {"replay", "--data", "d", "--shot", "x:p"},
      {"replay", "--data", "d", "--bogus"},
  };
  for (const auto& args : bad) {
    ReplayOptions o;
    std::string m;
    // The parser takes a char** like main's argv, and the vector's data supplies it; argc alone
    // bounds it, since there is no null terminator.
    EXPECT_FALSE(ParseReplayArguments(static_cast<int>(args.size()), const_cast<char**>(args.data()), o, m));
    EXPECT_FALSE(m.empty());
  }
}

// --help on the real program: the usage on stdout, nothing on stderr, exit 0;
// it names every flag of the parser's table, and every flag it names parses.
TEST(ReplayArguments, HelpListsEveryFlagOnStandardOutputAndExitsZero) {
  fs::path dir = TempDir("help");
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  // stdout and stderr go to separate files so the test can check that stderr stays empty.
  const std::string command = std::string(TINDRELLE_REPLAY_BIN) + " --help >" + out.string() +
                              " 2>" + err.string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(err), 0u) << "the usage goes to stdout";
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  const std::string usage = text.str();

  std::set<std::string> named;
  // The usage is split on whitespace. Each word that starts with "--" is cut at the first ']',
  // ')', '.' or ',' after its dashes, so "--trace]" and "--keys," both count as plain flag names.
  for (const std::string& word : std::vector<std::string>(std::istream_iterator<std::string>(text),
                                                          {})) {
    if (word.rfind("--", 0) == 0) named.insert(word.substr(0, word.find_first_of("]).,", 2)));
  }
  const std::vector<ReplayFlag> flags = ReplayFlags();
  ASSERT_FALSE(flags.empty());
  // Every flag in the parser's table must appear in the usage.
  for (const ReplayFlag& flag : flags) EXPECT_TRUE(named.count(flag.name)) << flag.name << " in:\n" << usage;

  // A value for each placeholder the usage shows.
  const std::map<std::string, std::string> samples = {
      {"", ""}, {"DIR", "d"}, {"N", "3"}, {"FILE", "k.txt"}, {"S:A", "1:2"}, {"N:PATH", "3:p.png"},
      {"PATH", "t.tsv"},
  };
  for (const ReplayFlag& flag : flags) {
    ASSERT_TRUE(samples.count(flag.value)) << "no sample value for " << flag.value;
    // "--data d" comes first so the required folder is always given; then each flag is tried
    // alone.
    std::vector<const char*> args = {"replay", "--data", "d", flag.name};
    // A flag whose placeholder is empty takes no value, so none is pushed after it.
    if (flag.value[0] != '\0') args.push_back(samples.at(flag.value).c_str());
    ReplayOptions options;
    std::string message;
    EXPECT_TRUE(ParseReplayArguments(static_cast<int>(args.size()), const_cast<char**>(args.data()),
                                     options, message))
        << flag.name << ": " << message;
  }
  // The reverse check: any --word in the usage that the table lacks means the usage names a flag
  // the parser would reject.
  for (const std::string& name : named) {
    const bool listed = std::any_of(flags.begin(), flags.end(),
                                    [&](const ReplayFlag& f) { return name == f.name; });
    EXPECT_TRUE(listed) << "the usage names " << name << ", which the parser does not know";
  }

  // --help needs no data folder, and nothing after it is read.
  const char* alone[] = {"replay", "--help", "--bogus"};
  ReplayOptions options;
  std::string message;
  // This succeeds despite the unknown --bogus and the missing --data, which shows that parsing
  // stops at --help.
  ASSERT_TRUE(ParseReplayArguments(3, const_cast<char**>(alone), options, message)) << message;
  EXPECT_TRUE(options.help);
  fs::remove_all(dir);
}

TEST(ReplayRun, EmptyDataFolderRunsTenBlackFrames) {
  fs::path dir = TempDir("empty");
  fs::create_directories(dir / "data");
  fs::path shot = dir / "shot.png", trace = dir / "trace.tsv";
  // The shot is taken at frame 9, the last of the ten frames 0 to 9.
  ASSERT_EQ(RunHarness("--data " + (dir / "data").string() + " --frames 10 --shot 9:" + shot.string() +
                       " --trace " + trace.string()),
            0);
  std::vector<std::string> lines = Lines(trace);
  ASSERT_EQ(lines.size(), 11u) << "header and ten frames";
  EXPECT_EQ(lines[0].rfind("frame\tscene\tsceneTimer\t", 0), 0u);
  // In frame 0's row, the scene column holds 1.
  EXPECT_EQ(lines[1].rfind("0\t1\t", 0), 0u) << "frame 0 is the title scene: " << lines[1];
  EXPECT_EQ(lines[10].rfind("9\t", 0), 0u);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The PNG is read with libpng's simplified API and converted to RGBA below, whatever format it
  // was saved in.
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  size_t lit = 0;
  // The index steps 4 bytes, one RGBA pixel. A pixel counts as lit when any colour channel is
  // non-zero; alpha is ignored.
  for (size_t i = 0; i < pixels.size(); i += 4) lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
  EXPECT_EQ(lit, 0u) << "with no pictures every frame is black";
  fs::remove_all(dir);
}

// The game started in a folder without its data says so once: the
// pictures and all 17 sounds of the start-up could not be loaded, from that
// folder, the first being the first effect it loads.
TEST(ReplayRun, EmptyDataFolderSaysInOneLineThatNothingCouldBeLoaded) {
  fs::path dir = TempDir("no-data");
  fs::create_directories(dir / "data");
  // This time stderr is kept in a file so its single line can be checked.
  ASSERT_EQ(RunHarness("--data " + (dir / "data").string() + " --frames 120", dir / "stderr.txt"), 0);
  std::vector<std::string> lines = Lines(dir / "stderr.txt");
  ASSERT_EQ(lines.size(), 1u) << "one line on stderr";
  // "Tindrelle: N pictures and 17 sounds could not be loaded from FOLDER (the
  // first: ...", N and FOLDER taken out.
  const std::string& line = lines[0];
  // The line is taken apart as head, count N, middle, folder and tail; only N and the folder vary.
  const std::string head = "Tindrelle: ", middle = " pictures and 17 sounds could not be loaded from ",
                    tail = " (the first: \"Sound/se/kettei.mp3\"); the game goes on without them.";
  const size_t middleAt = line.find(middle);
  ASSERT_EQ(line.rfind(head, 0), 0u) << line;
  ASSERT_NE(middleAt, std::string::npos) << line;
  // This makes sure the tail cannot overlap the middle, so the substring lengths below cannot
  // underflow.
  ASSERT_GE(line.size(), middleAt + middle.size() + tail.size()) << line;
  ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  // std::stoi throws if the text between head and middle does not start with a number, so that
  // also fails the test.
  EXPECT_GT(std::stoi(line.substr(head.size(), middleAt - head.size())), 0) << line;
  // The folder is compared with the canonical path, so a symlinked temp directory still matches.
  EXPECT_EQ(line.substr(middleAt + middle.size(), line.size() - tail.size() - middleAt - middle.size()),
            fs::canonical(dir / "data").string())
      << "the folder, as an absolute path";
  fs::remove_all(dir);
}

TEST(ReplayRun, MissingDataFolderOrKeyScriptFailsWithNonZero) {
  fs::path dir = TempDir("missing");
  // Three failures: a data folder that does not exist, a key script that does not exist, and a key
  // script with an unknown key name. Each must exit non-zero.
  EXPECT_NE(RunHarness("--data " + (dir / "nowhere").string() + " --frames 1"), 0);
  fs::create_directories(dir / "data");
  EXPECT_NE(RunHarness("--data " + (dir / "data").string() + " --keys " + (dir / "none.txt").string()), 0);
  std::ofstream(dir / "bad.txt") << "0 Jump\n";
  EXPECT_NE(RunHarness("--data " + (dir / "data").string() + " --keys " + (dir / "bad.txt").string()), 0);
  fs::remove_all(dir);
}

}  // namespace
