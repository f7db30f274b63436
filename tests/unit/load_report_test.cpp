// The one line that tells what the start-up could not load.
#include <gtest/gtest.h>

#include <string>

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
std::string Reported(std::initializer_list<Load> loads) {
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
    std::initializer_list<Load> loads;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reported(c.loads), c.said);
  }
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
