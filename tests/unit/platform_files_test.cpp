// The data-file reader: lines end only at CR LF, long lines are cut, "%d"
// skips spaces, CR and LF but not tabs, and names are found ignoring case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/hostile_files.h"

namespace {

namespace fs = std::filesystem;

const std::string Fixtures = std::string(TINDRELLE_FIXTURES) + "/platform/";

// Writes `bytes` exactly (no newline translation) to a file in the test's
// temporary folder and answers its path.
std::string MakeFile(const std::string& name, const std::string& bytes) {
  fs::path dir = fs::path(::testing::TempDir()) / ("platform_files_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Every line ReadTextLine gives until -1, with the capacity given.
std::vector<std::string> AllLines(const std::string& path, int capacity) {
  int f = OpenDataFile(path.c_str(), 0);
  EXPECT_GT(f, 0) << path;
  std::vector<std::string> lines;
  std::vector<char> buffer(capacity + 8, '#');
  for (int guard = 0; guard < 1000; ++guard) {
    int n = ReadTextLine(buffer.data(), capacity, f);
    if (n == -1) break;
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.data())));  // no stray NUL in these files
    EXPECT_LE(n, capacity - 1);
    lines.emplace_back(buffer.data(), n);
  }
  EXPECT_EQ(CloseDataFile(f), 0);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ReadTextLine, LinesEndOnlyAtCrLf) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"crlf", "a,1\r\nb,2\r\n", {"a,1", "b,2"}},
      {"no final crlf", "a,1\r\nb,2", {"a,1", "b,2"}},
      {"lone lf stays in the line", "a\nb\r\nc\n", {"a\nb", "c\n"}},
      {"lone cr stays in the line", "a\rb\r\n\r", {"a\rb", "\r"}},
      {"lf-only file is one line", "1,2\n3,4\n", {"1,2\n3,4\n"}},
      {"lf cr is not a line end", "x\n\ry\r\n", {"x\n\ry"}},
      {"empty lines", "\r\n\r\nz\r\n", {"", "", "z"}},
      {"cr before crlf", "q\r\r\n", {"q\r"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllLines(MakeFile("lines.txt", c.bytes), 256), c.lines);
  }
}

TEST(ReadTextLine, EndOfFileAnswersMinusOneAndLeavesTheBuffer) {
  std::string path = MakeFile("one.txt", "only\r\n");
  int f = OpenDataFile(path.c_str(), 0);
  ASSERT_GT(f, 0);
  char buffer[16];
  ASSERT_EQ(ReadTextLine(buffer, sizeof buffer, f), 4);
  EXPECT_STREQ(buffer, "only");
  std::memcpy(buffer, "untouched", 10);
  EXPECT_EQ(ReadTextLine(buffer, sizeof buffer, f), -1);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(ReadTextLine(buffer, sizeof buffer, f), -1);  // and stays at the end
  EXPECT_STREQ(buffer, "untouched");
  CloseDataFile(f);
}

