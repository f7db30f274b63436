// Writing a file whole: whether a new file renamed over it changes nothing
// but its content, that new file, the rename, the write in place into a plain
// file only, and the flushes that make each last through a power cut.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

// Names tried before CreateFileBeside gives up: each one taken means a file
// made since the last random pick, so a run of them is no accident.
constexpr int NameAttempts = 100;

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the program may write `path`, by its effective ids as an open
// would judge it (the superuser may write what its permission bits forbid).
bool MayWrite(const std::string& path) { return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// Whether the file `path` names (not a link's target) carries no extended
// attribute, on a file system that keeps them or one that has none.
bool HasNoAttributes(const char* path) {
  const ssize_t size = llistxattr(path, nullptr, 0);
  return size == 0 || (size < 0 && errno == ENOTSUP);
}

// Whether a failed flush says only that the file system does not flush
// this (a folder on some network and FUSE file systems, a read-only mount),
// with nothing written lost; EIO or ENOSPC say the written content may be.
bool CannotFlushHere(int error) {
  return error == EINVAL || error == EROFS || error == ENOTSUP || error == ENOSYS;
}

// The error for a name that leads to no plain file: EISDIR for a folder,
// ENOTSUP for anything else (a FIFO, a socket, a device).
int NotPlainError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENOTSUP; }

// Six letters or digits, picked at random (from the clock and the process
// when the kernel's random numbers are out of reach).
std::string RandomSuffix() {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    static uint64_t calls = 0;
    bits = (static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
            (static_cast<uint64_t>(getpid()) << 40)) + 0x9E3779B97F4A7C15ULL * ++calls;
  }
  std::string suffix;
  for (int i = 0; i < 6; ++i, bits /= 62) suffix += Letters[bits % 62];
  return suffix;
}

}  // namespace

int MayReplaceByRename(const char* path) {
  if (path == nullptr) return 0;
  const std::string folder = FolderOf(path);
  struct stat folderInfo;
  if (stat(folder.c_str(), &folderInfo) != 0 || !MayWrite(folder)) return 0;
  struct stat info;
  if (lstat(path, &info) != 0) return errno == ENOENT ? 1 : 0;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || !MayWrite(path) || !HasNoAttributes(path)) return 0;
  // A new file belongs to the program's user, and to the folder's group in a
  // folder that hands its group down (set-group-id), else to the program's.
  const gid_t newGroup = (folderInfo.st_mode & S_ISGID) != 0 ? folderInfo.st_gid : getegid();
  return info.st_uid == geteuid() && info.st_gid == newGroup ? 1 : 0;
}

std::FILE* CreateFileBeside(const char* path, std::string& name) {
  name.clear();
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  struct stat old;
  const bool keepBits = lstat(path, &old) == 0 && S_ISREG(old.st_mode);
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    const std::string candidate = std::string(path) + "." + RandomSuffix();
    // O_EXCL: only a name that held nothing, not even a dangling link, is
    // taken; O_NOFOLLOW says the same of links once more.
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return nullptr;
    // The bits go on through the open file, before any content is in it.
    std::FILE* file = nullptr;
    if (!keepBits || fchmod(fd, old.st_mode & 07777) == 0) file = fdopen(fd, "wb");
    if (file == nullptr) {
      const int error = errno;
      close(fd);
      unlink(candidate.c_str());
      errno = error;
      return nullptr;
    }
    name = candidate;
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

int RenameOver(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

std::FILE* OpenPlainFileForWriting(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  // A name that already leads to something else is not opened at all: an
  // open alone can wake a device, or end a FIFO's reader with an empty read.
  struct stat info;
  if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = NotPlainError(info.st_mode);
    return nullptr;
  }
  // Without O_TRUNC, and without waiting: something put there since the
  // look above (a FIFO with no reader, a socket: ENXIO) is refused at once,
  // and one that opens is told by what the open file is.
  const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ENXIO) errno = ENOTSUP;
    return nullptr;
  }
  int error = 0;
  std::FILE* file = nullptr;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = NotPlainError(info.st_mode);
  } else if (const int flags = fcntl(fd, F_GETFL);
             flags < 0 || ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
             (file = fdopen(fd, "wb")) == nullptr) {
    error = errno;
  }
  if (file == nullptr) {
    close(fd);
    errno = error;
  }
  return file;
}

int CloseWrittenFile(std::FILE* file) {
  if (file == nullptr) return EINVAL;
  // Written out, then flushed: the content is on the disk before anything
  // (a rename, a success) counts on it.
  errno = 0;
  int error = std::fflush(file) == 0 ? 0 : errno != 0 ? errno : EIO;
  if (error == 0 && fsync(fileno(file)) != 0 && !CannotFlushHere(errno)) error = errno;
  errno = 0;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

int FlushFolderOf(const char* path) {
  if (path == nullptr) return EINVAL;
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int error = fsync(fd) == 0 || CannotFlushHere(errno) ? 0 : errno;
  close(fd);
  return error;
}
