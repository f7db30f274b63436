// The one line that tells what the start-up could not load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/load_report.h"
#include "platform/platform.h"

namespace {

// What a report of these loads says on stderr: each load is a file name and
// whether it failed.
struct Load {
  bool picture;
  const char* path;
  bool failed;
};
std::string Reported(const std::vector<Load>& loads) {
  testing::internal::CaptureStderr();
  BeginLoadReport();
  for (const Load& load : loads) {
    const int handle = load.failed ? -1 : 7;
    const int answered = load.picture ? NotePictureLoad(handle, load.path) : NoteSoundLoad(handle, load.path);
    EXPECT_EQ(answered, handle) << "the handle is passed on";
  }
  EndLoadReport();
  return testing::internal::GetCapturedStderr();
}

std::string Line(const std::string& counts, const std::string& first) {
  return "Tindrelle: " + counts + " could not be loaded from " + DataFolder() + " (the first: \"" + first +
         "\"); the game goes on without them.\n";
}

TEST(LoadReport, CountsPicturesAndSoundsAndNamesTheFirstFailure) {
  const struct {
    const char* name;
    std::vector<Load> loads;
    std::string said;
  } cases[] = {
      {"one picture",
       {{false, "Sound/a.ogg", false}, {true, "Image/a.png", false}, {true, "Image/b.png", true}},
       Line("1 picture and 0 sounds", "Image/b.png")},
      {"all loaded, after a report that counted", {{false, "Sound/a.ogg", false}, {true, "Image/a.png", false}},
       ""},
      {"a sound first, then pictures",
       {{true, "Image/a.png", false}, {false, "Sound/b.ogg", true}, {true, "Image/c.png", true},
        {true, "Image/d.png", true}},
       Line("2 pictures and 1 sound", "Sound/b.ogg")},
      {"sounds only",
       {{false, "Sound/a.ogg", true}, {false, "Sound/b.ogg", true}},
       Line("0 pictures and 2 sounds", "Sound/a.ogg")},
      // The black picture is loaded twice at start-up; a folder without it
      // lacks one file.
      {"a picture asked for twice",
       {{true, "Image/Black.png", true}, {true, "Image/a.png", false}, {true, "Image/Black.png", true}},
       Line("1 picture and 0 sounds", "Image/Black.png")},
      {"a sound asked for twice, between pictures",
       {{false, "Sound/a.ogg", true}, {true, "Image/a.png", true}, {false, "Sound/a.ogg", true},
        {true, "Image/b.png", true}},
       Line("2 pictures and 1 sound", "Sound/a.ogg")},
      // A name that differs only in case leads to the same file on disk.
      {"the same name in another case",
       {{true, "Image/Unit01.PNG", true}, {true, "image/unit01.png", true}, {true, "Image/Unit02.PNG", true}},
       Line("2 pictures and 0 sounds", "Image/Unit01.PNG")},
      {"names that only begin alike",
       {{true, "Image/menu1.png", true}, {true, "Image/menu1.png.png", true}, {true, "Image/menu1", true}},
       Line("3 pictures and 0 sounds", "Image/menu1.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reported(c.loads), c.said);
  }
}

// Far more missing names than the start-up asks for (each 44 characters, some
// 27 KB in all): every file is still counted once, and a name asked for again
// is recognised as long as it could be kept.
TEST(LoadReport, ManyMissingFilesAreAllCounted) {
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    names.push_back("Image/a-long-folder-name/picture-number-" + std::to_string(1000 + i));
  }
  std::vector<Load> loads;
  for (const std::string& name : names) loads.push_back({true, name.c_str(), true});
  for (int i = 0; i < 10; ++i) loads.push_back({true, names[i].c_str(), true});
  loads.push_back({false, "Sound/a.ogg", true});
  EXPECT_EQ(Reported(loads), Line("600 pictures and 1 sound", names[0]));
}

// Pictures loaded after the report is closed (an area's backgrounds) are not
// counted.
TEST(LoadReport, CountsOnlyWhileOpen) {
  ASSERT_NE(Reported({{true, "Image/a.png", true}}), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(NotePictureLoad(-1, "Image/BG1_1.png"), -1);
  EXPECT_EQ(NoteSoundLoad(-1, "Sound/a.ogg"), -1);
  EndLoadReport();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