TEST(ReadTextLine, LongerLinesAreCutAndTheRestIsTheNextLine) {
  struct Case {
    int capacity;
    std::string bytes;
    Lines lines;
  };
  const std::string l255(255, 'a'), l256(256, 'b');
  const Case cases[] = {
      // 255 bytes fit a capacity of 256 exactly; its CR LF ends it as usual.
      {256, l255 + "\r\nnext\r\n", {l255, "next"}},
      // One more byte spills into a line of its own.
      {256, l256 + "\r\nnext\r\n", {l256.substr(0, 255), "b", "next"}},
      {4, "abcdefg\r\nhi\r\n", {"abc", "def", "g", "hi"}},
      {4, "abc\r\n", {"abc"}},
      {4, "abcd", {"abc", "d"}},
      // A cut just before the CR LF: the rest is an empty line.
      {4, "abcd\r\nx", {"abc", "d", "x"}},
      // Nothing fits: each line is skipped whole and answers 0.
      {1, "abc\r\nde\r\n", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    SCOPED_TRACE(c.bytes.substr(0, 12));
    EXPECT_EQ(AllLines(MakeFile("long.txt", c.bytes), c.capacity), c.lines);
  }
}

TEST(ReadTextLine, BadArgumentsAnswerMinusOne) {
  std::string path = MakeFile("args.txt", "abc\r\n");
  int f = OpenDataFile(path.c_str(), 0);
  char buffer[8] = "keep";
  EXPECT_EQ(ReadTextLine(buffer, 0, f), -1);
  EXPECT_EQ(ReadTextLine(buffer, -5, f), -1);
  EXPECT_EQ(ReadTextLine(nullptr, 8, f), -1);
  EXPECT_EQ(ReadTextLine(buffer, 8, 0), -1);
  EXPECT_EQ(ReadTextLine(buffer, 8, f + 100), -1);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(ReadTextLine(buffer, 8, f), 3);  // the file was not moved
  EXPECT_EQ(CloseDataFile(f), 0);
  EXPECT_EQ(ReadTextLine(buffer, 8, f), -1);  // closed
  EXPECT_EQ(CloseDataFile(f), -1);
  EXPECT_EQ(CloseDataFile(0), -1);
  EXPECT_EQ(CloseDataFile(-1), -1);
}

// ---- ReadFormatted ------------------------------------------------------------------

// Reads "%d" until it answers something other than 1 (at most 100 times).
struct Values {
  std::vector<int> values;
  int last = 0;  // the answer that ended the reading
};

Values ReadAllValues(int f) {
  Values v;
  for (int i = 0; i < 100; ++i) {
    int x = 12345;
    v.last = ReadFormatted(f, "%d", &x);
    if (v.last != 1) {
      EXPECT_EQ(x, 12345) << "a failed read stored a value";
      break;
    }
    v.values.push_back(x);
  }
  return v;
}

TEST(ReadFormatted, ReadsSignedValuesAcrossSpacesAndLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> values;
    int last;
  };
  const Case cases[] = {
      {"spread over lines", "3 4\r\n  -5\r\n\r\n6\n7\r8", {3, 4, -5, 6, 7, 8}, -1},
      {"leading zeros", "007 -0", {7, 0}, -1},
      {"a plus sign is not read", "5 +12 6", {5}, 0},
      {"trailing spaces", "1 \r\n \r\n", {1}, -1},
      {"empty file", "", {}, -1},
      {"only separators", " \r\n\n", {}, -1},
      {"a tab is not skipped", "1\t2", {1}, 0},
      {"letters stop it", "5 x 6", {5}, 0},
      {"a lone minus", "5 - 6", {5}, 0},
      {"minus at the end", "-", {}, 0},
      {"a comma after a number", "1,2", {1}, 0},
      {"clamped above", "2147483647 2147483648 99999999999999999999", {INT_MAX, INT_MAX, INT_MAX}, -1},
      {"clamped below", "-2147483648 -2147483649 -99999999999999999999", {INT_MIN, INT_MIN, INT_MIN}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int f = OpenDataFile(MakeFile("values.txt", c.bytes).c_str(), 0);
    ASSERT_GT(f, 0);
    Values v = ReadAllValues(f);
    EXPECT_EQ(v.values, c.values);
    EXPECT_EQ(v.last, c.last);
    CloseDataFile(f);
  }
}

TEST(ReadFormatted, ANonNumberIsLeftUnreadAndKeepsAnsweringZero) {
  int f = OpenDataFile(MakeFile("stuck.txt", "7\tabc\r\nrest\r\n").c_str(), 0);
  int x = 0;
  ASSERT_EQ(ReadFormatted(f, "%d", &x), 1);
  EXPECT_EQ(x, 7);
  // The tab stays where it is: the same answer every time, nothing consumed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFormatted(f, "%d", &x), 0);
  EXPECT_EQ(x, 7);
  char line[32];
  ASSERT_EQ(ReadTextLine(line, sizeof line, f), 4);
  EXPECT_STREQ(line, "\tabc");
  CloseDataFile(f);
}

TEST(ReadFormatted, AfterTheValuesTheLineReaderGetsTheRestOfTheLine) {
  // As an area file: values, then the rest of the last value's line, then lines.
  int f = OpenDataFile(MakeFile("area.txt", "2 1\r\n5 6 \r\n3\r\nnext line\r\n").c_str(), 0);
  int w = 0, h = 0, a = 0, b = 0;
  ASSERT_EQ(ReadFormatted(f, "%d", &w), 1);
  ASSERT_EQ(ReadFormatted(f, "%d", &h), 1);
  ASSERT_EQ(ReadFormatted(f, "%d", &a), 1);
  ASSERT_EQ(ReadFormatted(f, "%d", &b), 1);
  EXPECT_EQ(w + h + a + b, 14);
  char line[64];
  EXPECT_EQ(ReadTextLine(line, sizeof line, f), 1);
  EXPECT_STREQ(line, " ");
  EXPECT_EQ(ReadTextLine(line, sizeof line, f), 1);
  EXPECT_STREQ(line, "3");
  EXPECT_EQ(ReadTextLine(line, sizeof line, f), 9);
  CloseDataFile(f);
}

TEST(ReadFormatted, SeveralConversionsInOneFormat) {
  int f = OpenDataFile(MakeFile("multi.txt", "1 2\r\n3 4 x").c_str(), 0);
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(ReadFormatted(f, "%d %d %d", &a, &b, &c), 3);
  EXPECT_EQ(a * 100 + b * 10 + c, 123);
  // One value, then the x stops the second.
  EXPECT_EQ(ReadFormatted(f, "%d %d", &a, &b), 1);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 2);
  CloseDataFile(f);

  f = OpenDataFile(MakeFile("multi2.txt", "5").c_str(), 0);
  EXPECT_EQ(ReadFormatted(f, "%d %d", &a, &b), 1);  // the end after the first
  EXPECT_EQ(ReadFormatted(f, "%d", &a), -1);
  CloseDataFile(f);

  EXPECT_EQ(ReadFormatted(0, "%d", &a), -1);
  EXPECT_EQ(ReadFormatted(f, "%d", &a), -1);  // closed
}

