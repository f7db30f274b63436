// Finding data files, and the folder they are found in. Data sets made on a
// case-insensitive file system may spell "Image/Black.png" as "image/BLACK.PNG"
// on disk: when the exact path does not exist, each folder and file name is
// looked up case-insensitively.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The entry of folder `dir` whose name equals `name` ignoring ASCII case. When
// several do, the one that sorts first, so the choice does not depend on the
// order the file system lists them in. Empty when there is none.
std::string FindEntryIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best > e->d_name) best = e->d_name;
  }
  closedir(d);
  return best;
}

}  // namespace

namespace backend {

std::string ResolveDataPath(const char* path) {
  if (path == nullptr) return {};
  std::string exact(path);
  if (exact.empty() || Exists(exact)) return exact;

  // Walk the path one name at a time, keeping the real spelling found so far.
  std::string resolved;
  size_t pos = 0;
  if (exact[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= exact.size()) {
    size_t end = exact.find('/', pos);
    if (end == std::string::npos) end = exact.size();
    std::string name = exact.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;  // "a//b" or a trailing slash
    std::string joined = resolved.empty() || resolved.back() == '/' ? resolved + name
                                                                    : resolved + "/" + name;
    if (name == "." || name == ".." || Exists(joined)) {
      resolved = joined;
      continue;
    }
    std::string found = FindEntryIgnoringCase(resolved, name);
    if (found.empty()) return exact;
    resolved = resolved.empty() || resolved.back() == '/' ? resolved + found
                                                          : resolved + "/" + found;
  }
  return resolved;
}

int OpenPlainFile(const char* path, size_t maxBytes, size_t& size) {
  const std::string real = ResolveDataPath(path);
  if (real.empty()) return -1;
  const int fd = open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return -1;
  }
  size = static_cast<size_t>(st.st_size);
  return fd;
}

bool ReadOpenedFile(int fd, size_t size, std::vector<uint8_t>& bytes) {
  // As large as the file was when opened: one that shrinks meanwhile ends
  // early, one that grows is read up to that size.
  bytes.resize(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return true;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes) {
  bytes.clear();
  size_t size = 0;
  const int fd = OpenPlainFile(path, maxBytes, size);
  if (fd < 0) return false;
  const bool ok = ReadOpenedFile(fd, size, bytes);
  close(fd);
  return ok;
}

}  // namespace backend

std::string DataFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}
