// What the area and play targets share: a work folder set up like a data
// set (the demo stage tables and areas, a picture under every name of play),
// the game started once per process, a clean start of play for every input,
// and the checks that no table of the play state was left pointing outside
// itself.
#pragma once
#include <string>

namespace fuzz {

// Writes the demo tables and areas and the pictures of play into the work
// folder, starts the game headless (its real start-up) and remembers the
// play state it leaves as the state every input starts from.
void SetUpPlay();

// Back to the state SetUpPlay left. With reloadTables, the stage tables are
// read again from the work folder (for inputs that bring a table of their
// own).
void ResetPlay(bool reloadTables);
// Releases what the area of this input holds (its grid and background
// pictures), so that a run frees all it allocates: libFuzzer runs an input
// again under the leak checker whenever it does not.
void EndPlay();

// Starts stage `stage`, area `area` straight into play, as the end of the
// prologue starts area 1 and an exit door a later area. Answers false when
// the area file could not be used (the game is then back on the title).
bool StartPlayAt(int stage, int area);

// Writes the demo file of a path relative to the work folder
// ("Stage/enemy.txt") back in place, or removes the file when the demo data
// has none there.
void PutBackDemoFile(const std::string& path);

// Aborts with a message when a count, cursor or id of the play state lies
// outside its table, or the grid is missing or smaller than the view.
void CheckPlayState(const char* when);

}  // namespace fuzz