// ---- opening ---------------------------------------------------------------------------

TEST(OpenDataFile, MissingFilesAndFoldersGiveZero) {
  EXPECT_EQ(OpenDataFile((Fixtures + "no-such-file.txt").c_str(), 0), 0);
  EXPECT_EQ(OpenDataFile((Fixtures + "MixedCase/Stage").c_str(), 0), 0);
  EXPECT_EQ(OpenDataFile("", 0), 0);
  EXPECT_EQ(OpenDataFile(nullptr, 0), 0);
}

TEST(OpenDataFile, NamesAreLookedUpIgnoringCaseFolderByFolder) {
  // On disk: MixedCase/Stage/Stage11.TXT.
  for (const char* spelling : {"MixedCase/Stage/Stage11.TXT", "mixedcase/stage/stage11.txt",
                               "MIXEDCASE/STAGE/STAGE11.TXT", "MixedCase/./stage/Stage11.txt"}) {
    SCOPED_TRACE(spelling);
    int f = OpenDataFile((Fixtures + spelling).c_str(), 0);
    ASSERT_GT(f, 0);
    int a = 0, b = 0;
    EXPECT_EQ(ReadFormatted(f, "%d %d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -3);
    CloseDataFile(f);
  }
  EXPECT_EQ(OpenDataFile((Fixtures + "mixedcase/stage/stage12.txt").c_str(), 0), 0);
  EXPECT_EQ(OpenDataFile((Fixtures + "mixedcase/stage11.txt").c_str(), 0), 0);
}

// Where a folder holds several spellings of the name asked for (a data set
// copied together from two case-insensitive disks), the one that sorts first
// byte by byte is taken, whatever order the folder lists them in: for files
// and for the folders on the way.
TEST(OpenDataFile, OfSeveralSpellingsTheFirstInSortOrderIsTaken) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("platform_spellings_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  struct Case {
    const char* asked;
    std::vector<const char*> onDisk;  // made in this order, each holding its own name
    const char* taken;
  };
  const Case cases[] = {
      {"black.txt", {"bLaCk.txt", "Black.txt", "black.TXT", "BLACK.TXT", "blacK.txt"}, "BLACK.TXT"},
      {"BLACK.txt", {"black.txt", "Black.TXT", "blAck.txt"}, "Black.TXT"},
      {"imagE/tiles.txt", {"Image/tiles.txt", "image/TILES.TXT", "IMAGE/Tiles.txt", "iMAGE/tiles.TXT"}, "IMAGE/Tiles.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    fs::remove_all(dir);
    for (const char* name : c.onDisk) {
      fs::create_directories((dir / name).parent_path());
      std::ofstream(dir / name, std::ios::binary) << name;
    }
    ASSERT_FALSE(fs::exists(dir / c.asked));
    const int f = OpenDataFile((dir / c.asked).string().c_str(), 0);
    ASSERT_GT(f, 0);
    char line[64];
    EXPECT_GT(ReadTextLine(line, sizeof line, f), 0);
    EXPECT_STREQ(line, c.taken);
    CloseDataFile(f);
  }
  fs::remove_all(dir);
}

TEST(OpenDataFile, RelativeNamesAreFoundFromTheWorkingFolder) {
  fs::path old = fs::current_path();
  fs::current_path(Fixtures);
  int f = OpenDataFile("mixedcase/STAGE/stage11.txt", 0);
  fs::current_path(old);
  ASSERT_GT(f, 0);
  char line[16];
  EXPECT_EQ(ReadTextLine(line, sizeof line, f), 5);
  EXPECT_STREQ(line, "12 -3");
  CloseDataFile(f);
}

TEST(OpenDataFile, HandlesAreSmallPositiveAndIndependent) {
  std::string p1 = MakeFile("h1.txt", "one\r\n"), p2 = MakeFile("h2.txt", "two\r\n");
  int a = OpenDataFile(p1.c_str(), 0), b = OpenDataFile(p2.c_str(), 0);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_LT(a, 100);
  char line[8];
  EXPECT_EQ(ReadTextLine(line, sizeof line, b), 3);
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(ReadTextLine(line, sizeof line, a), 3);
  EXPECT_STREQ(line, "one");
  EXPECT_EQ(CloseDataFile(a), 0);
  EXPECT_EQ(ReadTextLine(line, sizeof line, a), -1);
  EXPECT_EQ(CloseDataFile(b), 0);
  // Opening and closing many times does not use up handles.
  for (int i = 0; i < 1000; ++i) {
    int f = OpenDataFile(p1.c_str(), 0);
    ASSERT_GT(f, 0);
    ASSERT_LT(f, 100);
    CloseDataFile(f);
  }
}

TEST(OpenDataFile, ShutdownClosesEveryFile) {
  int f = OpenDataFile(MakeFile("shut.txt", "x\r\n").c_str(), 0);
  ASSERT_GT(f, 0);
  ShutdownPlatform();
  char line[8];
  EXPECT_EQ(ReadTextLine(line, sizeof line, f), -1);
  EXPECT_EQ(CloseDataFile(f), -1);
}

// A data file is judged by its size before it is read: one larger than
// MaxDataFileBytes (here sparse, all but its first line zeros) is refused at
// once, as a missing one, however large; one at the limit is read.
TEST(OpenDataFile, FilesLargerThanTheLimitAreRefusedUnread) {
  struct Case {
    const char* name;
    long long size;
    bool opens;
  };
  const Case cases[] = {
      {"at the limit", MaxDataFileBytes, true},
      {"a byte over it", MaxDataFileBytes + 1, false},
      {"3 GB", 3LL << 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeFile("huge.txt", "");
    ASSERT_TRUE(WriteSparseFile(path, "60 15\r\n", c.size));
    const int f = OpenDataFile(path.c_str(), 0);
    if (!c.opens) {
      EXPECT_EQ(f, 0);
      continue;
    }
    ASSERT_GT(f, 0);
    int width = 0, height = 0;
    EXPECT_EQ(ReadFormatted(f, "%d %d", &width, &height), 2);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(CloseDataFile(f), 0);
  }
}

// A FIFO in place of a data file (a stage file, a table, config.cfg) is not
// a file: it is refused without waiting for a writer.
TEST(OpenDataFile, AFifoIsRefusedWithoutWaiting) {
  const std::string path = MakeFile("fifo.txt", "");
  std::remove(path.c_str());
  int file = -1;
  EXPECT_TRUE(AnswersWithoutWaitingOnFifo(path, [&] { return OpenDataFile(path.c_str(), 0); }, file))
      << "waited on the FIFO, or could not make it";
  EXPECT_EQ(file, 0);
  std::remove(path.c_str());
}

// ---- writing a file whole ------------------------------------------------------------------

// A fresh folder of the test's own.
fs::path FreshFolder(const std::string& name) {
  fs::path dir = fs::path(::testing::TempDir()) / ("platform_write_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A rename would give a file the owner and group of a new one: where the old
// file had others, it is written in place. Only the superuser can hand files
// to another user, so this runs as root (as CI does) and is skipped otherwise.
TEST(MayReplaceByRename, NotForAFileWhoseOwnerOrGroupANewFileWouldNotHave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to give files to another user";
  constexpr int Other = 65534;
  const int ourGroup = static_cast<int>(::getegid());  // the group of a new file in a plain folder
  const fs::path dir = FreshFolder("owners");
  const fs::path inherits = dir / "inherits";  // hands its group down to new files
  fs::create_directory(inherits);
  ASSERT_EQ(::chown(inherits.c_str(), 0, Other), 0);
  ASSERT_EQ(::chmod(inherits.c_str(), 02775), 0);
  const struct {
    const char* name;
    fs::path path;
    int owner, group;
    int answer;
  } cases[] = {
      {"ours", dir / "ours.cfg", 0, ourGroup, 1},
      {"another user's", dir / "user.cfg", Other, ourGroup, 0},
      {"another group's", dir / "group.cfg", 0, Other, 0},
      {"the group a set-group-id folder hands down", inherits / "handed.cfg", 0, Other, 1},
      {"ours in a set-group-id folder of another group", inherits / "ours.cfg", 0, ourGroup, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(c.path) << "5\r\n";
    ASSERT_EQ(::chown(c.path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(c.path.c_str(), 0666), 0);
    EXPECT_EQ(MayReplaceByRename(c.path.c_str()), c.answer);
  }
  fs::remove_all(dir);
}

// Extended attributes (an ACL is one) stay with the old file, so a file that
// carries any is written in place.
TEST(MayReplaceByRename, NotForAFileWithExtendedAttributes) {
  const fs::path dir = FreshFolder("attributes");
  const fs::path path = dir / "config.cfg";
  std::ofstream(path) << "5\r\n";
  if (::setxattr(path.c_str(), "user.tindrelle-test", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "the file system of " << dir << " refuses user extended attributes: " << std::strerror(errno);
  }
  EXPECT_EQ(MayReplaceByRename(path.c_str()), 0);
  ASSERT_EQ(::removexattr(path.c_str(), "user.tindrelle-test"), 0);
  EXPECT_EQ(MayReplaceByRename(path.c_str()), 1) << "the same file without it";
  fs::remove_all(dir);
}

// The new file beside a path: a plain empty file under a name of its own, with
// the old file's permission bits or, with no old file, those of a new one.
TEST(CreateFileBeside, MakesANewFileUnderAFreshNameWithTheBitsItWillReplace) {
  const fs::path dir = FreshFolder("beside");
  const mode_t oldMask = ::umask(022);
  const struct {
    const char* name;
    int oldBits;  // permission bits of the old file, -1 for none
    fs::perms bits;
  } cases[] = {
      {"beside a file of 0640", 0640, fs::perms(0640)},
      {"beside a file of 0604", 0604, fs::perms(0604)},
      {"beside no file, umask 022", -1, fs::perms(0644)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / "config.cfg";
    fs::remove(path);
    if (c.oldBits >= 0) {
      std::ofstream(path) << "old";
      fs::permissions(path, fs::perms(c.oldBits));
    }
    std::string first, second;
    std::FILE* a = CreateFileBeside(path.c_str(), first);
    std::FILE* b = CreateFileBeside(path.c_str(), second);
    ASSERT_NE(a, nullptr) << std::strerror(errno);
    ASSERT_NE(b, nullptr) << std::strerror(errno);
    EXPECT_NE(first, second) << "each call takes a name of its own";
    for (const std::string& name : {first, second}) {
      ASSERT_EQ(name.size(), path.string().size() + 7) << name;
      EXPECT_EQ(name.substr(0, path.string().size() + 1), path.string() + ".");
      for (char letter : name.substr(path.string().size() + 1)) EXPECT_TRUE(std::isalnum(letter)) << name;
      const fs::file_status status = fs::symlink_status(name);
      EXPECT_EQ(status.type(), fs::file_type::regular);
      EXPECT_EQ(status.permissions(), c.bits);
      EXPECT_EQ(fs::file_size(name), 0u);
    }
    EXPECT_EQ(std::fputs("new", a), 1);
    EXPECT_EQ(std::fclose(a), 0);
    EXPECT_EQ(std::fclose(b), 0);
    std::ifstream in(first);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new") << "open for writing";
    if (c.oldBits >= 0) {
      std::ifstream oldIn(path);
      oldIn >> text;
      EXPECT_EQ(text, "old") << "the old file is not touched";
    }
    fs::remove(first);
    fs::remove(second);
  }
  ::umask(oldMask);

  std::string name = "left";
  errno = 0;
  EXPECT_EQ(CreateFileBeside((dir / "missing" / "config.cfg").c_str(), name), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(name, "");
  errno = 0;
  EXPECT_EQ(CreateFileBeside(nullptr, name), nullptr);
  EXPECT_EQ(errno, EINVAL);
  fs::remove_all(dir);
}

TEST(RenameOver, RenamesAndAnswersTheErrorOfAFailure) {
  const fs::path dir = FreshFolder("rename");
  const fs::path from = dir / "new.cfg", to = dir / "old.cfg";
  std::ofstream(from) << "new";
  std::ofstream(to) << "old";
  ASSERT_EQ(RenameOver(from.c_str(), to.c_str()), 0);
  EXPECT_FALSE(fs::exists(from));
  std::ifstream in(to);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");

  fs::create_directory(dir / "folder");
  std::ofstream(from) << "new";
  EXPECT_EQ(RenameOver(from.c_str(), (dir / "folder").c_str()), EISDIR);
  EXPECT_TRUE(fs::exists(from)) << "left where it is";
  EXPECT_EQ(RenameOver((dir / "missing").c_str(), to.c_str()), ENOENT);
  fs::remove_all(dir);
}

// ---- writing in place into a plain file only ----------------------------------------------

// How long an open may take before it counts as waiting for good.
constexpr unsigned OpenSeconds = 20;
// Exit codes of the child below beyond an errno.
constexpr int StillNonBlocking = 200, CloseFailed = 201;

// OpenPlainFileForWriting(path) in a child process ended by SIGALRM after
// OpenSeconds, which writes "new" into what it opened and closes it with
// CloseWrittenFile. The child closes `parentOnly` (when not -1) first.
// Answers the errno of the open (0 when it opened), or StillNonBlocking or
// CloseFailed; -1 when the child did not end by itself.
int OpenAndWriteInChild(const char* path, int parentOnly) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (parentOnly >= 0) ::close(parentOnly);
    ::alarm(OpenSeconds);
    errno = 0;
    std::FILE* file = OpenPlainFileForWriting(path);
    if (file == nullptr) ::_exit(errno);
    const bool nonBlocking = (::fcntl(::fileno(file), F_GETFL) & O_NONBLOCK) != 0;
    std::fputs("new", file);
    if (CloseWrittenFile(file) != 0) ::_exit(CloseFailed);
    ::_exit(nonBlocking ? StillNonBlocking : 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The kind and bits of what a path leads to, 0 for nothing.
mode_t ModeOf(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); }

// The write in place opens only a plain file, or makes one where there is
// nothing, and then empties it and writes it through any link, blocking as
// a plain file does. Anything else is refused at once, unchanged: a FIFO
// with or without a reader (which an open for writing would wait on), a
// folder, a device. A wait is ended after OpenSeconds and fails the case.
TEST(OpenPlainFileForWriting, WritesAPlainFileAndRefusesAnythingElseWithoutWaiting) {
  const fs::path dir = FreshFolder("in_place");
  const struct {
    const char* name;
    void (*make)(const fs::path& dir);
    const char* opened;   // relative to dir, or absolute
    const char* written;  // the file the content is read back from, nullptr for none
    bool reader;          // a reader holds `opened`, a FIFO, open through the call
    int error;            // the errno of the open, 0 when it opens
  } cases[] = {
      {"a plain file", [](const fs::path& d) { std::ofstream(d / "config.cfg") << "old and longer"; }, "config.cfg",
       "config.cfg", false, 0},
      {"nothing yet", [](const fs::path&) {}, "config.cfg", "config.cfg", false, 0},
      {"a link to a plain file",
       [](const fs::path& d) {
         std::ofstream(d / "real.cfg") << "old and longer";
         fs::create_symlink("real.cfg", d / "config.cfg");
       },
       "config.cfg", "real.cfg", false, 0},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "config.cfg"); }, "config.cfg", nullptr, false,
       EISDIR},
      {"a FIFO without a reader", [](const fs::path& d) { MakeFifo(d / "config.cfg"); }, "config.cfg", nullptr,
       false, ENOTSUP},
      {"a FIFO with a reader", [](const fs::path& d) { MakeFifo(d / "config.cfg"); }, "config.cfg", nullptr, true,
       ENOTSUP},
      {"a link to a FIFO without a reader",
       [](const fs::path& d) {
         MakeFifo(d / "pipe");
         fs::create_symlink("pipe", d / "config.cfg");
       },
       "config.cfg", nullptr, false, ENOTSUP},
      {"the null device", [](const fs::path&) {}, "/dev/null", nullptr, false, ENOTSUP},
      {"a missing folder", [](const fs::path&) {}, "missing/config.cfg", nullptr, false, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    c.make(dir);
    const fs::path opened = dir / c.opened;  // an absolute `opened` stays as it is
    const mode_t modeBefore = ModeOf(opened);
    struct stat before {};
    ::stat(opened.c_str(), &before);
    const int reader = c.reader ? ::open(opened.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (c.reader) {
      ASSERT_GE(reader, 0) << std::strerror(errno);
    }
    EXPECT_EQ(OpenAndWriteInChild(opened.c_str(), reader), c.error)
        << "-1: waited; " << StillNonBlocking << ": writes do not block; " << CloseFailed << ": not closed";
    if (reader >= 0) {
      char got[16];
      EXPECT_EQ(::read(reader, got, sizeof got), 0) << "the reader is given nothing";
      ::close(reader);
    }
    if (c.written != nullptr) {
      std::ifstream in(dir / c.written, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, "new") << "emptied, then written";
      struct stat after {};
      ::stat(opened.c_str(), &after);
      if (modeBefore != 0) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
      }
    } else {
      EXPECT_EQ(ModeOf(opened), modeBefore) << "left as it was";
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    for (const std::string& name : names) {
      EXPECT_TRUE(name == "config.cfg" || name == "real.cfg" || name == "pipe") << "nothing new beside: " << name;
    }
  }
  errno = 0;
  EXPECT_EQ(OpenPlainFileForWriting(nullptr), nullptr);
  EXPECT_EQ(errno, EINVAL);
  fs::remove_all(dir);
}

}  // namespace
