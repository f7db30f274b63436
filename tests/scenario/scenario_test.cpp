// Whole-game scenarios: the replay harness runs the game from a key script and
// the trace it writes is checked against what a player must see: the full
// playthrough from the title to Quit, a fair first minute of stage 1, and the
// restart after a miss. Each TEST here is a CTest test of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "game/scenes.h"
#include "game/world.h"
#include "tools/replay/replay.h"

namespace fs = std::filesystem;

namespace {

const std::string ReplayBin = TINDRELLE_REPLAY_BIN;
const std::string DemoData = TINDRELLE_TEST_DATA;
const std::string Scripts = TINDRELLE_SCENARIO_SCRIPTS;  // the key scripts

// One trace line, by column name.
struct TraceRow {
  std::map<std::string, std::string> cell;
  int Int(const std::string& column) const { return std::stoi(cell.at(column)); }
  double Num(const std::string& column) const { return std::stod(cell.at(column)); }
};

// A folder of its own under the system temp folder, removed at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& name) {
    path_ = fs::temp_directory_path() /
            ("tindrelle-scenario-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the harness; answers its exit status (-1 when it could not be run).
int RunHarness(const std::string& dataDir, const std::string& keys, long frames,
               const std::string& start, const fs::path& trace) {
  std::string command = Quote(ReplayBin) + " --data " + Quote(dataDir) + " --frames " +
                        std::to_string(frames) + " --keys " + Quote(Scripts + "/" + keys) +
                        " --trace " + Quote(trace.string());
  if (!start.empty()) command += " --start " + start;
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<TraceRow> ReadTrace(const fs::path& path) {
  std::ifstream in(path);
  std::vector<TraceRow> rows;
  std::string line;
  if (!std::getline(in, line)) return rows;
  std::vector<std::string> header;
  {
    std::istringstream fields(line);
    std::string name;
    while (std::getline(fields, name, '\t')) header.push_back(name);
  }
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string value;
    TraceRow row;
    for (size_t i = 0; i < header.size() && std::getline(fields, value, '\t'); ++i)
      row.cell[header[i]] = value;
    if (row.cell.size() == header.size()) rows.push_back(std::move(row));
  }
  return rows;
}

// Index of the first row at or after `from` for which pred holds; -1 if none.
template <typename Pred>
long FindRow(const std::vector<TraceRow>& rows, long from, Pred pred) {
  for (long i = from < 0 ? 0 : from; i < static_cast<long>(rows.size()); ++i)
    if (pred(rows[i])) return i;
  return -1;
}

// Plays a key script on the tests' data set and reads the trace it wrote.
std::vector<TraceRow> PlayScript(const std::string& keys, long frames, const std::string& start,
                                 const std::string& name) {
  TempDir dir(name);
  fs::path trace = dir.path() / "trace.tsv";
  EXPECT_EQ(RunHarness(DemoData, keys, frames, start, trace), 0);
  return ReadTrace(trace);
}

struct MissRun {
  std::vector<TraceRow> rows;
  long death = -1;      // first row with the player no longer alive
  long ready = -1;      // first ready-scene row after the death
  long play = -1;       // first play row after that ready scene
};

MissRun RunMiss(const std::string& dataDir, const std::string& keys, const std::string& name) {
  TempDir dir(name);
  MissRun run;
  fs::path trace = dir.path() / "trace.tsv";
  EXPECT_EQ(RunHarness(dataDir, keys, 700, "1:2", trace), 0);
  run.rows = ReadTrace(trace);
  run.death = FindRow(run.rows, 0, [](const TraceRow& r) { return r.Int("alive") == 0; });
  run.ready = FindRow(run.rows, run.death,
                      [](const TraceRow& r) { return r.Int("scene") == SceneReady; });
  run.play = FindRow(run.rows, run.ready,
                     [](const TraceRow& r) { return r.Int("scene") == ScenePlay; });
  return run;
}

// ---- the full playthrough --------------------------------------------------

TEST(Scenario, FullPlaythroughFromTitleToQuit) {
  const long frameLimit = 20000;
  std::vector<TraceRow> rows = PlayScript("playthrough.keys", frameLimit, "", "playthrough");
  ASSERT_FALSE(rows.empty());

  // The run ended by the title's Quit item, well before the frame limit ran out.
  EXPECT_LT(static_cast<long>(rows.size()), frameLimit);
  EXPECT_EQ(rows.back().Int("scene"), SceneTitle);
  EXPECT_EQ(rows.front().Int("scene"), SceneTitle);

  // Every area is played once, in order, and the player never dies.
  std::vector<std::pair<int, int>> areas;
  bool died = false;
  for (const TraceRow& r : rows) {
    died = died || r.Int("missCounter") != 0;
    if (r.Int("scene") != ScenePlay) continue;
    std::pair<int, int> area{r.Int("stage"), r.Int("area")};
    if (areas.empty() || areas.back() != area) areas.push_back(area);
  }
  const std::vector<std::pair<int, int>> expected{{1, 1}, {1, 2}, {2, 1}, {2, 2},
                                                  {3, 1}, {3, 2}, {4, 1}};
  EXPECT_EQ(areas, expected);
  EXPECT_FALSE(died);

  // Order of the scenes around play: prologue before the first play frame,
  // the boss beaten (HP 0), its fade, the ending, then the title again.
  long prologue = FindRow(rows, 0, [](const TraceRow& r) { return r.Int("scene") == ScenePrologue; });
  long firstPlay = FindRow(rows, 0, [](const TraceRow& r) { return r.Int("scene") == ScenePlay; });
  long bossSeen = FindRow(rows, 0, [](const TraceRow& r) {
    return r.Int("stage") == 4 && r.Int("bossActive") == 1 && r.Int("bossHp") > 0;
  });
  long bossDown = FindRow(rows, bossSeen, [](const TraceRow& r) {
    return r.Int("stage") == 4 && r.Int("bossHp") <= 0;
  });
  long bossBeaten = FindRow(rows, bossDown, [](const TraceRow& r) { return r.Int("scene") == SceneBossBeaten; });
  long ending = FindRow(rows, bossBeaten, [](const TraceRow& r) { return r.Int("scene") == SceneEnding; });
  long title = FindRow(rows, ending, [](const TraceRow& r) { return r.Int("scene") == SceneTitle; });
  ASSERT_GE(prologue, 0);
  EXPECT_LT(prologue, firstPlay);
  ASSERT_GE(bossSeen, 0);
  ASSERT_GE(bossDown, 0) << "the boss's HP never reached 0";
  EXPECT_EQ(rows[bossDown].Int("bossActive"), 0);
  ASSERT_GE(bossBeaten, 0);
  ASSERT_GE(ending, 0) << "the ending scene never ran";
  ASSERT_GE(title, 0);
  // From the ending back to the title nothing but pictures and the menu.
  for (long i = ending; i < static_cast<long>(rows.size()); ++i) {
    int scene = rows[i].Int("scene");
    EXPECT_TRUE(scene == SceneEnding || scene == SceneTitle) << "frame " << i << " scene " << scene;
  }
}

// ---- the first minute of stage 1 ---------------------------------------------

// A player who stands at the start of stage 1 area 1 and reads the screen for
// ten seconds is left alone: full life all the while, though the first sprout
// is live on the first screen.
TEST(Scenario, StandingStillAtTheStartOfStageOneKeepsFullLife) {
  const long tenSeconds = 600;
  std::vector<TraceRow> rows = PlayScript("stand_still.keys", tenSeconds, "1:1", "stand-still");
  ASSERT_EQ(static_cast<long>(rows.size()), tenSeconds);
  long moved = FindRow(rows, 0, [](const TraceRow& r) {
    return r.Int("scene") != ScenePlay || r.Int("area") != 1 || r.Num("playerX") != 90.0;
  });
  EXPECT_EQ(moved, -1) << "the player left the start";
  long alone = FindRow(rows, 0, [](const TraceRow& r) { return r.Int("liveEnemies") == 0; });
  EXPECT_EQ(alone, -1) << "the first sprout is not live all the while";
  long hurt = FindRow(rows, 0, [](const TraceRow& r) { return r.Int("life") != 12 || r.Int("alive") != 1; });
  EXPECT_EQ(hurt, -1) << "life " << rows[hurt < 0 ? 0 : hurt].Int("life") << " at frame " << hurt;
}

// Walking right and striking what comes gets through the first sprout, the
// step, the crate and the gap to checkpoint 1 (918, 414) without a miss.
TEST(Scenario, WalkingRightWithTheSwordReachesTheFirstCheckpoint) {
  std::vector<TraceRow> rows = PlayScript("walk_to_first_checkpoint.keys", 300, "1:1", "first-checkpoint");
  ASSERT_FALSE(rows.empty());
  long reached = FindRow(rows, 0, [](const TraceRow& r) {
    return r.Int("checkpointStage") == 1 && r.Int("checkpointArea") == 1;
  });
  ASSERT_GE(reached, 0) << "checkpoint 1 never touched; last x " << rows.back().Num("playerX");
  EXPECT_EQ(rows[reached].Int("checkpointX"), 918);
  EXPECT_EQ(rows[reached].Int("checkpointY"), 414);
  // The first sprout was met on the way and struck down.
  long sproutGone = FindRow(rows, 0, [](const TraceRow& r) { return r.Int("liveEnemies") == 0; });
  ASSERT_GE(sproutGone, 0);
  EXPECT_LT(sproutGone, reached);
  long missed = FindRow(rows, 0, [](const TraceRow& r) {
    return r.Int("scene") != ScenePlay || r.Int("area") != 1 || r.Int("alive") != 1 ||
           r.Int("life") <= 0 || r.Int("missCounter") != 0;
  });
  EXPECT_TRUE(missed == -1 || missed > reached) << "a miss at frame " << missed;
}

// ---- miss and retry --------------------------------------------------------

TEST(Scenario, MissAfterCheckpointRestartsAtTheCheckpoint) {
  MissRun run = RunMiss(DemoData, "miss_after_checkpoint.keys", "checkpoint");
  ASSERT_GE(run.death, 0) << "the player never died";
  ASSERT_GE(run.ready, 0);
  ASSERT_GE(run.play, 0);
  const TraceRow& dead = run.rows[run.death];
  // The checkpoint was saved before the death: stage 1, area 2, its point.
  long saved = FindRow(run.rows, 0, [](const TraceRow& r) { return r.Int("checkpointStage") == 1; });
  ASSERT_GE(saved, 0);
  EXPECT_LT(saved, run.death);
  EXPECT_EQ(dead.Int("checkpointArea"), 2);
  EXPECT_EQ(dead.Int("checkpointX"), 774);
  EXPECT_EQ(dead.Int("checkpointY"), 342);
  EXPECT_EQ(dead.Int("area"), 2);
  EXPECT_GT(dead.Num("playerX"), 1000.0);  // died at the spikes, far past the checkpoint

  // The restart: same area, at the checkpoint's point, 16 px above it.
  for (long i : {run.ready, run.play}) {
    const TraceRow& r = run.rows[i];
    EXPECT_EQ(r.Int("stage"), 1) << "row " << i;
    EXPECT_EQ(r.Int("area"), 2) << "row " << i;
    EXPECT_EQ(r.Num("playerX"), 774.0) << "row " << i;
    EXPECT_EQ(r.Num("playerY"), 342.0 - 16.0) << "row " << i;
    EXPECT_EQ(r.Int("alive"), 1) << "row " << i;
    EXPECT_EQ(r.Int("life"), 12) << "row " << i;
    EXPECT_EQ(r.Int("missCounter"), 0) << "row " << i;
    EXPECT_EQ(r.Int("checkpointX"), 774) << "row " << i;
  }
  // The miss sequence lasts 119 frames counting the death frame as the first;
  // its last frame answers the miss's end and already switches to the ready scene.
  EXPECT_EQ(run.ready - run.death, 118);
}

// The restart shows the first checkpoint of the area opened. The trace has no
// column for it, so this one runs the harness in this process and reads the
// world after the run (stopped in the ready scene's frozen frames).
TEST(Scenario, MissAfterCheckpointShowsTheFlowerOpened) {
  ReplayOptions options;
  options.dataDir = DemoData;
  options.keysFile = Scripts + "/miss_after_checkpoint.keys";
  options.startStage = 1;
  options.startArea = 2;
  options.frames = 570;  // the death comes about frame 430, the ready scene about 549
  ASSERT_EQ(RunReplay(options), 0);
  EXPECT_EQ(CurrentScene, SceneReady);
  EXPECT_EQ(World.stage, 1);
  EXPECT_EQ(World.area, 2);
  EXPECT_EQ(World.checkpoints[0].state, 2);  // opened by the restart
  EXPECT_EQ(World.checkpoints[1].state, 1);  // the second one is closed again
  EXPECT_EQ(World.player.x, 774.0f);
  EXPECT_EQ(World.player.y, 326.0f);
}

TEST(Scenario, MissBeforeAnyCheckpointRestartsAtTheStagesFirstArea) {
  MissRun run = RunMiss(DemoData, "miss_before_checkpoint.keys", "first-area");
  ASSERT_GE(run.death, 0) << "the player never died";
  ASSERT_GE(run.ready, 0);
  ASSERT_GE(run.play, 0);
  EXPECT_EQ(run.rows[run.death].Int("area"), 2);
  for (const TraceRow& r : run.rows) EXPECT_EQ(r.Int("checkpointStage"), -1);
  // Restart in area 1 of stage 1 at its start cell (2, 10): x 90, y 396.
  const TraceRow& ready = run.rows[run.ready];
  EXPECT_EQ(ready.Int("stage"), 1);
  EXPECT_EQ(ready.Int("area"), 1);
  EXPECT_EQ(ready.Num("playerX"), 90.0);
  EXPECT_EQ(ready.Num("playerY"), 396.0);
  EXPECT_EQ(ready.Int("life"), 12);
  EXPECT_EQ(run.rows[run.play].Int("area"), 1);
  EXPECT_EQ(run.rows[run.play].Num("playerX"), 90.0);
}

TEST(Scenario, RetryModeOneRestartsAtTheFirstAreaEvenAfterACheckpoint) {
  TempDir data("retry1-data");
  fs::copy(DemoData, data.path(), fs::copy_options::recursive);
  {
    // config.cfg: slots 0-3, 5-9 one a line; the last line is the retry mode.
    std::ofstream cfg(data.path() / "config.cfg", std::ios::binary);
    cfg << "30\r\n31\r\n32\r\n33\r\n5\r\n5\r\n1\r\n0\r\n1\r\n";
  }
  MissRun run = RunMiss(data.path().string(), "miss_after_checkpoint.keys", "retry1");
  ASSERT_GE(run.death, 0) << "the player never died";
  ASSERT_GE(run.ready, 0);
  ASSERT_GE(run.play, 0);
  // The checkpoint of area 2 was opened and stays in memory ...
  EXPECT_EQ(run.rows[run.death].Int("checkpointArea"), 2);
  const TraceRow& ready = run.rows[run.ready];
  EXPECT_EQ(ready.Int("checkpointStage"), 1);
  EXPECT_EQ(ready.Int("checkpointArea"), 2);
  EXPECT_EQ(ready.Int("checkpointX"), 774);
  // ... but the retry starts the stage's first area at its start cell.
  EXPECT_EQ(ready.Int("stage"), 1);
  EXPECT_EQ(ready.Int("area"), 1);
  EXPECT_EQ(ready.Num("playerX"), 90.0);
  EXPECT_EQ(ready.Num("playerY"), 396.0);
  EXPECT_EQ(run.rows[run.play].Int("area"), 1);
}

}  // namespace
