// Settings file and the volume rule. This binary defines fsync, fdatasync
// and rename itself (each records, then forwards to the C library), so the
// tests see the flushes and the rename a save makes, and can make a flush fail.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/sound.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// The whole content of a file.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs each test in a fresh empty working directory.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("tindrelle-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    // Folders a case made read-only are opened again, so they can be removed.
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      if (entry.is_directory() && !entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
      }
    }
    fs::remove_all(dir_);
  }
  static void Write(const std::string& text) {
    std::ofstream out("config.cfg", std::ios::binary);
    out << text;
  }
  // The names in the working folder, sorted.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path old_, dir_;
};

// The one line of a save that failed with `error` in the working folder,
// or "" for 0.
std::string UnsavedLine(int error) {
  if (error == 0) return "";
  return "Tindrelle: the settings could not be saved to config.cfg in " + fs::current_path().string() + " (" +
         std::strerror(error) + "); they hold for this run only.\n";
}

Settings Filled(int32_t value) {
  Settings s;
  for (auto& v : s.slot) v = value;
  return s;
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndLeavesSlot4) {
  Settings s = Filled(77);
  LoadSettings(s);
  const int32_t expected[10] = {30, 31, 32, 33, 77, 5, 5, 1, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.slot[i], expected[i]) << "slot " << i;
  EXPECT_FALSE(fs::exists("config.cfg")) << "loading must not create the file";
}

TEST_F(SettingsFileTest, ReadsNineLinesIntoTheirSlots) {
  Write("1\r\n2\r\n3\r\n4\r\n9\r\n8\r\n0\r\n-3\r\n1\r\n");
  Settings s = Filled(55);
  LoadSettings(s);
  const int32_t expected[10] = {1, 2, 3, 4, 55, 9, 8, 0, -3, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.slot[i], expected[i]) << "slot " << i;
}

TEST_F(SettingsFileTest, MissingLinesTakeTheirDefaults) {
  Write("40\r\n41\r\n42\r\n");
  Settings s;
  LoadSettings(s);
  const int32_t expected[10] = {40, 41, 42, 33, 0, 5, 5, 1, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.slot[i], expected[i]) << "slot " << i;
}

TEST_F(SettingsFileTest, TextAndEmptyLinesReadAsZero) {
  Write("abc\r\n\r\n7x\r\n 12\r\n3\r\n4\r\n1\r\n0\r\n1\r\n");
  Settings s;
  LoadSettings(s);
  EXPECT_EQ(s.slot[0], 0);
  EXPECT_EQ(s.slot[1], 0);
  EXPECT_EQ(s.slot[2], 7);
  EXPECT_EQ(s.slot[3], 12);
  EXPECT_EQ(s.slot[SlotRetryMode], 1);
}

TEST_F(SettingsFileTest, SaveWritesNineCrLfLinesAndReadsBack) {
  Settings s;
  const int32_t values[10] = {30, 31, 32, 33, 99, 7, 2, 1, 0, 1};
  for (int i = 0; i < 10; ++i) s.slot[i] = values[i];
  SaveSettings(s);
  EXPECT_EQ(Read("config.cfg"), "30\r\n31\r\n32\r\n33\r\n7\r\n2\r\n1\r\n0\r\n1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"config.cfg"}) << "no other file is left";
  Settings back;
  LoadSettings(back);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(back.slot[i], i == 4 ? 0 : values[i]) << "slot " << i;
}

TEST_F(SettingsFileTest, FailedSaveLeavesNoTemporaryAndChangesNothing) {
  // config.cfg is a folder here: the new file cannot replace it.
  fs::create_directory("config.cfg");
  testing::internal::CaptureStderr();
  SaveSettings(Filled(3));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_directory("config.cfg"));
  EXPECT_EQ(Names(), std::vector<std::string>{"config.cfg"}) << "no other file is left";
  EXPECT_EQ(err, UnsavedLine(EISDIR));
}

// ---- saving as a player ------------------------------------------------------------------
// Permission bits bind every user but the superuser, and the tests may run as
// root (CI does). So each save below runs in a child process that, when it is
// root, first becomes the unprivileged user and group 65534 ("nobody"), to
// whom the files of the case were given; as any other user it saves as itself.

constexpr uid_t PlayerId = 65534;
// Whether the tests run as the superuser.
bool RunningAsRoot() { return ::geteuid() == 0; }

