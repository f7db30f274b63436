// Linked into the stage-table and play targets with -Wl,--wrap on
// LoadImageFile. The stage assets are some 300 pictures, asked for on every
// load whatever the tables say (bullets, life gauge, player, doors, gates),
// and every real lookup costs several file-system calls, more when the name
// is missing and the folder is searched for another spelling. Here the
// pictures of play (fuzz::PicturesOfPlay, all written to the work folder) are
// each loaded once through the platform's loader on the first request, and
// later requests answer from that: the handle the real loader gave for the
// name, or -1 for a name that is not a picture of play, which is what the
// real loader answers for a name that is not in the folder. The game never
// releases those pictures, so a handle handed out many times stays valid.
// The area backgrounds are the exception: the game releases them when the
// area ends, so their names go to the real loader every time.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

// The platform's loader (int LoadImageFile(const char*, int)), and the
// stand-in the linker puts in front of it, by their linker names.
extern "C" int __real__Z13LoadImageFilePKci(const char* path, int flags);
extern "C" int __wrap__Z13LoadImageFilePKci(const char* path, int flags);

namespace {

// Keyed by views into the names, so a request makes no string of its own.
// Handles by name; NotKept for the names that go to the real loader.
constexpr int NotKept = -2;
const std::unordered_map<std::string_view, int>& LoadedPictures() {
  static const std::vector<fuzz::PictureName> names = fuzz::PicturesOfPlay();
  static const std::unordered_map<std::string_view, int> handles = [] {
    std::unordered_map<std::string_view, int> loaded;
    for (const fuzz::PictureName& picture : names) {
      const bool background = picture.size == fuzz::PictureSize::Background;
      loaded[picture.path] = background ? NotKept : __real__Z13LoadImageFilePKci(picture.path.c_str(), 0);
    }
    return loaded;
  }();
  return handles;
}

}  // namespace

extern "C" int __wrap__Z13LoadImageFilePKci(const char* path, int flags) {
  if (path == nullptr) return -1;
  const auto& handles = LoadedPictures();
  const auto found = handles.find(std::string_view(path));
  if (found == handles.end()) return -1;
  if (found->second == NotKept) return __real__Z13LoadImageFilePKci(path, flags);
  return found->second;
}
