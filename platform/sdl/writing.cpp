// Writing a file whole: whether a temporary file renamed over it changes
// nothing but its content, and that rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the program may write `path`, by its effective ids as an open
// would judge it (the superuser may write what its permission bits forbid).
bool MayWrite(const std::string& path) { return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

}  // namespace

int MayReplaceByRename(const char* path) {
  if (path == nullptr) return 0;
  const std::string folder = FolderOf(path);
  struct stat folderInfo;
  if (stat(folder.c_str(), &folderInfo) != 0 || !MayWrite(folder)) return 0;
  struct stat info;
  if (lstat(path, &info) != 0) return errno == ENOENT ? 1 : 0;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || !MayWrite(path)) return 0;
  // A new file belongs to the program's user, and to the folder's group in a
  // folder that hands its group down (set-group-id), else to the program's.
  const gid_t newGroup = (folderInfo.st_mode & S_ISGID) != 0 ? folderInfo.st_gid : getegid();
  return info.st_uid == geteuid() && info.st_gid == newGroup ? 1 : 0;
}

int RenameOver(const char* from, const char* to) {
  struct stat info;
  if (lstat(to, &info) == 0 && chmod(from, info.st_mode & 07777) != 0) return errno;
  if (std::rename(from, to) != 0) return errno;
  return 0;
}