// Makes a file, folder or link the player's own (already so when not root).
void GiveToPlayer(const fs::path& path) {
  if (RunningAsRoot()) {
    ASSERT_EQ(::lchown(path.c_str(), PlayerId, PlayerId), 0) << path;
  }
}

const std::string OldText = "30\r\n31\r\n32\r\n33\r\n5\r\n5\r\n1\r\n0\r\n0\r\n";
const std::string NewText = "30\r\n31\r\n32\r\n33\r\n7\r\n2\r\n1\r\n0\r\n1\r\n";
// The settings a case saves: NewText, slot by slot.
Settings NewSettings() {
  Settings s;
  const int32_t values[10] = {30, 31, 32, 33, 0, 7, 2, 1, 0, 1};
  for (int i = 0; i < 10; ++i) s.slot[i] = values[i];
  return s;
}

// Writes the old settings text into a file of the player's with these
// permission bits.
void WriteOld(const fs::path& path, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << OldText;
  GiveToPlayer(path);
  fs::permissions(path, perms);
}

constexpr fs::perms ReadWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
constexpr fs::perms ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms OpenFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms ClosedFolder = OpenFolder & ~fs::perms::owner_write;

// What became of the file a case looks at.
enum class Outcome {
  Replaced,   // new content in a new file renamed over the old one
  InPlace,    // new content in the same file
  Created,    // new content in a file that was not there
  Untouched,  // the old content (or still no file)
  LeftAlone,  // not a plain file (a FIFO, a socket, a device): still the same, never opened
};

// One save case of the tables below: the folder as `prepare` makes it, and
// what the player's save must make of it.
struct SaveCase {
  const char* name;
  void (*prepare)();
  const char* looked;  // the file whose content tells what happened
  Outcome outcome;
  int error;           // the errno the line on stderr gives, 0 for no line
  long sizeLimit = -1;            // at most so many bytes may be written to a file (-1: no limit)
  bool renameFails = false;       // every rename fails with EBUSY
  const char* mountedOver = nullptr;  // this file is mounted over config.cfg for the save
  bool fifoReader = false;        // the looked file is a FIFO that a reader holds open through the save
};

// How long a save may take before it counts as waiting for good.
constexpr unsigned SaveSeconds = 20;

// Makes every rename of this process fail with EBUSY, as a rename over a file
// that something is mounted on does. false when the kernel refuses the filter.
bool MakeRenamesFail() {
  const unsigned renameCalls[] = {
#ifdef __NR_rename
      __NR_rename,
#endif
#ifdef __NR_renameat
      __NR_renameat,
#endif
#ifdef __NR_renameat2
      __NR_renameat2,
#endif
  };
  std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (unsigned call : renameCalls) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EBUSY));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Mounts `source` over `target` in a mount namespace of this process's own,
// so that the mount ends with it. 0, or the errno of the step that failed.
int MountOver(const char* source, const char* target) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(source, target, nullptr, MS_BIND, nullptr) != 0) {
    return errno;
  }
  return 0;
}

// SaveSettings run as the player in a child process, with the case's limits.
// Answers what it wrote on stderr (through a pipe, which the size limit does
// not bind), after checking that the child ended normally. The child closes
// `parentOnly` (when not -1) before it saves.
std::string SaveAsPlayer(const SaveCase& c, int parentOnly) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ADD_FAILURE() << "no child process: " << std::strerror(errno);
    return {};
  }
  if (child == 0) {
    if (parentOnly >= 0) ::close(parentOnly);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    if (c.mountedOver != nullptr && MountOver(c.mountedOver, "config.cfg") != 0) ::_exit(92);
    if (RunningAsRoot() && (::setgroups(0, nullptr) != 0 || ::setgid(PlayerId) != 0 || ::setuid(PlayerId) != 0)) {
      ::_exit(90);
    }
    if (c.sizeLimit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
      const rlimit limit{static_cast<rlim_t>(c.sizeLimit), static_cast<rlim_t>(c.sizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(91);
    }
    if (c.renameFails && !MakeRenamesFail()) ::_exit(93);
    ::alarm(SaveSeconds);  // a save that waits (on a FIFO) is ended by SIGALRM
    SaveSettings(NewSettings());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string err;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, got);
  ::close(pipeEnds[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the save as the player did not end well (exit 90: no change of user, 91: no size limit, 92: no mount, "
         "93: no rename filter; signal "
      << SIGALRM << ": it waited " << SaveSeconds << " s), status " << status;
  return err;
}

// The kind and permission bits of the file a path leads to, or 0 when there is none.
mode_t ModeOf(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The inode of the file a path leads to, or 0 when there is none.
ino_t InodeOf(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The extended attributes of the file a path names (not a link's target),
// as "name=value" lines.
std::string AttributesOf(const fs::path& path) {
  std::vector<char> names(4096);
  const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
  std::string text;
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    const char* name = names.data() + at;
    std::vector<char> value(4096);
    const ssize_t length = ::lgetxattr(path.c_str(), name, value.data(), value.size());
    text += std::string(name) + "=" + std::string(value.data(), length > 0 ? length : 0) + "\n";
  }
  return text;
}

// Every entry under the working folder but `skipped`: its kind and permission
// bits, inode, extended attributes, and the content of a file or the target
// of a link (a FIFO is not opened).
std::map<std::string, std::string> FolderState(const std::vector<std::string>& skipped) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_relative(".").string();
    if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
    struct stat info;
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    std::string& text = state[name];
    text = "mode " + std::to_string(info.st_mode) + ", inode " + std::to_string(info.st_ino) + "\n" +
           AttributesOf(entry.path());
    if (S_ISREG(info.st_mode)) text += Read(entry.path());
    if (S_ISLNK(info.st_mode)) text += "-> " + fs::read_symlink(entry.path()).string();
  }
  return state;
}

// Prepares the working folder for the case, saves as the player and checks
// what became of config.cfg, of the file the case looks at, and that nothing
// else in the folder changed or was left behind.
void CheckSave(const SaveCase& c) {
  SCOPED_TRACE(c.name);
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  fs::permissions(".", OpenFolder);
  GiveToPlayer(".");
  c.prepare();
  const bool wasLink = fs::is_symlink("config.cfg");
  const bool existed = fs::exists(c.looked);
  const ino_t inodeBefore = InodeOf(c.looked);
  const fs::perms permsBefore = existed ? fs::status(c.looked).permissions() : fs::perms::none;
  const std::string attributesBefore = existed ? AttributesOf(c.looked) : "";
  // Over a mount, the config.cfg seen here is the file under it: it stays.
  std::vector<std::string> changing{c.looked};
  if (c.mountedOver == nullptr) changing.push_back("config.cfg");
  const auto othersBefore = FolderState(changing);
  const mode_t modeBefore = ModeOf(c.looked);
  // The reader opens without waiting for a writer; the save must give it nothing.
  const int reader = c.fifoReader ? ::open(c.looked, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (c.fifoReader) {
    EXPECT_GE(reader, 0) << "no reader on " << c.looked << ": " << std::strerror(errno);
  }

  const std::string err = SaveAsPlayer(c, reader);

  fs::permissions(".", OpenFolder);
  EXPECT_EQ(FolderState(changing), othersBefore) << "nothing else changes, and no new file is left";
  EXPECT_EQ(fs::is_symlink("config.cfg"), wasLink) << "a link stays a link, a file a file";
  if (reader >= 0) {
    char got[64];
    EXPECT_EQ(::read(reader, got, sizeof got), 0) << "the FIFO's reader was given nothing";
    ::close(reader);
  }
  if (c.outcome == Outcome::LeftAlone) {
    EXPECT_EQ(ModeOf(c.looked), modeBefore) << "still the same kind of file";
  } else if (c.outcome == Outcome::Untouched) {
    EXPECT_EQ(fs::exists(c.looked), existed);
    if (existed) {
      EXPECT_EQ(Read(c.looked), OldText);
    }
  } else {
    EXPECT_EQ(Read(c.looked), NewText);
    if (c.mountedOver == nullptr) {
      EXPECT_EQ(Read("config.cfg"), NewText) << "read back through its name";
    }
  }
  if (c.outcome == Outcome::Replaced) {
    EXPECT_NE(InodeOf(c.looked), inodeBefore) << "renamed over";
  }
  if (c.outcome == Outcome::InPlace || c.outcome == Outcome::Untouched || c.outcome == Outcome::LeftAlone) {
    EXPECT_EQ(InodeOf(c.looked), inodeBefore) << "the same file";
  }
  if (existed) {
    EXPECT_EQ(fs::status(c.looked).permissions(), permsBefore) << "its permission bits stay";
    EXPECT_EQ(AttributesOf(c.looked), attributesBefore) << "its extended attributes stay";
  }
  EXPECT_EQ(err, UnsavedLine(c.error));
}

// Writes the old settings into config.cfg and puts `make` under the name
// config.cfg.tmp beside it, the player's.
void WriteOldBeside(void (*make)()) {
  WriteOld("config.cfg", ReadWrite);
  make();
  GiveToPlayer("config.cfg.tmp");
}

// The player confirms the options with config.cfg and its folder as each
// case makes them. The settings are saved exactly when config.cfg can be
// opened for writing, into the file the name leads to; only a plain file of
// theirs in a folder of theirs goes through a new file and a rename, and a
// rename that fails leaves the write in place. Whatever else lies in the
// folder, config.cfg.tmp among it, is neither followed nor waited on.
TEST_F(SettingsFileTest, SavedExactlyWhenConfigCfgCanBeWrittenIntoTheFileItLeadsTo) {
  const SaveCase cases[] = {
      {"a plain file of theirs in a folder of theirs", [] { WriteOld("config.cfg", ReadWrite); },
       "config.cfg", Outcome::Replaced, 0},
      {"no config.cfg in a folder of theirs", [] {}, "config.cfg", Outcome::Created, 0},
      {"a file they may write in a folder they may not",
       [] {
         WriteOld("config.cfg", ReadWrite);
         fs::permissions(".", ClosedFolder);
       },
       "config.cfg", Outcome::InPlace, 0},
      {"a file they may not write in a folder they may", [] { WriteOld("config.cfg", ReadOnly); },
       "config.cfg", Outcome::Untouched, EACCES},
      {"a link to a file they may write",
       [] {
         fs::create_directory("elsewhere");
         GiveToPlayer("elsewhere");
         WriteOld("elsewhere/real.cfg", ReadWrite);
         fs::create_symlink("elsewhere/real.cfg", "config.cfg");
         GiveToPlayer("config.cfg");
       },
       "elsewhere/real.cfg", Outcome::InPlace, 0},
      {"a file with a second name",
       [] {
         WriteOld("config.cfg", ReadWrite);
         fs::create_hard_link("config.cfg", "second.cfg");
       },
       "second.cfg", Outcome::InPlace, 0},
      {"no config.cfg in a folder they may not write", [] { fs::permissions(".", ClosedFolder); },
       "config.cfg", Outcome::Untouched, EACCES},
      {"a plain file of theirs whose new content cannot be written whole",
       [] { WriteOld("config.cfg", ReadWrite); }, "config.cfg", Outcome::Untouched, EFBIG, 8},
      {"a plain file of theirs that a rename cannot replace (EBUSY)", [] { WriteOld("config.cfg", ReadWrite); },
       "config.cfg", Outcome::InPlace, 0, -1, true},
      {"a link named config.cfg.tmp to another file of theirs",
       [] {
         WriteOldBeside([] {
           fs::create_directory("elsewhere");
           GiveToPlayer("elsewhere");
           WriteOld("elsewhere/other.cfg", ReadWrite);
           fs::create_symlink("elsewhere/other.cfg", "config.cfg.tmp");
         });
       },
       "config.cfg", Outcome::Replaced, 0},
      {"a FIFO named config.cfg.tmp", [] { WriteOldBeside([] { ASSERT_EQ(::mkfifo("config.cfg.tmp", 0666), 0); }); },
       "config.cfg", Outcome::Replaced, 0},
  };
  for (const SaveCase& c : cases) CheckSave(c);
}

// Makes a FIFO at `path` that the player may write, as old code would have
// waited on.
void MakeFifo(const char* path) {
  ASSERT_EQ(::mkfifo(path, 0666), 0) << std::strerror(errno);
  GiveToPlayer(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
}

// Makes elsewhere/ of the player's with `make` under the name elsewhere/node
// in it, and config.cfg a link to it.
void LinkToNode(void (*make)(const char*)) {
  fs::create_directory("elsewhere");
  GiveToPlayer("elsewhere");
  make("elsewhere/node");
  fs::create_symlink("elsewhere/node", "config.cfg");
  GiveToPlayer("config.cfg");
}

// Leaves a Unix socket bound at `path`, the player's.
void MakeSocket(const char* path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = errno;
  ::close(fd);
  ASSERT_EQ(bound, 0) << std::strerror(error);
  GiveToPlayer(path);
}

// config.cfg leads to no plain file: a FIFO (which a save that opened it for
// writing would wait on for good without a reader), a socket, a device. The
// save leaves it alone at once, says why in the one line, and leaves nothing
// beside it; a reader of the FIFO is given nothing. A save that waits is
// ended after SaveSeconds, and the case fails.
TEST_F(SettingsFileTest, NotAPlainFileIsLeftAloneWithoutWaiting) {
  SaveCase fifoWithReader{"a FIFO named config.cfg with a reader", [] { MakeFifo("config.cfg"); }, "config.cfg",
                          Outcome::LeftAlone, ENOTSUP};
  fifoWithReader.fifoReader = true;
  SaveCase linkWithReader{"a link to a FIFO with a reader", [] { LinkToNode(MakeFifo); }, "elsewhere/node",
                          Outcome::LeftAlone, ENOTSUP};
  linkWithReader.fifoReader = true;
  const SaveCase cases[] = {
      {"a FIFO named config.cfg without a reader", [] { MakeFifo("config.cfg"); }, "config.cfg", Outcome::LeftAlone,
       ENOTSUP},
      fifoWithReader,
      {"a link to a FIFO without a reader", [] { LinkToNode(MakeFifo); }, "elsewhere/node", Outcome::LeftAlone,
       ENOTSUP},
      linkWithReader,
      {"a socket named config.cfg", [] { MakeSocket("config.cfg"); }, "config.cfg", Outcome::LeftAlone, ENOTSUP},
      {"a link to the null device",
       [] {
         fs::create_symlink("/dev/null", "config.cfg");
         GiveToPlayer("config.cfg");
       },
       "/dev/null", Outcome::LeftAlone, ENOTSUP},
  };
  for (const SaveCase& c : cases) CheckSave(c);
}

// Why a file cannot be mounted over config.cfg here; empty when it can.
std::string NoMount() {
  if (!RunningAsRoot()) return "mounting needs the superuser";
  std::ofstream("probe.cfg") << "probe";
  std::ofstream("config.cfg") << "probe";
  const pid_t child = ::fork();
  if (child == 0) ::_exit(MountOver("probe.cfg", "config.cfg"));
  int status = 0;
  ::waitpid(child, &status, 0);
  fs::remove("probe.cfg");
  fs::remove("config.cfg");
  if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return std::string("no file can be mounted over another here: ") +
         (child > 0 && WIFEXITED(status) ? std::strerror(WEXITSTATUS(status)) : "no child process");
}

// Why a file here cannot carry a user extended attribute; empty when it can.
std::string NoUserAttributes() {
  std::ofstream("probe.cfg") << "probe";
  const bool refused = ::setxattr("probe.cfg", "user.probe", "1", 1, 0) != 0;
  const int error = errno;
  fs::remove("probe.cfg");
  if (!refused) return "";
  return "the file system of " + fs::current_path().string() + " refuses user extended attributes: " +
         std::strerror(error);
}

// Cases the machine may not allow: a mount over config.cfg (as containers
// mount settings files) makes the rename fail with EBUSY, and a rename would
// drop extended attributes. Both are saved in place. A case the machine
// refuses is skipped, named with the reason, after the others ran.
TEST_F(SettingsFileTest, SavedInPlaceOverAMountAndWhereTheFileHasExtendedAttributes) {
  const struct {
    SaveCase save;
    std::string (*whyNot)();
  } cases[] = {
      {{"a file of theirs mounted over config.cfg",
        [] {
          WriteOld("config.cfg", ReadWrite);
          WriteOld("mounted.cfg", ReadWrite);
        },
        "mounted.cfg", Outcome::InPlace, 0, -1, false, "mounted.cfg"},
       NoMount},
      {{"a plain file of theirs with an extended attribute",
        [] {
          WriteOld("config.cfg", ReadWrite);
          ASSERT_EQ(::setxattr("config.cfg", "user.tindrelle-test", "kept", 4, 0), 0) << std::strerror(errno);
        },
        "config.cfg", Outcome::InPlace, 0},
       NoUserAttributes},
  };
  std::string skipped;
  for (const auto& c : cases) {
    const std::string why = c.whyNot();
    if (why.empty()) {
      CheckSave(c.save);
    } else {
      skipped += std::string(skipped.empty() ? "" : "; ") + c.save.name + ": " + why;
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "not run: " << skipped;
}

// ---- the save reaches the disk -----------------------------------------------------------

// One file-system step seen while recording.
struct Step {
  std::string op;       // "sync" (fsync or fdatasync) or "rename"
  bool folder = false;  // a sync of a folder
  ino_t inode = 0;      // the synced file's or folder's
  std::string path;     // the synced file's name; the rename's target
  std::string from;     // the rename's source
  std::string content;  // the synced file's content at the sync
};

bool recording = false;
std::vector<Step> steps;
// The errno a sync of a plain file or of a folder answers instead of
// syncing; 0 syncs.
int fileSyncError = 0;
int folderSyncError = 0;

// Records a sync of `fd`; answers the errno it is to fail with, or 0.
int RecordSync(int fd) {
  if (!recording) return 0;
  struct stat info{};
  ::fstat(fd, &info);
  Step step{"sync", S_ISDIR(info.st_mode), info.st_ino, {}, {}, {}};
  char link[64], target[PATH_MAX] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  if (::readlink(link, target, sizeof target - 1) > 0) step.path = fs::path(target).filename().string();
  // The file is open for writing only: its content is read through a new
  // open of the same file.
  if (S_ISREG(info.st_mode)) step.content = Read(link);
  steps.push_back(step);
  return step.folder ? folderSyncError : fileSyncError;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// A sync of `fd` by the C library's function `name`, recorded first; or the
// failure the test asks for.
int RecordedSync(int fd, const char* name) {
  if (const int error = RecordSync(fd)) {
    errno = error;
    return -1;
  }
  return Next<int (*)(int)>(name)(fd);
}

}  // namespace

extern "C" int fsync(int fd) { return RecordedSync(fd, "fsync"); }
extern "C" int fdatasync(int fd) { return RecordedSync(fd, "fdatasync"); }

extern "C" int rename(const char* from, const char* to) noexcept {
  if (recording) steps.push_back(Step{"rename", false, 0, to, from, {}});
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

namespace {

// Saves the new settings over the old ones, a file of the tester's own,
// while recording, with a sync of a file or a folder answering these errors
// (0: it syncs). Answers what the save said on stderr.
std::string SaveRecorded(int fileError = 0, int folderError = 0) {
  fileSyncError = fileError;
  folderSyncError = folderError;
  steps.clear();
  testing::internal::CaptureStderr();
  recording = true;
  SaveSettings(NewSettings());
  recording = false;
  fileSyncError = folderSyncError = 0;
  return testing::internal::GetCapturedStderr();
}

// A plain file of the tester's own goes through a new file: its full new
// content is synced, then it is renamed over config.cfg, then the folder is
// synced; nothing else.
TEST_F(SettingsFileTest, TheNewFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  Write(OldText);
  const ino_t oldInode = InodeOf("config.cfg");
  EXPECT_EQ(SaveRecorded(), "");
  ASSERT_EQ(Read("config.cfg"), NewText);
  ASSERT_NE(InodeOf("config.cfg"), oldInode) << "renamed over";
  ASSERT_EQ(steps.size(), 3u) << "a sync, the rename, a sync";

  const Step& fileSync = steps[0];
  EXPECT_EQ(fileSync.op, "sync");
  EXPECT_FALSE(fileSync.folder);
  EXPECT_EQ(fileSync.inode, InodeOf("config.cfg")) << "the new file is synced";
  EXPECT_EQ(fileSync.content, NewText) << "with its whole content written out";
  EXPECT_EQ(fileSync.path.rfind("config.cfg.", 0), 0u) << "under its own name, before the rename: " << fileSync.path;

  const Step& renamed = steps[1];
  EXPECT_EQ(renamed.op, "rename");
  EXPECT_EQ(renamed.from, fileSync.path);
  EXPECT_EQ(renamed.path, "config.cfg");

  const Step& folderSync = steps[2];
  EXPECT_EQ(folderSync.op, "sync");
  EXPECT_TRUE(folderSync.folder);
  EXPECT_EQ(folderSync.inode, InodeOf(".")) << "the folder config.cfg is in";
  EXPECT_EQ(Names(), std::vector<std::string>{"config.cfg"}) << "no other file is left";
}

// A file with a second name is written in place: config.cfg itself is
// synced with its whole new content, and nothing is renamed.
TEST_F(SettingsFileTest, AWriteInPlaceIsSyncedBeforeTheSaveEnds) {
  Write(OldText);
  fs::create_hard_link("config.cfg", "second.cfg");
  const ino_t inode = InodeOf("config.cfg");
  EXPECT_EQ(SaveRecorded(), "");
  EXPECT_EQ(Read("second.cfg"), NewText);
  ASSERT_EQ(steps.size(), 1u) << "one sync";
  EXPECT_EQ(steps[0].op, "sync");
  EXPECT_FALSE(steps[0].folder);
  EXPECT_EQ(steps[0].inode, inode);
  EXPECT_EQ(steps[0].content, NewText);
}

// A sync that fails with an error that may have lost what was written
// (EIO, ENOSPC) fails the save, with its line: before the rename, the old
// config.cfg stays and the new file is removed. A file system that cannot
// sync (EINVAL, EROFS) loses nothing by it: the save is done.
TEST_F(SettingsFileTest, AFailedSyncFailsTheSaveWhereTheContentMayBeLost) {
  const struct {
    const char* name;
    bool inPlace;         // config.cfg has a second name, so it is written in place
    int fileError;        // what a sync of the file answers
    int folderError;      // what a sync of the folder answers
    std::string content;  // config.cfg's content after the save
    int reported;         // the errno the line gives, 0 for no line
  } cases[] = {
      {"the new file cannot be synced (EIO)", false, EIO, 0, OldText, EIO},
      {"the new file cannot be synced (ENOSPC)", false, ENOSPC, 0, OldText, ENOSPC},
      {"the folder cannot be synced (EIO)", false, 0, EIO, NewText, EIO},
      {"the file written in place cannot be synced (EIO)", true, EIO, 0, NewText, EIO},
      {"the new file's file system does not sync (EINVAL)", false, EINVAL, 0, NewText, 0},
      {"the folder's file system does not sync folders (EINVAL)", false, 0, EINVAL, NewText, 0},
      {"the folder is on a read-only file system (EROFS)", false, 0, EROFS, NewText, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    Write(OldText);
    if (c.inPlace) fs::create_hard_link("config.cfg", "second.cfg");
    EXPECT_EQ(SaveRecorded(c.fileError, c.folderError), UnsavedLine(c.reported));
    EXPECT_EQ(Read("config.cfg"), c.content);
    const std::vector<std::string> left = c.inPlace ? std::vector<std::string>{"config.cfg", "second.cfg"}
                                                    : std::vector<std::string>{"config.cfg"};
    EXPECT_EQ(Names(), left) << "no new file is left";
  }
}

TEST(VolumeRule, LevelsOfTheOptionScale) {
  struct Case {
    int32_t option, level;
  } cases[] = {
      {0, 0}, {1, 2}, {5, 50}, {10, 200}, {11, 242}, {12, 255}, {-5, 50},
      {100000, 255}, {INT_MAX, 255}, {INT_MIN, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(VolumeLevel(c.option), c.level) << "option " << c.option;
}

TEST(CopySettingsTest, CopiesAllTenSlots) {
  Settings a, b = Filled(-1);
  for (int i = 0; i < 10; ++i) a.slot[i] = i * 3;
  CopySettings(a, b);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b.slot[i], i * 3);
}


// ---- the sound tables --------------------------------------------------------------------

// A small stereo WAV whose every sample is `value`.
void WriteWav(const fs::path& path, int16_t value) {
  std::vector<uint8_t> wav;
  auto put = [&wav](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  };
  const uint32_t frames = 441, dataSize = frames * 4;
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  put(36 + dataSize, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  put(dataSize, 4);
  for (uint32_t i = 0; i < frames * 2; ++i) put(static_cast<uint16_t>(value), 2);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
}

// The first mixed sample of whatever plays now.
int MixedSample() {
  int16_t out[2] = {};
  MixSoundOutput(out, 1);
  return out[0];
}
int SampleAtLevel(int value, int level) { return (value * SoundLevelGain(level) + 32768) >> 16; }

TEST_F(SettingsFileTest, LoadSoundsLoadsTheEffectsThenTheMusicInTheirOrderWithItsLoopStarts) {
  const char* effects[] = {"hair.wav",     "kettei.mp3", "select.mp3",   "jump.mp3",
                           "tekisibou.mp3", "hari.mp3",   "pdamage.mp3",  "bomb.mp3",
                           "bombnage.mp3",  "middlegate.mp3"};
  const char* music[] = {"stage01.ogg", "stage02.ogg", "stage03.ogg", "title.ogg",
                         "prologue.ogg", "boss.ogg", "ending.ogg"};
  for (const char* name : effects) WriteWav(fs::path("Sound/se") / name, 1000);
  for (const char* name : music) WriteWav(fs::path("Sound") / name, 1000);
  ReleaseAllSounds();  // handles are handed out from 1 in the order of loading
  for (int32_t& h : SeHandles) h = 0;
  for (int32_t& h : BgmHandles) h = 0;
  EXPECT_EQ(LoadSounds(), 0);
  const int effectOrder[] = {1, 0, 4, 2, 3, 6, 7, 8, 9, 10};
  int next = 1;
  for (int slot : effectOrder) EXPECT_EQ(SeHandles[slot], next++) << "effect slot " << slot;
  EXPECT_EQ(SeHandles[5], 0) << "slot 5 has no sound";
  for (int slot = 0; slot < BgmSlotCount; ++slot) EXPECT_EQ(BgmHandles[slot], next++) << "music slot " << slot;

  // Where each piece goes on when it reaches its end, in ms from its start:
  // stage 1, 2, 3, title, prologue, boss, ending.
  const int loopStartMs[BgmSlotCount] = {35, 0, 26116, 669, 50, 1658, 128622};
  for (int slot = 0; slot < BgmSlotCount; ++slot) {
    EXPECT_EQ(SoundLoopStart(BgmHandles[slot]), loopStartMs[slot]) << "music slot " << slot;
  }
  ReleaseAllSounds();
}

TEST(SoundOperations, ApplyVolumesSetsEffectsFromSlot5AndMusicFromSlot6) {
  ReleaseAllSounds();
  constexpr int16_t Value = 16000;
  for (int32_t& h : SeHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 100, Value), 3);
  for (int32_t& h : BgmHandles) h = AddSoundFrames(std::vector<int16_t>(2 * 100, Value), 3);
  Settings s;
  for (auto& v : s.slot) v = 0;
  s.slot[SlotSeVolume] = 3;   // level 18
  s.slot[SlotBgmVolume] = 7;  // level 98
  ApplyVolumes(s);
  for (int slot = 0; slot < SeSlotCount; ++slot) {
    SCOPED_TRACE(testing::Message() << "effect " << slot);
    PlaySe(slot);
    EXPECT_EQ(MixedSample(), SampleAtLevel(Value, 18));
    HaltSound(SeHandles[slot]);
  }
  for (int slot = 0; slot < BgmSlotCount; ++slot) {
    SCOPED_TRACE(testing::Message() << "music " << slot);
    PlayBgmLooped(slot);
    EXPECT_EQ(MixedSample(), SampleAtLevel(Value, 98));
    HaltSound(BgmHandles[slot]);
  }
  ReleaseAllSounds();
}

TEST(SoundOperations, PlayBgmLoopedLoopsAndDoesNotRestartAPiecePlaying) {
  ReleaseAllSounds();
  std::vector<int16_t> ramp;
  for (int i = 0; i < 200; ++i) {
    ramp.push_back(static_cast<int16_t>(100 * i));
    ramp.push_back(static_cast<int16_t>(100 * i));
  }
  for (int32_t& h : BgmHandles) h = AddSoundFrames(std::vector<int16_t>(ramp), 3);
  PlayBgmLooped(BgmTitle);
  int16_t skip[2 * 50];
  MixSoundOutput(skip, 50);
  PlayBgmLooped(BgmTitle);  // already playing: goes on undisturbed
  EXPECT_EQ(MixedSample(), 100 * 50);
  int16_t rest[2 * 300];
  MixSoundOutput(rest, 300);
  EXPECT_EQ(IsSoundPlaying(BgmHandles[BgmTitle]), 1) << "it loops";
  HaltSound(BgmHandles[BgmTitle]);
  PlayBgmLooped(BgmTitle);  // stopped: starts again from the beginning
  EXPECT_EQ(MixedSample(), 0);
  EXPECT_EQ(MixedSample(), 100);
  HaltSound(BgmHandles[BgmTitle]);
  ReleaseAllSounds();
}

TEST(SoundOperations, PlaySeRestartsTheEffectEachTime) {
  ReleaseAllSounds();
  std::vector<int16_t> ramp;
  for (int i = 0; i < 200; ++i) {
    ramp.push_back(static_cast<int16_t>(10 * i));
    ramp.push_back(static_cast<int16_t>(10 * i));
  }
  for (int32_t& h : SeHandles) h = AddSoundFrames(std::vector<int16_t>(ramp), 3);
  PlaySe(SeJump);
  int16_t skip[2 * 50];
  MixSoundOutput(skip, 50);
  PlaySe(SeJump);  // a second play from the beginning overlaps the first
  EXPECT_EQ(MixedSample(), 10 * 50 + 0);
  EXPECT_EQ(MixedSample(), 10 * 51 + 10);
  int16_t rest[2 * 300];
  MixSoundOutput(rest, 300);
  EXPECT_EQ(IsSoundPlaying(SeHandles[SeJump]), 0) << "played once";
  ReleaseAllSounds();
}

}  // namespace
